#include "base/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstring>

namespace tovu::memory {
namespace {

// The reading follows the pages the process touches and gives back, and
// leaves out what a file backs.
TEST(Memory, ResidentAnonymousBytesFollowTouchedPages) {
  constexpr std::size_t kSize = 64u << 20;
  const std::size_t before = resident_anonymous_bytes();
  ASSERT_GT(before, 0u);
  void* pages = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  std::memset(pages, 1, kSize);
  const std::size_t touched = resident_anonymous_bytes();
  EXPECT_GE(touched, before + kSize - (4u << 20));
  ASSERT_EQ(::munmap(pages, kSize), 0);
  EXPECT_LE(resident_anonymous_bytes(), touched - kSize + (4u << 20));
}

}  // namespace
}  // namespace tovu::memory
