#include "support/unicode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

TEST(CanonicalEquality, ComparesDecompositionsNotCodePointCounts) {
  // The shorter text by bytes has fewer code points than its own decomposition.
  EXPECT_TRUE(canonicallyEqual("\xC3\x85", "A\xCC\x8A"));      // Å and A + ring above
  EXPECT_TRUE(canonicallyEqual("A\xCC\x8A", "\xE2\x84\xAB"));  // and the angstrom sign
  EXPECT_TRUE(canonicallyEqual("\xEA\xB0\x80", "\xE1\x84\x80\xE1\x85\xA1"));  // a Hangul syllable
  // A longer text is refused, whether or not it is well-formed past the other's length.
  EXPECT_FALSE(canonicallyEqual(repeat("apps", 100000), "apps"));
  EXPECT_FALSE(canonicallyEqual("apps", "apps" + repeat("\xFF", 10)));
  EXPECT_FALSE(canonicallyEqual("A\xCC\x8A", "A\xCC\x8A\xCC\x8A"));
}

TEST(CanonicalEquality, CombiningMarksCompareInCanonicalOrder) {
  const std::string acute = "\xCC\x81", graveBelow = "\xCC\x96";  // classes 230 and 220
  const std::string grave = "\xCC\x80";                           // class 230, as the acute
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      // Marks of different classes in either order are the same text; of one class, not.
      {"a" + acute + graveBelow, "a" + graveBelow + acute, true},
      {"a" + acute + grave, "a" + grave + acute, false},
      // A long run of marks, as a hostile target's title may be, in the opposite order.
      {"a" + repeat(acute + graveBelow, 40000),
       "a" + repeat(graveBelow, 40000) + repeat(acute, 40000), true},
      {"a" + repeat(acute + graveBelow, 40000),
       "a" + repeat(acute + graveBelow, 39999) + acute + "\xCC\x97", false},
      // A starter ends a run: marks do not move across it.
      {"a" + acute + "b" + graveBelow, "a" + graveBelow + "b" + acute, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.a.size();
    EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal) << c.a.size();
  }
}

// The library's own normal forms, for comparison.
std::string normalized(const std::string& text, utf8proc_option_t form) {
  utf8proc_uint8_t* result = nullptr;
  auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                             static_cast<utf8proc_ssize_t>(text.size()), &result,
                             static_cast<utf8proc_option_t>(form | UTF8PROC_STABLE));
  std::string out =
      length < 0 ? ""
                 : std::string(reinterpret_cast<char*>(result), static_cast<std::size_t>(length));
  std::free(result);
  return out;
}

// Short texts drawn from starters, precomposed letters, Hangul and marks of several classes:
// equal exactly when the library's own decompositions are, and equal to their own NFD and NFC.
TEST(CanonicalEquality, AgreesWithTheLibrarysNormalForms) {
  const std::vector<std::string> pieces = {"a",
                                           "e",
                                           "A",
                                           "\xC3\xA9",
                                           "\xC3\x85",
                                           "\xE2\x84\xAB",
                                           "\xEA\xB0\x80",
                                           "\xE1\x84\x80",
                                           "\xE1\x85\xA1",
                                           "\xCC\x81",
                                           "\xCC\x80",
                                           "\xCC\x96",
                                           "\xCC\xA3",
                                           "\xCD\x85",
                                           "\xE1\xBE\x80",
                                           "\xC7\x96",
                                           "\xE0\xA4\xBC",
                                           "\xD6\xB0"};
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % pieces.size();
  };
  auto text = [&] {
    std::string out;
    for (std::size_t i = 0, n = 1 + next() % 6; i < n; ++i) out += pieces[next()];
    return out;
  };
  for (int i = 0; i < 5000; ++i) {
    auto a = text(), b = text();
    EXPECT_TRUE(canonicallyEqual(a, normalized(a, UTF8PROC_DECOMPOSE))) << a;
    EXPECT_TRUE(canonicallyEqual(a, normalized(a, UTF8PROC_COMPOSE))) << a;
    EXPECT_EQ(canonicallyEqual(a, b),
              normalized(a, UTF8PROC_DECOMPOSE) == normalized(b, UTF8PROC_DECOMPOSE))
        << a << " / " << b;
  }
}

// Canonical decomposition never makes a text shorter in code points: the early refusal of
// canonicallyEqual rests on it, for every code point the library knows.
TEST(CanonicalEquality, DecompositionNeverShrinksACodePoint) {
  utf8proc_int32_t decomposed[32];
  for (utf8proc_int32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    int lastBoundClass = 0;
    auto count =
        utf8proc_decompose_char(codePoint, decomposed, 32, UTF8PROC_DECOMPOSE, &lastBoundClass);
    ASSERT_GE(count, 1) << std::hex << codePoint;
  }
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

TEST(WellFormedUtf8, KeepsWellFormedTextAsItIs) {
  for (const std::string& text : {std::string("ok"), kFamily, std::string("\xEF\xBF\xBE"),
                                  std::string("\xF4\x8F\xBF\xBF"), std::string(1, '\0')}) {
    EXPECT_TRUE(isWellFormedUtf8(text));
    EXPECT_EQ(wellFormedUtf8(text), text);
  }
  EXPECT_FALSE(isWellFormedUtf8("\xC3"));
  EXPECT_TRUE(isWellFormedUtf8(firstGraphemes("x\xC3", 5)));
}

// Bytes written as hex, and the text with each U+FFFD written as "_".
struct Substitution {
  const char* name;
  std::vector<unsigned char> bytes;
  std::string expected;
};

// The Unicode Standard's own examples of "U+FFFD Substitution of Maximal Subparts".
TEST(WellFormedUtf8, OneReplacementPerMaximalSubpart) {
  const Substitution cases[] = {
      {"the standard's example",
       {0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
       "a___b_c__d"},
      {"non-shortest forms", {0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41}, "________A"},
      {"surrogates", {0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0xED, 0xAF, 0x41}, "________A"},
      {"other ill-formed sequences",
       {0xF4, 0x91, 0x92, 0x93, 0xFF, 0x41, 0x80, 0xBF, 0x42},
       "_____A__B"},
      {"truncated sequences", {0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}, "____A"},
      {"a truncated sequence at the end", {0x61, 0xF0, 0x9F, 0x91}, "a_"},
      {"a lone lead byte at the end", {0x61, 0xC3}, "a_"},
      {"bytes that start no sequence", {0xF5, 0xF8, 0xFE, 0xC1}, "____"},
  };
  for (const auto& c : cases) {
    std::string text(c.bytes.begin(), c.bytes.end());
    std::string expected;
    for (char e : c.expected)
      expected += e == '_' ? std::string("\xEF\xBF\xBD") : std::string(1, e);
    EXPECT_FALSE(isWellFormedUtf8(text)) << c.name;
    EXPECT_EQ(wellFormedUtf8(text), expected) << c.name;
    // Each replacement is one character for counts and cuts too.
    EXPECT_EQ(graphemeCount(text, 100), graphemeCount(expected, 100)) << c.name;
    EXPECT_EQ(firstGraphemes(text, 100), expected) << c.name;
  }
}

}  // namespace
}  // namespace helper::support
