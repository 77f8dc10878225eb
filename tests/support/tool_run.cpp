#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>

namespace orv::test {

ToolResult run_tool(const TempDir& dir, const std::string& exe, const std::string& args) {
  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  const std::string cmd =
      "timeout 240 '" + exe + "' " + args + " >" + out + " 2>" + err + " </dev/null";
  const int status = std::system(cmd.c_str());
  const bool ended = WIFEXITED(status) && WEXITSTATUS(status) != 124;
  return {ended ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace orv::test
