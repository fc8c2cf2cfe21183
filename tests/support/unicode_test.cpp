#include "support/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace helper::support {
namespace {

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kPrecomposedE = "\xC3\xA9";                          // é
const std::string kDecomposedE = "e\xCC\x81";                          // e + combining acute
const std::string kThumbsUpDark = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF";  // 👍🏿
const std::string kFamily =  // 👨‍👩‍👧 (three people joined by zero-width joiners)
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
const std::string kFlag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";  // 🇫🇷

TEST(CanonicalEquality, PrecomposedAndDecomposedFormsAreEqual) {
  EXPECT_TRUE(canonicallyEqual("Caf" + kPrecomposedE, "Caf" + kDecomposedE));
  EXPECT_TRUE(canonicallyEqual("", ""));
}

TEST(CanonicalEquality, CaseSpacesAndCompatibilityFormsStillCount) {
  EXPECT_FALSE(canonicallyEqual("com.example.App", "com.example.app"));
  EXPECT_FALSE(canonicallyEqual("Save", "Save "));
  EXPECT_FALSE(canonicallyEqual("\xEF\xAC\x81", "fi"));       // the ligature is only compatible
  EXPECT_TRUE(canonicallyEqual("\xE2\x84\xAB", "\xC3\x85"));  // angstrom sign and Å
}

TEST(CanonicalEquality, EveryCharacterCountsIncludingNulAndWhatFollowsIt) {
  using namespace std::string_literals;
  EXPECT_FALSE(canonicallyEqual("OK\0evil"s, "OK"));
  EXPECT_FALSE(canonicallyEqual("\0"s, ""));
  EXPECT_FALSE(canonicallyEqual("Caf"s + kPrecomposedE + "\0x"s, "Caf" + kDecomposedE));
  EXPECT_TRUE(canonicallyEqual("Caf"s + kPrecomposedE + "\0x"s, "Caf" + kDecomposedE + "\0x"s));
}

TEST(CanonicalEquality, IllFormedTextEqualsOnlyItsOwnBytes) {
  EXPECT_TRUE(canonicallyEqual("a\xFF", "a\xFF"));
  EXPECT_FALSE(canonicallyEqual("a\xFF", "a\xFE"));
  EXPECT_FALSE(canonicallyEqual("a\xFF", "a\xEF\xBF\xBD"));
}

TEST(GraphemeCount, CountsUserPerceivedCharacters) {
  struct Case {
    std::string text;
    std::size_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {kDecomposedE + kPrecomposedE, 2},
      {"e\xCC\x81\xCC\xA3", 1},  // a letter with two combining marks
      {kThumbsUpDark, 1},
      {kFamily + kFlag, 2},
      {"\r\n", 1},
      {repeat(kThumbsUpDark, 20000), 20000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphemeCount(c.text, 1000000), c.expected) << c.text;
  }
}

TEST(GraphemeCount, StopsAtTheLimit) {
  EXPECT_EQ(graphemeCount(repeat("ab", 50), 10), 10u);
  EXPECT_EQ(graphemeCount("abc", 0), 0u);
  EXPECT_EQ(graphemeCount(repeat(kThumbsUpDark, 20001), 20001), 20001u);
}

TEST(FirstGraphemes, CutsBetweenClustersNeverInside) {
  EXPECT_EQ(firstGraphemes("abcdef", 4), "abcd");
  EXPECT_EQ(firstGraphemes("ab", 4000), "ab");
  EXPECT_EQ(firstGraphemes(kFamily + kFlag + "x", 1), kFamily);
  EXPECT_EQ(firstGraphemes(kDecomposedE + "x", 1), kDecomposedE);
  EXPECT_EQ(firstGraphemes("abc", 0), "");
}

TEST(FirstGraphemes, FourThousandTwoCodePointCharactersReadWhole) {
  std::string text = repeat(kDecomposedE, 4000);
  EXPECT_EQ(firstGraphemes(text, 4000), text);
  EXPECT_EQ(firstGraphemes(text + "x", 4000), text);
  EXPECT_EQ(firstGraphemes(repeat("a", 4001), 4000), repeat("a", 4000));
}

TEST(WellFormedUtf8, ReplacesEachIllFormedSequence) {
  EXPECT_EQ(wellFormedUtf8("ok"), "ok");
  EXPECT_EQ(wellFormedUtf8("a\xFF"
                           "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(wellFormedUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_TRUE(isWellFormedUtf8(kFamily));
  EXPECT_FALSE(isWellFormedUtf8("\xC3"));
  EXPECT_TRUE(isWellFormedUtf8(firstGraphemes("x\xC3", 5)));
}

}  // namespace
}  // namespace helper::support
