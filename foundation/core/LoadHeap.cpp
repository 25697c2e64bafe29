#include "LoadHeap.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define MORVANE_LOAD_HEAP 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kv {

namespace {

#if defined(MORVANE_LOAD_HEAP)
bool& Active() {
  static bool active = false;
  return active;
}

// glibc's largest mapping threshold, and its documented defaults.
constexpr std::size_t kLargestHeapBlock = 32u << 20;
constexpr int kDefault = 128 * 1024;
constexpr std::uintptr_t kLargePage = 2u << 20;
#endif

}  // namespace

ScopedLoadHeap::ScopedLoadHeap(std::size_t expectedBytes) {
#if defined(MORVANE_LOAD_HEAP)
  if (Active() || expectedBytes < kLargePage) return;
  const std::size_t pad = std::min<std::size_t>(expectedBytes, std::size_t{1} << 30);
  if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) || !mallopt(M_TOP_PAD, static_cast<int>(pad)) ||
      !mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * pad, INT32_MAX)))) {
    mallopt(M_MMAP_THRESHOLD, kDefault);
    mallopt(M_TOP_PAD, kDefault);
    mallopt(M_TRIM_THRESHOLD, kDefault);
    return;
  }
  active_ = Active() = true;
  // Grow the heap now, once: a block larger than all the free room in it
  // (none of its free pieces can take it) makes the allocator extend its top
  // by the block and the pad together. The part to mark runs from where the
  // room at the top began (or, when the heap did not grow, from where its
  // top begins now) to its end.
  const struct mallinfo2 heap = mallinfo2();
  const std::size_t room = heap.keepcost;
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* block = heap.fordblks + 4096 < kLargestHeapBlock ? std::malloc(heap.fordblks + 4096) : nullptr;
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t start = end > before ? before - std::min<std::uintptr_t>(room, before)
                                            : end - std::min<std::uintptr_t>(mallinfo2().keepcost, end);
  const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = end & ~(kLargePage - 1);
  if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) marked_ = to - from;
  std::free(block);
#else
  (void)expectedBytes;
#endif
}

ScopedLoadHeap::~ScopedLoadHeap() {
#if defined(MORVANE_LOAD_HEAP)
  if (!active_) return;
  mallopt(M_MMAP_THRESHOLD, kDefault);
  mallopt(M_TOP_PAD, kDefault);
  mallopt(M_TRIM_THRESHOLD, kDefault);
  // What the load freed (a page cache it kept for its time, say) goes back
  // to the system rather than staying in the heap.
  malloc_trim(0);
  Active() = false;
#endif
}

}  // namespace kv
