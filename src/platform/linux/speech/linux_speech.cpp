// Placeholder until the recognizer and audio engine land: no language has a recognizer.
#include "platform/linux/speech/linux_speech.h"

namespace helper::platform::freedesktop {
namespace {

class NoSpeech final : public Speech {
 public:
  std::shared_ptr<SpeechRecognizer> recognizer(const std::string&) override { return nullptr; }
  std::shared_ptr<AudioEngine> audioEngine() override { return nullptr; }
  std::shared_ptr<BufferRecognitionRequest> bufferRecognitionRequest() override { return nullptr; }
  void requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)>) override {}
  void requestMicrophoneAccess(std::function<void(bool)>) override {}
};

}  // namespace

std::unique_ptr<Speech> makeLinuxSpeech(MainRunLoop&) { return std::make_unique<NoSpeech>(); }

}  // namespace helper::platform::freedesktop
