// Names with a number on the end, for generated fixtures.
#pragma once

#include <string>

namespace helper::testing {

// prefix followed by the number. Appended rather than concatenated: GCC 12 at -O3 warns
// falsely (-Wrestrict) on a short literal + std::to_string.
inline std::string numbered(const char* prefix, long long number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

}  // namespace helper::testing
