// The window-server area of the platform: the login-session dictionary, the list of
// on-screen windows and the screen-recording permission.
//
// Error rule: a missing or unusable answer arrives as an empty optional or as a value of
// another kind; nothing here throws or ends the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace helper::platform {

struct PlatformValue;

// A dictionary with string keys, in the platform's order. A dictionary with any key that is
// not a string arrives as OtherValue instead.
using PlatformDictionary = std::vector<std::pair<std::string, PlatformValue>>;
using PlatformList = std::vector<PlatformValue>;

// Null, or a value of a kind the logic does not read.
struct PlatformNull {
  friend bool operator==(const PlatformNull&, const PlatformNull&) = default;
};
struct PlatformOther {
  friend bool operator==(const PlatformOther&, const PlatformOther&) = default;
};

// A loosely typed property-list value. Integers and floating-point numbers stay apart.
struct PlatformValue {
  std::variant<PlatformNull, bool, std::int64_t, double, std::string, PlatformList,
               PlatformDictionary, PlatformOther>
      value;
};

// The value stored under a key of a dictionary, or null when the key is missing.
inline const PlatformValue* findKey(const PlatformDictionary& dictionary, const std::string& key) {
  for (const auto& [name, value] : dictionary) {
    if (name == key) return &value;
  }
  return nullptr;
}

// Options of the window list: on-screen windows only, without desktop elements.
inline constexpr std::uint32_t kWindowListOnScreenOnly = 1;
inline constexpr std::uint32_t kWindowListExcludeDesktopElements = 16;
inline constexpr std::uint32_t kNullWindowId = 0;

class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // The current login session's dictionary, or nothing when there is none.
  virtual std::optional<PlatformValue> sessionDictionary() = 0;
  // Says that the logic asks for the session dictionary next, with other checks to follow. A
  // backend may start reading it now, beside what the logic does meanwhile, and answer the
  // next sessionDictionary with that reading; this default reads nothing ahead.
  virtual void willReadSession() {}
  // Whether this process may capture the screen; shows nothing to the user.
  virtual bool preflightScreenCaptureAccess() = 0;
  // The window list for these options relative to a window (expected: a list of
  // dictionaries, in the window server's order), or nothing.
  virtual std::optional<PlatformValue> windowList(std::uint32_t options,
                                                  std::uint32_t relativeToWindow) = 0;
};

}  // namespace helper::platform
