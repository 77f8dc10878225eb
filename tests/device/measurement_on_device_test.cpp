// Whole measurements through the run loop on the emulated USB device and the emulated
// parallel port: the same loop as the simulation, the blocks from the device link.
#include <gtest/gtest.h>

#include <memory>

#include "analysis/analysis_params.h"
#include "device/emulated_device.h"
#include "device/lpt_backend.h"
#include "device/transfer_control.h"
#include "run/block_files.h"
#include "run/run_control.h"
#include "run/run_fakes.h"
#include "shell/clock.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

class MeasurementOnDeviceTest : public ::testing::Test {
 protected:
  void make(int32_t connection, EmulatorConfig usb_cfg = {}, LptEmulatorSetup lpt_setup = {}) {
    usb_cfg.use_synthetic = true;
    usb = std::make_unique<EmulatedD2xx>(usb_cfg);
    lpt = make_port_kit("emulator", lpt_setup);
    transfer =
        std::make_unique<TransferControl>(*st, params, *lpt, *usb, host.boxes, messages, &host);
    transfer->form_create();
    transfer->view.rg_connection = connection;
    env.program = dir.path().string();
    env.ini = dir.path().string();
    env.simdat = dir.file("missing.floraw");
    control = std::make_unique<RunControl>(*st, params, host, *transfer, flodat, flosimul, env);
    control->reset_measurement();
  }
  // Starts, lets n passes run and stops from inside the event processing (which the parallel
  // port's block read also runs, so count passes, not event calls).
  void measure(int n) {
    host.on_events = [this, n] {
      if (st->runs >= n && st->running) control->b_startClick();
    };
    control->b_startClick();
  }

  test::TempDir dir;
  FakeClock clock;
  ScopedClock use_clock{clock};
  std::unique_ptr<MeasurementState> st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  test::FakeRunHost host;
  test::FakeMessageWindow messages;
  test::FakeEnvironment env;
  o_flodat flodat;
  o_flosimul flosimul;
  std::unique_ptr<EmulatedD2xx> usb;
  std::unique_ptr<PortKit> lpt;
  std::unique_ptr<TransferControl> transfer;
  std::unique_ptr<RunControl> control;
};

TEST_F(MeasurementOnDeviceTest, CleanUsbDeviceLosesNoBlock) {
  make(connection_usb);
  measure(20);
  EXPECT_FALSE(st->simulation);
  EXPECT_EQ(st->runs, 20);
  EXPECT_EQ(st->runs_lost, 0);
  EXPECT_TRUE(host.boxes.boxes.empty()) << "no 'switched to simulation' warning";
  EXPECT_GT(st->win_intensity.median, 0);
  EXPECT_GT(st->win_fmax.median, 100);  // the synthetic flow shows in the spectrum
}

TEST_F(MeasurementOnDeviceTest, CleanParallelPortLosesNoBlock) {
  make(connection_lpt);
  measure(20);
  EXPECT_FALSE(st->simulation);
  EXPECT_EQ(st->runs, 20);
  EXPECT_EQ(st->runs_lost, 0);
  EXPECT_GT(st->win_fmax.median, 100);
}

TEST_F(MeasurementOnDeviceTest, InjectedUsbBlockFaultsAreCountedAsLost) {
  EmulatorConfig cfg;
  cfg.fault = EmulatorFault::all_zero_block;
  cfg.fault_after_blocks = 8;  // past the connection test and the start of streaming
  cfg.fault_blocks = 5;
  make(connection_usb, cfg);
  measure(25);
  EXPECT_FALSE(st->simulation);
  EXPECT_EQ(st->runs, 25);
  EXPECT_EQ(st->runs_lost, 5);
  // The transfer-error message opened once for the five and closed with the next good block.
  int shown = 0;
  for (const auto& m : messages.shown) shown += m.caption == "data transfer error";
  EXPECT_EQ(shown, 1);
}

TEST_F(MeasurementOnDeviceTest, FaultyParallelPortSwitchesToSimulationAtStart) {
  LptEmulatorSetup setup;
  setup.epp.fault = EppFault::no_halffull;
  make(connection_lpt, {}, setup);
  {
    // A recording to fall back on.
    auto samples = std::make_unique<TSpecArray>();
    samples->fill(0);
    (*samples)[0] = 10;
    o_flodat rec;
    ASSERT_TRUE(rec.create_files(dir.file("rec."), host.boxes));
    for (int i = 0; i < 12; ++i) rec.append_raw(*samples);
    rec.close_files();
    env.simdat = dir.file("rec.raw");
  }
  measure(3);
  EXPECT_TRUE(st->simulation);
  EXPECT_EQ(st->runs, 3);
  ASSERT_FALSE(host.boxes.boxes.empty());
  EXPECT_EQ(host.boxes.boxes[0].text, "no connection to device,\rswitched to simulation!");
}

}  // namespace
}  // namespace orv
