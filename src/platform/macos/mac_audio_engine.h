// The audio engine of macOS (AVFoundation's AVAudioEngine) behind the seam's AudioEngine, and
// the captured buffers it hands to its tap.
//
// Error rule: as speech.h. Objective-C exceptions the engine raises (a tap format that does not
// match its bus, an input that cannot be opened) are caught: they would otherwise end the
// process with a report on standard error. A failed tap is reported by start.
#pragma once

#include "platform/speech.h"

#include <memory>

namespace helper::platform::macos {

// A buffer the engine captured, as the platform's own object (an AVAudioPCMBuffer), for handing
// back to the platform unchanged.
class PlatformAudioBuffer : public AudioBuffer {
 public:
  // The AVAudioPCMBuffer, not retained: valid while the tap call that received it runs.
  virtual const void* pcmBuffer() const = 0;
};

// An engine for the default audio input; used from the main thread.
std::shared_ptr<AudioEngine> makeMacAudioEngine();

}  // namespace helper::platform::macos
