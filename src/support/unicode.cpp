#include "support/unicode.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace helper::support {
namespace {

constexpr utf8proc_int32_t kReplacement = 0xFFFD;

// Reads the code point at the front of text; an ill-formed sequence reads as U+FFFD over
// the bytes that utf8proc rejected (at least one).
utf8proc_int32_t nextCodePoint(std::string_view& text, std::string_view* consumed) {
  utf8proc_int32_t codePoint = 0;
  auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                 static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
  std::size_t used = length > 0 ? static_cast<std::size_t>(length) : 1;
  if (length <= 0) codePoint = kReplacement;
  if (consumed) *consumed = text.substr(0, used);
  text.remove_prefix(used);
  return codePoint;
}

void appendCodePoint(std::string& out, utf8proc_int32_t codePoint) {
  utf8proc_uint8_t buffer[4];
  auto length = utf8proc_encode_char(codePoint, buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

struct FreeDeleter {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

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

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // The decomposed text with its length: a text may hold U+0000, so its end is not a NUL.
  struct Decomposed {
    std::unique_ptr<utf8proc_uint8_t, FreeDeleter> bytes;
    std::size_t length = 0;
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes.get()), length}; }
  };
  auto decompose = [](std::string_view text) -> std::optional<Decomposed> {
    utf8proc_uint8_t* result = nullptr;
    auto length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
    if (length < 0) return std::nullopt;
    return Decomposed{std::unique_ptr<utf8proc_uint8_t, FreeDeleter>(result),
                      static_cast<std::size_t>(length)};
  };
  auto da = decompose(a);
  auto db = decompose(b);
  if (!da || !db) return false;  // ill-formed: only byte-equal texts are equal
  return da->text() == db->text();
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
