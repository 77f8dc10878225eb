#pragma once
// The output files of orvanta-analyze. They are checked and opened before the analysis starts,
// so a bad output fails at once instead of after the whole recording; when the analysis stops
// half way, what was written is dropped (or, on a stream, marked) so it cannot pass for a
// complete result, and nothing that stood at an output path before is lost.
#include <map>
#include <string>
#include <vector>

#include "shell/output_file.h"

namespace orv::analyze {

// What a path writes to: "dev:inode" of the file it reaches when that exists, otherwise the
// absolute path with every link resolved. An empty path stands for standard output.
std::string output_identity(const std::string& path);

// The outputs of a run, claimed one by one before the work: an output is refused when it
// reaches one of the inputs or an output claimed before (by filesystem identity where the
// file exists, by the absolute path with links resolved otherwise; names, links and standard
// output included). A character device such as /dev/null or a terminal may be shared:
// nothing is lost there.
class OutputClaims {
 public:
  explicit OutputClaims(const std::vector<std::string>& inputs);
  // `what` names the output in the message, e.g. "the table". An empty path is no output.
  bool claim(const std::string& what, const std::string& path, std::string& error);
  // Standard output as an output (the CSV when no --csv is given).
  bool claim_standard_output(const std::string& what, std::string& error);

 private:
  bool claim_identity(const std::string& what, const std::string& path, std::string& error);
  std::map<std::string, std::string> inputs_, outputs_;  // identity -> path
};

// The output file itself is shared with the program (shell/output_file.h).
using orv::link_target;
using orv::OutputFile;

}  // namespace orv::analyze
