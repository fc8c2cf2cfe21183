// Work run at given times by the one thread that serves the queue. A main run loop is one
// (served by the main thread), and so is a platform thread that delivers callbacks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace helper::platform::posix {

class TimedQueue {
 public:
  using Clock = std::chrono::steady_clock;
  using Work = std::function<void()>;

  // Queues work to run at or after due; work due at the same time runs in the order queued.
  // Safe from any thread.
  void post(Clock::time_point due, Work work);
  // Adds work that runs every interval, first one interval from now; the id to remove it by.
  std::uint64_t addRepeating(Clock::duration interval, Work work);
  // Stops repeating work; safe from any thread, also from inside that work.
  void removeRepeating(std::uint64_t id);
  // Runs due work on the calling thread, one piece at a time, until stop is called.
  void serve();
  // Ends serve after the work it is running; safe from any thread, also from inside work.
  void stop();

 private:
  struct Slot {
    Work work;                    // one-shot work (empty for a repeating firing)
    std::uint64_t repeating = 0;  // the repeating work this slot fires, or 0
  };
  struct Repeating {
    Clock::duration interval;
    std::shared_ptr<Work> work;  // shared so that removal while it runs is harmless
  };

  // Takes the earliest slot's work, requeueing repeating work; empty when it was removed.
  Work takeFirst();

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::map<std::pair<Clock::time_point, std::uint64_t>, Slot> slots_;  // by due time, then order
  std::map<std::uint64_t, Repeating> repeating_;
  std::uint64_t nextOrder_ = 0;
  std::uint64_t nextRepeatingId_ = 1;
};

}  // namespace helper::platform::posix
