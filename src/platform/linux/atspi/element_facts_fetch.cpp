#include "platform/linux/atspi/element_facts_fetch.h"

#include "platform/linux/atspi/bus_reading.h"

#include <algorithm>

namespace helper::platform::freedesktop {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kComponent = "org.a11y.atspi.Component";
// More actions than any toolkit lists; a garbled count asks for no more than this.
constexpr std::int32_t kActionLimit = 32;

}  // namespace

ArgumentWriter propertyOf(const char* interface, const char* property) {
  return [interface, property](sd_bus_message* message) {
    return sd_bus_message_append(message, "ss", interface, property);
  };
}

ElementFacts fetchElementFacts(BusChannel& channel, TransportCounts& counts,
                               const std::string& path, const std::string& ownBusName) {
  ElementFacts facts;
  BusBatch batch(channel, counts);
  batch.call(path, kAccessible, "GetRole", noArguments,
             [&](sd_bus_message* reply) { facts.role = readUint32(reply); });
  batch.call(path, kProperties, "Get", propertyOf(kAccessible, "Name"),
             [&](sd_bus_message* reply) { facts.name = readStringProperty(reply); });
  batch.call(path, kAccessible, "GetState", noArguments,
             [&](sd_bus_message* reply) { facts.states = readStates(reply); });
  batch.call(path, kAccessible, "GetInterfaces", noArguments,
             [&](sd_bus_message* reply) { facts.interfaces = readStrings(reply); });
  // Asked of every element at once, so that no round waits for the interface list; an
  // element without the interface answers with an error, which leaves the fact empty.
  batch.call(
      path, kTextInterface, "GetText",
      [](sd_bus_message* message) { return sd_bus_message_append(message, "ii", 0, -1); },
      [&](sd_bus_message* reply) { facts.text = readString(reply); });
  batch.call(path, kProperties, "Get", propertyOf(kValueInterface, "CurrentValue"),
             [&](sd_bus_message* reply) { facts.value = readNumberProperty(reply); });
  batch.call(path, kProperties, "Get", propertyOf(kActionInterface, "NActions"),
             [&](sd_bus_message* reply) {
               auto count = readNumberProperty(reply);
               if (!count) return;
               auto n = static_cast<std::int32_t>(std::clamp(*count, 0.0, double(kActionLimit)));
               facts.actionNames.emplace(static_cast<std::size_t>(n));
               auto failed = std::make_shared<bool>(false);
               for (std::int32_t i = 0; i < n; ++i) {
                 batch.call(
                     path, kActionInterface, "GetName",
                     [i](sd_bus_message* message) {
                       return sd_bus_message_append_basic(message, 'i', &i);
                     },
                     [&facts, i, failed](sd_bus_message* name) {
                       auto text = readString(name);
                       if (!text) *failed = true;
                       if (*failed) {
                         facts.actionNames.reset();
                       } else if (facts.actionNames) {
                         (*facts.actionNames)[static_cast<std::size_t>(i)] = *text;
                       }
                     });
               }
             });
  batch.call(path, kAccessible, "GetChildren", noArguments, [&](sd_bus_message* reply) {
    facts.children = readObjectRefs(reply);
    if (!facts.children) return;
    for (auto& child : *facts.children) {
      if (child.busName.empty()) child.busName = ownBusName;
    }
    std::size_t kept = std::min(facts.children->size(), kChildRoleLimit);
    facts.childRoles.assign(kept, std::nullopt);
    for (std::size_t i = 0; i < kept; ++i) {
      const auto& child = (*facts.children)[i];
      // Objects of another application are asked through their own link, when read.
      if (child.busName != ownBusName) continue;
      batch.call(child.path, kAccessible, "GetRole", noArguments,
                 [&facts, i](sd_bus_message* role) { facts.childRoles[i] = readUint32(role); });
    }
  });
  batch.run();
  if (facts.role == atspi_role::scrollPane) {
    facts.verticalScrollBar = fetchVerticalScrollBar(channel, counts, facts);
  }
  return facts;
}

std::optional<ScrollBarFacts> fetchVerticalScrollBar(BusChannel& channel, TransportCounts& counts,
                                                     const ElementFacts& pane) {
  if (!pane.children) return std::nullopt;
  struct Candidate {
    ObjectRef object;
    std::optional<std::uint64_t> states;
    std::optional<double> current, minimum, maximum;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < pane.childRoles.size(); ++i) {
    if (pane.childRoles[i] == atspi_role::scrollBar)
      candidates.push_back({(*pane.children)[i], {}, {}, {}, {}});
  }
  if (candidates.empty()) return std::nullopt;
  BusBatch batch(channel, counts);
  for (auto& candidate : candidates) {
    const auto& path = candidate.object.path;
    batch.call(path, kAccessible, "GetState", noArguments,
               [&candidate](sd_bus_message* reply) { candidate.states = readStates(reply); });
    batch.call(
        path, kProperties, "Get", propertyOf(kValueInterface, "CurrentValue"),
        [&candidate](sd_bus_message* reply) { candidate.current = readNumberProperty(reply); });
    batch.call(
        path, kProperties, "Get", propertyOf(kValueInterface, "MinimumValue"),
        [&candidate](sd_bus_message* reply) { candidate.minimum = readNumberProperty(reply); });
    batch.call(
        path, kProperties, "Get", propertyOf(kValueInterface, "MaximumValue"),
        [&candidate](sd_bus_message* reply) { candidate.maximum = readNumberProperty(reply); });
  }
  batch.run();
  for (const auto& candidate : candidates) {
    bool vertical = candidate.states && ((*candidate.states >> atspi_state::vertical) & 1U);
    if (vertical && candidate.current && candidate.minimum && candidate.maximum) {
      return ScrollBarFacts{candidate.object, *candidate.current, *candidate.minimum,
                            *candidate.maximum};
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> fetchHeight(BusChannel& channel, TransportCounts& counts,
                                        const std::string& path) {
  auto reply =
      callAlone(channel, counts, path, kComponent, "GetExtents", [](sd_bus_message* message) {
        std::uint32_t windowCoordinates = 1;
        return sd_bus_message_append_basic(message, 'u', &windowCoordinates);
      });
  return readExtentsHeight(reply.get());
}

}  // namespace helper::platform::freedesktop
