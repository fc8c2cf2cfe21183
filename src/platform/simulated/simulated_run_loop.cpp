// The simulated main run loop: a timed queue served by the main thread, journalled.
#include "platform/posix/timed_run_loop.h"
#include "platform/simulated/simulated_platform.h"

namespace helper::platform::simulated {
namespace {

class SimulatedRunLoop final : public posix::TimedRunLoop {
 public:
  explicit SimulatedRunLoop(Journal& journal) : journal_(journal) {}

  std::unique_ptr<RepeatingTimer> repeatingTimer(std::chrono::milliseconds interval,
                                                 std::function<void()> block) override {
    journal_.record(
        {{"event", "scheduleTimer"}, {"intervalMs", interval.count()}, {"repeats", true}});
    return TimedRunLoop::repeatingTimer(interval, std::move(block));
  }

 protected:
  void serve() override {
    journal_.record({{"event", "runMainRunLoop"}});
    TimedRunLoop::serve();
  }

 private:
  Journal& journal_;
};

}  // namespace

std::unique_ptr<posix::TimedRunLoop> makeSimulatedRunLoop(Desktop& desktop) {
  return std::make_unique<SimulatedRunLoop>(desktop.journal());
}

}  // namespace helper::platform::simulated
