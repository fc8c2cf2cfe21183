// The queue behind the main run loop and the simulated platform thread.
#include "platform/posix/timed_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace helper::platform::posix {
namespace {

using namespace std::chrono_literals;

TEST(TimedQueue, RunsWorkByDueTimeThenInTheOrderQueued) {
  TimedQueue queue;
  std::vector<int> order;
  auto now = TimedQueue::Clock::now();
  queue.post(now + 20ms, [&] { order.push_back(2); });
  queue.post(now + 20ms, [&] { order.push_back(3); });
  queue.post(now, [&] { order.push_back(1); });
  queue.post(now + 30ms, [&] { queue.stop(); });
  queue.post(now + 40ms, [&] { order.push_back(4); });
  queue.serve();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TimedQueue, RepeatingWorkRunsUntilRemovedEvenFromItself) {
  TimedQueue queue;
  int ticks = 0;
  std::uint64_t id = 0;
  id = queue.addRepeating(5ms, [&] {
    if (++ticks == 3) queue.removeRepeating(id);
  });
  auto started = TimedQueue::Clock::now();
  queue.post(started + 60ms, [&] { queue.stop(); });
  queue.serve();
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(TimedQueue::Clock::now() - started, 60ms);
}

TEST(TimedQueue, WorkPostedFromAnotherThreadWakesTheServingThread) {
  TimedQueue queue;
  std::thread::id ranOn;
  std::thread poster([&] {
    std::this_thread::sleep_for(10ms);
    queue.post(TimedQueue::Clock::now(), [&] {
      ranOn = std::this_thread::get_id();
      queue.stop();
    });
  });
  queue.serve();
  poster.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(TimedQueue, StopRequestedFromAnotherThreadEndsAnIdleServe) {
  TimedQueue queue;
  std::thread server([&] { queue.serve(); });
  std::this_thread::sleep_for(10ms);
  queue.stop();
  server.join();
}

}  // namespace
}  // namespace helper::platform::posix
