#include "dictation/session_watchdog.h"

#include "dictation/messages.h"
#include "protocol/response.h"
#include "protocol/session.h"

namespace helper::dictation {

std::function<void()> sessionWatchdog(platform::WindowServer& windowServer,
                                      std::shared_ptr<platform::AudioEngine> audioEngine,
                                      std::shared_ptr<platform::BufferRecognitionRequest> request,
                                      std::shared_ptr<TaskCell> taskCell) {
  return [&windowServer, audioEngine = std::move(audioEngine), request = std::move(request),
          taskCell = std::move(taskCell)] {
    if (protocol::interactiveSession(windowServer)) return;
    // Whatever state the dictation is in: the engine and the audio exist from the start, the
    // task only once the audio runs.
    audioEngine->stop();
    request->endAudio();
    if (taskCell->task) taskCell->task->cancel();
    protocol::error(kSessionEndedMessage);
  };
}

}  // namespace helper::dictation
