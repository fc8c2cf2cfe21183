// The simulated speech recognition: a request that counts the audio it is given, and a
// recognizer whose tasks report the fixture's scripted results on the main run loop.
#pragma once

#include "platform/posix/timed_queue.h"
#include "platform/simulated/desktop.h"
#include "platform/simulated/simulated_dictation_fixture.h"
#include "platform/speech.h"

#include <mutex>
#include <string>
#include <vector>

namespace helper::platform::simulated {

class SimulatedRecognitionRequest final : public BufferRecognitionRequest {
 public:
  explicit SimulatedRecognitionRequest(Journal& journal);

  void setRequiresOnDeviceRecognition(bool required) override;
  void setShouldReportPartialResults(bool report) override;
  void appendAudioBuffer(const AudioBuffer& buffer) override;
  void endAudio() override;

  // Whether recognition must stay on the device.
  bool requiresOnDeviceRecognition();
  // Whether results are reported before the final one.
  bool shouldReportPartialResults();

 private:
  Journal& journal_;
  std::mutex mutex_;  // the engine thread appends while the main thread ends the audio
  bool requiresOnDevice_ = false;
  bool reportsPartialResults_ = false;
  std::int64_t appended_ = 0;
};

class SimulatedRecognizer final : public SpeechRecognizer {
 public:
  SimulatedRecognizer(Journal& journal, posix::TimedQueue& mainQueue, std::string locale,
                      bool onDevice, std::vector<ScriptedResult> results);

  bool supportsOnDeviceRecognition() override;
  std::shared_ptr<RecognitionTask> recognitionTask(
      const std::shared_ptr<BufferRecognitionRequest>& request,
      RecognitionResultHandler handler) override;

 private:
  Journal& journal_;
  posix::TimedQueue& mainQueue_;
  const std::string locale_;
  const bool onDevice_;
  const std::vector<ScriptedResult> results_;
};

}  // namespace helper::platform::simulated
