// The top-level code: from the bytes on standard input to the chosen operation.
//
// Error rule: an invalid request or an unknown operation ends the process through error.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string_view>

namespace helper::protocol {

// Parses the input, sets up the platform with makePlatform only for a valid request, and runs
// the operation it names. Returns after an answer; every other way out ends the process.
void dispatch(std::string_view input, std::unique_ptr<platform::Platform> (*makePlatform)());

}  // namespace helper::protocol
