// The parsed request and the typed reads operations take values out of it with.
//
// Error rule: a read yields nothing when the key is missing, holds null or holds a value of
// another kind; no read converts between kinds and none throws.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helper::protocol {

// A JSON object with string keys, handed unchanged to the chosen operation.
using Request = nlohmann::json;

// Everything on standard input up to end of file (an unreadable input reads as empty).
std::string readStandardInput();

// The request when the input is one JSON object; nothing for anything else.
std::optional<Request> parseRequest(std::string_view input);

// The string under key.
std::optional<std::string> readString(const Request& request, std::string_view key);
// The integer under key: a JSON number without fraction or exponent, in the signed 64-bit range.
std::optional<std::int64_t> readInteger(const Request& request, std::string_view key);
// The integer under key when it also lies in the signed 32-bit range.
std::optional<std::int32_t> readInteger32(const Request& request, std::string_view key);
// The list under key when every element is an integer as readInteger accepts it.
std::optional<std::vector<std::int64_t>> readIntegerList(const Request& request,
                                                         std::string_view key);

}  // namespace helper::protocol
