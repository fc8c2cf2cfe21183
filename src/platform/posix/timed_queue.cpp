#include "platform/posix/timed_queue.h"

namespace helper::platform::posix {

void TimedQueue::post(Clock::time_point due, Work work) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    slots_.emplace(std::pair(due, nextOrder_++), Slot{std::move(work), 0});
  }
  wake_.notify_all();
}

std::uint64_t TimedQueue::addRepeating(Clock::duration interval, Work work) {
  std::uint64_t id;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    id = nextRepeatingId_++;
    repeating_.emplace(id, Repeating{interval, std::make_shared<Work>(std::move(work))});
    slots_.emplace(std::pair(Clock::now() + interval, nextOrder_++), Slot{{}, id});
  }
  wake_.notify_all();
  return id;
}

void TimedQueue::removeRepeating(std::uint64_t id) {
  std::lock_guard<std::mutex> guard(mutex_);
  repeating_.erase(id);
}

TimedQueue::Work TimedQueue::takeFirst() {
  auto node = slots_.extract(slots_.begin());
  Slot& slot = node.mapped();
  if (slot.repeating == 0) return std::move(slot.work);
  auto found = repeating_.find(slot.repeating);
  if (found == repeating_.end()) return {};
  // The next firing keeps to the timer's schedule, whatever this one's work takes.
  node.key() = {node.key().first + found->second.interval, nextOrder_++};
  slots_.insert(std::move(node));
  return [work = found->second.work] { (*work)(); };
}

void TimedQueue::stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

void TimedQueue::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_) {
    if (slots_.empty()) {
      wake_.wait(lock, [this] { return stopped_ || !slots_.empty(); });
      continue;
    }
    auto due = slots_.begin()->first.first;
    if (Clock::now() < due) {
      // Wakes early when earlier work arrives.
      wake_.wait_until(lock, due, [this, due] {
        return stopped_ || (!slots_.empty() && slots_.begin()->first.first < due);
      });
      continue;
    }
    Work work = takeFirst();
    if (!work) continue;
    lock.unlock();
    work();
    work = nullptr;  // whatever the work holds is released outside the lock
    lock.lock();
  }
}

}  // namespace helper::platform::posix
