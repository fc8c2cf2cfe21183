// SHA-256 digests in hexadecimal.
//
// Error rule: nothing here fails.
#pragma once

#include <string>
#include <string_view>

namespace helper::support {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace helper::support
