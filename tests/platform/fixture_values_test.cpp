// Raw-byte values of the desktop fixture: standard Base64 only, decoded exactly.
#include "platform/simulated/fixture_values.h"

#include <gtest/gtest.h>

namespace helper::platform::simulated {
namespace {

TEST(RawBytes, StandardBase64DecodesToExactlyItsBytes) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"+/8=", "\xFB\xFF"},
      {"AAA=", std::string("\0\0", 2)},
      {"b2v/ww==", "ok\xFF\xC3"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeRawBytes(c.text, "utf8Bytes"), c.bytes) << c.text;
}

TEST(RawBytes, AnythingElseIsABrokenDesktop) {
  // Missing padding, white space, another alphabet, bits beyond the bytes, stray padding.
  for (const char* text :
       {"Zg", "Zg=", " Zg==", "Zg==\n", "Zm 9v", "-_8=", "Zh==", "Z===", "=Zg=", "Zg==Zg=="}) {
    EXPECT_DEATH(decodeRawBytes(text, "utf8Bytes"), "utf8Bytes is not standard Base64") << text;
  }
  EXPECT_DEATH(decodeRawBytes(7, "utf8Bytes"), "utf8Bytes");
}

}  // namespace
}  // namespace helper::platform::simulated
