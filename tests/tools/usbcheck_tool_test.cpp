// orvanta-usbcheck run as a program on the emulated adapter: it words every failure as the
// data-transfer dialog does.
#ifdef ORVANTA_USBCHECK_EXE
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orv {
namespace {

// Runs the tool on the emulated adapter with `args`; its exit status, or -1 when it did not
// exit; what it printed in `text`.
int run_usbcheck(const std::string& args, std::string& text) {
  test::TempDir dir;
  const std::string out = dir.file("out.txt");
  const std::string cmd = "timeout 60 '" + std::string(ORVANTA_USBCHECK_EXE) +
                          "' --backend emulator " + args + " >" + out + " 2>&1 </dev/null";
  const int status = std::system(cmd.c_str());
  text = test::slurp(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A case of the tool's command line; each runs as a test of its own.
struct UsbcheckCase {
  std::string args;
  int code;                       // the exit status
  std::vector<std::string> says;  // parts of what it prints
};

void PrintTo(const UsbcheckCase& c, std::ostream* os) {
  *os << c.args;
}

// "--fault constant_block" is named fault_constant_block.
std::string usbcheck_case_name(const ::testing::TestParamInfo<UsbcheckCase>& info) {
  std::string name;
  for (const char ch : info.param.args) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += ch;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

class UsbcheckTool : public ::testing::TestWithParam<UsbcheckCase> {};

TEST_P(UsbcheckTool, SaysWhatHappened) {
  const UsbcheckCase& c = GetParam();
  std::string text;
  EXPECT_EQ(run_usbcheck(c.args, text), c.code);
  for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << text;
  if (c.code == 2) {
    EXPECT_EQ(text.find("connection test"), std::string::npos) << "nothing is checked:\n" << text;
  }
}

// It words every failure as the data-transfer dialog does (a carriage return of a text as a
// line break).
const UsbcheckCase failure_cases[] = {
    {"--blocks 1 --fault all_zero_block",
     1,
     {"connection test: 5000 LPT-5000: bad data, \n[all data zero]\n"}},
    {"--blocks 1 --fault suspicious_records",
     1,
     {"connection test: 5002 LPT-5002: bad data, \n[10x channel equal]\n"}},
    {"--blocks 1 --fault constant_block",
     1,
     {"block 0: 5001 LPT-5001: bad data, \n[all data equal]\n"}},
    {"--blocks 1 --fault short_reply",
     1,
     {"connection test: 2501 USB-2501: Adapter connected? Device off?\n"}},
};
INSTANTIATE_TEST_SUITE_P(FailuresCarryTheDialogsTexts, UsbcheckTool,
                         ::testing::ValuesIn(failure_cases), usbcheck_case_name);

// The exit status says whether every block came: 0 only then, 1 when any failed, 2 for an
// option that is no number (nothing is checked then).
const UsbcheckCase exit_status_cases[] = {
    {"--blocks 3", 0, {"blocks: 3 requested, 3 good, 0 failed"}},
    {"--fault constant_block",
     1,
     {"blocks: 10 requested, 0 good, 10 failed", "result: 10 of 10 blocks failed"}},
    {"--rate abc", 2, {"--rate needs a whole number of Hz"}},
    {"--rate 0", 2, {"--rate needs a whole number of Hz"}},
    {"--rate 25000x", 2, {"not \"25000x\""}},
    {"--blocks -1", 2, {"--blocks needs a whole number"}},
    {"--blocks ten", 2, {"--blocks needs a whole number"}},
};
INSTANTIATE_TEST_SUITE_P(ExitStatusAndOptions, UsbcheckTool, ::testing::ValuesIn(exit_status_cases),
                         usbcheck_case_name);

}  // namespace
}  // namespace orv
#endif
