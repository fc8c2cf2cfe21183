// The once-a-second check that ends dictation when the login session stops being interactive.
#pragma once

#include "dictation/dictation_state.h"
#include "platform/window_server.h"

#include <chrono>
#include <functional>

namespace helper::dictation {

// How often the watchdog looks at the session.
inline constexpr std::chrono::milliseconds kWatchdogInterval{1000};

// The watchdog's block: while the session is interactive it does nothing; otherwise it stops
// the engine, ends the request's audio, cancels the task if there is one, and ends the process
// with "Dictation stopped because this Mac locked or its interactive session ended."
std::function<void()> sessionWatchdog(platform::WindowServer& windowServer,
                                      std::shared_ptr<platform::AudioEngine> audioEngine,
                                      std::shared_ptr<platform::BufferRecognitionRequest> request,
                                      std::shared_ptr<TaskCell> taskCell);

}  // namespace helper::dictation
