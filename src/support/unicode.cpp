#include "support/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace helper::support {
namespace {

constexpr utf8proc_int32_t kReplacement = 0xFFFD;

// The length of the maximal subpart at the front of text, which utf8proc found ill-formed: the
// longest start of a well-formed sequence there, or one byte when none starts there (the
// Unicode Standard's "U+FFFD Substitution of Maximal Subparts"; byte ranges from its table of
// well-formed UTF-8 byte sequences).
std::size_t maximalSubpartLength(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  std::size_t length = 0;                 // of the whole sequence this lead byte starts
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t used = 1;
  if (used < text.size() && byte(used) >= low && byte(used) <= high) {
    ++used;
    while (used < length && used < text.size() && byte(used) >= 0x80 && byte(used) <= 0xBF) {
      ++used;
    }
  }
  return used;
}

// Reads the code point at the front of text; an ill-formed sequence reads as one U+FFFD over
// its maximal subpart.
utf8proc_int32_t nextCodePoint(std::string_view& text, std::string_view* consumed) {
  utf8proc_int32_t codePoint = 0;
  auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                 static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
  std::size_t used = length > 0 ? static_cast<std::size_t>(length) : maximalSubpartLength(text);
  if (length <= 0) codePoint = kReplacement;
  if (consumed) *consumed = text.substr(0, used);
  text.remove_prefix(used);
  return codePoint;
}

// Whether the text holds more than limit code points; reads no further than it needs. Nothing
// when it is ill-formed before that.
std::optional<bool> moreCodePointsThan(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  while (!text.empty()) {
    if (count == limit) return true;
    utf8proc_int32_t codePoint = 0;
    auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                   static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
    if (length <= 0) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(length));
    ++count;
  }
  return false;
}

void appendCodePoint(std::string& out, utf8proc_int32_t codePoint) {
  utf8proc_uint8_t buffer[4];
  auto length = utf8proc_encode_char(codePoint, buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

}  // namespace

bool isWellFormedUtf8(std::string_view text) {
  while (!text.empty()) {
    utf8proc_int32_t codePoint = 0;
    auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                   static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
    if (length <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(length));
  }
  return true;
}

std::string wellFormedUtf8(std::string_view text) {
  if (isWellFormedUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::string_view consumed;
    auto codePoint = nextCodePoint(text, &consumed);
    if (codePoint == kReplacement) {
      appendCodePoint(out, codePoint);
    } else {
      out.append(consumed);
    }
  }
  return out;
}

namespace {

// The canonical decomposition of a text as code points, or nothing when it is ill-formed. Each
// code point is decomposed by the library, one at a time; the canonical ordering that follows
// is a stable sort of each run of combining marks by combining class. (The library's own
// ordering moves a mark one place at a time: a target's title of thousands of marks in reverse
// order would take it seconds, quadratic in the run.)
std::optional<std::vector<utf8proc_int32_t>> canonicalDecomposition(std::string_view text) {
  std::vector<utf8proc_int32_t> decomposed;
  decomposed.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE);
  while (left > 0) {
    utf8proc_int32_t codePoint = 0;
    auto length = utf8proc_iterate(bytes, left, &codePoint);
    if (length <= 0) return std::nullopt;
    bytes += length;
    left -= length;
    int boundClass = 0;  // unused: no grapheme boundaries are asked for
    auto at = decomposed.size();
    decomposed.resize(at + 4);
    for (;;) {
      auto room = static_cast<utf8proc_ssize_t>(decomposed.size() - at);
      auto made =
          utf8proc_decompose_char(codePoint, decomposed.data() + at, room, options, &boundClass);
      if (made < 0) return std::nullopt;
      if (made <= room) {
        decomposed.resize(at + static_cast<std::size_t>(made));
        break;
      }
      decomposed.resize(at + static_cast<std::size_t>(made));
    }
  }
  auto combiningClass = [](utf8proc_int32_t codePoint) {
    return utf8proc_get_property(codePoint)->combining_class;
  };
  for (auto run = decomposed.begin(); run != decomposed.end();) {
    if (combiningClass(*run) == 0) {
      ++run;
      continue;
    }
    auto end = std::find_if(run, decomposed.end(), [&](utf8proc_int32_t codePoint) {
      return combiningClass(codePoint) == 0;
    });
    std::stable_sort(run, end, [&](utf8proc_int32_t first, utf8proc_int32_t second) {
      return combiningClass(first) < combiningClass(second);
    });
    run = end;
  }
  return decomposed;
}

}  // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // The shorter text first. Canonical decomposition maps every code point to one or more, so a
  // text with more code points than the other's decomposition is never equivalent to it: such a
  // text, however long, is refused after reading that many code points, undecomposed.
  if (b.size() < a.size()) std::swap(a, b);
  auto da = canonicalDecomposition(a);
  if (!da) return false;  // ill-formed: only byte-equal texts are equal
  auto longer = moreCodePointsThan(b, da->size());
  if (longer != false) return false;  // too many code points, or ill-formed
  auto db = canonicalDecomposition(b);
  return db && *da == *db;
}

namespace {

// Walks the text cluster by cluster; calls keep(clusterBytes) until it returns false.
template <typename Visit>
void forEachGrapheme(std::string_view text, Visit visit) {
  utf8proc_int32_t state = 0;
  utf8proc_int32_t previous = -1;
  const char* clusterStart = text.data();
  std::string_view rest = text;
  while (!rest.empty()) {
    const char* here = rest.data();
    auto codePoint = nextCodePoint(rest, nullptr);
    if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, codePoint, &state)) {
      if (!visit(std::string_view(clusterStart, static_cast<std::size_t>(here - clusterStart)))) {
        return;
      }
      clusterStart = here;
    }
    previous = codePoint;
  }
  if (previous >= 0) {
    visit(std::string_view(clusterStart,
                           static_cast<std::size_t>(text.data() + text.size() - clusterStart)));
  }
}

}  // namespace

std::size_t graphemeCount(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  if (limit == 0) return 0;
  forEachGrapheme(text, [&](std::string_view) { return ++count < limit; });
  return count;
}

std::string firstGraphemes(std::string_view text, std::size_t count) {
  std::size_t taken = 0;
  std::size_t bytes = 0;
  if (count > 0) {
    forEachGrapheme(text, [&](std::string_view cluster) {
      bytes = static_cast<std::size_t>(cluster.data() + cluster.size() - text.data());
      return ++taken < count;
    });
  }
  return wellFormedUtf8(text.substr(0, bytes));
}

}  // namespace helper::support
