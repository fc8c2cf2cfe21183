// The two writers every operation answers through, and the end of the process.
//
// Error rule: a line that cannot be serialised as UTF-8 JSON is dropped silently; the
// writers never throw and never write to standard error. Safe to call from any thread:
// a line is written whole or not at all, and nothing is written after an error line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace helper::protocol {

// An answer object; its keys are written in the order they were added.
using Answer = nlohmann::ordered_json;

// Writes the object as one compact JSON line on standard output.
void emit(const Answer& object);

// Writes the object with one more string member, key: value, as emit would write it. A value
// that JSON writes as it stands (printable ASCII without quote or backslash, such as Base64) is
// written straight from the caller's string, never copied into the line: for answers of many
// megabytes.
void emitWithText(Answer object, const std::string& key, const std::string& value);

// Writes {"error": message} as emit does, then ends the process with status 1.
[[noreturn]] void error(const std::string& message);

// Ends the process at once with this status, without running static destructors.
[[noreturn]] void endProcess(int status);

}  // namespace helper::protocol
