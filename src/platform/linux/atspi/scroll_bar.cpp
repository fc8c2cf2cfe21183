#include "platform/linux/atspi/scroll_bar.h"

#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/element_facts_fetch.h"

#include <vector>

namespace helper::platform::linux_desktop {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kComponent = "org.a11y.atspi.Component";

}  // namespace

std::optional<ScrollBarFacts> fetchVerticalScrollBar(BusChannel& channel,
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
  BusBatch batch(channel);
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

std::optional<std::int32_t> fetchHeight(BusChannel& channel, const std::string& path) {
  auto reply = callAlone(channel, path, kComponent, "GetExtents", [](sd_bus_message* message) {
    std::uint32_t windowCoordinates = 1;
    return sd_bus_message_append_basic(message, 'u', &windowCoordinates);
  });
  return readExtentsHeight(reply.get());
}

}  // namespace helper::platform::linux_desktop
