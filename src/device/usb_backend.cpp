#include "device/usb_backend.h"

#include <cctype>

#include "device/usb/ftdi_backend.h"

namespace orv {

bool is_emulator_backend(const std::string& name) {
  std::string n;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c)))
      n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n == usb_backend_emulator;
}

bool select_usb_fault(const FaultSelection& fault, EmulatorConfig& emulator, std::string* why) {
  EmulatorFault f = EmulatorFault::none;
  if (!fault.name.empty() && !parse_emulator_fault(fault.name, f)) {
    if (why) *why = "unknown USB fault " + fault.name;
    return false;
  }
  const bool bus_fault = f == EmulatorFault::no_adapter || f == EmulatorFault::foreign_adapter ||
                         f == EmulatorFault::opened_elsewhere;
  if (bus_fault && (fault.after_blocks != 0 || fault.for_blocks >= 0)) {
    if (why) *why = fault.name + " holds for the whole run: give it without AFTER and FOR";
    return false;
  }
  emulator.fault = f;
  emulator.fault_after_blocks = fault.after_blocks;
  emulator.fault_blocks = fault.for_blocks;
  return true;
}

std::unique_ptr<D2xxBackend> make_usb_backend(const std::string& name,
                                              const EmulatorConfig& emulator) {
  if (is_emulator_backend(name)) return std::make_unique<EmulatedD2xx>(emulator);
  return std::make_unique<FtdiBackend>();
}

}  // namespace orv
