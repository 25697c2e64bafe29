#pragma once

// Reading a database file as it will be once the hot journal beside it (the
// journal of a writer that died in the middle of a write) is rolled back,
// without writing the file, its journal or anything else, and without a copy
// of the file. While a JournalOverlay lives, connections of this thread
// opened with its file layer (JournalOverlay::kFileLayer, read-write) read
// the file through it: the engine rolls the journal back as usual, and what
// it writes is kept in memory instead (mostly as the place in the journal a
// page came from, not the page itself); deleting the journal only hides it.
// The file's own read lock is taken for real, so that no other copy writes
// the file meanwhile; the higher locks of the rollback stay in memory.
//
// Bytes given to the overlay stand at the start of the file in place of its
// own (the salt of a keyed file, to see whether another one opens it).
//
// Only the main file and its journal are opened through the layer; a
// temporary file is refused.

#include <string>

namespace kv {

struct JournalOverlayState;

class JournalOverlay {
 public:
  static constexpr const char* kFileLayer = "kv-journal-overlay";

  explicit JournalOverlay(std::string start = {});
  ~JournalOverlay();
  JournalOverlay(const JournalOverlay&) = delete;
  JournalOverlay& operator=(const JournalOverlay&) = delete;

  // The file layer is registered (once); false when the engine refused it.
  bool Ready() const { return ready_; }

 private:
  JournalOverlayState* state_;
  JournalOverlayState* previous_;  // the overlay of this thread before this one
  bool ready_ = false;
};

}  // namespace kv
