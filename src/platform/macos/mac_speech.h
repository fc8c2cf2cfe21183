// The speech area of macOS: recognizers and buffer requests of the Speech framework, the audio
// engine of AVFoundation, and the speech and microphone authorisations.
//
// Error rule: as speech.h; Objective-C exceptions of the frameworks are caught.
#pragma once

#include "platform/speech.h"

#include <memory>

namespace helper::platform::macos {

// The speech area; recognition results arrive on the main queue (the recognizer's default).
std::unique_ptr<Speech> makeMacSpeech();

}  // namespace helper::platform::macos
