#include "JournalOverlay.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kv {

namespace {

// A run of bytes written over a file: kept, or the same bytes read from a
// journal earlier (`source`, at `sourceOffset`).
struct Extent {
  sqlite3_int64 length = 0;
  std::string bytes;
  sqlite3_file* source = nullptr;
  sqlite3_int64 sourceOffset = 0;
};

// One file opened through the layer.
struct OverlaidFile {
  sqlite3_file* real = nullptr;  // opened read-only through the engine's own layer
  std::string name;              // the path, as long as `real` is open
  bool journal = false;
  bool open = false;
  sqlite3_int64 size = 0;       // as the engine sees it
  sqlite3_int64 realLimit = 0;  // the bytes of the real file still seen (less after a truncation)
  std::map<sqlite3_int64, Extent> extents;  // by offset; they never overlap
  bool realShared = false;                  // the read lock is held for real
  // A journal: its last read that came from the real file alone, and where.
  std::string lastRead;
  sqlite3_int64 lastOffset = 0;
};

}  // namespace

struct JournalOverlayState {
  std::string start;
  sqlite3_vfs* real = nullptr;
  // Kept until the overlay ends: a page written from a journal is read from
  // it again, after the engine has closed the journal.
  std::vector<std::unique_ptr<OverlaidFile>> files;
  OverlaidFile* journal = nullptr;
  std::set<std::string> deleted;

  ~JournalOverlayState() {
    for (const auto& f : files)
      if (f->real) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        sqlite3_free(f->real);
      }
  }
};

namespace {

thread_local JournalOverlayState* tCurrent = nullptr;

struct Handle {
  sqlite3_file base;
  OverlaidFile* file;
};

OverlaidFile& FileOf(sqlite3_file* f) { return *reinterpret_cast<Handle*>(f)->file; }

// Reads [offset, offset + amount) of the real file as the engine sees it:
// zeros beyond what is left of it.
int ReadReal(OverlaidFile& f, char* out, sqlite3_int64 amount, sqlite3_int64 offset) {
  const sqlite3_int64 fromReal = std::clamp<sqlite3_int64>(f.realLimit - offset, 0, amount);
  std::memset(out + fromReal, 0, static_cast<std::size_t>(amount - fromReal));
  if (fromReal == 0) return SQLITE_OK;
  const int rc = f.real->pMethods->xRead(f.real, out, static_cast<int>(fromReal), offset);
  return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;  // zero-filled by the engine's layer
}

int ReadExtent(const Extent& e, char* out, sqlite3_int64 amount, sqlite3_int64 within) {
  if (!e.source) {
    std::memcpy(out, e.bytes.data() + within, static_cast<std::size_t>(amount));
    return SQLITE_OK;
  }
  const int rc = e.source->pMethods->xRead(e.source, out, static_cast<int>(amount), e.sourceOffset + within);
  return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;  // the journal was shortened meanwhile
}

// Removes what the extents hold of [from, to).
void Uncover(OverlaidFile& f, sqlite3_int64 from, sqlite3_int64 to) {
  auto it = f.extents.lower_bound(from);
  if (it != f.extents.begin()) {
    auto before = std::prev(it);
    if (before->first + before->second.length > from) it = before;
  }
  std::vector<std::pair<sqlite3_int64, Extent>> kept;
  while (it != f.extents.end() && it->first < to) {
    const sqlite3_int64 begin = it->first;
    const Extent& e = it->second;
    const sqlite3_int64 end = begin + e.length;
    if (begin < from) {
      Extent head = e;
      head.length = from - begin;
      if (!head.source) head.bytes.resize(static_cast<std::size_t>(head.length));
      kept.emplace_back(begin, std::move(head));
    }
    if (end > to) {
      Extent tail = e;
      tail.length = end - to;
      if (tail.source)
        tail.sourceOffset += to - begin;
      else
        tail.bytes = e.bytes.substr(static_cast<std::size_t>(to - begin));
      kept.emplace_back(to, std::move(tail));
    }
    it = f.extents.erase(it);
  }
  for (auto& [at, e] : kept) f.extents.emplace(at, std::move(e));
}

int Close(sqlite3_file* file) {
  OverlaidFile& f = FileOf(file);
  f.open = false;
  if (f.realShared) f.real->pMethods->xUnlock(f.real, SQLITE_LOCK_NONE);
  f.realShared = false;
  // A journal stays open: the pages written from it are read from it.
  if (!f.journal && f.real) {
    f.real->pMethods->xClose(f.real);
    sqlite3_free(f.real);
    f.real = nullptr;
  }
  return SQLITE_OK;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  OverlaidFile& f = FileOf(file);
  char* out = static_cast<char*>(buffer);
  const sqlite3_int64 end = offset + amount;
  const sqlite3_int64 available = std::clamp<sqlite3_int64>(f.size - offset, 0, amount);
  std::memset(out + available, 0, static_cast<std::size_t>(amount - available));
  bool fromRealAlone = true;
  sqlite3_int64 at = offset;
  auto it = f.extents.upper_bound(offset);
  if (it != f.extents.begin()) --it;
  while (at < offset + available) {
    while (it != f.extents.end() && it->first + it->second.length <= at) ++it;
    const sqlite3_int64 limit = offset + available;
    if (it == f.extents.end() || it->first >= limit) {
      const int rc = ReadReal(f, out + (at - offset), limit - at, at);
      if (rc != SQLITE_OK) return rc;
      break;
    }
    if (it->first > at) {
      const int rc = ReadReal(f, out + (at - offset), it->first - at, at);
      if (rc != SQLITE_OK) return rc;
      at = it->first;
    }
    const sqlite3_int64 n = std::min(it->first + it->second.length, limit) - at;
    const int rc = ReadExtent(it->second, out + (at - offset), n, at - it->first);
    if (rc != SQLITE_OK) return rc;
    fromRealAlone = false;
    at += n;
  }
  if (f.journal) {
    if (fromRealAlone && f.realLimit >= end)
      f.lastRead.assign(out, static_cast<std::size_t>(amount));
    else
      f.lastRead.clear();
    f.lastOffset = offset;
  }
  return available < amount ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  OverlaidFile& f = FileOf(file);
  Extent e;
  e.length = amount;
  // The rollback writes each page just as it read it from the journal: that
  // place in the journal stands for the page.
  OverlaidFile* journal = tCurrent ? tCurrent->journal : nullptr;
  if (!f.journal && journal && journal->real && journal->lastRead.size() == static_cast<std::size_t>(amount) &&
      std::memcmp(journal->lastRead.data(), buffer, static_cast<std::size_t>(amount)) == 0) {
    e.source = journal->real;
    e.sourceOffset = journal->lastOffset;
  } else {
    e.bytes.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(amount));
  }
  Uncover(f, offset, offset + amount);
  f.extents.emplace(offset, std::move(e));
  f.size = std::max(f.size, offset + amount);
  return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  OverlaidFile& f = FileOf(file);
  Uncover(f, size, std::max(size, f.size));
  f.size = size;
  f.realLimit = std::min(f.realLimit, size);
  return SQLITE_OK;
}

