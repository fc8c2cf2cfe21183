// The memory of a file read whole: who owns it, and how it is laid out.
#include "platform/posix/file_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace helper::platform {
namespace {

std::vector<char*> released;

void countRelease(char* data, std::size_t) noexcept { released.push_back(data); }

TEST(FileBytes, EachMemoryIsGivenBackOnceByItsLastOwner) {
  released.clear();
  char first[8], second[8];
  {
    FileBytes a(first, sizeof first, countRelease);
    a.setSize(3);
    FileBytes b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), first);
    EXPECT_EQ(b.size(), 3u);
    FileBytes c(second, sizeof second, countRelease);
    c = std::move(b);  // c's own memory goes now
    EXPECT_EQ(released, std::vector<char*>{second});
    EXPECT_EQ(c.data(), first);
    EXPECT_EQ(c.size(), 3u);
    b = std::move(c);  // back into a moved-from owner: nothing to give back
    EXPECT_EQ(released.size(), 1u);
  }
  EXPECT_EQ(released, (std::vector<char*>{second, first}));
}

TEST(FileBytes, ASizeStaysWithinTheCapacity) {
  char memory[4];
  FileBytes bytes(memory, sizeof memory, [](char*, std::size_t) noexcept {});
  EXPECT_EQ(bytes.size(), 0u);
  bytes.setSize(9);
  EXPECT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes.end(), memory + 4);
}

TEST(FileMemory, HoldsItsWholeCapacityAndLargeOnesStartOnALargePage) {
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{4097},
                               std::size_t{3} << 20, (std::size_t{3} << 20) + 1}) {
    auto bytes = posix::fileMemory(capacity);
    ASSERT_NE(bytes.data(), nullptr) << capacity;
    EXPECT_EQ(bytes.capacity(), capacity);
    EXPECT_EQ(bytes.size(), 0u);
    std::memset(bytes.data(), 'x', capacity);
    bytes.setSize(capacity);
#ifdef __linux__
    // Large pages are the point of this memory: a start off the boundary loses them.
    if (capacity >= std::size_t{2} << 20) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % (std::uintptr_t{2} << 20), 0u);
    }
#endif
  }
}

TEST(FileMemory, RefusesWhatCannotBeHad) {
  EXPECT_THROW(posix::fileMemory(SIZE_MAX), std::bad_alloc);
  EXPECT_THROW(posix::fileMemory(SIZE_MAX / 2), std::bad_alloc);
}

}  // namespace
}  // namespace helper::platform
