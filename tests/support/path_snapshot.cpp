#include "support/path_snapshot.h"

#include <sys/stat.h>

#include <functional>

#include "support/temp_dir.h"

namespace orv::test {

namespace fs = std::filesystem;

std::string describe_entry(const fs::path& p) {
  struct stat sb;
  if (::lstat(p.c_str(), &sb) != 0) return "missing";
  const std::string d = std::to_string(sb.st_mode) + " ";
  if (S_ISLNK(sb.st_mode)) return d + "link to " + fs::read_symlink(p).string();
  if (S_ISREG(sb.st_mode)) {
    const std::string content = slurp(p.string());
    return d + std::to_string(content.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(content));
  }
  if (S_ISCHR(sb.st_mode) || S_ISBLK(sb.st_mode)) return d + std::to_string(sb.st_rdev);
  return d;
}

std::map<std::string, std::string> snapshot_tree(const fs::path& root) {
  std::map<std::string, std::string> s;
  for (const auto& e : fs::recursive_directory_iterator(root))
    s[e.path().string()] = describe_entry(e.path());
  s["/dev/null"] = describe_entry("/dev/null");
  return s;
}

}  // namespace orv::test
