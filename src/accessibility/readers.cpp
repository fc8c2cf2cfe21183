#include "accessibility/readers.h"

#include "support/sha256.h"
#include "support/unicode.h"

namespace helper::accessibility {
namespace {

// The string inside a value, or null for any other kind.
const std::string* stringIn(const std::optional<platform::AttributeValue>& value) {
  return value ? std::get_if<std::string>(&*value) : nullptr;
}

}  // namespace

std::optional<platform::AttributeValue> attribute(platform::Accessibility& accessibility,
                                                  const platform::Element& element,
                                                  const std::string& name) {
  auto result = accessibility.attributeValue(element, name);
  if (result.code != 0) return std::nullopt;
  return std::move(result.value);
}

std::string text(platform::Accessibility& accessibility, const platform::Element& element,
                 const std::string& name) {
  auto value = attribute(accessibility, element, name);
  auto string = stringIn(value);
  return string ? support::firstGraphemes(*string, kTextLimit) : std::string();
}

std::string valueHash(platform::Accessibility& accessibility, const platform::Element& element) {
  auto value = attribute(accessibility, element, "AXValue");
  auto string = stringIn(value);
  // The raw bytes, not a repaired copy: any change to the value, ill-formed or not, shows.
  return support::sha256Hex(string ? std::string_view(*string) : std::string_view());
}

std::vector<platform::Element> children(platform::Accessibility& accessibility,
                                        const platform::Element& element) {
  return elementList(attribute(accessibility, element, "AXChildren"));
}

std::vector<platform::Element> elementList(const std::optional<platform::AttributeValue>& value) {
  auto list = value ? std::get_if<platform::AttributeList>(&*value) : nullptr;
  if (!list) return {};
  std::vector<platform::Element> elements;
  elements.reserve(list->size());
  for (const auto& item : *list) {
    auto element = std::get_if<platform::Element>(&item);
    if (!element || !*element) return {};
    elements.push_back(*element);
  }
  return elements;
}

}  // namespace helper::accessibility
