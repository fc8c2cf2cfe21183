// The test that a window is still on screen and still belongs to the vetted application.
//
// Error rule: an unusable window list holds no window; nothing here fails.
#pragma once

#include "platform/window_server.h"

#include <cstdint>
#include <optional>

namespace helper::capture {

// Whether the window list holds an entry whose window number is windowId and whose owner pid
// equals ownerPid (two absent pids are equal). A list that is missing, is not a list, or has
// any entry that is not a dictionary holds no entry at all.
bool windowOnScreen(const std::optional<platform::PlatformValue>& windowList, std::int64_t windowId,
                    std::optional<std::int32_t> ownerPid);

}  // namespace helper::capture
