// Text between Core Foundation strings and the UTF-8 strings of the platform seam.
//
// Error rule: text that cannot be converted gives an empty owner (toward CF); every CF string
// converts (unpaired surrogates become U+FFFD). Nothing throws but std::bad_alloc.
#pragma once

#include "platform/macos/cf_ref.h"

#include <string>
#include <string_view>

namespace helper::platform::macos {

// UTF-8 for UTF-16 code units: unpaired surrogates become U+FFFD, NULs are kept.
std::string utf8FromUtf16(std::u16string_view units);

// The string's whole text in UTF-8, taken from its UTF-16 units; "" for null.
std::string utf8FromCfString(CFStringRef string);

// A new CF string holding the UTF-8 text (NULs kept); empty when the bytes are not UTF-8.
CfRef<CFStringRef> cfStringFromUtf8(std::string_view text);

}  // namespace helper::platform::macos
