// Whole measurements through the run loop on the emulated USB device and the emulated
// parallel port: the same loop as the simulation, the blocks from the device link.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "device/emulator/emulated_device.h"
#include "device/lpt_backend.h"
#include "recording/block_files.h"
#include "recording/repeated_records.h"
#include "run/transfer_control.h"
#include "support/run_rig.h"
#include "support/synth_recording.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

class MeasurementOnDeviceTest : public ::testing::Test, protected test::RunRig<> {
 protected:
  void make(int32_t connection, EmulatorConfig usb_cfg = {}, LptEmulatorSetup lpt_setup = {}) {
    if (usb_cfg.recording_path.empty()) usb_cfg.use_synthetic = true;
    usb = std::make_unique<EmulatedD2xx>(usb_cfg);
    lpt = make_port_kit("emulator", lpt_setup);
    transfer =
        std::make_unique<TransferControl>(*st, params, *lpt, *usb, host.boxes, messages, &host);
    transfer->form_create();
    transfer->view.connection = connection;
    st->simulation = false;  // the link's connection check decides at the start
    env.simulation_path = dir.file("missing.floraw");
    wire(*transfer);
    control->reset_measurement();
  }
  // Starts, lets n passes run and stops from inside the event processing (which the parallel
  // port's block read also runs, so count passes, not event calls).
  void measure(int n) {
    host.on_events = [this, n] {
      if (st->runs >= n && st->running) control->on_start_clicked();
    };
    control->on_start_clicked();
  }

