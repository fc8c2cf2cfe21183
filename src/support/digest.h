// Byte encodings: SHA-256 in hexadecimal, Base64, and random UUID text.
//
// Error rule: none of these fail.
#pragma once

#include <string>
#include <string_view>

namespace helper::support {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// The bytes in standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64(std::string_view bytes);

// A new random UUID as 36 upper-case hexadecimal digits and hyphens.
std::string newUuidText();

}  // namespace helper::support
