#include "platform/posix/queue_thread.h"

#include <utility>

namespace helper::platform::posix {

QueueThread::~QueueThread() {
  queue_.stop();
  if (thread_.joinable()) thread_.join();
}

void QueueThread::post(TimedQueue::Clock::time_point due, TimedQueue::Work work) {
  std::call_once(started_, [this] { thread_ = std::thread([this] { queue_.serve(); }); });
  queue_.post(due, std::move(work));
}

}  // namespace helper::platform::posix
