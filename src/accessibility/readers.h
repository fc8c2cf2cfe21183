// The attribute readers: loosely typed attribute values of another application turned into
// plain values.
//
// Error rule: none of these fails. A failed request, a missing value and a value of the
// wrong kind all read as the empty value ("", the digest of no bytes, the empty list,
// nothing). Each call makes exactly one attribute request and caches nothing.
#pragma once

#include "platform/accessibility.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace helper::accessibility {

// How many characters (extended grapheme clusters) of an attribute text are kept.
inline constexpr std::size_t kTextLimit = 4000;

// The attribute's value as the platform gives it; nothing when the request fails or the
// element has no value for it.
std::optional<platform::AttributeValue> attribute(platform::Accessibility& accessibility,
                                                  const platform::Element& element,
                                                  const std::string& name);

// The attribute's string cut to its first 4000 characters, as well-formed UTF-8 (each
// maximal subpart of an ill-formed sequence the target sent reads as one U+FFFD); "" for anything
// but a string.
std::string text(platform::Accessibility& accessibility, const platform::Element& element,
                 const std::string& name);

// The SHA-256 of the whole "AXValue" string's bytes exactly as the target sent them, in
// lower-case hex; the digest of no bytes for anything but a string.
std::string valueHash(platform::Accessibility& accessibility, const platform::Element& element);

// The elements of "AXChildren" in the platform's order; empty for anything but a list whose
// every entry is an element.
std::vector<platform::Element> children(platform::Accessibility& accessibility,
                                        const platform::Element& element);

// The elements of a list value whose every entry is an element; empty for anything else.
std::vector<platform::Element> elementList(const std::optional<platform::AttributeValue>& value);

}  // namespace helper::accessibility
