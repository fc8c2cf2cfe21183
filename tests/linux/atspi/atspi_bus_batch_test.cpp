// Pipelined calls, timeouts and lost peers, against a peer served in process.
#include "platform/linux/atspi/bus_batch.h"

#include "in_process_peer.h"
#include "platform/linux/atspi/bus_reading.h"

#include <gtest/gtest.h>

#include <chrono>

namespace helper::platform::linux_desktop {
namespace {

using testing::InProcessPeer;

// Checks queued D-Bus calls by wrapping an in-process peer's client connection in a BusChannel,
// queueing calls on a BusBatch and reading what the handlers stored once run() returns. A handler
// given a null reply stands for a failed call. A wait that runs out or a lost peer also leaves the
// channel dead, while an error reply does not. Handlers write to the test's locals by reference,
// so those locals have to outlive run(). The counters behind sentSoFar() are static, so tests
// compare them with a snapshot taken beforehand.
ArgumentWriter textArgument(const std::string& text) {
  // The text is captured by value because callers pass temporaries, which are gone once the
  // statement that queued the call ends.
  return
      [text](sd_bus_message* message) { return sd_bus_message_append(message, "s", text.c_str()); };
}

// A call on the channel fails at once, sent to no one.
void expectCallsFailUnsent(BusChannel& channel) {
  auto sentBefore = BusChannel::sentSoFar().calls;
  BusBatch later(channel);
  // Starting from false, this catches both a handler that was not invoked and one that was handed
  // a reply.
  bool ranInsideCall = false;
  later.call("/o", "org.example.Test", "Echo", textArgument("x"),
             [&](sd_bus_message* reply) { ranInsideCall = reply == nullptr; });
  EXPECT_TRUE(ranInsideCall);  // before run(): nothing was sent, nothing is awaited
  // The count is compared after run() as well, so a call merely put off until then would still
  // show.
  later.run();
  EXPECT_EQ(BusChannel::sentSoFar().calls, sentBefore);
}

TEST(AtspiBusBatch, CallsSentTogetherAreAnsweredInOneRound) {
  InProcessPeer peer(InProcessPeer::Mode::answering);
  ASSERT_TRUE(peer.client());
  BusChannel channel{peer.client(), "", 5'000'000};
  auto before = BusChannel::sentSoFar();
  std::vector<std::optional<std::string>> answers(50);
  BusBatch batch(channel);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // The index is captured by value: the handler may run after the loop has moved on, and each
    // reply must land in its own slot. A slot left unset compares unequal to its text, so a lost
    // reply fails too.
    batch.call("/o", "org.example.Test", "Echo", textArgument("n" + std::to_string(i)),
               [&answers, i](sd_bus_message* reply) { answers[i] = readString(reply); });
  }
  batch.run();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i], "n" + std::to_string(i));
  }
  auto sent = BusChannel::sentSoFar() - before;
  EXPECT_EQ(sent.calls, 50U);
  EXPECT_EQ(sent.rounds, 1U);
  EXPECT_FALSE(channel.dead);
}

TEST(AtspiBusBatch, ManyCallsToAPeerThatAnswersEachInTurnAllArriveInTime) {
  // 1500 calls of 2 ms each, one after another at the peer: 3 s in all, where each call has
  // 1 s. Sent all at once, the later ones would run out of time waiting their turn.
  InProcessPeer peer(InProcessPeer::Mode::answering);
  BusChannel channel{peer.client(), "", 1'000'000};
  auto before = BusChannel::sentSoFar();
  std::size_t answered = 0;
  BusBatch batch(channel);
  for (int i = 0; i < 1500; ++i) {
    // A failed call reads as no value, which is not 7, and so adds 0 to the count.
    batch.call("/o", "org.example.Test", "Slow", noArguments,
               [&](sd_bus_message* reply) { answered += readUint32(reply) == 7U; });
  }
  batch.run();
  // With all the clocks started together, 1 s would cover only about 500 answers of 2 ms, and the
  // rest would fail.
  EXPECT_EQ(answered, 1500U);
  EXPECT_FALSE(channel.dead);
  auto sent = BusChannel::sentSoFar() - before;
  EXPECT_EQ(sent.calls, 1500U);
  EXPECT_EQ(sent.rounds, 1U);
}

TEST(AtspiBusBatch, HandlersMaySendFurtherCallsThatTheSameRunAwaits) {
  InProcessPeer peer(InProcessPeer::Mode::answering);
  BusChannel channel{peer.client(), "", 5'000'000};
  std::optional<std::string> second;
  BusBatch batch(channel);
  batch.call("/o", "org.example.Test", "Number", noArguments, [&](sd_bus_message* reply) {
    auto number = readUint32(reply);
    // This assertion guards the dereference below, but it returns from the handler alone. The test
    // then still fails at its last line, where second is unset.
    ASSERT_EQ(number, 7U);
    batch.call("/o", "org.example.Test", "Echo", textArgument(std::to_string(*number)),
               [&](sd_bus_message* echo) { second = readString(echo); });
  });
  batch.run();
  EXPECT_EQ(second, "7");
}

