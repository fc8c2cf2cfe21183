#include "accessibility/window_records.h"

#include "support/unicode.h"

#include <cmath>
#include <limits>

namespace helper::accessibility {
namespace {

// A number whose value is a whole number in the signed 32-bit range; nothing otherwise, so
// that no owner is matched by a wrapped or truncated value.
std::optional<std::int32_t> int32Of(const platform::PlatformValue* value) {
  if (!value) return std::nullopt;
  constexpr auto low = std::numeric_limits<std::int32_t>::min();
  constexpr auto high = std::numeric_limits<std::int32_t>::max();
  if (auto integer = std::get_if<std::int64_t>(&value->value)) {
    if (*integer < low || *integer > high) return std::nullopt;
    return static_cast<std::int32_t>(*integer);
  }
  if (auto real = std::get_if<double>(&value->value)) {
    if (!(*real >= low && *real <= high) || std::trunc(*real) != *real) return std::nullopt;
    return static_cast<std::int32_t>(*real);
  }
  return std::nullopt;
}

bool onApplicationLayer(const platform::PlatformDictionary& entry) {
  auto layer = platform::findKey(entry, "kCGWindowLayer");
  auto integer = layer ? std::get_if<std::int64_t>(&layer->value) : nullptr;
  return integer && *integer == 0;
}

WindowRecord recordOf(const platform::PlatformDictionary& entry) {
  WindowRecord record;
  if (auto number = platform::findKey(entry, "kCGWindowNumber")) {
    if (auto integer = std::get_if<std::int64_t>(&number->value)) record.id = *integer;
    if (auto real = std::get_if<double>(&number->value)) record.id = *real;
  }
  if (auto name = platform::findKey(entry, "kCGWindowName")) {
    // The name is the target's own text: repaired so that the answer can always be written.
    if (auto string = std::get_if<std::string>(&name->value)) {
      record.title = support::wellFormedUtf8(*string);
    }
  }
  return record;
}

}  // namespace

std::vector<WindowRecord> applicationWindows(const std::optional<platform::PlatformValue>& list,
                                             std::optional<std::int32_t> pid) {
  auto entries = list ? std::get_if<platform::PlatformList>(&list->value) : nullptr;
  if (!entries) return {};
  for (const auto& entry : *entries) {
    if (!std::holds_alternative<platform::PlatformDictionary>(entry.value)) return {};
  }
  std::vector<WindowRecord> records;
  for (const auto& entry : *entries) {
    const auto& dictionary = std::get<platform::PlatformDictionary>(entry.value);
    if (int32Of(platform::findKey(dictionary, "kCGWindowOwnerPID")) != pid) continue;
    if (!onApplicationLayer(dictionary)) continue;
    records.push_back(recordOf(dictionary));
  }
  return records;
}

nlohmann::ordered_json windowJson(const WindowRecord& record) {
  nlohmann::ordered_json id;
  std::visit([&](auto number) { id = number; }, record.id);
  return {{"id", id}, {"title", record.title}};
}

}  // namespace helper::accessibility
