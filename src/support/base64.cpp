#include "support/base64.h"

#include <openssl/evp.h>

namespace helper::support {

std::string_view Base64Pieces::next() {
  // Whole three-byte groups, so that only the last piece can end in padding.
  constexpr std::size_t kPieceBytes = kPieceLength / 4 * 3;
  auto bytes = rest_.substr(0, kPieceBytes);
  rest_.remove_prefix(bytes.size());
  if (bytes.empty()) return {};
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(buffer_.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  return {buffer_.data(), static_cast<std::size_t>(length)};
}

}  // namespace helper::support