// A caller holding work back is asked for more whenever fewer calls than it said are
// outstanding, and what it asks then is awaited by the same run.
TEST(AtspiBusBatch, RefillAsksForMoreWhenFewCallsAreOutstanding) {
  InProcessPeer peer(InProcessPeer::Mode::answering);
  BusChannel channel{peer.client(), "", 5'000'000};
  auto before = BusChannel::sentSoFar();
  BusBatch batch(channel);
  std::size_t held = 20, answered = 0;
  auto ask = [&] {
    // The count is unsigned and would wrap below zero, so callers have to know that work is left:
    // the refill checks held first, and the three opening calls take it from 20 to 17.
    --held;
    batch.call("/o", "org.example.Test", "Number", noArguments,
               [&](sd_bus_message* reply) { answered += readUint32(reply) == 7U; });
  };
  std::vector<std::size_t> outstandingAtRefill;
  batch.refillBelow(3, [&] {
    // Recorded before anything is added, so it shows how low the batch had fallen when it asked.
    outstandingAtRefill.push_back(batch.outstanding());
    while (held > 0 && batch.outstanding() < 3) ask();
  });
  for (int i = 0; i < 3; ++i) ask();
  batch.run();
  EXPECT_EQ(held, 0U);
  EXPECT_EQ(answered, 20U);
  // After the three opening calls 17 are held, and topping up from two outstanding to three takes
  // one refill for each. Asking only once the batch had drained would take about 6. Refills with
  // nothing left to ask are recorded too, hence at least.
  EXPECT_GE(outstandingAtRefill.size(), 17U);
  for (auto outstanding : outstandingAtRefill) EXPECT_LT(outstanding, 3U);
  EXPECT_EQ((BusChannel::sentSoFar() - before).rounds, 1U);
}

TEST(AtspiBusBatch, AnErrorReplyFailsThatCallAlone) {
  InProcessPeer peer(InProcessPeer::Mode::answering);
  BusChannel channel{peer.client(), "", 5'000'000};
  bool failed = false;
  BusBatch batch(channel);
  batch.call("/o", "org.example.Test", "Fail", noArguments,
             [&](sd_bus_message* reply) { failed = reply == nullptr; });
  batch.run();
  EXPECT_TRUE(failed);
  EXPECT_FALSE(channel.dead);
  // A further call on the same channel shows it still works. The reply handle is a temporary that
  // lives to the end of the full expression, long enough for readString to copy the text out.
  EXPECT_EQ(
      readString(
          callAlone(channel, "/o", "org.example.Test", "Echo", textArgument("still here")).get()),
      "still here");
}

TEST(AtspiBusBatch, AWaitEndsAtTheTimeoutOrTheDeadlineAndKillsTheChannel) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    std::uint64_t timeoutMicros;
    std::optional<milliseconds> left;  // of the request's time
  } cases[] = {
      {"the call's timeout", 200'000, std::nullopt},
      {"the request's deadline, long before the call's timeout", 5'000'000, milliseconds(300)},
  };
  for (const auto& c : cases) {
    InProcessPeer peer(InProcessPeer::Mode::answering);
    // Declared before the channel, which keeps its address; the time limit set below reaches the
    // channel through that pointer. In the first case no limit is set, leaving the call's own
    // timeout to end the wait.
    RequestDeadline deadline;
    BusChannel channel{peer.client(), "", c.timeoutMicros, false, &deadline};
    auto start = std::chrono::steady_clock::now();
    if (c.left) deadline.spendUntil(start + *c.left);
    std::optional<std::string> beside;
    bool neverFailed = false;
    {
      BusBatch batch(channel);
      batch.call("/o", "org.example.Test", "Never", noArguments,
                 [&](sd_bus_message* reply) { neverFailed = reply == nullptr; });
      batch.call("/o", "org.example.Test", "Echo", textArgument("beside"),
                 [&](sd_bus_message* reply) { beside = readString(reply); });
      batch.run();
    }
    EXPECT_TRUE(neverFailed) << c.what;
    EXPECT_EQ(beside, "beside") << c.what;  // answered before the other call ran out of time
    // One call running out of time condemns the whole channel, even though the Echo beside it was
    // answered.
    EXPECT_TRUE(channel.dead) << c.what;
    // With sd-bus's margin, long before the 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    expectCallsFailUnsent(channel);
  }
}

TEST(AtspiBusBatch, APeerThatNeverAnswersIsBoundedByTheTimeout) {
  // Not even authentication completes, where sd-bus has no per-call timeout of its own.
  InProcessPeer peer(InProcessPeer::Mode::silent);
  BusChannel channel{peer.client(), "", 200'000};
  auto reply = callAlone(channel, "/o", "org.example.Test", "Number", noArguments);
  EXPECT_FALSE(reply);
  EXPECT_TRUE(channel.dead);
}

TEST(AtspiBusBatch, APeerThatHangsUpFailsItsPendingCalls) {
  InProcessPeer peer(InProcessPeer::Mode::answering);
  BusChannel channel{peer.client(), "", 5'000'000};
  // A completed call first proves the connection was up, so the failures below come from the
  // hang-up and not from a connection that was never made.
  ASSERT_TRUE(
      readUint32(callAlone(channel, "/o", "org.example.Test", "Number", noArguments).get()));
  peer.hangUp();
  // Collecting one entry per handler run checks the number as well as the outcome: a handler
  // skipped or run twice would change the length. Whether a failure arrives inside call() or
  // inside run() is left open.
  std::vector<bool> failed;
  BusBatch batch(channel);
  for (int i = 0; i < 3; ++i) {
    batch.call("/o", "org.example.Test", "Number", noArguments,
               [&](sd_bus_message* reply) { failed.push_back(reply == nullptr); });
  }
  batch.run();
  EXPECT_EQ(failed, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(channel.dead);
}

}  // namespace
}  // namespace helper::platform::linux_desktop
