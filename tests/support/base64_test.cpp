#include "support/base64.h"

#include "support/base64_text.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>

namespace helper::support {
namespace {

using testing::base64Text;

TEST(Base64, StandardAlphabetWithPaddingAndNoLineBreaks) {
  // RFC 4648's own examples, and the two characters that differ between alphabets.
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF", "+/8="},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Text(c.bytes), c.expected) << c.expected;
    EXPECT_EQ(base64Length(c.bytes.size()), c.expected.size()) << c.expected;
  }
  std::string long_(1000, 'x');
  EXPECT_EQ(base64Text(long_).find('\n'), std::string::npos);
  EXPECT_EQ(base64Text(long_).size(), 1336u);
}

// Bytes that are not all alike, so that a piece out of place shows.
std::string varied(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(Base64, PiecesJoinIntoTheTextOfTheWhole) {
  constexpr std::size_t kPieceBytes = Base64Pieces::kPieceLength / 4 * 3;
  auto bytes = varied(3 * kPieceBytes + 2);
  for (std::size_t size : {kPieceBytes - 1, kPieceBytes, kPieceBytes + 1, kPieceBytes + 2,
                           2 * kPieceBytes, 3 * kPieceBytes + 2}) {
    auto input = std::string_view(bytes).substr(0, size);
    Base64Pieces pieces(input);
    std::string text;
    std::size_t count = 0;
    for (auto piece = pieces.next(); !piece.empty(); piece = pieces.next(), ++count) {
      ASSERT_LE(piece.size(), Base64Pieces::kPieceLength) << size;
      // Only the last piece may end in padding.
      EXPECT_EQ(text.find('='), std::string::npos) << size;
      text += piece;
    }
    EXPECT_EQ(count, (size + kPieceBytes - 1) / kPieceBytes) << size;
    EXPECT_TRUE(pieces.next().empty()) << size;
    ASSERT_EQ(text.size(), base64Length(size)) << size;
    // Decoded by a decoder of its own, the text gives the bytes back.
    std::string decoded(text.size() / 4 * 3, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    ASSERT_EQ(length, static_cast<int>(decoded.size())) << size;
    decoded.resize(size);  // the decoder counts the padding as bytes
    EXPECT_TRUE(decoded == input) << size;
  }
}

}  // namespace
}  // namespace helper::support
