// A target that stops answering (SIGSTOP) gives bounded answers: the helper neither hangs nor
// crashes, and reads that time out read as empty values.
#include "atspi_requests.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace helper::testing::desktop {
namespace {

// Continues the stopped application whatever the test's outcome.
class Stopped {
 public:
  explicit Stopped(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
  ~Stopped() { ::kill(pid_, SIGCONT); }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;

 private:
  pid_t pid_;
};

TEST(AtspiStopped, SnapshotOfAStoppedApplicationAnswersWithAFewEmptyRecords) {
  FormApplication form;
  ASSERT_TRUE(form.ready());
  auto before = snapshotOf(form.target());
  auto box = recordOf(before, "AXCheckBox", "Subscribe");
  ASSERT_TRUE(box.is_object());
  {
    Stopped stopped(form.target().pid);
    auto run = runNativeHelper(requestFor(form.target(), "snapshot"));
    EXPECT_FALSE(run.timedOut);
    auto answer = answerOf(run, "stopped snapshot");
    ASSERT_TRUE(answer.contains("elements"));
    // After the first timeout every request fails at once: no walk into the tree.
    EXPECT_LE(answer["elements"].size(), 3U);
    for (const auto& record : answer["elements"]) EXPECT_EQ(record["title"], "");

    // An action re-checks the element, finds nothing and does nothing.
    auto press = runNativeHelper(actionOn(form.target(), "press", box));
    EXPECT_FALSE(press.timedOut);
    EXPECT_EQ(press.status, 1);
    auto line = onlyLine(press, "stopped press");
    EXPECT_TRUE(line.contains("error"));
  }
  // Continued, it answers in full again once it has worked through the calls queued while it
  // was stopped (under load a request just after SIGCONT has timed out on them), and the press
  // never happened.
  EXPECT_TRUE(waitUntil(
      [&] { return snapshotOf(form.target())["elements"].size() == before["elements"].size(); },
      std::chrono::seconds(30), std::chrono::milliseconds(250)));
  EXPECT_EQ(form.state()["subscribed"], false);
}

TEST(AtspiStopped, AnApplicationThatIsGoneReadsAsEmpty) {
  Target target;
  nlohmann::json last;
  {
    FormApplication form;
    ASSERT_TRUE(form.ready());
    target = form.target();
    last = recordOf(snapshotOf(target), "AXButton", "Apply");
  }
  // The process is gone: the workspace no longer knows it, whatever the registry says.
  expectErrorLine(runNativeHelper(actionOn(target, "press", last)),
                  "The selected app identity changed.", "gone");
}

}  // namespace
}  // namespace helper::testing::desktop
