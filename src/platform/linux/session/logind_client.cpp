#include "platform/linux/session/logind_client.h"

#include "platform/posix/work_ahead.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

namespace helper::platform::linux_desktop {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// logind answers in milliseconds; a hung one must not hold the request for sd-bus's 25 s.
constexpr std::uint64_t kCallTimeoutMicros = 2'000'000;

// The reply of one method call on logind, or null when it failed or the request's time is
// spent; append adds the arguments.
MessageHandle callLogind(sd_bus* bus, const RequestDeadline& deadline, const char* path,
                         const char* interface, const char* member,
                         const std::function<int(sd_bus_message*)>& append) {
  auto timeout = deadline.cut(std::chrono::microseconds(kCallTimeoutMicros));
  if (timeout.count() <= 0) return nullptr;  // 0 would be the library's default of 25 s
  sd_bus_message* raw = nullptr;
  if (sd_bus_message_new_method_call(bus, &raw, kLogind, path, interface, member) < 0) {
    return nullptr;
  }
  MessageHandle call(raw);
  if (append(call.get()) < 0) return nullptr;
  BusError error;
  sd_bus_message* reply = nullptr;
  auto micros = static_cast<std::uint64_t>(timeout.count());
  if (sd_bus_call(bus, call.get(), micros, error.get(), &reply) < 0) return nullptr;
  return MessageHandle(reply);
}

// The object path a reply of signature "o" carries, or nothing.
std::optional<std::string> objectPathIn(sd_bus_message* reply) {
  const char* path = nullptr;
  if (sd_bus_message_read(reply, "o", &path) < 0 || !path) return std::nullopt;
  return std::string(path);
}

// One "sv" entry's value read into the session when the key is one it holds and the variant
// has the expected type; anything else is skipped.
int readProperty(sd_bus_message* reply, const char* key, LogindSession& session) {
  const char* contents = nullptr;
  char type = 0;
  if (sd_bus_message_peek_type(reply, &type, &contents) < 0 || type != 'v' || !contents) {
    return -1;
  }
  auto readFlag = [&](std::optional<bool>& into) {
    int flag = 0;
    int read = sd_bus_message_read(reply, "v", "b", &flag);
    if (read >= 0) into = flag != 0;
    return read;
  };
  auto readText = [&](std::optional<std::string>& into) {
    const char* text = nullptr;
    int read = sd_bus_message_read(reply, "v", "s", &text);
    if (read >= 0 && text) into = text;
    return read;
  };
  std::string name = key;
  std::string signature = contents;
  if (signature == "b" && name == "Active") return readFlag(session.active);
  if (signature == "b" && name == "Remote") return readFlag(session.remote);
  if (signature == "b" && name == "LockedHint") return readFlag(session.lockedHint);
  if (signature == "s" && name == "Class") return readText(session.sessionClass);
  if (signature == "s" && name == "State") return readText(session.state);
  if (signature == "(so)" && name == "Seat") {
    const char* id = nullptr;
    const char* path = nullptr;
    int read = sd_bus_message_read(reply, "v", "(so)", &id, &path);
    if (read >= 0 && id) session.seat = id;
    return read;
  }
  return sd_bus_message_skip(reply, "v");
}

// The session's properties from a Properties.GetAll reply (signature "a{sv}"), or nothing
// when the reply has another shape.
std::optional<LogindSession> sessionIn(sd_bus_message* reply) {
  LogindSession session;
  if (sd_bus_message_enter_container(reply, 'a', "{sv}") < 0) return std::nullopt;
  while (true) {
    int entered = sd_bus_message_enter_container(reply, 'e', "sv");
    if (entered < 0) return std::nullopt;
    if (entered == 0) break;
    const char* key = nullptr;
    if (sd_bus_message_read(reply, "s", &key) < 0 || !key) return std::nullopt;
    if (readProperty(reply, key, session) < 0) return std::nullopt;
    if (sd_bus_message_exit_container(reply) < 0) return std::nullopt;
  }
  if (sd_bus_message_exit_container(reply) < 0) return std::nullopt;
  return session;
}

}  // namespace

LogindClient::LogindClient(const RequestDeadline& deadline) : deadline_(deadline) {}
LogindClient::~LogindClient() = default;

sd_bus* LogindClient::bus() {
  if (bus_ || connectFailed_) return bus_.get();
  sd_bus* raw = nullptr;
  // The system bus's address comes the usual way: DBUS_SYSTEM_BUS_ADDRESS, else its socket.
  if (sd_bus_open_system(&raw) < 0) {
    connectFailed_ = true;
    return nullptr;
  }
  bus_.reset(raw);
  return bus_.get();
}

std::optional<std::string> LogindClient::sessionPath() {
  auto pid = static_cast<std::uint32_t>(::getpid());
  auto bySession =
      callLogind(bus(), deadline_, kManagerPath, kManager, "GetSessionByPID",
                 [pid](sd_bus_message* call) { return sd_bus_message_append(call, "u", pid); });
  if (bySession) return objectPathIn(bySession.get());

  // Not in a session of its own (started by a service, say): the user's graphical session.
  auto uid = static_cast<std::uint32_t>(::getuid());
  auto user =
      callLogind(bus(), deadline_, kManagerPath, kManager, "GetUser",
                 [uid](sd_bus_message* call) { return sd_bus_message_append(call, "u", uid); });
  if (!user) return std::nullopt;
  auto userPath = objectPathIn(user.get());
  if (!userPath) return std::nullopt;
  auto display =
      callLogind(bus(), deadline_, userPath->c_str(), kProperties, "Get", [](sd_bus_message* call) {
        return sd_bus_message_append(call, "ss", "org.freedesktop.login1.User", "Display");
      });
  if (!display) return std::nullopt;
  const char* id = nullptr;
  const char* path = nullptr;
  if (sd_bus_message_read(display.get(), "v", "(so)", &id, &path) < 0 || !path) {
    return std::nullopt;
  }
  // "/" stands for no display session.
  if (std::strcmp(path, "/") == 0) return std::nullopt;
  return std::string(path);
}

std::optional<LogindSession> LogindClient::currentSession() {
  if (ahead_.valid()) reading_ = ahead_.get();
  if (!freshReadingStands()) reading_ = readSession();
  return reading_->session;
}

void LogindClient::readAhead() {
  if (ahead_.valid() || freshReadingStands()) return;
  // Without a thread to spare, currentSession reads it.
  ahead_ = posix::workAhead([this] { return readSession(); });
}

bool LogindClient::freshReadingStands() const {
  return reading_ && std::chrono::steady_clock::now() - reading_->at < kReadingFreshFor;
}

LogindClient::Reading LogindClient::readSession() {
  auto session = sessionNow();
  // From the answer on: a reading that waited for a slow logind is as fresh as any.
  return {std::move(session), std::chrono::steady_clock::now()};
}

std::optional<LogindSession> LogindClient::sessionNow() {
  if (!bus()) return std::nullopt;
  auto path = sessionPath();
  if (!path) return std::nullopt;
  auto properties =
      callLogind(bus(), deadline_, path->c_str(), kProperties, "GetAll", [](sd_bus_message* call) {
        return sd_bus_message_append(call, "s", "org.freedesktop.login1.Session");
      });
  if (!properties) return std::nullopt;
  return sessionIn(properties.get());
}

}  // namespace helper::platform::linux_desktop
