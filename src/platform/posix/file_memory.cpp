#include "platform/posix/file_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <new>

namespace helper::platform::posix {
namespace {

#ifdef MADV_HUGEPAGE
constexpr std::size_t kLargePage = std::size_t{1} << 21;
#else
constexpr std::size_t kLargePage = 0;  // no large pages to ask for
#endif

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// What is mapped for a capacity: whole pages, at least one.
std::size_t mappedLength(std::size_t capacity) {
  std::size_t page = pageSize();
  return capacity == 0 ? page : (capacity + page - 1) / page * page;
}

void release(char* data, std::size_t capacity) noexcept { ::munmap(data, mappedLength(capacity)); }

}  // namespace

FileBytes fileMemory(std::size_t capacity) {
  if (capacity > std::numeric_limits<std::size_t>::max() - pageSize() - kLargePage) {
    throw std::bad_alloc();
  }
  std::size_t length = mappedLength(capacity);
  // A large page's worth more address space (not memory) than needed, so that the start can be
  // moved to a boundary; what lies on either side is unmapped at once.
  std::size_t slack = kLargePage != 0 && length >= kLargePage ? kLargePage : 0;
  void* mapped =
      ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<char*>(mapped);
  char* data = start;
  if (slack != 0) {
    auto address = reinterpret_cast<std::uintptr_t>(start);
    std::size_t before = (kLargePage - address % kLargePage) % kLargePage;
    data = start + before;
    if (before != 0) ::munmap(start, before);
    if (slack != before) ::munmap(data + length, slack - before);
#ifdef MADV_HUGEPAGE
    ::madvise(data, length, MADV_HUGEPAGE);  // advice only: without it the read is just slower
#endif
  }
  return FileBytes(data, capacity, release);
}

}  // namespace helper::platform::posix
