#include "analyze_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace orv::analyze {

namespace fs = std::filesystem;

namespace {

std::string identity_of(const struct stat& sb) {
  return std::to_string(static_cast<unsigned long long>(sb.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(sb.st_ino));
}

// stat() of what the output writes to (standard output for an empty path).
bool stat_output(const std::string& path, struct stat& sb) {
  return path.empty() ? ::fstat(STDOUT_FILENO, &sb) == 0 : ::stat(path.c_str(), &sb) == 0;
}

std::string display(const std::string& path) {
  return path.empty() ? std::string("standard output") : "\"" + path + "\"";
}

}  // namespace

OutputClaims::OutputClaims(const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs) inputs_.emplace(output_identity(in), in);
}

bool OutputClaims::claim(const std::string& what, const std::string& path, std::string& error) {
  return path.empty() || claim_identity(what, path, error);
}

bool OutputClaims::claim_standard_output(const std::string& what, std::string& error) {
  return claim_identity(what, "", error);
}

bool OutputClaims::claim_identity(const std::string& what, const std::string& path,
                                  std::string& error) {
  struct stat sb;
  if (stat_output(path, sb) && S_ISCHR(sb.st_mode)) return true;
  const std::string id = output_identity(path);
  if (const auto in = inputs_.find(id); in != inputs_.end()) {
    error = "will not overwrite the recording \"" + in->second + "\" with " + what + " (" +
            display(path) + ")";
    return false;
  }
  const auto [out, fresh] = outputs_.emplace(id, path);
  if (!fresh) {
    error = what + " (" + display(path) + ") and " + display(out->second) +
            " would be written to the same file";
    return false;
  }
  return true;
}

std::string output_identity(const std::string& path) {
  struct stat sb;
  if (stat_output(path, sb)) return identity_of(sb);
  if (path.empty()) return "standard output";
  // Not there yet: resolve the links, then the folders, so "x", "./x" and a link to x name
  // one file.
  std::error_code ec;
  fs::path p = fs::absolute(link_target(path), ec);
  if (ec) p = link_target(path);
  const fs::path resolved = fs::weakly_canonical(p, ec);
  return (ec ? p : resolved).lexically_normal().string();
}

}  // namespace orv::analyze
