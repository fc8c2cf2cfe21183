#include "capture/window_match.h"

#include <cmath>
#include <limits>

namespace helper::capture {
namespace {

// The entry's window number when it is an integer.
std::optional<std::int64_t> windowNumberOf(const platform::PlatformDictionary& entry) {
  auto value = platform::findKey(entry, "kCGWindowNumber");
  if (!value) return std::nullopt;
  if (auto number = std::get_if<std::int64_t>(&value->value)) return *number;
  return std::nullopt;
}

// The entry's owner pid when it is a number with a whole value in the 32-bit range. Anything
// else is absent rather than wrapped or cut, so it can never pass for another process's pid.
std::optional<std::int32_t> ownerPidOf(const platform::PlatformDictionary& entry) {
  auto value = platform::findKey(entry, "kCGWindowOwnerPID");
  if (!value) return std::nullopt;
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
  if (auto integer = std::get_if<std::int64_t>(&value->value)) {
    if (*integer < kLowest || *integer > kHighest) return std::nullopt;
    return static_cast<std::int32_t>(*integer);
  }
  if (auto real = std::get_if<double>(&value->value)) {
    if (!(*real >= kLowest && *real <= kHighest) || std::trunc(*real) != *real) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(*real);
  }
  return std::nullopt;
}

}  // namespace

bool windowOnScreen(const std::optional<platform::PlatformValue>& windowList, std::int64_t windowId,
                    std::optional<std::int32_t> ownerPid) {
  if (!windowList) return false;
  auto entries = std::get_if<platform::PlatformList>(&windowList->value);
  if (!entries) return false;
  for (const auto& entry : *entries) {
    if (!std::holds_alternative<platform::PlatformDictionary>(entry.value)) return false;
  }
  for (const auto& entry : *entries) {
    const auto& dictionary = std::get<platform::PlatformDictionary>(entry.value);
    if (windowNumberOf(dictionary) == windowId && ownerPidOf(dictionary) == ownerPid) return true;
  }
  return false;
}

}  // namespace helper::capture