int Sync(sqlite3_file*, int) { return SQLITE_OK; }

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  *size = FileOf(file).size;
  return SQLITE_OK;
}

// The read lock is the real file's; the higher locks of a rollback are only
// noted, as nothing is written.
int Lock(sqlite3_file* file, int level) {
  OverlaidFile& f = FileOf(file);
  if (level >= SQLITE_LOCK_SHARED && !f.realShared) {
    const int rc = f.real->pMethods->xLock(f.real, SQLITE_LOCK_SHARED);
    if (rc != SQLITE_OK) return rc;
    f.realShared = true;
  }
  return SQLITE_OK;
}

int Unlock(sqlite3_file* file, int level) {
  OverlaidFile& f = FileOf(file);
  if (level == SQLITE_LOCK_NONE && f.realShared) {
    f.realShared = false;
    return f.real->pMethods->xUnlock(f.real, SQLITE_LOCK_NONE);
  }
  return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file* file, int* out) {
  OverlaidFile& f = FileOf(file);
  return f.real->pMethods->xCheckReservedLock(f.real, out);
}

int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }

int SectorSize(sqlite3_file* file) {
  OverlaidFile& f = FileOf(file);
  return f.real->pMethods->xSectorSize(f.real);
}

int DeviceCharacteristics(sqlite3_file* file) {
  OverlaidFile& f = FileOf(file);
  return f.real->pMethods->xDeviceCharacteristics(f.real);
}

