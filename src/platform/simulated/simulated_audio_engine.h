// The simulated audio input: the fixture's input format and start error, and an engine
// thread that hands a buffer to the tap every buffer's worth of time while it runs.
#pragma once

#include "platform/simulated/desktop.h"
#include "platform/simulated/simulated_dictation_fixture.h"
#include "platform/speech.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace helper::platform::simulated {

class SimulatedAudioEngine final : public AudioEngine {
 public:
  SimulatedAudioEngine(Journal& journal, InputFormatValues inputFormat,
                       std::optional<SpeechError> startError);
  ~SimulatedAudioEngine() override;

  AudioFormat inputFormat(std::uint32_t bus) override;
  void installInputTap(std::uint32_t bus, std::uint32_t bufferSize, const AudioFormat& format,
                       AudioTap tap) override;
  void prepare() override;
  std::optional<SpeechError> start() override;
  void stop() override;

 private:
  // Asks the engine thread to stop and waits for it, so no buffer follows.
  void endEngineThread();
  // Delivers buffers to the tap until stopping_ is set.
  void capture();

  // What the tap was installed with.
  struct Tap {
    AudioTap block;
    std::uint32_t bufferSize = 0;
    AudioFormat format;
  };

  Journal& journal_;
  const AudioFormat inputFormat_;  // one object, handed out by every inputFormat call
  const std::optional<SpeechError> startError_;
  std::mutex mutex_;  // guards tap_ and stopping_
  Tap tap_;
  bool stopping_ = false;
  std::condition_variable wake_;  // wakes the engine thread early on stop
  // The engine thread; only the thread that starts and stops the engine touches it. Last, so
  // that it is stopped before what it uses goes away.
  std::thread engine_;
};

}  // namespace helper::platform::simulated
