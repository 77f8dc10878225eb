#include "shell/program_options.h"

#include <gtest/gtest.h>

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

TEST(ProgramOptions, PassesOtherArgumentsToTheWindowSystem) {
  ProgramOptions o = parse_program_options({"-platform", "offscreen"});
  EXPECT_EQ(o.error, "");
  ASSERT_EQ(o.passed_on.size(), 2u);
  EXPECT_EQ(o.passed_on[0], "-platform");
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
