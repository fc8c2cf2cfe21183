// Conversions from fixture JSON to the values the platform hands out.
//
// Error rule: a value of the wrong shape is a broken desktop (brokenDesktop).
#pragma once

#include "platform/window_server.h"

#include <nlohmann/json.hpp>

#include <string>

namespace helper::platform::simulated {

// The bytes of a {"utf8Bytes": "<base64>"} value: a string of raw, possibly ill-formed bytes.
std::string decodeRawBytes(const nlohmann::json& base64Text, const std::string& where);

// A property-list value for JSON as it stands: objects become dictionaries, arrays lists,
// integers and other numbers stay apart, {"utf8Bytes": ...} is a raw string. Values nested
// deeper than the platform would ever hand out read as PlatformOther.
PlatformValue platformValueFor(const nlohmann::json& value);

}  // namespace helper::platform::simulated
