// Random UUIDs as text.
//
// Error rule: nothing here fails.
#pragma once

#include <string>

namespace helper::support {

// A new random UUID as 36 upper-case hexadecimal digits and hyphens.
std::string newUuidText();

}  // namespace helper::support
