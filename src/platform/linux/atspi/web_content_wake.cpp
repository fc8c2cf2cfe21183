#include "platform/linux/atspi/web_content_wake.h"

#include "platform/linux/atspi/atspi_children.h"
#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/element_facts_fetch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace helper::platform::linux_desktop {
namespace {

constexpr std::uint32_t kRelationEmbeds = 13;
// Windows looked at: a browser's are its first children, and few.
constexpr std::size_t kWindowLimit = 20;

std::uint64_t nowMicros() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

std::optional<ObjectRef> readObjectRef(sd_bus_message* reply) {
  const char* name = nullptr;
  const char* path = nullptr;
  if (!reply || sd_bus_message_rewind(reply, 1) < 0 ||
      sd_bus_message_read(reply, "(so)", &name, &path) <= 0 || !name || !path) {
    return std::nullopt;
  }
  return ObjectRef{name, path};
}

// The objects a relation set ("a(ua(so))") names as embedded; browsers' windows name their
// document so. Nothing when the reply is null or not a relation set.
std::optional<std::vector<ObjectRef>> readEmbeddedObjects(sd_bus_message* reply) {
  if (!reply || sd_bus_message_rewind(reply, 1) < 0 ||
      sd_bus_message_enter_container(reply, 'a', "(ua(so))") <= 0) {
    return std::nullopt;
  }
  std::vector<ObjectRef> embedded;
  int entered = 0;
  while ((entered = sd_bus_message_enter_container(reply, 'r', "ua(so)")) > 0) {
    std::uint32_t type = 0;
    if (sd_bus_message_read_basic(reply, 'u', &type) <= 0 ||
        sd_bus_message_enter_container(reply, 'a', "(so)") <= 0) {
      return std::nullopt;
    }
    const char* name = nullptr;
    const char* path = nullptr;
    int read = 0;
    while ((read = sd_bus_message_read(reply, "(so)", &name, &path)) > 0) {
      if (type == kRelationEmbeds) embedded.push_back({name, path});
    }
    if (read < 0 || sd_bus_message_exit_container(reply) < 0 ||
        sd_bus_message_exit_container(reply) < 0) {
      return std::nullopt;
    }
  }
  if (entered < 0) return std::nullopt;
  return embedded;
}

// One window as a look finds it: its child count and first child, and what it embeds.
struct WindowLook {
  std::optional<double> childCount;
  std::optional<ObjectRef> firstChild;
  std::vector<ObjectRef> embedded;
  std::vector<std::optional<double>> embeddedChildCounts;

  bool asleep() const {
    return childCount == 1.0 && firstChild && holdsOnlyTheNullObject({*firstChild});
  }
};

// Each window's child count, first child and, when asked, embedded objects and their child
// counts, in two rounds.
std::vector<WindowLook> lookAt(BusChannel& channel, const std::vector<std::string>& windows,
                               bool withEmbedded) {
  std::vector<WindowLook> looks(windows.size());
  {
    BusBatch batch(channel);
    for (std::size_t i = 0; i < windows.size(); ++i) {
      auto& look = looks[i];
      batch.call(windows[i], kPropertiesInterface, "Get",
                 propertyOf(kAccessibleInterface, "ChildCount"),
                 [&look](sd_bus_message* reply) { look.childCount = readNumberProperty(reply); });
      batch.call(
          windows[i], kAccessibleInterface, "GetChildAtIndex",
          [](sd_bus_message* message) { return sd_bus_message_append(message, "i", 0); },
          [&look](sd_bus_message* reply) { look.firstChild = readObjectRef(reply); });
      if (!withEmbedded) continue;
      batch.call(windows[i], kAccessibleInterface, "GetRelationSet", noArguments,
                 [&look](sd_bus_message* reply) {
                   look.embedded = readEmbeddedObjects(reply).value_or(std::vector<ObjectRef>{});
                 });
    }
    batch.run();
  }
  if (!withEmbedded || channel.dead) return looks;
  BusBatch batch(channel);
  for (auto& look : looks) {
    look.embeddedChildCounts.resize(look.embedded.size());
    for (std::size_t j = 0; j < look.embedded.size(); ++j) {
      auto& count = look.embeddedChildCounts[j];
      batch.call(look.embedded[j].path, kPropertiesInterface, "Get",
                 propertyOf(kAccessibleInterface, "ChildCount"),
                 [&count](sd_bus_message* reply) { count = readNumberProperty(reply); });
    }
  }
  batch.run();
  return looks;
}

// The windows whose content is asleep, among the root's first children.
std::vector<std::string> asleepWindows(BusChannel& channel) {
  auto reply = callAlone(channel, kRootPath, kAccessibleInterface, "GetChildren", noArguments);
  auto children = readObjectRefs(reply.get()).value_or(std::vector<ObjectRef>{});
  std::vector<std::string> windows;
  for (std::size_t i = 0; i < std::min(children.size(), kWindowLimit); ++i) {
    if (!isNullObject(children[i])) windows.push_back(children[i].path);
  }
  if (windows.empty()) return windows;
  auto looks = lookAt(channel, windows, false);
  std::vector<std::string> asleep;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (looks[i].asleep()) asleep.push_back(windows[i]);
  }
  return asleep;
}

}  // namespace

bool holdsOnlyTheNullObject(const std::vector<ObjectRef>& children) {
  return children.size() == 1 && isNullObject(children[0]);
}

void wakeWebContent(BusChannel& channel, const WakeBounds& bounds) {
  auto asleep = asleepWindows(channel);
  if (asleep.empty() || channel.dead) return;
  callAlone(channel, kRootPath, kAccessibleInterface, "GetAttributes", noArguments);
  auto start = nowMicros();
  while (!channel.dead) {
    bool anyAwake = false;
    bool settled = true;
    for (const auto& look : lookAt(channel, asleep, true)) {
      bool awake = look.childCount && look.firstChild && !look.asleep();
      anyAwake = anyAwake || awake;
      settled = settled && awake &&
                std::all_of(look.embeddedChildCounts.begin(), look.embeddedChildCounts.end(),
                            [](const auto& count) { return count && *count > 0; });
    }
    auto waited = nowMicros() - start;
    if (settled || waited >= bounds.settleMicros || (!anyAwake && waited >= bounds.noticeMicros)) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(bounds.pollMicros));
  }
}

void WebContentWake::wakeOnce(const std::string& busName, const BusChannel& channel) {
  if (!tried_.insert(busName).second || channel.dead) return;
  BusChannel own = channel;
  own.timeoutMicros =
      own.timeoutMicros ? std::min(own.timeoutMicros, kWakeCallMicros) : kWakeCallMicros;
  wakeWebContent(own);
}

}  // namespace helper::platform::linux_desktop
