#include "support/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace helper::support {

std::string largeString(std::size_t size) {
  std::string text;
  text.reserve(size);  // allocated, not yet touched
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
  auto start = reinterpret_cast<std::uintptr_t>(text.data());
  auto first = (start + kLargePage - 1) & ~(kLargePage - 1);
  auto last = (start + size) & ~(kLargePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  text.resize(size);
  return text;
}

}  // namespace helper::support
