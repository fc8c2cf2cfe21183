#include "platform/linux/atspi/bus_batch.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace helper::platform::linux_desktop {
namespace {

// The library's own default, used when no timeout was set.
constexpr std::uint64_t kDefaultTimeoutMicros = 25'000'000;
// sd-bus times calls out itself once it is connected; this margin lets it speak first and
// bounds the wait while it is still connecting (authentication has no per-call timeout).
constexpr std::uint64_t kDeadlineMarginMicros = 100'000;
// Calls in flight at once: enough to keep a peer busy across the round trip, few enough that
// the last of them is answered long before its timeout (an application takes 0.25 to 0.4 ms a
// call).
constexpr std::size_t kMostInFlight = 64;

// The counts of BusChannel::sentSoFar; atomic, as a connection may be used on any thread.
std::atomic<std::uint64_t> callsSent{0};
std::atomic<std::uint64_t> roundsSent{0};

std::uint64_t nowMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

// Whether an error reply means the peer stopped answering or the connection went away.
bool peerLost(sd_bus_message* reply) {
  const sd_bus_error* error = sd_bus_message_get_error(reply);
  if (!error || !error->name) return false;
  return sd_bus_error_has_names(error, SD_BUS_ERROR_NO_REPLY, SD_BUS_ERROR_TIMEOUT,
                                SD_BUS_ERROR_DISCONNECTED, SD_BUS_ERROR_SERVICE_UNKNOWN,
                                SD_BUS_ERROR_NAME_HAS_NO_OWNER) != 0;
}

}  // namespace

int noArguments(sd_bus_message*) { return 0; }

ArgumentWriter int32Argument(std::int32_t value) {
  return [value](sd_bus_message* message) {
    return sd_bus_message_append_basic(message, 'i', &value);
  };
}

TransportCounts BusChannel::sentSoFar() {
  return {callsSent.load(std::memory_order_relaxed), roundsSent.load(std::memory_order_relaxed)};
}

BusBatch::BusBatch(BusChannel& channel) : channel_(channel) {}

BusBatch::~BusBatch() {
  // Slots still pending are cancelled by their handles; their handlers never run.
  pending_.clear();
}

void BusBatch::call(const std::string& path, const char* interface, const char* member,
                    const ArgumentWriter& writeArguments, ReplyHandler onReply) {
  callAt(channel_.destination, path, interface, member, writeArguments, std::move(onReply));
}

void BusBatch::callAt(const std::string& destinationName, const std::string& path,
                      const char* interface, const char* member,
                      const ArgumentWriter& writeArguments, ReplyHandler onReply) {
  if (channel_.dead || !channel_.bus || channel_.deadline->spent()) {
    onReply(nullptr);
    return;
  }
  sd_bus_message* raw = nullptr;
  const char* destination = destinationName.empty() ? nullptr : destinationName.c_str();
  if (sd_bus_message_new_method_call(channel_.bus, &raw, destination, path.c_str(), interface,
                                     member) < 0) {
    onReply(nullptr);
    return;
  }
  MessageHandle message(raw);
  if (writeArguments(message.get()) < 0) {
    onReply(nullptr);
    return;
  }
  auto pending = std::make_unique<Pending>();
  pending->batch = this;
  pending->onReply = std::move(onReply);
  pending->unsent = std::move(message);
  Pending& asked = *pending;
  pending_.push_back(std::move(pending));
  ++outstanding_;
  if (inFlight_ < kMostInFlight && waiting_.empty()) {
    send(asked);
  } else {
    waiting_.push_back(&asked);
  }
}

bool BusBatch::send(Pending& pending) {
  if (channel_.dead) {
    finish(pending, nullptr);
    return false;
  }
  std::chrono::microseconds timeout(channel_.timeoutMicros ? channel_.timeoutMicros
                                                           : kDefaultTimeoutMicros);
  timeout = channel_.deadline->cut(timeout);
  // Nothing is sent once the request's time is spent (0 would be the library's default).
  if (timeout.count() <= 0) {
    finish(pending, nullptr);
    return false;
  }
  sd_bus_slot* slot = nullptr;
  MessageHandle message = std::move(pending.unsent);
  auto timeoutMicros = static_cast<std::uint64_t>(timeout.count());
  if (sd_bus_call_async(channel_.bus, &slot, message.get(), &BusBatch::onMessage, &pending,
                        timeoutMicros) < 0) {
    // A connection that cannot take a message any more is gone.
    channel_.dead = true;
    finish(pending, nullptr);
    return false;
  }
  pending.slot.reset(slot);
  callsSent.fetch_add(1, std::memory_order_relaxed);
  ++inFlight_;
  deadline_ = std::max(deadline_, nowMicros() + timeoutMicros + kDeadlineMarginMicros);
  return true;
}

void BusBatch::sendWaiting() {
  // Not again from inside: a call that fails at once finishes, and finishing sends more.
  if (sendingWaiting_) return;
  sendingWaiting_ = true;
  while (!waiting_.empty() && (inFlight_ < kMostInFlight || channel_.dead)) {
    Pending& next = *waiting_.front();
    waiting_.pop_front();
    send(next);
  }
  sendingWaiting_ = false;
}

int BusBatch::onMessage(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  auto& pending = *static_cast<Pending*>(userdata);
  pending.batch->finish(pending, reply);
  return 0;
}

void BusBatch::finish(Pending& pending, sd_bus_message* reply) {
  if (pending.done) return;
  pending.done = true;
  --outstanding_;
  if (pending.slot) --inFlight_;
  if (reply && sd_bus_message_is_method_error(reply, nullptr)) {
    if (peerLost(reply)) channel_.dead = true;
    reply = nullptr;
  }
  auto handler = std::move(pending.onReply);
  handler(reply);
  sendWaiting();
  if (refill_ && outstanding_ < refillBelow_ && !refilling_) {
    refilling_ = true;
    refill_();
    refilling_ = false;
  }
}

void BusBatch::refillBelow(std::size_t calls, std::function<void()> refill) {
  refillBelow_ = calls;
  refill_ = std::move(refill);
}

void BusBatch::failOutstanding() {
  channel_.dead = true;
  // Handlers may add calls; on a dead channel those fail at once and add nothing pending.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& pending = *pending_[i];
    if (pending.done) continue;
    finish(pending, nullptr);
    pending.slot.reset();
  }
  waiting_.clear();
}

void BusBatch::run() {
  if (outstanding_ > 0) roundsSent.fetch_add(1, std::memory_order_relaxed);
  while (outstanding_ > 0) {
    int processed = sd_bus_process(channel_.bus, nullptr);
    if (processed < 0) {
      failOutstanding();
      break;
    }
    if (processed > 0) continue;
    std::uint64_t now = nowMicros();
    if (now >= deadline_) {
      failOutstanding();
      break;
    }
    if (sd_bus_wait(channel_.bus, deadline_ - now) < 0) {
      failOutstanding();
      break;
    }
  }
}

MessageHandle callAlone(BusChannel& channel, const std::string& path, const char* interface,
                        const char* member, const ArgumentWriter& writeArguments) {
  MessageHandle answer;
  BusBatch batch(channel);
  batch.call(path, interface, member, writeArguments,
             [&answer](sd_bus_message* reply) { answer.reset(sd_bus_message_ref(reply)); });
  batch.run();
  return answer;
}

}  // namespace helper::platform::linux_desktop
