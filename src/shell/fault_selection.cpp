#include "shell/fault_selection.h"

#include <charconv>
#include <vector>

namespace orv {

namespace {

constexpr int32_t max_blocks = 100'000'000;  // about three months of blocks

bool parse_count(const std::string& s, int32_t min, int32_t& out) {
  if (s.empty()) return false;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (v < min || v > max_blocks) return false;
  out = v;
  return true;
}

}  // namespace

bool parse_fault_selection(const std::string& text, FaultSelection& out, std::string* why) {
  auto fail = [why](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  std::vector<std::string> parts{std::string()};
  for (char c : text) {
    if (c == ':')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  FaultSelection f;
  if (text.empty()) {
    out = f;
    return true;
  }
  if (parts.size() > 3) return fail("a fault is NAME[:AFTER[:FOR]]");
  f.name = parts[0];
  if (f.name.empty()) return fail("a fault needs a name");
  if (parts.size() >= 2 && !parse_count(parts[1], 0, f.after_blocks))
    return fail("AFTER must be a number of blocks from 0 to 100000000");
  if (parts.size() == 3 && !parse_count(parts[2], 1, f.for_blocks))
    return fail("FOR must be a number of blocks from 1 to 100000000");
  out = f;
  return true;
}

}  // namespace orv
