// A timed queue served on a thread of its own, for a platform thread that delivers answers.
// The thread starts with the first work posted, so that an owner that posts nothing starts
// none; it is stopped and joined when this goes.
//
// Error rule: as TimedQueue's; a thread that cannot be started throws std::system_error.
#pragma once

#include "platform/posix/timed_queue.h"

#include <mutex>
#include <thread>

namespace helper::platform::posix {

class QueueThread {
 public:
  QueueThread() = default;
  // Stops the thread after the work it is running, and waits for it.
  ~QueueThread();
  QueueThread(const QueueThread&) = delete;
  QueueThread& operator=(const QueueThread&) = delete;

  // Runs work on the thread at or after due; safe from any thread.
  void post(TimedQueue::Clock::time_point due, TimedQueue::Work work);

 private:
  TimedQueue queue_;
  std::once_flag started_;
  std::thread thread_;  // last: stopped and joined before the queue it serves goes
};

}  // namespace helper::platform::posix
