// Base64 text of byte strings (RFC 4648 standard alphabet, "=" padding, no line breaks),
// made a piece at a time so that the text of an image of megabytes is never held whole.
//
// Error rule: nothing here fails or allocates.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace helper::support {

// The length of the Base64 text of size bytes: four characters for every three bytes or part.
constexpr std::size_t base64Length(std::size_t size) { return (size + 2) / 3 * 4; }

// The Base64 text of a byte string, handed out in pieces from a buffer of its own. The bytes
// must outlive it.
class Base64Pieces {
 public:
  // The most characters one piece holds.
  static constexpr std::size_t kPieceLength = 65536;

  explicit Base64Pieces(std::string_view bytes) : rest_(bytes) {}
  Base64Pieces(const Base64Pieces&) = delete;
  Base64Pieces& operator=(const Base64Pieces&) = delete;

  // The next piece of the text, or an empty view once all of it has been handed out; valid
  // until the next call.
  std::string_view next();

 private:
  std::string_view rest_;
  std::array<char, kPieceLength + 1> buffer_;  // and the encoder's terminating NUL
};

}  // namespace helper::support
