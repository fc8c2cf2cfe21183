#include "dictation/authorization_handlers.h"

#include "dictation/audio_start.h"
#include "dictation/messages.h"
#include "protocol/response.h"

namespace helper::dictation {

std::function<void(platform::SpeechAuthorizationStatus)> speechAuthorizationHandler(
    const DictationState& state) {
  return [state](platform::SpeechAuthorizationStatus status) {
    // Not yet determined, denied and restricted all count as refused.
    if (status != platform::kSpeechAuthorized) {
      protocol::error(kSpeechDeniedMessage);
    }
    state.speech.requestMicrophoneAccess(microphoneAccessHandler(state));
  };
}

std::function<void(bool)> microphoneAccessHandler(const DictationState& state) {
  return [state](bool granted) {
    if (!granted) protocol::error(kMicrophoneDeniedMessage);
    // The engine and the event lines belong to the main thread.
    state.runLoop.dispatchToMainQueue(audioStartStep(state));
  };
}

}  // namespace helper::dictation
