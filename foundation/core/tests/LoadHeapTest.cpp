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

// While a load heap lives, a load's blocks, 20 MB of small ones and one of
// 24 MB, take the room the heap was grown by at the start (marked for large
// pages) without growing it further; an inner scope does nothing.
// Afterwards the allocator's settings are back: a block larger than all the
// heap's free room gets a mapping of its own again rather than growing it.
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
    void* large = std::malloc(24u << 20);
    EXPECT_TRUE(InHeap(large));
    EXPECT_EQ(Break(), end) << "the heap grew again";
    std::free(large);
  }
  for (void* block : blocks) std::free(block);
  malloc_trim(0);
  const std::size_t room = mallinfo2().fordblks + (1u << 20);
  if (room < (32u << 20)) {
    void* large = std::malloc(room);
    EXPECT_FALSE(InHeap(large));
    std::free(large);
  }
#endif
}

}  // namespace
