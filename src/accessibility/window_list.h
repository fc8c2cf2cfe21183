// The window server's list of on-screen windows, read the one way that the snapshot and
// window capture both rely on.
//
// Error rule: nothing here fails; a list of the wrong shape has no entries.
#pragma once

#include "platform/window_server.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace helper::accessibility {

// On-screen windows only, without desktop elements.
inline constexpr std::uint32_t kOnScreenWindowListOptions =
    platform::kWindowListOnScreenOnly | platform::kWindowListExcludeDesktopElements;

// The entries of a window list in its order; none when the list is missing, is not a list, or
// has any entry that is not a dictionary.
std::vector<const platform::PlatformDictionary*> windowEntries(
    const std::optional<platform::PlatformValue>& list);

// The entry's owner pid when it is a number with a whole value in the 32-bit range. Anything
// else is absent rather than wrapped or cut, so it can never pass for another process's pid.
std::optional<std::int32_t> windowOwnerPid(const platform::PlatformDictionary& entry);

}  // namespace helper::accessibility
