#include "device/lpt_backend.h"

#include "device/lpt/ppdev_port_kit.h"
#include "device/usb_backend.h"

namespace orv {

bool parse_epp_fault(const std::string& name, EppFault& out) {
  static constexpr struct {
    const char* name;
    EppFault fault;
  } names[] = {{"none", EppFault::none},
               {"no_halffull", EppFault::no_halffull},
               {"fifoz_always", EppFault::fifoz_always},
               {"never_boundary", EppFault::never_boundary},
               {"all_zero", EppFault::all_zero}};
  for (const auto& n : names) {
    if (name == n.name) {
      out = n.fault;
      return true;
    }
  }
  return false;
}

bool select_lpt_fault(const FaultSelection& fault, EppEmulatorConfig& emulator, std::string* why) {
  EppFault f = EppFault::none;
  if (!fault.name.empty() && !parse_epp_fault(fault.name, f)) {
    if (why) *why = "unknown parallel-port fault " + fault.name;
    return false;
  }
  emulator.fault = f;
  emulator.fault_after_blocks = fault.after_blocks;
  emulator.fault_blocks = fault.for_blocks;
  return true;
}

std::unique_ptr<PortKit> make_port_kit(const std::string& name, const LptEmulatorSetup& emulator) {
  // The same spelling rule as the USB backend's names.
  if (is_emulator_backend(name)) {
    return std::make_unique<EmulatedEppKit>(
        emulator.epp, std::make_unique<EmulatedSignal>(
                          emulator_recording(emulator.recording_path, emulator.use_synthetic),
                          emulator.synthetic, emulator.epp.sample_rate));
  }
  return std::make_unique<PpdevPortKit>();
}

}  // namespace orv
