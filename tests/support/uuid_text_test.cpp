/*
 * Checks that newUuidText yields uppercase version 4 UUID text without repeats.
 */
#include "support/uuid_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace helper::support {
namespace {

TEST(NewUuidText, ThirtySixCharactersAndNewEachTime) {
  // The fixed 4 is the version digit; [89AB] holds the variant bits.
  std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto text = newUuidText();
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    seen.insert(text);
  }
  // The set drops duplicates, so one repeat would leave 99.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace helper::support