  test::FakeMessageWindow messages;
  std::unique_ptr<EmulatedD2xx> usb;
  std::unique_ptr<PortKit> lpt;
  std::unique_ptr<TransferControl> transfer;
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

// The parallel port lets the window system in while it waits for a block, so Stop may come
// in the middle of a read: the raw file is then complete and closed, and nothing is written
// after the stop. Stopped at consecutive event calls (on the parallel port one of them comes
// from inside a read), on both links: one record per pass and no box.
TEST_F(MeasurementOnDeviceTest, StopWithRawsaveLeavesACompleteRawFileWithoutAnError) {
  for (const int32_t connection : {connection_lpt, connection_usb}) {
    for (const int stop_at_call : {9, 10, 11}) {
      SCOPED_TRACE(std::string(connection == connection_lpt ? "parallel port" : "USB") +
                   ", stopped at event call " + std::to_string(stop_at_call));
      control.reset();
      transfer.reset();
      *st = MeasurementState();
      host.boxes.boxes.clear();
      host.event_calls = 0;
      make(connection);
      st->rawsave_on = true;
      run_passes(stop_at_call);
      EXPECT_FALSE(st->simulation);
      EXPECT_FALSE(st->running);
      for (const auto& box : host.boxes.boxes) ADD_FAILURE() << box.text;  // "file not open"
      EXPECT_FALSE(measurement_files.is_open());
      const std::string raw = env.ini + "/lastmess.datraw";
      ASSERT_TRUE(std::filesystem::exists(raw));
      EXPECT_GT(st->runs, 0);
      EXPECT_EQ(std::filesystem::file_size(raw),
                static_cast<uintmax_t>(st->runs) * block_record_bytes);
    }
  }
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

// Failed blocks are saved as copies of the last good block (one record per pass), and their
// indices are listed beside the raw file; a later measurement without failures leaves no list.
TEST_F(MeasurementOnDeviceTest, InjectedFailedBlocksAreListedBesideTheRawFile) {
  EmulatorConfig cfg;
  cfg.fault = EmulatorFault::all_zero_block;
  cfg.fault_after_blocks = 8;
  cfg.fault_blocks = 5;
  make(connection_usb, cfg);
  st->rawsave_on = true;
  measure(25);
  ASSERT_EQ(st->runs_lost, 5);
  const std::string raw = env.ini + "/lastmess.datraw";
  ASSERT_EQ(std::filesystem::file_size(raw), 25u * block_record_bytes);
  RepeatedRecords repeats;
  std::string error;
  ASSERT_TRUE(read_repeated_records(raw, repeats, error)) << error;
  ASSERT_TRUE(repeats.present);
  ASSERT_EQ(repeats.records.size(), 5u);
  const std::string bytes = test::slurp(raw);
  // A record's samples but the last Q value, which the evaluation of the block clears in the
  // samples the copy is made of.
  auto record = [&](int64_t k) { return bytes.substr(k * block_record_bytes, 4 * 4095); };
  const int64_t first = repeats.records.front();
  for (size_t i = 0; i < repeats.records.size(); ++i) {
    EXPECT_EQ(repeats.records[i], first + static_cast<int64_t>(i)) << "one run of failures";
    EXPECT_TRUE(record(repeats.records[i]) == record(first - 1))
        << "record " << repeats.records[i] << " is the last good block";
  }
  EXPECT_FALSE(record(first + 5) == record(first - 1)) << "the next good block is new";
  const std::string list = test::slurp(repeated_records_path(raw));
  EXPECT_EQ(list.substr(0, 2), "# ");
  EXPECT_EQ(list.substr(list.find('\n') + 1),
            std::to_string(first) + "\n" + std::to_string(first + 1) + "\n" +
                std::to_string(first + 2) + "\n" + std::to_string(first + 3) + "\n" +
                std::to_string(first + 4) + "\n");
  for (const auto& e : std::filesystem::directory_iterator(env.ini))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();

  control.reset();
  transfer.reset();
  *st = MeasurementState();
  make(connection_usb);
  st->rawsave_on = true;
  measure(6);
  EXPECT_EQ(st->runs_lost, 0);
  EXPECT_FALSE(std::filesystem::exists(repeated_records_path(raw)))
      << "the list of the earlier raw file is gone with it";
  EXPECT_TRUE(host.boxes.boxes.empty());
}

TEST_F(MeasurementOnDeviceTest, FaultyParallelPortSwitchesToSimulationAtStart) {
  LptEmulatorSetup setup;
  setup.epp.fault = EppFault::no_halffull;
  make(connection_lpt, {}, setup);
  {
    // A recording to fall back on.
    auto samples = std::make_unique<SpecArray>();
    samples->fill(0);
    (*samples)[0] = 10;
    MeasurementFiles rec;
    ASSERT_TRUE(rec.create_files(dir.file("rec."), host.boxes));
    for (int i = 0; i < 12; ++i) rec.append_raw(*samples);
    rec.close_files();
    env.simulation_path = dir.file("rec.raw");
  }
  measure(3);
  EXPECT_TRUE(st->simulation);
  EXPECT_EQ(st->runs, 3);
  ASSERT_FALSE(host.boxes.boxes.empty());
  EXPECT_EQ(host.boxes.boxes[0].text, "no connection to device,\rswitched to simulation!");
}

// Both emulated devices send the same recording at the same level: the intensity and f-max
// they give agree within 10 %. Without a recording named, both send the bundled one.
TEST_F(MeasurementOnDeviceTest, BothEmulatorsSendTheSameRecordingAtTheSameLevel) {
  const std::string rec = dir.file("flow.floraw");
  SynthParams p;
  p.duration_s = 4;
  test::write_synth_recording(rec, p, 48);
  EmulatorConfig usb_cfg;
  usb_cfg.recording_path = rec;
  make(connection_usb, usb_cfg);
  measure(30);
  ASSERT_FALSE(st->simulation);
  const double usb_intensity = st->win_intensity.median, usb_fmax = st->win_fmax.median;

  control.reset();  // the link goes before the devices it uses
  transfer.reset();
  *st = MeasurementState();  // fresh, in place: the rig's fakes refer to it
  LptEmulatorSetup lpt_setup;
  lpt_setup.recording_path = rec;
  make(connection_lpt, {}, lpt_setup);
  measure(30);
  ASSERT_FALSE(st->simulation);
  const double lpt_intensity = st->win_intensity.median, lpt_fmax = st->win_fmax.median;

  ASSERT_GT(usb_intensity, 0);
  EXPECT_NEAR(lpt_intensity, usb_intensity, 0.1 * usb_intensity);
  EXPECT_NEAR(lpt_fmax, usb_fmax, 0.1 * usb_fmax);

  const std::string bundled = emulator_recording("", false);
  EXPECT_EQ(std::filesystem::path(bundled).filename(), "simul.floraw");
  auto kit = make_port_kit("emulator");
  auto* epp = dynamic_cast<EmulatedEppKit*>(kit.get());
  ASSERT_NE(epp, nullptr);
  ASSERT_NE(epp->signal(), nullptr);
  if (std::filesystem::exists(bundled)) {
    EXPECT_TRUE(epp->signal()->from_recording()) << "the parallel port sends the recording too";
  }
}

}  // namespace
}  // namespace orv