const sqlite3_io_methods kMethods = {
    1,     &Close,   &Read,      &Write,       &Truncate,   &Sync,
    &FileSize, &Lock, &Unlock, &CheckReservedLock, &FileControl, &SectorSize,
    &DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

sqlite3_vfs* RealLayer(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  file->pMethods = nullptr;
  JournalOverlayState* state = tCurrent;
  if (!state || !name || (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) == 0 ||
      state->deleted.count(name) > 0)
    return SQLITE_CANTOPEN;
  auto f = std::make_unique<OverlaidFile>();
  f->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
  // The engine's layer keeps the path it is given while the file is open:
  // a copy of it lives as long as the file.
  f->name = std::string(name) + std::string(4, '\0');
  sqlite3_vfs* real = RealLayer(vfs);
  f->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
  if (!f->real) return SQLITE_NOMEM;
  std::memset(f->real, 0, static_cast<std::size_t>(real->szOsFile));
  const int readOnly = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                                  SQLITE_OPEN_DELETEONCLOSE)) |
                       SQLITE_OPEN_READONLY;
  int rc = real->xOpen(real, f->name.data(), f->real, readOnly, nullptr);
  if (rc == SQLITE_OK) rc = f->real->pMethods->xFileSize(f->real, &f->size);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    f->real = nullptr;
    return rc;
  }
  f->realLimit = f->size;
  f->open = true;
  if (!f->journal && !state->start.empty() && f->size >= static_cast<sqlite3_int64>(state->start.size())) {
    Extent start;
    start.length = static_cast<sqlite3_int64>(state->start.size());
    start.bytes = state->start;
    f->extents.emplace(0, std::move(start));
  }
  if (outFlags) *outFlags = flags;  // writable, as far as the engine can tell
  reinterpret_cast<Handle*>(file)->file = f.get();
  file->pMethods = &kMethods;
  if (f->journal) state->journal = f.get();
  state->files.push_back(std::move(f));
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int) {
  if (tCurrent) tCurrent->deleted.insert(name);
  return SQLITE_OK;
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  if (tCurrent && tCurrent->deleted.count(name) > 0) {
    *out = 0;
    return SQLITE_OK;
  }
  // What is there may be written, as far as the engine can tell.
  sqlite3_vfs* real = RealLayer(vfs);
  return real->xAccess(real, name, flags == SQLITE_ACCESS_READWRITE ? SQLITE_ACCESS_EXISTS : flags, out);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  sqlite3_vfs* real = RealLayer(vfs);
  return real->xFullPathname(real, name, size, out);
}

void* DlOpen(sqlite3_vfs* vfs, const char* name) { return RealLayer(vfs)->xDlOpen(RealLayer(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { RealLayer(vfs)->xDlError(RealLayer(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return RealLayer(vfs)->xDlSym(RealLayer(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { RealLayer(vfs)->xDlClose(RealLayer(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return RealLayer(vfs)->xRandomness(RealLayer(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int microseconds) { return RealLayer(vfs)->xSleep(RealLayer(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* now) { return RealLayer(vfs)->xCurrentTime(RealLayer(vfs), now); }
int LastError(sqlite3_vfs* vfs, int size, char* out) { return RealLayer(vfs)->xGetLastError(RealLayer(vfs), size, out); }

// The layer, registered once beside the engine's own (never as the default).
bool RegisterLayer() {
  static const bool registered = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real) return false;
    static sqlite3_vfs layer = {};
    layer.iVersion = 1;
    layer.szOsFile = static_cast<int>(sizeof(Handle));
    layer.mxPathname = real->mxPathname;
    layer.zName = JournalOverlay::kFileLayer;
    layer.pAppData = real;
    layer.xOpen = &Open;
    layer.xDelete = &Delete;
    layer.xAccess = &Access;
    layer.xFullPathname = &FullPathname;
    layer.xDlOpen = &DlOpen;
    layer.xDlError = &DlError;
    layer.xDlSym = &DlSym;
    layer.xDlClose = &DlClose;
    layer.xRandomness = &Randomness;
    layer.xSleep = &Sleep;
    layer.xCurrentTime = &CurrentTime;
    layer.xGetLastError = &LastError;
    return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
  }();
  return registered;
}

}  // namespace

JournalOverlay::JournalOverlay(std::string start) : state_(new JournalOverlayState), previous_(tCurrent) {
  state_->start = std::move(start);
  ready_ = RegisterLayer();
  tCurrent = state_;
}

JournalOverlay::~JournalOverlay() {
  tCurrent = previous_;
  delete state_;
}

}  // namespace kv
