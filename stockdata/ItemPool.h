#pragma once

// The memory of a list of many items (the stock list): the nodes of its
// maps come from pieces the pool takes from the allocator and keeps until
// the list is emptied, a node given back being kept for the next one of its
// size. The list owns its memory: emptying it gives every piece back.
//
// Pieces stay small (at most kv::ItemPool::kLargestPiece bytes), so that
// the allocator takes them from its heap, where they fill the room that
// other work of a load gave back (the database's page cache), rather than
// from new memory of their own.
//
// User-interface thread only, as the list.

#include <cstddef>
#include <memory_resource>

namespace kv {

class ItemPool {
 public:
  static constexpr std::size_t kLargestPiece = 64 * 1024;

  ItemPool();
  ItemPool(const ItemPool&) = delete;
  ItemPool& operator=(const ItemPool&) = delete;

  // What the list's containers allocate from.
  std::pmr::memory_resource* Resource() { return &pool_; }
  // Gives every piece back; whatever was allocated from the pool is gone.
  void Release() { pool_.release(); }

  // The bytes and the number of the pieces held now, and the largest piece
  // taken so far.
  std::size_t HeldBytes() const { return pieces_.bytes; }
  std::size_t HeldPieces() const { return pieces_.count; }
  std::size_t LargestPiece() const { return pieces_.largest; }

 private:
  // The pieces as they are taken from the allocator and given back.
  class Pieces : public std::pmr::memory_resource {
   public:
    std::size_t bytes = 0, count = 0, largest = 0;

   private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
  };

  Pieces pieces_;
  std::pmr::unsynchronized_pool_resource pool_;
};

}  // namespace kv
