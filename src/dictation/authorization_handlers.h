// The handlers of the speech and microphone authorisation answers. They run on whatever
// thread the platform calls them on and pass the dictation on, or end it with a refusal.
#pragma once

#include "dictation/dictation_state.h"

#include <functional>

namespace helper::dictation {

// The speech authorisation handler: anything but authorised ends the process with
// "Speech recognition permission was denied."; otherwise it asks for the microphone.
std::function<void(platform::SpeechAuthorizationStatus)> speechAuthorizationHandler(
    const DictationState& state);

// The microphone access handler: refusal ends the process with "Microphone permission was
// denied."; otherwise it queues the audio start step on the main queue.
std::function<void(bool)> microphoneAccessHandler(const DictationState& state);

}  // namespace helper::dictation
