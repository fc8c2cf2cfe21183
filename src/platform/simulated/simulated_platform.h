// The simulated desktop as one Platform.
#pragma once

#include "platform/platform.h"
#include "platform/posix/timed_run_loop.h"
#include "platform/simulated/desktop.h"

#include <memory>

namespace helper::platform::simulated {

// A platform playing the machine that the desktop describes.
std::unique_ptr<Platform> makeSimulatedPlatform(Desktop desktop);

// The files, main run loop and speech areas of the simulated desktop. Recognition results
// arrive on mainQueue.
std::unique_ptr<Files> makeSimulatedFiles(Desktop& desktop);
std::unique_ptr<posix::TimedRunLoop> makeSimulatedRunLoop(Desktop& desktop);
std::unique_ptr<Speech> makeSimulatedSpeech(Desktop& desktop, posix::TimedQueue& mainQueue);

}  // namespace helper::platform::simulated
