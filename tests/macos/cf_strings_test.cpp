#include "platform/macos/cf_strings.h"
#include "cf_fixture.h"

namespace helper::platform::macos {
namespace {

using CfStrings = CfTest;

TEST_F(CfStrings, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"AXButton", "AXButton"},
      {u"caf\u00e9 \u65e5\u672c", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                        // a surrogate pair
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},       // NUL kept, not the end
      {std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},  // lone high at the end
      {std::u16string{char16_t(0xDE00), u'b'},
       "\xEF\xBF\xBD"
       "b"},                                                      // lone low
      {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},  // high without its low
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8FromUtf16(c.units), c.utf8);
    EXPECT_EQ(utf8FromCfString(owned(standin::makeString(c.units)).get()), c.utf8);
  }
}

TEST_F(CfStrings, NullStringIsEmpty) { EXPECT_EQ(utf8FromCfString(nullptr), ""); }

TEST_F(CfStrings, Utf8BecomesAStringWithItsNuls) {
  auto string = cfStringFromUtf8(std::string("a\0\xC3\xA9", 4));
  ASSERT_TRUE(string);
  EXPECT_EQ(CFStringGetLength(string.get()), 3);
  EXPECT_EQ(utf8FromCfString(string.get()), std::string("a\0\xC3\xA9", 4));
}

TEST_F(CfStrings, BytesThatAreNotUtf8GiveNoString) {
  EXPECT_FALSE(cfStringFromUtf8("\xC3"));
  EXPECT_FALSE(cfStringFromUtf8("\xED\xA0\x80"));  // an encoded surrogate
}

TEST_F(CfStrings, OwnerCopiesRetainAndMovesDoNot) {
  auto first = owned(standin::makeString(u"x"));
  {
    auto copy = first;
    auto moved = std::move(copy);
    EXPECT_EQ(moved.get(), first.get());
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
  }
  EXPECT_EQ(standin::liveObjects(), 1);
  first = CfRef<CFStringRef>();
  EXPECT_EQ(standin::liveObjects(), 0);
}

}  // namespace
}  // namespace helper::platform::macos
