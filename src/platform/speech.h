// The speech and audio area of the platform: speech recognizers, the audio engine that
// captures the default input, the speech and microphone authorisations, and the main
// thread's queue, repeating timers and run loop through which their callbacks arrive.
//
// Error rule: what the platform refuses arrives as an empty pointer, a status, a flag or an
// error with its localized description; nothing here throws, writes to the helper's
// standard streams or ends the process. Handlers may end the process from the thread they
// are called on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace helper::platform {

// The speech-recognition authorisation status as the platform reports it.
using SpeechAuthorizationStatus = std::int64_t;
// The one status that allows recognition; every other one counts as refused.
inline constexpr SpeechAuthorizationStatus kSpeechAuthorized = 3;

// A failure that the platform describes in the user's language.
struct SpeechError {
  std::string localizedDescription;
};

// The format of audio at one bus: frames per second (possibly not a number) and channels.
struct AudioFormat {
  double sampleRate = 0;
  std::uint32_t channelCount = 0;
};

// One buffer of captured audio in the input's own format, as the backend holds it.
class AudioBuffer {
 public:
  virtual ~AudioBuffer() = default;
  // The number of frames of audio the buffer holds.
  virtual std::uint32_t frameLength() const = 0;
};

// When a buffer was captured: the position of its first frame in the engine's sample time.
struct AudioTime {
  std::int64_t sampleTime = 0;
};

// Called on the audio engine's own thread with each captured buffer.
using AudioTap = std::function<void(const AudioBuffer& buffer, const AudioTime& time)>;

// Capture from the default audio input. Used from the main thread.
class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // The output format of the engine's input node at a bus: the input's own format.
  virtual AudioFormat inputFormat(std::uint32_t bus) = 0;
  // Installs a tap on the input node's bus that takes buffers of bufferSize frames in format.
  virtual void installInputTap(std::uint32_t bus, std::uint32_t bufferSize,
                               const AudioFormat& format, AudioTap tap) = 0;
  // Gets the engine ready to start.
  virtual void prepare() = 0;
  // Starts capturing; nothing when it runs, otherwise the reason it could not start.
  virtual std::optional<SpeechError> start() = 0;
  // Stops capturing; once it returns the tap is called no more. Harmless when not running.
  virtual void stop() = 0;
};

// A recognition request fed with captured buffers. Safe to use from any thread.
class BufferRecognitionRequest {
 public:
  virtual ~BufferRecognitionRequest() = default;

  // Whether recognition must run on the device, so that no audio leaves the machine.
  virtual void setRequiresOnDeviceRecognition(bool required) = 0;
  // Whether results are reported while the audio goes on, before the final one.
  virtual void setShouldReportPartialResults(bool report) = 0;
  // Takes one captured buffer as audio to recognise.
  virtual void appendAudioBuffer(const AudioBuffer& buffer) = 0;
  // Marks the end of the audio.
  virtual void endAudio() = 0;
};

// One recognition result: the formatted text of the best transcription, which covers
// everything recognised so far, and whether the result is final.
struct RecognitionResult {
  std::string bestTranscription;
  bool isFinal = false;
};

// Called on the main thread with a result, an error, both or neither, as often as the
// recognizer reports.
using RecognitionResultHandler = std::function<void(const std::optional<RecognitionResult>& result,
                                                    const std::optional<SpeechError>& error)>;

// A running recognition of one request.
class RecognitionTask {
 public:
  virtual ~RecognitionTask() = default;
  // Ends the task; its result handler is called no more.
  virtual void cancel() = 0;
};

// A recognizer for one language.
class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;

  // Whether the recognizer can work without a network.
  virtual bool supportsOnDeviceRecognition() = 0;
  // Starts recognising the request's audio; the handler is called on the main thread.
  virtual std::shared_ptr<RecognitionTask> recognitionTask(
      const std::shared_ptr<BufferRecognitionRequest>& request,
      RecognitionResultHandler handler) = 0;
};

// A repeating timer on the main run loop; it fires until it is destroyed.
class RepeatingTimer {
 public:
  virtual ~RepeatingTimer() = default;
};

class Speech {
 public:
  virtual ~Speech() = default;

  // A recognizer for the locale identifier, or null when its language is not supported.
  virtual std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeIdentifier) = 0;
  // An engine for the default audio input.
  virtual std::shared_ptr<AudioEngine> audioEngine() = 0;
  // An empty request that accepts audio buffers.
  virtual std::shared_ptr<BufferRecognitionRequest> bufferRecognitionRequest() = 0;

  // Asks for speech-recognition authorisation and returns at once; the handler is called
  // once, later, on a thread of the platform's choosing, with the status.
  virtual void requestSpeechAuthorization(
      std::function<void(SpeechAuthorizationStatus status)> handler) = 0;
  // Asks for access to the audio capture device and returns at once; the handler is called
  // once, later, on a thread of the platform's choosing, with whether access was granted.
  virtual void requestMicrophoneAccess(std::function<void(bool granted)> handler) = 0;

  // Queues work to run later on the main thread; safe from any thread.
  virtual void dispatchToMainQueue(std::function<void()> work) = 0;
  // A timer on the main run loop that runs block every interval, first one interval from now.
  virtual std::unique_ptr<RepeatingTimer> repeatingTimer(std::chrono::milliseconds interval,
                                                         std::function<void()> block) = 0;
  // Serves the main queue and the timers on the calling (main) thread for the rest of the
  // process; only a callback that ends the process ends it.
  [[noreturn]] void runMainRunLoop() {
    // A platform's run loop may return when nothing is left to wait for; it is entered again.
    for (;;) serveMainRunLoop();
  }

 protected:
  // Runs the main run loop on the calling thread for as long as it has anything to serve.
  virtual void serveMainRunLoop() = 0;
};

}  // namespace helper::platform
