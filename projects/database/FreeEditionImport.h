#pragma once

// Taking the data of the free edition over into a new project.
//
// The free edition keeps, below its folder F:
//   DATA/STOCKD.CSV or DATA/STOCKD.DAT   the stock items
//   DATA/SALESD.CSV or DATA/SALESD.DAT   the sales
//   PHOTO/                                the pictures named by the stock rows
// A .CSV file is CP932 text whose first line names the columns; a .DAT file
// holds the same bytes, each stored as 255 - b. The fixed names are looked up
// in any letter case (the folders are usually copied over from Windows).
//
// Texts of the files reach the database only through the stock data model's
// writers, which quote every value.

#include <QString>

#include <cstdint>
#include <vector>

#include "UnsetMarkers.h"

// One line of the stock file, by column name; a missing column or an empty
// cell is unset (numbers) or empty (texts).
struct OldStockRow {
  QString 品番;
  QString 商品名;
  QString 商品説明;  // line breaks restored from the text "\r\n"
  double 仕入 = kv::kUnsetDouble;
  double 仕入税 = kv::kUnsetDouble;
  double 加工費 = kv::kUnsetDouble;
  double 原価 = kv::kUnsetDouble;
  std::int32_t 仕入個数 = kv::kUnsetInt;
  QString 仕入日;
  QString 写真;  // relative to PHOTO
  QString 備考;
  std::int32_t 棚卸 = kv::kUnsetInt;
};

// One line of the sales file.
struct OldSalesRow {
  QString 品番;
  double 販売価格 = kv::kUnsetDouble;
  double 振込金額 = kv::kUnsetDouble;
  QString 販売日;
  double 粗利 = kv::kUnsetDouble;
};

// Empty `rows`, then one row per data line of the free edition's stock
// (sales) file below `folder`. False when the file is missing or cannot be
// read as a table; a decoded .DAT file leaves no temporary file behind.
bool ReadOldStockFile(const QString& folder, std::vector<OldStockRow>& rows);
bool ReadOldSalesFile(const QString& folder, std::vector<OldSalesRow>& rows);

// Registers the project (symbol, name, data folder), opens its database and
// fills it from the free edition's folder: the pictures, one item with one
// receipt per stock row, one shipment of 1 per sales row with the item's
// totals recomputed. Then the new project is the project in use. True when
// the project was created and filled; every failure is told to the user.
//
// The data folder must be missing or empty. When a file of the free edition
// cannot be read, or one of its rows is refused, the new project is removed
// again (its register entry and its data folder). When the database cannot
// be opened, the new, still empty project stays registered.
//
// SYSTEM_SETTING 品番_記号部 and 品番_連番部 are written back in their
// normal form when the import ends, whatever its outcome.
bool ImportFreeEditionData(const QString& symbol, const QString& name, const QString& dataFolder,
                           const QString& freeEditionFolder);

namespace kv {

// The stored name (写真１) of a free-edition picture: "000\" and the name;
// empty for an empty name and for a name that could lead out of the
// project's picture folder (absolute, with a drive, or with a ".." part).
QString FreeEditionPictureName(const QString& photo);

// The entry `name` of `folder`, matched exactly or else in any letter case;
// the exact spelling when nothing matches.
QString FindEntryAnyCase(const QString& folder, const QString& name);

}  // namespace kv
