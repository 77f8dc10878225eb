#pragma once
// One of the built programs run as a user runs it: arguments through the shell, standard input
// empty, its standard output, standard error and exit status kept.
#include <string>

#include "support/temp_dir.h"

namespace orv::test {

struct ToolResult {
  int exit_code;  // -1: it did not end by itself (a signal, or the time limit)
  std::string out, err;
};

// Runs exe with args (shell words) in dir's files stdout.txt / stderr.txt. A program that
// blocks (on a FIFO, say) is ended after 240 s and fails its test instead of hanging the suite.
ToolResult run_tool(const TempDir& dir, const std::string& exe, const std::string& args);

}  // namespace orv::test
