#pragma once
// What stands below a folder (and at /dev/null), to show that an output left everything that was
// there before as it was: each entry's type, permissions and content, or a link's target.
#include <filesystem>
#include <map>
#include <string>

namespace orv::test {

// One entry: "missing", or its mode and then its size and content hash, a link's target or a
// device's number.
std::string describe_entry(const std::filesystem::path& p);

// Every entry below root, and /dev/null, by path.
std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root);

}  // namespace orv::test
