#include "ItemPool.h"

#include <algorithm>
#include <new>

namespace kv {

namespace {

// A piece holds at most this many blocks of one size: a stock list's map
// node (a record with its key) takes under a kilobyte, so its pieces stay
// within kLargestPiece.
constexpr std::size_t kBlocksPerPiece = 48;
// Larger blocks come from the pieces' allocator one by one.
constexpr std::size_t kLargestPooledBlock = 1024;

std::pmr::pool_options Options() {
  std::pmr::pool_options options;
  options.max_blocks_per_chunk = kBlocksPerPiece;
  options.largest_required_pool_block = kLargestPooledBlock;
  return options;
}

}  // namespace

ItemPool::ItemPool() : pool_(Options(), &pieces_) {}

void* ItemPool::Pieces::do_allocate(std::size_t size, std::size_t alignment) {
  void* p = ::operator new(size, std::align_val_t(alignment));
  bytes += size;
  ++count;
  largest = std::max(largest, size);
  return p;
}

void ItemPool::Pieces::do_deallocate(void* p, std::size_t size, std::size_t alignment) {
  ::operator delete(p, size, std::align_val_t(alignment));
  bytes -= size;
  --count;
}

}  // namespace kv
