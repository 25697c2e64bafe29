#pragma once

// The stored link patterns of the three import windows: 取込パターンマスタ
// (one row per pattern) and 取込パターンデータ (its links, by the pattern's
// ID). The import engine of the windows keeps them in memory; this unit
// reads and writes the two tables.

#include <QString>
#include <cstdint>
#include <vector>

#include "Kvsetsdef.h"

// One link of a pattern: a source-column name to a target item name.
struct ImportLink {
  ItemDef Target;  // not stored; left cleared
  QString P_FROM;  // source-column name (a header text, or "列n")
  QString P_TO;    // display name of the target item
};

// A stored set of links of one import window, with its header option.
struct ImportPattern {
  std::vector<ImportLink> Links;
  QString ID;         // GUID text with braces; empty for the unsaved pattern
  QString FORM_NAME;  // the owning window: "InportForm", "DelivImportForm", "GoodsMasterInportForm"
  std::int32_t RANK = 0;
  QString NAME;
  std::int32_t TYPE = 0;  // 0: the first line holds the names; 1: it does not
  // The reading the user chose for its files where they read both ways:
  // "chosen:UTF-8" or "chosen:Shift_JIS"; anything else (empty, or the bare
  // names earlier versions stored unasked) reads them as they weigh.
  QString ENCODING;
  std::int32_t Key = 0;   // in memory only

  bool IsStored() const { return !ID.isEmpty(); }
};

// Appends the stored patterns of the window `formName` in RANK order (Key
// left 0), each with its links. False when a query fails; the patterns
// read so far stay.
[[nodiscard]] bool ReadImportPatterns(const QString& formName, std::vector<ImportPattern>& patterns);
// Writes the pattern (it has an ID) and its links in one transaction; false,
// with the tables as they were, when a statement fails or changes no row.
[[nodiscard]] bool SaveImportPattern(const ImportPattern& pattern);
// Deletes the pattern and its links in one transaction; false when no
// pattern row was deleted.
[[nodiscard]] bool DeleteImportPattern(const QString& id);
