// Method calls sent together on one D-Bus connection and awaited together, so that a round of
// requests costs one round trip. At most a bounded number are in flight at once, the rest sent
// as answers arrive: a call's timeout runs from its sending, and thousands sent at once would
// time out queued behind one another at a peer that answers every one of them promptly. A
// timed-out or broken connection is marked dead, after which every call on it fails at once.
//
// Error rule: a call that fails, times out or answers with an error hands its handler a null
// reply; nothing throws and nothing is written anywhere.
#pragma once

#include "platform/linux/sd_bus_handles.h"
#include "platform/request_deadline.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// What was sent over D-Bus, for benchmarks.
struct TransportCounts {
  std::uint64_t calls = 0;   // method calls sent
  std::uint64_t rounds = 0;  // rounds of calls sent together and awaited together
  friend TransportCounts operator-(const TransportCounts& later, const TransportCounts& earlier) {
    return {later.calls - earlier.calls, later.rounds - earlier.rounds};
  }
};

// Where calls go: a connection, the bus name of the peer ("" on a peer-to-peer connection),
// the per-call timeout, whether the peer has stopped answering, and the request's deadline,
// which cuts each call's timeout to the time left and, once passed, fails every call at once.
struct BusChannel {
  sd_bus* bus = nullptr;
  std::string destination;
  std::uint64_t timeoutMicros = 0;  // 0: the library's default
  bool dead = false;
  const RequestDeadline* deadline = &kNoRequestDeadline;

  // What the channels of this process have sent so far, all of them together: the counts
  // are kept here, beside the sending, so that no caller has to carry them.
  static TransportCounts sentSoFar();
};

// D-Bus's standard interface through which an object's properties are read and set.
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// Appends a call's arguments to its message; returns a negative errno on failure.
using ArgumentWriter = std::function<int(sd_bus_message*)>;
// Receives a call's reply, or null when the call failed.
using ReplyHandler = std::function<void(sd_bus_message*)>;

class BusBatch {
 public:
  explicit BusBatch(BusChannel& channel);
  BusBatch(const BusBatch&) = delete;
  BusBatch& operator=(const BusBatch&) = delete;
  ~BusBatch();

  // Sends a method call now; its handler runs during run(), or at once if it cannot be sent.
  // Handlers may send further calls on the same batch.
  void call(const std::string& path, const char* interface, const char* member,
            const ArgumentWriter& writeArguments, ReplyHandler onReply);
  // The same, to another bus name on the channel's connection.
  void callAt(const std::string& destination, const std::string& path, const char* interface,
              const char* member, const ArgumentWriter& writeArguments, ReplyHandler onReply);
  // Waits until every call sent has been answered, has failed or has run out of time.
  void run();
  // Runs refill after an answer whenever fewer than calls are outstanding, so that a caller
  // may hold work back, choosing what to ask next as answers come, and still keep the peer
  // busy. Not run again from inside itself.
  void refillBelow(std::size_t calls, std::function<void()> refill);
  // The calls sent or waiting to be sent, not yet finished.
  std::size_t outstanding() const { return outstanding_; }

 private:
  struct Pending {
    BusBatch* batch = nullptr;
    ReplyHandler onReply;
    MessageHandle unsent;  // the call, until it is sent
    SlotHandle slot;
    bool done = false;
  };
  static int onMessage(sd_bus_message* reply, void* userdata, sd_bus_error* error);
  // Sends a call now; false (its handler run with null) when the connection took no message.
  bool send(Pending& pending);
  // Sends waiting calls while there is room in flight.
  void sendWaiting();
  void finish(Pending& pending, sd_bus_message* reply);
  void failOutstanding();

  BusChannel& channel_;
  std::vector<std::unique_ptr<Pending>> pending_;
  std::deque<Pending*> waiting_;  // not yet sent, in the order they were asked for
  std::size_t outstanding_ = 0;   // sent or waiting, not yet finished
  std::size_t inFlight_ = 0;      // sent, not yet finished
  bool sendingWaiting_ = false;
  std::size_t refillBelow_ = 0;
  std::function<void()> refill_;
  bool refilling_ = false;
  std::uint64_t deadline_ = 0;  // monotonic microseconds by which the last call must be answered
};

// The one call alone: the reply, or null when it failed.
MessageHandle callAlone(BusChannel& channel, const std::string& path, const char* interface,
                        const char* member, const ArgumentWriter& writeArguments);

// Writes no arguments.
int noArguments(sd_bus_message*);
// Writes one 32-bit integer, such as an index.
ArgumentWriter int32Argument(std::int32_t value);

}  // namespace helper::platform::linux_desktop
