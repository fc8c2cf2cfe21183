#include "platform/simulated/simulated_recognition.h"

#include <atomic>
#include <chrono>

namespace helper::platform::simulated {
namespace {

class SimulatedRecognitionTask final : public RecognitionTask {
 public:
  explicit SimulatedRecognitionTask(Journal& journal) : journal_(journal) {}

  void cancel() override {
    journal_.record({{"event", "cancelRecognitionTask"}});
    cancelled_ = true;
  }
  // Whether the task was cancelled, after which it reports nothing.
  bool cancelled() const { return cancelled_; }

 private:
  Journal& journal_;
  std::atomic<bool> cancelled_ = false;
};

}  // namespace

SimulatedRecognitionRequest::SimulatedRecognitionRequest(Journal& journal) : journal_(journal) {
  journal_.record({{"event", "createRecognitionRequest"}});
}

void SimulatedRecognitionRequest::setRequiresOnDeviceRecognition(bool required) {
  std::lock_guard<std::mutex> guard(mutex_);
  journal_.record({{"event", "setRequiresOnDeviceRecognition"}, {"value", required}});
  requiresOnDevice_ = required;
}

void SimulatedRecognitionRequest::setShouldReportPartialResults(bool report) {
  std::lock_guard<std::mutex> guard(mutex_);
  journal_.record({{"event", "setShouldReportPartialResults"}, {"value", report}});
  reportsPartialResults_ = report;
}

void SimulatedRecognitionRequest::appendAudioBuffer(const AudioBuffer& buffer) {
  // Journalled under the lock, so the journal shows the appends in their order.
  std::lock_guard<std::mutex> guard(mutex_);
  ++appended_;
  journal_.record(
      {{"event", "appendAudioBuffer"}, {"frames", buffer.frameLength()}, {"appended", appended_}});
}

void SimulatedRecognitionRequest::endAudio() {
  std::lock_guard<std::mutex> guard(mutex_);
  journal_.record({{"event", "endAudio"}, {"appended", appended_}});
}

bool SimulatedRecognitionRequest::requiresOnDeviceRecognition() {
  std::lock_guard<std::mutex> guard(mutex_);
  return requiresOnDevice_;
}

bool SimulatedRecognitionRequest::shouldReportPartialResults() {
  std::lock_guard<std::mutex> guard(mutex_);
  return reportsPartialResults_;
}

SimulatedRecognizer::SimulatedRecognizer(Journal& journal, posix::TimedQueue& mainQueue,
                                         std::string locale, bool onDevice,
                                         std::vector<ScriptedResult> results)
    : journal_(journal),
      mainQueue_(mainQueue),
      locale_(std::move(locale)),
      onDevice_(onDevice),
      results_(std::move(results)) {}

bool SimulatedRecognizer::supportsOnDeviceRecognition() {
  journal_.record(
      {{"event", "supportsOnDeviceRecognition"}, {"locale", locale_}, {"supported", onDevice_}});
  return onDevice_;
}

std::shared_ptr<RecognitionTask> SimulatedRecognizer::recognitionTask(
    const std::shared_ptr<BufferRecognitionRequest>& request, RecognitionResultHandler handler) {
  // Every request of this backend is one of its own.
  auto& own = static_cast<SimulatedRecognitionRequest&>(*request);
  journal_.record({{"event", "startRecognitionTask"},
                   {"locale", locale_},
                   {"requiresOnDeviceRecognition", own.requiresOnDeviceRecognition()},
                   {"shouldReportPartialResults", own.shouldReportPartialResults()}});
  auto task = std::make_shared<SimulatedRecognitionTask>(journal_);
  auto started = posix::TimedQueue::Clock::now();
  auto shared = std::make_shared<RecognitionResultHandler>(std::move(handler));
  for (std::size_t index = 0; index < results_.size(); ++index) {
    // Each report carries its own copy, so it outlives the recognizer if need be.
    mainQueue_.post(started + std::chrono::milliseconds(results_[index].afterMs),
                    [&journal = journal_, task, shared, scripted = results_[index], index] {
                      if (task->cancelled()) return;
                      journal.record({{"event", "deliverRecognitionResult"},
                                      {"index", index},
                                      {"result", scripted.result.has_value()},
                                      {"error", scripted.error.has_value()}});
                      (*shared)(scripted.result, scripted.error);
                    });
  }
  return task;
}

}  // namespace helper::platform::simulated
