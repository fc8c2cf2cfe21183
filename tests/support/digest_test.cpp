/*
 * Compares hashing, Base64 and UUID text with answers found independently: known digests and
 * encodings, libsodium's encoding in a single call, and a pattern for UUIDs.
 */
#include "support/digest.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstdint>
#include <regex>
#include <set>

namespace helper::support {
namespace {

TEST(Sha256Hex, KnownDigestsInLowerCaseHex) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The explicit length keeps the leading NUL; 32 digest bytes give 64 hex digits.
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
  // 1000 bytes make 334 groups of three, the last one padded, and 334 times 4 is 1336.
  EXPECT_EQ(base64(long_).size(), 1336u);
}

// The encoder's own answer in one piece, to compare the split encoding of large inputs with.
std::string wholeBase64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length of libsodium counts a closing NUL, which is no part of the text.
  out.pop_back();
  return out;
}

TEST(Base64, LargeInputsEncodeExactlyAsInOnePiece) {
  std::string bytes(12'000'002, '\0');
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  // Around both 1 << 20 and 12'000'000 the three sizes leave each remainder by 3, so every form of
  // padding occurs.
  for (std::size_t size :
       {std::size_t{1} << 20, (std::size_t{1} << 20) + 1, (std::size_t{1} << 20) + 2,
        std::size_t{3 * 16384 * 9 + 1}, std::size_t{12'000'000}, std::size_t{12'000'001},
        std::size_t{12'000'002}}) {
    auto input = bytes.substr(0, size);
    auto text = base64(input);
    ASSERT_EQ(text.size(), (size + 2) / 3 * 4) << size;
    // Compared as a boolean, so that a failure does not print megabytes.
    EXPECT_TRUE(text == wholeBase64(input)) << size;
  }
}

TEST(NewUuidText, ThirtySixCharactersAndNewEachTime) {
  // The fixed 4 is the version of a random UUID, and 8, 9, A or B its variant.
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
