#include "device/usb_backend.h"

#include <cctype>

#include "device/ftdi_backend.h"

namespace orv {

bool is_emulator_backend(const std::string& name) {
  std::string n;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c)))
      n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n == usb_backend_emulator;
}

std::unique_ptr<D2xxBackend> make_usb_backend(const std::string& name,
                                              const EmulatorConfig& emulator) {
  if (is_emulator_backend(name)) return std::make_unique<EmulatedD2xx>(emulator);
  return std::make_unique<FtdiBackend>();
}

}  // namespace orv
