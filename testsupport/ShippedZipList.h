#pragma once

// The postcode list the build puts beside the programs, loaded into the
// program's list for a test and emptied again when the test ends.

#include "ZipList.h"

namespace kvtest {

class ShippedZipList {
 public:
  ShippedZipList() : loaded_(kv::LoadZipListFile(kv::TheZipList(), QStringLiteral(MORVANE_BIN_DIR "/zip.csv"))) {}
  ~ShippedZipList() { kv::TheZipList().Replace({}); }
  ShippedZipList(const ShippedZipList&) = delete;
  ShippedZipList& operator=(const ShippedZipList&) = delete;

  bool Loaded() const { return loaded_; }

 private:
  bool loaded_;
};

}  // namespace kvtest
