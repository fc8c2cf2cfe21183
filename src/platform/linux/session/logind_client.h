// logind on the system bus: the login session of this process, read with sd-bus.
//
// Error rule: no system bus, no logind, no session or an answer of the wrong shape gives an
// empty optional; every call is bounded by a timeout; nothing is logged.
#pragma once

#include "platform/linux/sd_bus_handles.h"
#include "platform/linux/session/logind_session.h"
#include "platform/request_deadline.h"

#include <chrono>
#include <future>
#include <optional>

namespace helper::platform::linux_desktop {

class LogindClient {
 public:
  // Every call ends by the request's deadline.
  explicit LogindClient(const RequestDeadline& deadline);
  ~LogindClient();
  LogindClient(const LogindClient&) = delete;
  LogindClient& operator=(const LogindClient&) = delete;

  // The session of this process (GetSessionByPID), else the user's display session, with
  // its properties from one Properties.GetAll; nothing when there is no such session. A
  // reading answers every look within kReadingFreshFor of it, so that the looks of one
  // request ask logind once. Connects to the system bus on first use.
  std::optional<LogindSession> currentSession();
  // Starts a reading on a thread of its own, which the next currentSession takes; nothing when
  // a fresh reading stands or one is under way. Without a thread to spare, nothing is read
  // until currentSession.
  void readAhead();

 private:
  // How long a reading stands: far longer than the looks of one request take, shorter than
  // the second between two looks of dictation's session watchdog, which must see a lock.
  static constexpr std::chrono::milliseconds kReadingFreshFor{250};

  struct Reading {
    std::optional<LogindSession> session;
    std::chrono::steady_clock::time_point at;  // when logind answered
  };

  sd_bus* bus();
  std::optional<std::string> sessionPath();
  // The session as logind tells it now, and when it answered.
  Reading readSession();
  std::optional<LogindSession> sessionNow();
  bool freshReadingStands() const;

  const RequestDeadline& deadline_;
  BusHandle bus_;
  bool connectFailed_ = false;
  std::optional<Reading> reading_;
  // The reading under way, the only user of the bus until it is taken; last, so that it is
  // waited for before the bus goes.
  std::future<Reading> ahead_;
};

}  // namespace helper::platform::linux_desktop
