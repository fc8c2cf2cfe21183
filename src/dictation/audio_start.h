// Starting the audio on the main thread: the input format check, the tap, the engine
// start, the "ready" line and the recognition task.
#pragma once

#include "dictation/dictation_state.h"

#include <functional>

namespace helper::dictation {

// The audio start step for the main queue. It ends the process with "No usable microphone is
// available." for an input without a positive sample rate or without channels, and with the
// engine's own description when it cannot start.
std::function<void()> audioStartStep(const DictationState& state);

// The audio tap: hands each captured buffer to the request, from the engine's thread.
platform::AudioTap audioTap(std::shared_ptr<platform::BufferRecognitionRequest> request);

}  // namespace helper::dictation
