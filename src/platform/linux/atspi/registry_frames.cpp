#include "platform/linux/atspi/registry_frames.h"

#include "platform/linux/atspi/atspi_children.h"
#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/element_facts_fetch.h"

#include <algorithm>
#include <memory>

namespace helper::platform::linux_desktop {
namespace {

struct Child {
  ObjectRef object;
  std::optional<std::uint32_t> role;
  std::optional<std::uint64_t> states;
  std::optional<std::string> name;
};

// One application's calls on a channel of its own, so that one that went away or does not
// answer costs only its own windows.
struct ApplicationWindows {
  const RegisteredObject* application = nullptr;
  BusChannel channel;
  std::unique_ptr<BusBatch> batch;
  std::vector<Child> children;  // sized once, before the calls that fill it are sent
};

void requestChildFacts(BusBatch& batch, Child& child) {
  const auto& object = child.object;
  batch.callAt(object.busName, object.path, kAccessibleInterface, "GetRole", noArguments,
               [&child](sd_bus_message* reply) { child.role = readUint32(reply); });
  batch.callAt(object.busName, object.path, kAccessibleInterface, "GetState", noArguments,
               [&child](sd_bus_message* reply) { child.states = readStates(reply); });
  batch.callAt(object.busName, object.path, kPropertiesInterface, "Get",
               propertyOf(kAccessibleInterface, "Name"),
               [&child](sd_bus_message* reply) { child.name = readStringProperty(reply); });
}

void requestWindows(ApplicationWindows& windows) {
  const auto& root = windows.application->root;
  auto& batch = *windows.batch;
  batch.callAt(root.busName, root.path, kAccessibleInterface, "GetChildren", noArguments,
               [&windows, &batch, &root](sd_bus_message* reply) {
                 auto children = readObjectRefs(reply);
                 if (!children) return;
                 std::size_t kept = std::min(children->size(), kChildReadLimit);
                 windows.children.resize(kept);
                 for (std::size_t i = 0; i < kept; ++i) {
                   auto& child = windows.children[i];
                   child.object = (*children)[i];
                   if (child.object.busName.empty()) child.object.busName = root.busName;
                   requestChildFacts(batch, child);
                 }
               });
}

bool showingWindow(const Child& child) {
  return child.role && isTopLevelRole(*child.role) && child.states &&
         ((*child.states >> atspi_state::showing) & 1U);
}

}  // namespace

std::vector<RegistryFrame> fetchShowingFrames(sd_bus* bus,
                                              const std::vector<RegisteredObject>& applications,
                                              std::uint64_t timeoutMicros) {
  std::vector<std::unique_ptr<ApplicationWindows>> asked;
  for (const auto& application : applications) {
    auto windows = std::make_unique<ApplicationWindows>();
    windows->application = &application;
    windows->channel = BusChannel{bus, "", timeoutMicros};
    windows->batch = std::make_unique<BusBatch>(windows->channel);
    requestWindows(*windows);
    asked.push_back(std::move(windows));
  }
  // The batches share the connection: waiting for one lets the answers to all arrive.
  for (auto& windows : asked) windows->batch->run();
  std::vector<RegistryFrame> frames;
  for (const auto& windows : asked) {
    for (const auto& child : windows->children) {
      if (!showingWindow(child)) continue;
      frames.push_back({windows->application->pid, child.object.busName, child.object.path,
                        child.name.value_or("")});
    }
  }
  return frames;
}

}  // namespace helper::platform::linux_desktop
