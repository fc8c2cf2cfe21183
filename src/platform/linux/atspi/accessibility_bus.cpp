#include "platform/linux/atspi/accessibility_bus.h"

#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/element_facts_fetch.h"
#include "platform/posix/work_ahead.h"

namespace helper::platform::linux_desktop {
namespace {

// The session bus and the bus daemons answer at once; a launcher starting the accessibility
// bus may take a moment.
constexpr std::uint64_t kDesktopTimeoutMicros = 5'000'000;
constexpr const char* kLauncher = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kDaemon = "org.freedesktop.DBus";
constexpr const char* kDaemonPath = "/org/freedesktop/DBus";
constexpr const char* kStatus = "org.a11y.Status";

}  // namespace

BusChannel AccessibilityBus::channelTo(sd_bus* bus, const char* name) const {
  return BusChannel{bus, name, kDesktopTimeoutMicros, false, &deadline_};
}

sd_bus* AccessibilityBus::session() {
  if (!triedSession_) {
    triedSession_ = true;
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) >= 0) session_.reset(raw);
  }
  return session_.get();
}

void AccessibilityBus::connect(std::optional<bool>* switchOn) {
  triedAccessibility_ = true;
  if (!session()) return;
  auto launcher = channelTo(session(), kLauncher);
  std::optional<std::string> address;
  BusBatch batch(launcher);
  batch.call(kLauncherPath, kLauncher, "GetAddress", noArguments,
             [&address](sd_bus_message* reply) { address = readString(reply); });
  if (switchOn) {
    batch.call(kLauncherPath, kPropertiesInterface, "Get", propertyOf(kStatus, "IsEnabled"),
               [switchOn](sd_bus_message* reply) { *switchOn = readBooleanProperty(reply); });
  }
  batch.run();
  if (!address || address->empty()) return;
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return;
  BusHandle accessibility(raw);
  if (sd_bus_set_address(accessibility.get(), address->c_str()) < 0 ||
      sd_bus_set_bus_client(accessibility.get(), 1) < 0 || sd_bus_start(accessibility.get()) < 0) {
    return;
  }
  accessibility_ = std::move(accessibility);
}

sd_bus* AccessibilityBus::connection() {
  if (!triedAccessibility_) connect(nullptr);
  return accessibility_.get();
}

bool AccessibilityBus::switchOn() {
  if (!session()) return false;
  auto launcher = channelTo(session(), kLauncher);
  auto reply = callAlone(launcher, kLauncherPath, kPropertiesInterface, "Get",
                         propertyOf(kStatus, "IsEnabled"));
  return readBooleanProperty(reply.get()).value_or(false);
}

bool AccessibilityBus::answers() {
  if (!connection()) return false;
  auto daemon = channelTo(connection(), kDaemon);
  auto reply = callAlone(daemon, kDaemonPath, kDaemon, "GetId", noArguments);
  return readString(reply.get()).has_value();
}

bool AccessibilityBus::findTrust() {
  if (triedAccessibility_) return answers() && switchOn();
  std::optional<bool> on;
  connect(&on);
  return answers() && on.value_or(false);
}

void AccessibilityBus::settle() {
  if (ahead_.valid()) foundTrust_ = ahead_.get();
}

void AccessibilityBus::trustAhead() {
  if (ahead_.valid() || foundTrust_) return;
  // Without a thread to spare, trusted() finds it.
  ahead_ = posix::workAhead([this] { return findTrust(); });
}

sd_bus* AccessibilityBus::bus() {
  settle();
  return connection();
}

bool AccessibilityBus::enabled() {
  settle();
  return switchOn();
}

bool AccessibilityBus::enable() {
  settle();
  if (!session()) return false;
  auto launcher = channelTo(session(), kLauncher);
  auto reply =
      callAlone(launcher, kLauncherPath, kPropertiesInterface, "Set", [](sd_bus_message* message) {
        return sd_bus_message_append(message, "ssv", kStatus, "IsEnabled", "b", 1);
      });
  return reply != nullptr;
}

bool AccessibilityBus::trusted() {
  settle();
  if (!foundTrust_) return findTrust();
  bool found = *foundTrust_;
  foundTrust_.reset();
  return found;
}

std::vector<RegisteredObject> AccessibilityBus::registeredApplications() {
  if (!bus()) return {};
  auto registry = channelTo(bus(), kRegistry);
  auto reply = callAlone(registry, kRootPath, kAccessibleInterface, "GetChildren", noArguments);
  auto roots = readObjectRefs(reply.get());
  if (!roots) return {};
  std::vector<std::optional<std::uint32_t>> pids(roots->size());
  auto daemon = channelTo(bus(), kDaemon);
  BusBatch batch(daemon);
  for (std::size_t i = 0; i < roots->size(); ++i) {
    const std::string& name = (*roots)[i].busName;
    batch.call(
        kDaemonPath, kDaemon, "GetConnectionUnixProcessID",
        [&name](sd_bus_message* message) {
          return sd_bus_message_append(message, "s", name.c_str());
        },
        [&pids, i](sd_bus_message* answer) { pids[i] = readUint32(answer); });
  }
  batch.run();
  std::vector<RegisteredObject> applications;
  for (std::size_t i = 0; i < roots->size(); ++i) {
    if (pids[i]) applications.push_back({(*roots)[i], static_cast<std::int32_t>(*pids[i])});
  }
  return applications;
}

}  // namespace helper::platform::linux_desktop
