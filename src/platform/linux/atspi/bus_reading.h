// Typed reads of D-Bus replies in the shapes AT-SPI answers with.
//
// Error rule: every read returns nothing when the reply is null or its contents do not have
// the expected type; nothing throws.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// A reply of one unsigned 32-bit integer ("u").
std::optional<std::uint32_t> readUint32(sd_bus_message* reply);
// A reply of one signed 32-bit integer ("i").
std::optional<std::int32_t> readInt32(sd_bus_message* reply);
// A reply of one string ("s"), or whose first argument is one.
std::optional<std::string> readString(sd_bus_message* reply);
// A reply of one boolean ("b").
std::optional<bool> readBoolean(sd_bus_message* reply);
// A property reply holding a string.
std::optional<std::string> readStringProperty(sd_bus_message* reply);
// A property reply holding a number of any numeric type, as a double.
std::optional<double> readNumberProperty(sd_bus_message* reply);
// A property reply holding a boolean.
std::optional<bool> readBooleanProperty(sd_bus_message* reply);
// A state set ("au"): word n holds states 32n to 32n+31; words past the second are ignored.
std::optional<std::uint64_t> readStates(sd_bus_message* reply);
// A list of strings ("as").
std::optional<std::vector<std::string>> readStrings(sd_bus_message* reply);
// One object reference ("(so)").
std::optional<ObjectRef> readObjectRef(sd_bus_message* reply);
// A list of object references ("a(so)").
std::optional<std::vector<ObjectRef>> readObjectRefs(sd_bus_message* reply);
// The Name and ChildCount of a Properties.GetAll reply of the Accessible interface ("a{sv}");
// both empty when the reply is not one, either empty when the reply lacks it.
struct AccessibleProperties {
  std::optional<std::string> name;
  std::optional<double> childCount;
};
AccessibleProperties readAccessibleProperties(sd_bus_message* reply);
// A rectangle ("(iiii)"): its height.
std::optional<std::int32_t> readExtentsHeight(sd_bus_message* reply);

}  // namespace helper::platform::linux_desktop
