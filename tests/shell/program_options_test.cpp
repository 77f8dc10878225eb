#include "shell/program_options.h"

#include <gtest/gtest.h>

#include "shell/fault_selection.h"

namespace orv {
namespace {

TEST(ProgramOptions, ReadsEveryOptionInBothSpellings) {
  ProgramOptions o = parse_program_options(
      {"--settings", "/tmp/a.nwi", "--usb-backend=emulator", "--lpt-backend", "emulator"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.settings_file, "/tmp/a.nwi");
  EXPECT_EQ(o.usb_backend, "emulator");
  EXPECT_EQ(o.lpt_backend, "emulator");
  EXPECT_FALSE(o.help);

  o = parse_program_options(
      {"--settings=/x/y.nwi", "--usb-backend", "libftdi", "--lpt-backend=ppdev"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.settings_file, "/x/y.nwi");
  EXPECT_EQ(o.usb_backend, "libftdi");
  EXPECT_EQ(o.lpt_backend, "ppdev");

  EXPECT_TRUE(parse_program_options({"--help"}).help);
  EXPECT_TRUE(parse_program_options({"--version"}).version);
}

TEST(ProgramOptions, RejectsWrongValuesAndUnknownOptions) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--usb-backend", "ftd2xx"},
                                                                {"--lpt-backend=usb"},
                                                                {"--settings"},
                                                                {"--settings="},
                                                                {"--usb-backend"},
                                                                {"--colour"}}) {
    EXPECT_NE(parse_program_options(args).error, "") << args[0];
  }
}

TEST(ProgramOptions, FaultSelectionsChooseTheEmulatorOrAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string error_start;  // "" = accepted
    std::string usb_backend, lpt_backend;
  };
  const Case cases[] = {
      {{"--usb-fault", "short_reply"}, "", "emulator", ""},
      {{"--usb-fault=wrong_echo:8:3"}, "", "emulator", ""},
      {{"--lpt-fault", "all_zero:12"}, "", "", "emulator"},
      {{"--usb-backend", "emulator", "--usb-fault", "stale_handle:0"}, "", "emulator", ""},
      {{"--usb-backend", "libftdi", "--usb-fault", "short_reply"}, "--usb-fault needs", "", ""},
      {{"--lpt-fault", "all_zero", "--lpt-backend", "ppdev"}, "--lpt-fault needs", "", ""},
      {{"--usb-fault"}, "--usb-fault: needs a fault name", "", ""},
      {{"--usb-fault="}, "--usb-fault: needs a fault name", "", ""},
      {{"--usb-fault", ":3"}, "--usb-fault: a fault needs a name", "", ""},
      {{"--usb-fault", "short_reply:-1"}, "--usb-fault: AFTER must", "", ""},
      {{"--usb-fault", "short_reply:2x"}, "--usb-fault: AFTER must", "", ""},
      {{"--usb-fault", "short_reply:2:0"}, "--usb-fault: FOR must", "", ""},
      {{"--lpt-fault", "all_zero:1:2:3"}, "--lpt-fault: a fault is NAME[:AFTER[:FOR]]", "", ""},
      {{"--lpt-fault", "all_zero:100000001"}, "--lpt-fault: AFTER must", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProgramOptions o = parse_program_options(c.args);
    if (c.error_start.empty()) {
      EXPECT_EQ(o.error, "");
      EXPECT_EQ(o.usb_backend, c.usb_backend);
      EXPECT_EQ(o.lpt_backend, c.lpt_backend);
    } else {
      EXPECT_EQ(o.error.rfind(c.error_start, 0), 0u) << o.error;
    }
  }
  FaultSelection f;
  ASSERT_TRUE(parse_fault_selection("short_reply:8:3", f, nullptr));
  EXPECT_EQ(f.name, "short_reply");
  EXPECT_EQ(f.after_blocks, 8);
  EXPECT_EQ(f.for_blocks, 3);
  ASSERT_TRUE(parse_fault_selection("no_adapter", f, nullptr));
  EXPECT_EQ(f.after_blocks, 0);
  EXPECT_EQ(f.for_blocks, -1);
  ASSERT_TRUE(parse_fault_selection("", f, nullptr));
  EXPECT_EQ(f.name, "");
}

TEST(ProgramOptions, PassesOtherArgumentsToTheWindowSystem) {
  ProgramOptions o = parse_program_options({"-platform", "offscreen"});
  EXPECT_EQ(o.error, "");
  ASSERT_EQ(o.passed_on.size(), 2u);
  EXPECT_EQ(o.passed_on[0], "-platform");
}

TEST(ProgramOptions, APlainArgumentIsTheRecordingToOpen) {
  ProgramOptions o = parse_program_options({"-platform", "offscreen", "rec.floraw", "-reverse"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.recording, "rec.floraw");
  EXPECT_EQ(o.passed_on, (std::vector<std::string>{"-platform", "offscreen", "-reverse"}));
  EXPECT_EQ(parse_program_options({"--settings", "s.nwi", "a.wav"}).recording, "a.wav");
  EXPECT_NE(parse_program_options({"a.floraw", "b.floraw"}).error, "");
}

TEST(ProgramOptions, DisplayDecision) {
  EXPECT_FALSE(display_available(nullptr, nullptr, nullptr));
  EXPECT_FALSE(display_available("", "", ""));
  EXPECT_TRUE(display_available(":99", nullptr, nullptr));
  EXPECT_TRUE(display_available(nullptr, "wayland-0", nullptr));
  EXPECT_TRUE(display_available(nullptr, nullptr, "offscreen"));
  const std::string t = no_display_text();
  EXPECT_EQ(t.find('\n'), std::string::npos);
  EXPECT_NE(t.find("xvfb-run -a orvanta"), std::string::npos);
  EXPECT_NE(usage_text("orvanta").find("--usb-backend"), std::string::npos);
}

}  // namespace
}  // namespace orv
