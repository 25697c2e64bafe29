/*
 * Serves a byte store from four page slots in one memory block, spilling to a temporary file, and
 * appends length-prefixed blocks to it. MapRange is the one way to the bytes: it finds or loads
 * the pages a range touches, evicting others to the file, and returns a pointer into the slots.
 * ReadBytes and WriteBytes copy through it piece by piece, and the 32-bit and block methods build
 * on those. Create or Open has to come first, since without the slot buffer nothing is mapped. A
 * failed page transfer sets failed_, which stops further mapping until the pages are forgotten or
 * the store is destroyed.
 */
#include "PagedTempStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

class TempPageFile final : public PageFile {
 public:
  explicit TempPageFile(int fd) : fd_(fd) {}
  ~TempPageFile() override { ::close(fd_); }
  TempPageFile(const TempPageFile&) = delete;
  TempPageFile& operator=(const TempPageFile&) = delete;

  // pread may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from where the last transfer ended.
  bool ReadAt(std::int64_t offset, void* data, std::size_t length) override {
    auto* p = static_cast<char*>(data);
    while (length > 0) {
      const ssize_t n = ::pread(fd_, p, length, static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return true;  // past the end: the rest stays as it is
      p += n;
      offset += n;
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool WriteAt(std::int64_t offset, const void* data, std::size_t length) override {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
      const ssize_t n = ::pwrite(fd_, p, length, static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // A write that makes no progress counts as a failure; going on would repeat it without end.
      if (n == 0) return false;
      p += n;
      offset += n;
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// Held as a function-local static, so it is constructed on first use. It starts empty, which
// EnsureFile takes to mean CreateTempPageFile.
PageFileFactory& CurrentFactory() {
  static PageFileFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<PageFile> CreateTempPageFile(QString* createdName) {
  const QString folder = QDir::tempPath();
  for (int attempt = 0; attempt < 64; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X.TMP", QRandomGenerator::system()->generate());
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    const QByteArray encoded = QFile::encodeName(path);
    // O_EXCL makes open fail with EEXIST on a name already in use instead of opening that file.
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
      ::unlink(encoded.constData());
      if (createdName) *createdName = path;
      return std::make_unique<TempPageFile>(fd);
    }
    // Only a taken name or an interrupted call is worth another draw; other errors, such as a
    // missing folder, end the search at once.
    if (errno != EEXIST && errno != EINTR) return nullptr;
  }
  return nullptr;
}

// A store that already has its page file keeps it, because EnsureFile asks the factory only while
// file_ is null.
PageFileFactory SetPageFileFactory(PageFileFactory factory) {
  PageFileFactory previous = std::move(CurrentFactory());
  CurrentFactory() = std::move(factory);
  return previous;
}

}  // namespace kv

// ------------------------------------------------------------------ PagedTempStore

void PagedTempStore::Create() {
  Destroy();
  buffer_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(kPageSize) * kSlotCount);
  ForgetPages();
}

void PagedTempStore::Destroy() {
  file_.reset();
  buffer_.reset();
  scratch_.reset();
  failed_ = false;
}

void PagedTempStore::ForgetPages() {
  for (int s = 0; s < kSlotCount; ++s) {
    order_[s] = s;
    slotPage_[s] = s;
  }
  slotPage_[kSlotCount] = -1;
  failed_ = false;
}

// order_ lists the slots from most to least recently used. With order 0, 1, 2, 3, moving slot 2
// gives 2, 0, 1, 3.
void PagedTempStore::MoveToFront(int slot) {
  int k = 0;
  while (k < kSlotCount && order_[k] != slot) ++k;
  for (; k > 0; --k) order_[k] = order_[k - 1];
  order_[0] = slot;
}

// A page sits in at most one slot, because MapRange loads it only after finding it in none. With
// two copies, writes to one could be lost.
int PagedTempStore::SlotHolding(std::int32_t page) const {
  for (int s = 0; s < kSlotCount; ++s)
    if (slotPage_[s] == page) return s;
  return -1;
}

bool PagedTempStore::EnsureFile() {
  if (file_) return true;
  const kv::PageFileFactory& factory = kv::CurrentFactory();
  file_ = factory ? factory() : kv::CreateTempPageFile();
  return file_ != nullptr;
}

// Writes the page whether or not it changed: MapRange hands out writable pointers, so nothing here
// knows which pages were modified.
bool PagedTempStore::WriteBack(int slot) {
  if (slotPage_[slot] < 0) return true;
  return EnsureFile() &&
         file_->WriteAt(std::int64_t{slotPage_[slot]} * kPageSize, Slot(slot), kPageSize);
}

// The slot's old page must have been written back before this call, as its bytes are overwritten.
// slotPage_ changes only after a successful read.
bool PagedTempStore::LoadPage(int slot, std::int32_t page) {
  if (!EnsureFile() || !file_->ReadAt(std::int64_t{page} * kPageSize, Slot(slot), kPageSize))
    return false;
  slotPage_[slot] = page;
  return true;
}

// Swaps bytes and page numbers in memory without touching the file. order_ is left alone, so the
// caller has to set the recency afterwards.
void PagedTempStore::ExchangeSlots(int a, int b) {
  if (!scratch_) scratch_ = std::make_unique<std::uint8_t[]>(kPageSize);
  std::memcpy(scratch_.get(), Slot(a), kPageSize);
  std::memcpy(Slot(a), Slot(b), kPageSize);
  std::memcpy(Slot(b), scratch_.get(), kPageSize);
  std::swap(slotPage_[a], slotPage_[b]);
}

std::uint8_t* PagedTempStore::MapRange(std::int64_t offset, std::int32_t length) {
  if (!Created() || failed_ || offset < 0 || length <= 0 || length > kPageSize ||
      offset + length - 1 > kMaxOffset)
    return nullptr;
  const auto first = static_cast<std::int32_t>(offset / kPageSize);
  const auto last = static_cast<std::int32_t>((offset + length - 1) / kPageSize);
  // For offset 16380 and length 8, first is 0, last is 1 and within is 16380: four bytes end page
  // 0 and four begin page 1.
  const std::int64_t within = offset - std::int64_t{first} * kPageSize;

  for (int k = 0; k < kSlotCount; ++k) {
    const int s = order_[k];
    // A two-page range is contiguous only if the next slot holds the next page; both pages being
    // cached somewhere is not enough.
    if (slotPage_[s] == first && (first == last || slotPage_[s + 1] == last)) {
      MoveToFront(s);
      return Slot(s) + within;
    }
  }

  if (first == last) {
    // The last entry of order_ is the least recently used slot, so its page makes room.
    const int s = order_[kSlotCount - 1];
    if (!WriteBack(s) || !LoadPage(s, first)) {
      failed_ = true;
      return nullptr;
    }
    MoveToFront(s);
    return Slot(s) + within;
  }

  // Two pages: the first goes to slot 0 and the second to slot 1, which
  // follow each other in memory.
  const int c = SlotHolding(first);
  if (c > 0) ExchangeSlots(c, 0);
  else if (c < 0 && (!WriteBack(0) || !LoadPage(0, first))) {
    failed_ = true;
    return nullptr;
  }
  // Looked up only now, because placing the first page may have moved this one out of slot 0 or
  // evicted it. In the latter case it was written back and is loaded again here.
  const int h = SlotHolding(last);
  if (h > 1) ExchangeSlots(h, 1);
  else if (h < 0 && (!WriteBack(1) || !LoadPage(1, last))) {
    failed_ = true;
    return nullptr;
  }
  // Slot 1 goes first so that slot 0 ends up as the most recent and slot 1 right behind it.
  MoveToFront(1);
  MoveToFront(0);
  return Slot(0) + within;
}

// Pieces start at the given offset, not at page boundaries, so one may span two pages. A failure
// midway leaves the earlier pieces copied. Zero length succeeds without mapping anything; a
// negative one returns false.
bool PagedTempStore::ReadBytes(void* destination, std::int64_t offset, std::int64_t length) {
  auto* out = static_cast<std::uint8_t*>(destination);
  while (length > 0) {
    const auto piece = static_cast<std::int32_t>(std::min<std::int64_t>(length, kPageSize));
    const std::uint8_t* p = MapRange(offset, piece);
    if (!p) return false;
    std::memcpy(out, p, static_cast<std::size_t>(piece));
    out += piece;
    offset += piece;
    length -= piece;
  }
  return length == 0;
}

bool PagedTempStore::WriteBytes(const void* source, std::int64_t offset, std::int64_t length) {
  const auto* in = static_cast<const std::uint8_t*>(source);
  while (length > 0) {
    const auto piece = static_cast<std::int32_t>(std::min<std::int64_t>(length, kPageSize));
    std::uint8_t* p = MapRange(offset, piece);
    if (!p) return false;
    std::memcpy(p, in, static_cast<std::size_t>(piece));
    in += piece;
    offset += piece;
    length -= piece;
  }
  return length == 0;
}

bool PagedTempStore::ReadInt32(std::int64_t offset, std::int32_t& value) {
  std::uint8_t b[4];
  if (!ReadBytes(b, offset, 4)) return false;
  // Widening each byte to unsigned first keeps the shift by 24 out of the sign bit of an int.
  value = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                    std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
  return true;
}

bool PagedTempStore::WriteInt32(std::int64_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 24)};
  return WriteBytes(b, offset, 4);
}

// ------------------------------------------------------------------ RecordBlockWriter

bool RecordBlockWriter::WriteHeader() {
  // Stays 0 if a header write fails, which makes Append and Reserve return 0; Open and Reset do
  // not report the failure themselves.
  next_ = 0;
  if (!WriteInt32(0, static_cast<std::int32_t>(kEmptyBlock)) || !WriteInt32(kEmptyBlock, 0))
    return false;
  next_ = kEmptyBlock + 4;
  return true;
}

void RecordBlockWriter::Open() {
  Create();
  WriteHeader();
}

void RecordBlockWriter::Reset() {
  ForgetPages();
  WriteHeader();
}

std::uint32_t RecordBlockWriter::Append(std::string_view bytes) {
  if (Failed() || next_ == 0) return 0;
  // With next_ at 8, appending "abc" puts the length at 8 and the text at 12 to 14, returns 8 and
  // leaves next_ at 15. Blocks are not aligned.
  const std::int64_t end = std::int64_t{next_} + 4 + static_cast<std::int64_t>(bytes.size());
  if (end > kMaxOffset + 1) return 0;
  if (!WriteInt32(next_, static_cast<std::int32_t>(bytes.size())) ||
      !WriteBytes(bytes.data(), std::int64_t{next_} + 4, static_cast<std::int64_t>(bytes.size())))
    return 0;
  const std::uint32_t handle = next_;
  // Advanced only after both writes succeeded, so a partly written block never gets a handle.
  next_ = static_cast<std::uint32_t>(end);
  return handle;
}

bool RecordBlockWriter::Read(std::uint32_t handle, std::string& out) {
  out.clear();
  if (handle < kEmptyBlock || Failed() || std::int64_t{handle} + 4 > next_) return false;
  std::int32_t n = 0;
  // The stored length is checked against the used part of the store before out is resized to it.
  if (!ReadInt32(handle, n) || n < 0 || std::int64_t{handle} + 4 + n > next_) return false;
  out.resize(static_cast<std::size_t>(n));
  if (!ReadBytes(out.data(), std::int64_t{handle} + 4, n)) {
    out.clear();
    return false;
  }
  return true;
}

// Writes nothing, not even a length prefix: the range keeps whatever bytes it had, and filling it
// is up to the caller.
std::uint32_t RecordBlockWriter::Reserve(std::uint32_t n) {
  if (Failed() || next_ == 0 || std::int64_t{next_} + n > kMaxOffset + 1) return 0;
  const std::uint32_t old = next_;
  next_ += n;
  return old;
}
