/*
 * Each reader turns a D-Bus reply into a plain value, list or small structure, and comes back
 * empty when the reply is null or shaped differently. All of them start through rewound, which
 * rejects a null reply and moves the read position to the start, so one reply can be read
 * repeatedly and by different readers. Strings and paths are copied out, because sd-bus hands back
 * pointers into the message that last only as long as it does. Numbers in variants share
 * readNumberVariant, which works from the current position and so also serves in the middle of a
 * property dictionary.
 */
#include "platform/linux/atspi/bus_reading.h"

#include <string_view>

namespace helper::platform::linux_desktop {
namespace {

// Rewinds the reply so that each read starts from its first argument.
bool rewound(sd_bus_message* reply) { return reply && sd_bus_message_rewind(reply, 1) >= 0; }

// The number in the variant at the reply's position, of any numeric type, as a double.
std::optional<double> readNumberVariant(sd_bus_message* reply) {
  // Entering a variant takes the signature of its contents, so that is peeked first.
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(reply, &type, &contents) <= 0 || type != 'v' || !contents) {
    return std::nullopt;
  }
  if (sd_bus_message_enter_container(reply, 'v', contents) <= 0) return std::nullopt;
  // Numbers arrive as doubles from most toolkits and as integers for counts.
  union {
    // sd-bus writes just the bytes of the type it reads, at the union's address; kind then picks
    // the member of that width and sign.
    double d;
    std::int32_t i;
    std::uint32_t u;
    std::int64_t x;
    std::uint64_t t;
    std::int16_t n;
    std::uint16_t q;
    std::uint8_t y;
  } number{};
  char kind = contents[0];
  // A longer signature, such as "ai", is a container and is refused before the read. A string
  // passes this test, its pointer fitting the union, and is turned away by the default case.
  if (contents[1] != '\0' || sd_bus_message_read_basic(reply, kind, &number) <= 0) {
    return std::nullopt;
  }
  // Leaves the position just past the variant, where a dictionary entry can be closed.
  if (sd_bus_message_exit_container(reply) < 0) return std::nullopt;
  switch (kind) {
    case 'd':
      return number.d;
    case 'i':
      return static_cast<double>(number.i);
    case 'u':
      return static_cast<double>(number.u);
    case 'x':
      return static_cast<double>(number.x);
    case 't':
      return static_cast<double>(number.t);
    case 'n':
      return static_cast<double>(number.n);
    case 'q':
      return static_cast<double>(number.q);
    case 'y':
      return static_cast<double>(number.y);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint32_t> readUint32(sd_bus_message* reply) {
  std::uint32_t value = 0;
  // The read gives 0 at the end of the message and a negative errno on another type; both count as
  // no value.
  if (!rewound(reply) || sd_bus_message_read_basic(reply, 'u', &value) <= 0) return std::nullopt;
  return value;
}

std::optional<std::int32_t> readInt32(sd_bus_message* reply) {
  std::int32_t value = 0;
  if (!rewound(reply) || sd_bus_message_read_basic(reply, 'i', &value) <= 0) return std::nullopt;
  return value;
}

std::optional<std::string> readString(sd_bus_message* reply) {
  const char* value = nullptr;
  if (!rewound(reply) || sd_bus_message_read_basic(reply, 's', &value) <= 0 || !value) {
    return std::nullopt;
  }
  return std::string(value);
}

std::optional<bool> readBoolean(sd_bus_message* reply) {
  // sd-bus stores a boolean as a whole int, so a bool here would be overrun.
  int value = 0;
  if (!rewound(reply) || sd_bus_message_read_basic(reply, 'b', &value) <= 0) return std::nullopt;
  return value != 0;
}

std::optional<std::string> readStringProperty(sd_bus_message* reply) {
  const char* value = nullptr;
  if (!rewound(reply) || sd_bus_message_read(reply, "v", "s", &value) <= 0 || !value) {
    return std::nullopt;
  }
  return std::string(value);
}

std::optional<double> readNumberProperty(sd_bus_message* reply) {
  if (!rewound(reply)) return std::nullopt;
  return readNumberVariant(reply);
}

std::optional<bool> readBooleanProperty(sd_bus_message* reply) {
  int value = 0;
  if (!rewound(reply) || sd_bus_message_read(reply, "v", "b", &value) <= 0) return std::nullopt;
  return value != 0;
}

std::optional<std::uint64_t> readStates(sd_bus_message* reply) {
  if (!rewound(reply)) return std::nullopt;
  const void* words = nullptr;
  std::size_t size = 0;
  // The size comes back in bytes. An empty array is a valid answer and yields 0, no states set,
  // rather than nothing.
  if (sd_bus_message_read_array(reply, 'u', &words, &size) < 0) return std::nullopt;
  std::uint64_t states = 0;
  const auto* word = static_cast<const std::uint32_t*>(words);
  std::size_t count = size / sizeof(std::uint32_t);
  if (count > 0) states |= word[0];
  // Widened before the shift, which would otherwise exceed the word's 32 bits. Words {0x80, 0x2}
  // give bits 7 and 33.
  if (count > 1) states |= static_cast<std::uint64_t>(word[1]) << 32;
  return states;
}

std::optional<std::vector<std::string>> readStrings(sd_bus_message* reply) {
  if (!rewound(reply) || sd_bus_message_enter_container(reply, 'a', "s") <= 0) {
    return std::nullopt;
  }
  std::vector<std::string> strings;
  const char* value = nullptr;
  int read = 0;
  while ((read = sd_bus_message_read_basic(reply, 's', &value)) > 0) strings.emplace_back(value);
  // 0 ends the list normally, so an empty array gives an empty list; a negative result discards
  // the strings already read.
  if (read < 0) return std::nullopt;
  return strings;
}

std::optional<ObjectRef> readObjectRef(sd_bus_message* reply) {
  const char* name = nullptr;
  const char* path = nullptr;
  if (!rewound(reply) || sd_bus_message_read(reply, "(so)", &name, &path) <= 0) {
    return std::nullopt;
  }
  return ObjectRef{name, path};
}

std::optional<std::vector<ObjectRef>> readObjectRefs(sd_bus_message* reply) {
  if (!rewound(reply) || sd_bus_message_enter_container(reply, 'a', "(so)") <= 0) {
    return std::nullopt;
  }
  std::vector<ObjectRef> objects;
  const char* name = nullptr;
  const char* path = nullptr;
  int read = 0;
  while ((read = sd_bus_message_read(reply, "(so)", &name, &path)) > 0) {
    objects.push_back({name, path});
  }
  if (read < 0) return std::nullopt;
  return objects;
}

AccessibleProperties readAccessibleProperties(sd_bus_message* reply) {
  AccessibleProperties properties;
  if (!rewound(reply) || sd_bus_message_enter_container(reply, 'a', "{sv}") <= 0) {
    return properties;
  }
  while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
    const char* key = nullptr;
    // A malformed entry returns a fresh structure, dropping a name or count read from earlier
    // entries.
    if (sd_bus_message_read_basic(reply, 's', &key) <= 0 || !key) return {};
    std::string_view name(key);
    if (name == "Name") {
      const char* value = nullptr;
      if (sd_bus_message_read(reply, "v", "s", &value) <= 0 || !value) return {};
      properties.name = value;
    } else if (name == "ChildCount") {
      // readNumberProperty would rewind to the start of the reply and lose the place in the
      // dictionary.
      properties.childCount = readNumberVariant(reply);
      if (!properties.childCount) return {};
    } else if (sd_bus_message_skip(reply, "v") < 0) {
      return {};
    }
    if (sd_bus_message_exit_container(reply) < 0) return {};
  }
  return properties;
}

std::optional<std::int32_t> readExtentsHeight(sd_bus_message* reply) {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  if (!rewound(reply) || sd_bus_message_read(reply, "(iiii)", &x, &y, &width, &height) <= 0) {
    return std::nullopt;
  }
  return height;
}

}  // namespace helper::platform::linux_desktop
