#pragma once

// The private byte store behind a query table: a temporary page file seen
// through four cached pages of 16 KiB, and the block writer that appends
// length-prefixed texts to it.
//
// The first four pages live in memory; the page file is only made when a
// fifth page is first needed, so a store of at most 64 KiB never touches the
// disk. The file is created exclusively, readable by its owner only, in the
// temporary folder, and its name is removed again at once: nothing of it is
// left behind, not even after a crash.
//
// Every failure of the page file (it cannot be made, a read or a write fails,
// the disk is full) puts the store into a failed state: from then on no range
// is mapped, every read and append fails, and nothing reads bytes that were
// never written. A reset of the block writer starts afresh and clears it.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

// Positional access to one page file.
class PageFile {
 public:
  virtual ~PageFile() = default;
  // Reads at most `length` bytes at `offset`; bytes past the end of the file
  // are left as they are in `data`. False on an error.
  virtual bool ReadAt(std::int64_t offset, void* data, std::size_t length) = 0;
  // Writes all `length` bytes at `offset`. False when not all were written.
  virtual bool WriteAt(std::int64_t offset, const void* data, std::size_t length) = 0;
};

// Makes the page file of a store; null when none can be made.
using PageFileFactory = std::function<std::unique_ptr<PageFile>()>;

// The default: "%08X.TMP" in QDir::tempPath(), created exclusively with
// owner-only permissions (a name in use is drawn again) and unlinked right
// after creation. `createdName`, when given, receives the path it had.
std::unique_ptr<PageFile> CreateTempPageFile(QString* createdName = nullptr);

// Replaces the factory every store uses from now on (an empty function
// restores the default) and gives back the one it replaced.
PageFileFactory SetPageFileFactory(PageFileFactory factory);

// Installs a factory for the lifetime of the object (tests).
class ScopedPageFileFactory {
 public:
  explicit ScopedPageFileFactory(PageFileFactory factory)
      : previous_(SetPageFileFactory(std::move(factory))) {}
  ~ScopedPageFileFactory() { SetPageFileFactory(std::move(previous_)); }
  ScopedPageFileFactory(const ScopedPageFileFactory&) = delete;
  ScopedPageFileFactory& operator=(const ScopedPageFileFactory&) = delete;

 private:
  PageFileFactory previous_;
};

}  // namespace kv

class PagedTempStore {
 public:
  static constexpr std::int32_t kPageSize = 16384;
  static constexpr int kSlotCount = 4;
  // Offsets are 32-bit signed: the store holds at most 2 GiB.
  static constexpr std::int64_t kMaxOffset = 0x7fffffff;

  PagedTempStore() = default;
  ~PagedTempStore() { Destroy(); }
  PagedTempStore(const PagedTempStore&) = delete;
  PagedTempStore& operator=(const PagedTempStore&) = delete;

  // Allocates the zero-filled slots (an allocation failure is thrown as
  // std::bad_alloc); pages 0 to 3 sit in slots 0 to 3.
  void Create();
  // Drops the slots and closes the page file. Nothing is written back.
  void Destroy();

  // The bytes [offset, offset + length) in one piece, valid until the next
  // call; a range may cover at most two consecutive pages (length at most
  // one page). Null in the failed state or for a range outside the store.
  std::uint8_t* MapRange(std::int64_t offset, std::int32_t length);

  // Copies of any length, mapped one page-sized piece at a time.
  bool ReadBytes(void* destination, std::int64_t offset, std::int64_t length);
  bool WriteBytes(const void* source, std::int64_t offset, std::int64_t length);
  // Little-endian 32-bit values.
  bool ReadInt32(std::int64_t offset, std::int32_t& value);
  bool WriteInt32(std::int64_t offset, std::int32_t value);

  bool Failed() const { return failed_; }

 protected:
  // Forgets every page: pages 0 to 3 sit in slots 0 to 3 again (their old
  // bytes no longer matter) and the failed state is cleared. The file stays.
  void ForgetPages();

 private:
  bool Created() const { return buffer_ != nullptr; }
  std::uint8_t* Slot(int s) { return buffer_.get() + static_cast<std::size_t>(s) * kPageSize; }
  void MoveToFront(int slot);
  bool EnsureFile();
  bool WriteBack(int slot);
  bool LoadPage(int slot, std::int32_t page);
  void ExchangeSlots(int a, int b);
  int SlotHolding(std::int32_t page) const;

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::unique_ptr<std::uint8_t[]> scratch_;
  std::unique_ptr<kv::PageFile> file_;
  int order_[kSlotCount] = {0, 1, 2, 3};
  // The fifth entry never holds a page, so slot 3 never starts a two-page range.
  std::int32_t slotPage_[kSlotCount + 1] = {0, 1, 2, 3, -1};
  bool failed_ = false;
};

// Length-prefixed blocks appended to the store. Layout: offset 0 holds 4 (the
// first block), offset 4 an empty block, blocks follow from offset 8. A
// block's offset is its handle; 0 stands for no block. Blocks are never
// reused until Reset.
class RecordBlockWriter : public PagedTempStore {
 public:
  static constexpr std::uint32_t kEmptyBlock = 4;

  // Creates the store and writes the header; the next handle is 8.
  void Open();
  // The same header on the existing store: every block becomes unreachable
  // and the failed state is cleared.
  void Reset();
  void Close() { Destroy(); }

  // The handle of the new block; 0 in the failed state or when the store
  // would pass 2 GiB.
  std::uint32_t Append(std::string_view bytes);
  // The bytes of a block into `out`; false for handle 0, a handle that was
  // never handed out, or in the failed state (then `out` is empty).
  bool Read(std::uint32_t handle, std::string& out);
  // Advances the next free offset by n and returns the old one (0 when the
  // store would pass 2 GiB).
  std::uint32_t Reserve(std::uint32_t n);

  std::uint32_t NextOffset() const { return next_; }

 private:
  bool WriteHeader();

  std::uint32_t next_ = 0;
};
