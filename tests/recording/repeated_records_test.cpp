// Reading the list of repeated blocks beside a raw file: what a list may hold and what is no list.
#include "recording/repeated_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orv {
namespace {

TEST(RepeatedRecords, ListsReadAsTheirSortedIndicesAndOtherTextIsRefused) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no list
    bool ok;
    std::vector<int64_t> records;
  };
  const Case cases[] = {
      {"no list", nullptr, true, {}},
      {"as the program writes it", "# blocks of x that repeat\n3\n4\n9\n", true, {3, 4, 9}},
      {"comments, empty lines, CR LF, no last line end", "# a\r\n\r\n12\r\n# b\n2", true, {2, 12}},
      {"out of order and twice", "7\n1\n7\n", true, {1, 7}},
      {"a comment alone", "# nothing repeats\n", true, {}},
      {"a word", "3\nfour\n", false, {}},
      {"a sign", "+3\n", false, {}},
      {"a negative index", "-1\n", false, {}},
      {"trailing blank", "3 \n", false, {}},
      {"beyond 64 bits", "99999999999999999999\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string raw = dir.file("run.floraw");
    if (c.text) test::spit(repeated_records_path(raw), c.text);
    RepeatedRecords got;
    std::string error;
    EXPECT_EQ(read_repeated_records(raw, got, error), c.ok) << error;
    EXPECT_EQ(got.present, c.text != nullptr);
    EXPECT_EQ(got.records, c.records);
    if (!c.ok) {
      EXPECT_NE(error.find(repeated_records_path(raw)), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace orv
