#pragma once
// The data-transfer logic over the emulated USB device and the emulated EPP port, both sending
// a synthetic signal, with fake time, a measurement state, analysis parameters and a fake user
// interface, wired as the program wires it.
#include <memory>

#include "analysis/analysis_params.h"
#include "device/emulator/emulated_device.h"
#include "device/emulator/emulated_signal.h"
#include "device/emulator/epp_emulator.h"
#include "run/measurement_state.h"
#include "run/transfer_control.h"
#include "shell/clock.h"
#include "support/fake_notice.h"
#include "support/fakes.h"

namespace orv::test {

class TransferRig {
 public:
  // Fresh emulators with these settings and a fresh transfer logic on them, not yet created (as
  // its dialog or the start-up creates it). The old logic goes first: it uses the old devices.
  void make_transfer(EmulatorConfig usb_cfg = {}, EppEmulatorConfig lpt_cfg = {}) {
    control.reset();
    usb_cfg.use_synthetic = true;
    usb = std::make_unique<EmulatedD2xx>(usb_cfg);
    lpt = std::make_unique<EmulatedEppKit>(
        lpt_cfg,
        std::make_unique<EmulatedSignal>("", SyntheticSignalConfig{}, lpt_cfg.sample_rate));
    control = std::make_unique<TransferControl>(*st, params, *lpt, *usb, notifier, messages,
                                                &events, &notice);
  }

  FakeClock clock;
  ScopedClock use_clock{clock};
  std::unique_ptr<MeasurementState> st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  FakeNotifier notifier;
  FakeMessageWindow messages;
  FakeEventPump events;
  FakeNotice notice;
  std::unique_ptr<EmulatedD2xx> usb;
  std::unique_ptr<EmulatedEppKit> lpt;
  std::unique_ptr<TransferControl> control;
};

}  // namespace orv::test
