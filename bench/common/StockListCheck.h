#pragma once

// What the stock list shows of each item, against what the generated rows
// give (kvbench::ShownInStockList): the checks of the benchmarks that load
// the list, in their own process or in a fresh one (which writes what it
// loaded into a file for them).

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ProjectData.h"

class ClsStockDataList;
struct StockRecord;

namespace kvbench {

class Checks;

// What the list shows of one item: its texts and its figures (the derived
// amounts as the program works them out); an empty figure is none.
struct Shown {
  static constexpr int kTexts = 5;     // 品番, 商品名, 保管場所, 商品ID, 仕入日
  static constexpr int kFigures = 10;  // 在庫数, 出庫数, 仕入個数, 在庫金額, 出庫金額, 販売価格, 手数料, 振込金額, 出庫経費, 粗利
  QString texts[kTexts];
  std::optional<double> figures[kFigures];
};

Shown ShownOf(const StockRecord& r);

// Every generated item against what `find` gives for its item number (none:
// not loaded): each text and each figure, item by item and summed over the
// list, every figure to the currency's four decimals. One failure line for
// each text or figure that is wrong anywhere, naming it; `who` names the
// list.
void CheckLoadedItems(Checks& checks, const QString& who, const std::vector<ItemTotals>& totals,
                      const std::function<std::optional<Shown>(const QString& goodsTurn)>& find);

// The same for a loaded list.
void CheckLoadedList(Checks& checks, const QString& who, const std::vector<ItemTotals>& totals,
                     const ClsStockDataList& list);

// What a list shows, one item a line in a file, and read back by item
// number; false when the file cannot be written or read or a line is not
// one WriteLoadedItems writes.
bool WriteLoadedItems(const ClsStockDataList& list, const QString& path);
bool ReadLoadedItems(const QString& path, std::map<QString, Shown>& items);

}  // namespace kvbench
