// The four programs follow one command-line convention: -h/--help and --version everywhere,
// unknown options and bad values named on stderr with exit status 2, a missing input file an
// error with exit status 1, and nothing on stdout when they fail before any work.
#if defined(ORVANTA_SYNTH_EXE) && defined(ORVANTA_ANALYZE_EXE) && defined(ORVANTA_USBCHECK_EXE) && \
    defined(ORVANTA_PROGRAM_EXE)
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "orvanta_version.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

// Runs each program through the shell as a child process and checks its exit status and what it
// left on the two output streams. The tests give run() an executable path and an argument string
// and get a ToolRun back. Tables of cases drive most of them, with a trace that names the failing
// entry. The status starts at -1, which matches no expected value, so a run that yields no exit
// status fails its test.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

// The arguments go in unquoted so that the shell splits them into words, while the quoted
// executable path may hold spaces. Calls share one directory and overwrite the same two files, so
// the text is copied into the result before the next run.
ToolRun run(const std::string& exe, const std::string& args) {
  static test::TempDir dir;
  const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
  // No display: the program must answer these options before it needs one.
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 '" +
                          exe + "' " + args + " >" + out + " 2>" + err + " </dev/null";
  // A program that hangs is ended after 60 seconds, and timeout then exits with 124, so the test
  // fails instead of blocking.
  const int status = std::system(cmd.c_str());
  ToolRun r;
  // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and
  // has to be unpacked.
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.out = test::slurp(out);
  r.err = test::slurp(err);
  return r;
}

struct Tool {
  const char* name;
  const char* exe;
};

const Tool tools[] = {{"orvanta", ORVANTA_PROGRAM_EXE},
                      {"orvanta-analyze", ORVANTA_ANALYZE_EXE},
                      {"orvanta-synth", ORVANTA_SYNTH_EXE},
                      {"orvanta-usbcheck", ORVANTA_USBCHECK_EXE}};

TEST(CommandLine, HelpAndVersionEverywhere) {
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    for (const char* help : {"-h", "--help"}) {
      const ToolRun r = run(t.exe, help);
      EXPECT_EQ(r.code, 0);
      EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "");
    }
    const ToolRun v = run(t.exe, "--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_NE(v.out.find(ORVANTA_PRODUCT_VERSION), std::string::npos) << v.out;
    EXPECT_EQ(v.err, "");
  }
}

TEST(CommandLine, UnknownOptionsAndBadValuesAreNamedOnStderr) {
  struct Case {
    const char* exe;
    std::string args;
    std::string named;  // the part of the message that names what was wrong
  };
  const Case cases[] = {
      {ORVANTA_PROGRAM_EXE, "--no-such-option", "--no-such-option"},
      {ORVANTA_PROGRAM_EXE, "--usb-backend foo", "--usb-backend"},
      {ORVANTA_ANALYZE_EXE, "--no-such-option x.floraw", "--no-such-option"},
      {ORVANTA_ANALYZE_EXE, "--f0 abc x.floraw", "--f0"},
      {ORVANTA_SYNTH_EXE, "--no-such-option", "--no-such-option"},
      {ORVANTA_SYNTH_EXE, "--duration 1x -o x.floraw", "--duration"},
      {ORVANTA_SYNTH_EXE, "--seed -5 -o x.floraw", "--seed"},
      {ORVANTA_USBCHECK_EXE, "--no-such-option", "--no-such-option"},
      {ORVANTA_USBCHECK_EXE, "--backend foo", "--backend"},
      {ORVANTA_USBCHECK_EXE, "--blocks abc", "--blocks"},
      {ORVANTA_USBCHECK_EXE, "--blocks -5", "--blocks"},
      {ORVANTA_USBCHECK_EXE, "--rate abc", "--rate"},
      {ORVANTA_USBCHECK_EXE, "--blocks", "--blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + " " + c.args);
    const ToolRun r = run(c.exe, c.args);
    // No test here creates x.floraw, so 2 rather than 1 also shows that the bad option is reported
    // ahead of the missing file.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLine, MissingInputFilesAreErrors) {
  const std::string missing = "/nonexistent-folder/rec.floraw";
  struct Case {
    const char* exe;
    std::string args;
  };
  const Case cases[] = {
      {ORVANTA_PROGRAM_EXE, missing},
      {ORVANTA_ANALYZE_EXE, missing},
      {ORVANTA_USBCHECK_EXE, "--backend emulator --recording " + missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + " " + c.args);
    const ToolRun r = run(c.exe, c.args);
    EXPECT_EQ(r.code, 1);
    // The message must hold the whole path, also where it arrives as the value of --recording.
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  }
}

// Without an adapter the check says so plainly and fails.
TEST(CommandLine, UsbcheckWithoutAnAdapterSaysSo) {
  const ToolRun r = run(ORVANTA_USBCHECK_EXE, "--backend emulator --fault no_adapter");
  EXPECT_EQ(r.code, 1);
  // This report is expected on stdout, unlike the errors above, and must end before any mention of
  // a connection test.
  EXPECT_NE(r.out.find("no adapter found"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("connection test"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orv
#endif
