#pragma once
// A device fault chosen for a demonstration or a test run: "NAME[:AFTER[:FOR]]" on the
// command line (--usb-fault, --lpt-fault) or in the settings ("Hardware"/"usb_fault",
// "lpt_fault"). AFTER is the number of good blocks before the fault shows (0: from the
// start), FOR the number of blocks it lasts (left out: for good). The emulated devices know
// the names; this is only the form.
#include <cstdint>
#include <string>

namespace orv {

struct FaultSelection {
  std::string name;
  int32_t after_blocks = 0;
  int32_t for_blocks = -1;  // -1: for good
};

// False when the text is not of the form (why, when given, says what is wrong). An empty
// text is no fault: true with an empty name.
bool parse_fault_selection(const std::string& text, FaultSelection& out, std::string* why);

}  // namespace orv
