// The platform thread that delivers answers: its work runs on it in due order, and its end
// waits for the work running but not for work still to come.
#include "platform/posix/queue_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace helper::platform::posix {
namespace {

using namespace std::chrono_literals;

TEST(QueueThread, RunsWorkOnItsOwnThreadByDueTime) {
  std::vector<int> order;
  std::thread::id ranOn;
  std::promise<void> done;
  {
    QueueThread thread;
    auto now = TimedQueue::Clock::now();
    thread.post(now + 20ms, [&] {
      order.push_back(2);
      done.set_value();
    });
    thread.post(now, [&] {
      order.push_back(1);
      ranOn = std::this_thread::get_id();
    });
    done.get_future().wait();
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(QueueThread, EndsWithoutRunningWorkNotYetDue) {
  bool ran = false;
  auto started = TimedQueue::Clock::now();
  {
    QueueThread thread;
    thread.post(started + 1h, [&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_LT(TimedQueue::Clock::now() - started, 1h);
}

TEST(QueueThread, NothingPostedEndsAtOnce) { QueueThread thread; }

}  // namespace
}  // namespace helper::platform::posix
