#include <gtest/gtest.h>

#include "LoadHeap.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <unistd.h>
#define MORVANE_LOAD_HEAP_TESTED 1
#endif

namespace {

#if defined(MORVANE_LOAD_HEAP_TESTED)
std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }
// Whether the block lies in the heap, not in a mapping of its own.
bool InHeap(const void* block) {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  return at < Break() && at >= Break() - mallinfo2().arena;
}
#endif

// While a load heap lives, a load's last blocks, small and of some megabytes,
// come from the heap's top as it was grown and marked at the start, without
// growing it further; an inner scope does nothing; afterwards a block of
// some megabytes has a mapping of its own again (the allocator's settings
// are back).
TEST(LoadHeap, ALoadsBlocksComeFromTheMarkedTopAndTheSettingsComeBack) {
#if !defined(MORVANE_LOAD_HEAP_TESTED)
  GTEST_SKIP() << "not glibc's allocator (a sanitizer build has its own): the load heap does nothing";
#else
  constexpr std::size_t kExpected = 64u << 20;
  std::vector<void*> blocks;
  {
    const kv::ScopedLoadHeap heap(kExpected);
    ASSERT_GE(heap.MarkedBytes(), kExpected - (4u << 20));
    const std::uintptr_t end = Break();
    {
      const kv::ScopedLoadHeap inner(kExpected);
      EXPECT_EQ(inner.MarkedBytes(), 0u);
    }
    for (int i = 0; i < 20000; ++i) blocks.push_back(std::malloc(1000));
    void* large = std::malloc(8u << 20);
    for (void* block : {blocks.back(), large}) {
      const auto at = reinterpret_cast<std::uintptr_t>(block);
      EXPECT_TRUE(at < end && at >= end - heap.MarkedBytes() - (4u << 20));
    }
    EXPECT_EQ(Break(), end) << "the heap grew again";
    std::free(large);
  }
  void* large = std::malloc(8u << 20);
  EXPECT_FALSE(InHeap(large));
  std::free(large);
  for (void* block : blocks) std::free(block);
#endif
}

}  // namespace
