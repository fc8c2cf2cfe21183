#include "platform/linux/atspi/scroll_bar.h"

#include "platform/linux/atspi/atspi_children.h"
#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/element_facts_fetch.h"

#include <algorithm>

namespace helper::platform::linux_desktop {
namespace {

// AT-SPI's state of a horizontal control, beside the vertical one of atspi_mapping.h.
constexpr unsigned kHorizontal = 14;
// Extents in the coordinates of the window: only the size is read.
constexpr std::uint32_t kWindowCoordinates = 1;

// What a bar (or the range that holds its value) says about itself.
struct BarReading {
  ObjectRef object;
  std::optional<std::uint64_t> states;
  std::optional<std::vector<std::string>> interfaces;
  std::optional<ExtentsSize> size;
  std::optional<double> current, minimum, maximum;
};

int writeWindowCoordinates(sd_bus_message* message) {
  return sd_bus_message_append_basic(message, 'u', &kWindowCoordinates);
}

// Asks, in the batch's round, for all that telling a vertical bar and scrolling it takes.
void askAbout(BusBatch& batch, BarReading& bar) {
  const auto& path = bar.object.path;
  batch.call(path, kAccessibleInterface, "GetState", noArguments,
             [&bar](sd_bus_message* reply) { bar.states = readStates(reply); });
  batch.call(path, kAccessibleInterface, "GetInterfaces", noArguments,
             [&bar](sd_bus_message* reply) { bar.interfaces = readStrings(reply); });
  batch.call(path, kComponentInterface, "GetExtents", writeWindowCoordinates,
             [&bar](sd_bus_message* reply) { bar.size = readExtentsSize(reply); });
  batch.call(path, kPropertiesInterface, "Get", propertyOf(kValueInterface, "CurrentValue"),
             [&bar](sd_bus_message* reply) { bar.current = readNumberProperty(reply); });
  batch.call(path, kPropertiesInterface, "Get", propertyOf(kValueInterface, "MinimumValue"),
             [&bar](sd_bus_message* reply) { bar.minimum = readNumberProperty(reply); });
  batch.call(path, kPropertiesInterface, "Get", propertyOf(kValueInterface, "MaximumValue"),
             [&bar](sd_bus_message* reply) { bar.maximum = readNumberProperty(reply); });
}

bool holdsValue(const BarReading& bar) {
  return bar.interfaces && std::find(bar.interfaces->begin(), bar.interfaces->end(),
                                     kValueInterface) != bar.interfaces->end();
}

// Whether the bar is vertical: by its states where they say, else by its extents.
bool isVertical(const BarReading& bar) {
  if (!bar.states) return false;
  if ((*bar.states >> atspi_state::vertical) & 1U) return true;
  if ((*bar.states >> kHorizontal) & 1U) return false;
  return bar.size && bar.size->height > bar.size->width;
}

std::optional<ScrollBarFacts> scrollBarFrom(const BarReading& bar) {
  if (!holdsValue(bar) || !isVertical(bar) || !bar.current || !bar.minimum || !bar.maximum) {
    return std::nullopt;
  }
  return ScrollBarFacts{bar.object, *bar.current, *bar.minimum, *bar.maximum};
}

}  // namespace

std::optional<ScrollBarFacts> fetchVerticalScrollBar(BusChannel& channel,
                                                     const std::vector<ObjectRef>& scrollBars) {
  if (scrollBars.empty()) return std::nullopt;
  // Sized once: the batches' handlers write into the readings in place.
  std::vector<BarReading> bars(scrollBars.size());
  std::vector<BarReading> ranges(scrollBars.size());
  BusBatch batch(channel);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    bars[i].object = scrollBars[i];
    askAbout(batch, bars[i]);
  }
  batch.run();
  // A bar without the Value interface (GTK 4.8's) holds its value in its first child.
  BusBatch children(channel);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (holdsValue(bars[i]) || !bars[i].interfaces) continue;
    children.call(bars[i].object.path, kAccessibleInterface, "GetChildAtIndex", int32Argument(0),
                  [&bars, &ranges, i](sd_bus_message* reply) {
                    auto child = readObjectRef(reply);
                    if (!child || isNullObject(*child)) return;
                    if (child->busName.empty()) child->busName = bars[i].object.busName;
                    // Only an object of the same application is asked on this channel.
                    if (child->busName == bars[i].object.busName) ranges[i].object = *child;
                  });
  }
  children.run();
  BusBatch rangeFacts(channel);
  for (auto& range : ranges) {
    if (!range.object.path.empty()) askAbout(rangeFacts, range);
  }
  rangeFacts.run();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    auto found = scrollBarFrom(holdsValue(bars[i]) ? bars[i] : ranges[i]);
    if (found) return found;
  }
  return std::nullopt;
}

std::optional<std::int32_t> fetchHeight(BusChannel& channel, const std::string& path) {
  auto reply = callAlone(channel, path, kComponentInterface, "GetExtents", writeWindowCoordinates);
  auto size = readExtentsSize(reply.get());
  if (!size) return std::nullopt;
  return size->height;
}

AccessibilityCode scrollByPage(BusChannel& channel, const ScrollBarFacts& bar, double page,
                               bool up) {
  double target = scrolledValue(bar, page, up);
  auto set = callAlone(
      channel, bar.object.path, kPropertiesInterface, "Set", [target](sd_bus_message* message) {
        return sd_bus_message_append(message, "ssv", kValueInterface, "CurrentValue", "d", target);
      });
  if (!set) return kCannotComplete;
  auto reply = callAlone(channel, bar.object.path, kPropertiesInterface, "Get",
                         propertyOf(kValueInterface, "CurrentValue"));
  auto after = readNumberProperty(reply.get());
  if (!after) return kCannotComplete;
  return scrollTookEffect(bar, page, up, *after) ? 0 : kFailure;
}

}  // namespace helper::platform::linux_desktop
