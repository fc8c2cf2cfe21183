// Session dictionaries and messages that many tests share.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace helper::testing {

// One past the highest pid Linux gives (PID_MAX_LIMIT, 2^22): no real process, the helper's own
// included, has it. A fixture names it as the helper's pid so that no target's pid can be the
// pid the helper happens to run as.
inline constexpr std::int32_t kNoRealPid = 4194304;

// A session on the console, logged in, not locked.
inline const nlohmann::json kUnlocked = {{"kCGSSessionOnConsoleKey", true},
                                         {"kCGSessionLoginDoneKey", true}};
// The same session with its screen locked.
inline const nlohmann::json kLocked = {{"kCGSSessionOnConsoleKey", true},
                                       {"kCGSessionLoginDoneKey", true},
                                       {"CGSSessionScreenIsLocked", true}};

inline const std::string kUnlockMessage =
    "Unlock and activate this Mac before using native controls or dictation.";
inline const std::string kPermission =
    "Allow Quenlark Accessibility access in System Settings first.";
inline const std::string kIdentity = "The selected app identity changed.";
inline const std::string kChooseAnother = "Choose another application.";

// The hash of an empty value (and of any value that is not a string).
inline const std::string kEmptyHash =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

}  // namespace helper::testing
