// Unicode text facilities: well-formed UTF-8, canonical equivalence and counts and cuts in
// user-perceived characters (extended grapheme clusters).
//
// Error rule: none of these fail. Ill-formed UTF-8 is read with each maximal subpart (the
// longest start of a well-formed sequence, or else one byte) standing for one U+FFFD
// REPLACEMENT CHARACTER, as the Unicode Standard recommends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helper::support {

// The text itself when it is well-formed UTF-8; otherwise a copy with every maximal subpart
// of an ill-formed sequence replaced by U+FFFD.
std::string wellFormedUtf8(std::string_view text);

// Whether the text is well-formed UTF-8.
bool isWellFormedUtf8(std::string_view text);

// Whether two texts are canonically equivalent (equal after canonical decomposition and
// ordering); case and spacing still count. Ill-formed texts are compared byte for byte. A text
// with more code points than the other's decomposition is refused without being decomposed.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The number of extended grapheme clusters in the text, counting no further than limit:
// the result is min(actual count, limit).
std::size_t graphemeCount(std::string_view text, std::size_t limit);

// The first count extended grapheme clusters of the text (the whole text when it is
// shorter), as well-formed UTF-8. Reads no further into the text than it needs.
std::string firstGraphemes(std::string_view text, std::size_t count);

}  // namespace helper::support
