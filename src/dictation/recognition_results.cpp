#include "dictation/recognition_results.h"

#include "protocol/response.h"

namespace helper::dictation {

platform::RecognitionResultHandler recognitionResultHandler(
    std::shared_ptr<platform::AudioEngine> audioEngine) {
  return [audioEngine = std::move(audioEngine)](
             const std::optional<platform::RecognitionResult>& result,
             const std::optional<platform::SpeechError>& error) {
    if (result) {
      protocol::emit({{"text", result->bestTranscription}, {"final", result->isFinal}});
      if (result->isFinal) {
        audioEngine->stop();
        protocol::endProcess(0);
      }
    }
    if (error) {
      audioEngine->stop();
      protocol::error(error->localizedDescription);
    }
  };
}

}  // namespace helper::dictation
