#include "support/digest.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace helper::support {
namespace {

TEST(Sha256Hex, KnownDigestsInLowerCaseHex) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(std::string("\0\x01", 2)).size(), 64u);
}

TEST(Base64, StandardAlphabetWithPaddingAndNoLineBreaks) {
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFB\xFF", "+/8="},
  };
  for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.expected);
  std::string long_(1000, 'x');
  EXPECT_EQ(base64(long_).find('\n'), std::string::npos);
  EXPECT_EQ(base64(long_).size(), 1336u);
}

TEST(NewUuidText, ThirtySixCharactersAndNewEachTime) {
  std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto text = newUuidText();
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace helper::support
