#pragma once

// Memory for a load that builds many small records at once (the stock list
// of a large project with its sums): taken from the system in large pieces.
//
// A load of 100,000 items keeps about 160 MB in some two million small
// blocks. Grown page by page, that heap costs tens of thousands of page
// faults, and the scattered pages cost more again in the processor's
// address translation while the records are looked up. While a
// kv::ScopedLoadHeap lives, the allocator (glibc's) keeps blocks up to
// 32 MiB in its heap rather than in mappings of their own, grows the heap by
// the expected size at once and gives nothing back; that new top of the heap
// is marked for the system's large pages (2 MiB each, where the system gives
// them on request, as Linux's transparent huge pages in their usual
// "madvise" mode do), so that it is obtained in hundreds of pieces rather
// than tens of thousands. Memory the load does not use is address space
// only. At its end the allocator's settings go back to their defaults
// (glibc then keeps them fixed rather than adjusting its mapping threshold
// as it goes) and what the load freed is given back to the system.
// Elsewhere (another allocator or system) it does nothing.
//
// User-interface thread only; scopes do not nest (an inner one does
// nothing). A build with the address sanitizer, whose allocator is its own,
// does nothing either.

#include <cstddef>

namespace kv {

class ScopedLoadHeap {
 public:
  explicit ScopedLoadHeap(std::size_t expectedBytes);
  ~ScopedLoadHeap();
  ScopedLoadHeap(const ScopedLoadHeap&) = delete;
  ScopedLoadHeap& operator=(const ScopedLoadHeap&) = delete;

  // Bytes of the heap's top marked for large pages (0 when nothing was
  // done).
  std::size_t MarkedBytes() const { return marked_; }

 private:
  bool active_ = false;
  std::size_t marked_ = 0;
};

}  // namespace kv
