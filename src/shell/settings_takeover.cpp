#include "shell/settings_takeover.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace orv {

namespace {

namespace fs = std::filesystem;

// The version numbers of a settings file name ("orvanta0_10_2.nwi" -> 0, 10, 2), or none when
// the name is no settings file of this program.
std::optional<std::vector<long>> version_of(const std::string& name, const std::string& prefix) {
  const std::string ext = ".nwi";
  if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    return std::nullopt;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
  std::vector<long> version;
  std::string part;
  for (size_t i = 0; i <= digits.size(); ++i) {
    if (i == digits.size() || digits[i] == '_') {
      if (part.empty() || part.size() > 9) return std::nullopt;
      version.push_back(std::stol(part));
      part.clear();
    } else if (digits[i] >= '0' && digits[i] <= '9') {
      part += digits[i];
    } else {
      return std::nullopt;
    }
  }
  return version;
}

}  // namespace

std::string newest_older_settings_file(const std::string& folder, const std::string& prefix,
                                       const std::string& current_name) {
  const auto current = version_of(current_name, prefix);
  if (!current) return std::string();
  std::error_code ec;
  std::optional<std::vector<long>> best;
  std::string best_path;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto version = version_of(name, prefix);
    if (!version || !(*version < *current)) continue;
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec)) continue;  // a folder, FIFO or dangling link is no file
    if (!best || *best < *version) {
      best = version;
      best_path = it->path().string();
    }
  }
  return best_path;
}

}  // namespace orv
