// The main run loop area of macOS: Foundation's main run loop and the main dispatch queue.
//
// Error rule: as run_loop.h: nothing here fails; work run by the loop may end the process.
#pragma once

#include "platform/run_loop.h"

#include <memory>

namespace helper::platform::macos {

// The main thread's run loop; made and used on the main thread.
std::unique_ptr<MainRunLoop> makeMacRunLoop();

}  // namespace helper::platform::macos
