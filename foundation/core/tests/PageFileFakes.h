#pragma once

// Page files held in memory for the store tests: they note whether they were
// made or touched, and can be told to fail.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "PagedTempStore.h"

namespace testpage {

struct FileState {
  bool made = false;
  bool touched = false;
  bool failWrites = false;
  bool failReads = false;
  std::vector<unsigned char> bytes;
};

class MemoryPageFile : public kv::PageFile {
 public:
  explicit MemoryPageFile(std::shared_ptr<FileState> state) : state_(std::move(state)) {}

  bool ReadAt(std::int64_t offset, void* data, std::size_t length) override {
    state_->touched = true;
    if (state_->failReads) return false;
    const auto at = static_cast<std::size_t>(offset);
    if (at >= state_->bytes.size()) return true;
    std::memcpy(data, state_->bytes.data() + at, std::min(length, state_->bytes.size() - at));
    return true;
  }

  bool WriteAt(std::int64_t offset, const void* data, std::size_t length) override {
    state_->touched = true;
    if (state_->failWrites) return false;
    const auto at = static_cast<std::size_t>(offset);
    if (state_->bytes.size() < at + length) state_->bytes.resize(at + length);
    std::memcpy(state_->bytes.data() + at, data, length);
    return true;
  }

 private:
  std::shared_ptr<FileState> state_;
};

// Every store made while it lives gets a memory file on `state`.
struct MemoryFiles {
  std::shared_ptr<FileState> state = std::make_shared<FileState>();
  kv::ScopedPageFileFactory scope{[s = state]() -> std::unique_ptr<kv::PageFile> {
    s->made = true;
    return std::make_unique<MemoryPageFile>(s);
  }};
};

}  // namespace testpage
