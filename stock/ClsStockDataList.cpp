/*
 * Keeps the stock records by item number, with a second map from the case-folded number to its
 * spellings, and drives the bound grid through the key text in column 0. A row holds only a key,
 * and its record is looked up at each use, so items and rows can change separately. Rows are found
 * through a cached index that is checked against the grid's text version and rebuilt when the grid
 * was changed elsewhere. Changes are gathered as folded keys and row numbers until TakeChangedRows
 * turns them into rows.
 */
#include "ClsStockDataList.h"

#include <algorithm>

#include "ItemKeyFold.h"

ClsStockDataList GlobalStockList;

namespace {

// Beyond this many changes since the totals row was computed, recomputing
// it whole is as cheap as sorting out the changed rows.
constexpr std::size_t kMaxTrackedChanges = 1024;

}  // namespace

ClsStockDataList::~ClsStockDataList() {
  Clear();
  grid_.clear();
}

bool ClsStockDataList::Clear() {
  columnDefs_.clear();
  items_.clear();
  folded_.clear();
  Touch();
  if (XyxGrid* grid = grid_.data())
    for (int r = 0; r < grid->RowCount(); ++r) grid->SetCells(0, r, QString());
  return true;
}

// The row keys stay in the grid, so its rows find no record until their items are loaded again.
bool ClsStockDataList::ClearItems() {
  Touch();
  items_.clear();
  folded_.clear();
  return true;
}

bool ClsStockDataList::SetItem(const StockRecord& record) {
  if (record.品番.isEmpty()) return false;
  TouchItem(record.品番);
  items_.insert_or_assign(record.品番, record);
  folded_[kv::FoldLetterCase(record.品番)].insert(record.品番);
  return true;
}

// The set of spellings is ordered, so its first entry is the smallest. The result points into
// items_, with items_.end() for no match.
std::map<QString, StockRecord>::const_iterator ClsStockDataList::Lookup(
    const QString& goodsTurn) const {
  const auto exact = items_.find(goodsTurn);
  if (exact != items_.end()) return exact;
  const auto spellings = folded_.find(kv::FoldLetterCase(goodsTurn));
  if (spellings == folded_.end() || spellings->second.empty()) return items_.end();
  return items_.find(*spellings->second.begin());
}

// The caller may write through the pointer, so an item counts as changed as soon as it is found.
// Code that only reads should use the const overload, which records nothing.
StockRecord* ClsStockDataList::FindItem(const QString& goodsTurn) {
  const auto it = Lookup(goodsTurn);
  if (it != items_.end()) TouchItem(it->first);
  return it == items_.end() ? nullptr : &items_.find(it->first)->second;
}

const StockRecord* ClsStockDataList::FindItem(const QString& goodsTurn) const {
  const auto it = Lookup(goodsTurn);
  return it == items_.end() ? nullptr : &it->second;
}

bool ClsStockDataList::CollectByGoodsId(const QString& goodsId, QStringList& goodsTurns) const {
  goodsTurns.clear();
  const QString key = kv::FoldLetterCase(goodsId);
  // Goods IDs have no index, so each item is tested. Comparing lengths first spares folding
  // records that cannot match; it relies on folding keeping a text's length.
  for (const auto& [goodsTurn, record] : items_)
    if (record.商品ID.size() == key.size() && kv::FoldLetterCase(record.商品ID) == key)
      goodsTurns.append(goodsTurn);
  return true;
}

bool ClsStockDataList::CollectGoodsTurns(QStringList& goodsTurns) const {
  goodsTurns.clear();
  for (const auto& item : items_) goodsTurns.append(item.first);
  return true;
}

bool ClsStockDataList::CopyGoodsTurnsTo(std::set<QString>& goodsTurns) const {
  goodsTurns.clear();
  for (const auto& item : items_) goodsTurns.insert(item.first);
  return true;
}

bool ClsStockDataList::FirstGoodsTurn(QString& goodsTurn) const {
  if (items_.empty()) return false;
  goodsTurn = items_.begin()->first;
  return true;
}

// Rows keep the key of a removed item. With "A1" and "a1" both loaded, removing "A1" makes the
// rows keyed "A1" find "a1" instead.
bool ClsStockDataList::RemoveItem(const QString& goodsTurn) {
  const auto it = Lookup(goodsTurn);
  if (it == items_.end()) return true;
  // A copy, because erasing the item destroys the key that the iterator refers to.
  const QString key = it->first;
  TouchItem(key);
  const QString foldedKey = kv::FoldLetterCase(key);
  items_.erase(key);
  auto spellings = folded_.find(foldedKey);
  if (spellings != folded_.end()) {
    spellings->second.erase(key);
    if (spellings->second.empty()) folded_.erase(spellings);
  }
  return true;
}

const ItemDef& ClsStockDataList::ColumnDefAt(int gridColumn) const {
  static const ItemDef empty;
  if (gridColumn < 0 || gridColumn >= static_cast<int>(columnDefs_.size())) return empty;
  return columnDefs_[static_cast<std::size_t>(gridColumn)];
}

void ClsStockDataList::SetGrid(XyxGrid* grid) {
  grid_ = grid;
  // Forgetting the indexed grid forces a rebuild, even if the new grid has the address of the old
  // one.
  indexGrid_ = nullptr;
  Touch();
}

// The version moves on every call, but keys are gathered only while the changes can still be
// listed. The 1025th distinct key ends the listing until TakeChangedRows resets it.
void ClsStockDataList::TouchItem(const QString& goodsTurn) {
  ++version_;
  if (changedAll_) return;
  changedKeys_.insert(kv::FoldLetterCase(goodsTurn));
  if (changedKeys_.size() > kMaxTrackedChanges) changedAll_ = true;
}

bool ClsStockDataList::EnsureRowIndex() const {
  const XyxGrid* grid = grid_.data();
  if (!grid) return false;
  const int first = grid->FixedRows();
  const int count = grid->RowCount();
  // Another grid, changed texts, another number of fixed rows or fewer rows may have moved any
  // key, so the index is rebuilt and every row counts as changed.
  if (grid != indexGrid_ || grid->CellsVersion() != indexCells_ || first != indexFixedRows_ ||
      count < indexRows_) {
    rowIndex_.clear();
    for (int r = first; r < count; ++r) {
      const QString key = grid->Cells(0, r);
      if (!key.isEmpty()) rowIndex_[kv::FoldLetterCase(key)].push_back(r);
    }
    indexGrid_ = grid;
    indexCells_ = grid->CellsVersion();
    indexFixedRows_ = first;
    indexRows_ = count;
    changedAll_ = true;
    return true;
  }
  // Rows added below keep the rows above where they were.
  for (int r = indexRows_; r < count; ++r) {
    const QString key = grid->Cells(0, r);
    if (!key.isEmpty()) rowIndex_[kv::FoldLetterCase(key)].push_back(r);
    if (!changedAll_) changedRows_.insert(r);
  }
  indexRows_ = count;
  if (changedRows_.size() > kMaxTrackedChanges) changedAll_ = true;
  return true;
}

const std::vector<int>* ClsStockDataList::IndexedRows(const QString& goodsTurn) const {
  const auto it = rowIndex_.constFind(kv::FoldLetterCase(goodsTurn));
  return it == rowIndex_.cend() ? nullptr : &it.value();
}

// The row must exist already. The index is brought up to date before the text is written, while it
// can still be matched to the old key; indexCells_ is taken afterwards so that this write is not
// mistaken for a change made elsewhere.
void ClsStockDataList::WriteRowKey(int row, const QString& goodsTurn) {
  XyxGrid& grid = *grid_;
  const bool indexed = EnsureRowIndex();
  const QString old = grid.Cells(0, row);
  grid.SetCells(0, row, goodsTurn);
  ++version_;
  if (old == goodsTurn || !indexed) return;
  if (!old.isEmpty()) {
    const auto it = rowIndex_.find(kv::FoldLetterCase(old));
    if (it != rowIndex_.end()) {
      std::vector<int>& rows = it.value();
      rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
      if (rows.empty()) rowIndex_.erase(it);
    }
  }
  if (!goodsTurn.isEmpty()) {
    std::vector<int>& rows = rowIndex_[kv::FoldLetterCase(goodsTurn)];
    // Inserted in order so that searches meet the topmost row first: adding row 5 to rows 2 and 9
    // gives 2, 5, 9.
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
  }
  indexCells_ = grid.CellsVersion();
  if (changedAll_) return;
  changedRows_.insert(row);
  if (changedRows_.size() > kMaxTrackedChanges) changedAll_ = true;
}

bool ClsStockDataList::TakeChangedRows(std::vector<int>& rows) {
  rows.clear();
  // EnsureRowIndex goes first because it may itself set changedAll_.
  const bool known = EnsureRowIndex() && !changedAll_;
  if (known) {
    // The set merges both sources in ascending order without repeats: changed rows 3 and 10 and a
    // changed key shown in rows 3 and 7 give 3, 7, 10.
    std::set<int> all = changedRows_;
    for (const QString& key : changedKeys_) {
      const auto it = rowIndex_.constFind(key);
      if (it != rowIndex_.cend()) all.insert(it.value().begin(), it.value().end());
    }
    rows.assign(all.begin(), all.end());
  }
  changedAll_ = false;
  changedKeys_.clear();
  changedRows_.clear();
  return known;
}

bool ClsStockDataList::GridUsable() const { return grid_ && !grid_->isHidden(); }

bool ClsStockDataList::DataRowKey(int row, QString& goodsTurn, bool needVisible) const {
  const XyxGrid* grid = grid_.data();
  if (!grid || (needVisible && grid->isHidden())) return false;
  if (row < grid->FixedRows() || row >= grid->RowCount()) return false;
  goodsTurn = grid->Cells(0, row);
  return true;
}

bool ClsStockDataList::GoodsTurnAtRow(int row, QString& goodsTurn) const {
  return DataRowKey(row, goodsTurn, true);
}

bool ClsStockDataList::GetRecordAtRow(int row, StockRecord& record) const {
  QString goodsTurn;
  if (!GoodsTurnAtRow(row, goodsTurn)) return false;
  return FindStockInList(*this, goodsTurn, record);
}

bool ClsStockDataList::GetSelected(StockRecord& record) const {
  if (!grid_) return false;
  return GetRecordAtRow(grid_->Selection().Top, record);
}

QString ClsStockDataList::SelectedGoodsTurn() const {
  StockRecord record;
  return GetSelected(record) ? record.品番 : QString();
}

bool ClsStockDataList::SelectGoodsTurn(const QString& goodsTurn) {
  if (!GridUsable()) return false;
  XyxGrid& grid = *grid_;
  if (goodsTurn.isEmpty()) {
    // The first row without a key: rows without one are not indexed.
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
      if (grid.Cells(0, r).isEmpty()) {
        grid.SetRow(r);
        return true;
      }
    return false;
  }
  EnsureRowIndex();
  // Rows under one index entry can differ in letter case, so the text is compared exactly.
  if (const std::vector<int>* rows = IndexedRows(goodsTurn))
    for (const int r : *rows)
      if (grid.Cells(0, r) == goodsTurn) {
        grid.SetRow(r);
        return true;
      }
  return false;
}

// Goes by the record shown, not the key's spelling: a row keyed "a001" that finds the item "A001"
// is returned for "A001", while SelectGoodsTurn passes over it. With several such rows the current
// one wins over the topmost.
int ClsStockDataList::FindRowOfGoodsTurn(const QString& goodsTurn) const {
  if (!GridUsable() || goodsTurn.isEmpty()) return -1;
  // A row's record is the one its key finds, so only a row whose key folds
  // to the item number can show it; comparing keys first keeps the walk
  // cheap on a long list, and the current row is tried before all others.
  const auto shows = [&](int row) {
    if (!kv::SameFoldedKey(grid_->Cells(0, row), goodsTurn)) return false;
    StockRecord record;
    return GetRecordAtRow(row, record) && record.品番 == goodsTurn;
  };
  const int current = grid_->Row();
  if (current >= grid_->FixedRows() && current < grid_->RowCount() && shows(current)) return current;
  if (!EnsureRowIndex()) return -1;
  if (const std::vector<int>* rows = IndexedRows(goodsTurn))
    for (const int r : *rows)
      if (shows(r)) return r;
  return -1;
}

bool ClsStockDataList::SetRowGoodsTurn(int row, const QString& goodsTurn) {
  XyxGrid* grid = grid_.data();
  if (!grid || row < grid->FixedRows()) return false;
  // The row is added first, as WriteRowKey needs an existing one: with 5 rows, row 7 raises the
  // count to 8.
  if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
  WriteRowKey(row, goodsTurn);
  return true;
}

// Only the item number is kept; the row shows what the list holds for that number, not the other
// fields passed in.
bool ClsStockDataList::SetRowRecord(int row, const StockRecord& record) {
  if (!GridUsable() || row < grid_->FixedRows() || row >= grid_->RowCount()) return false;
  WriteRowKey(row, record.品番);
  return true;
}

bool ClsStockDataList::ClearRow(int row) {
  if (!GridUsable() || row < grid_->FixedRows() || row >= grid_->RowCount()) return false;
  WriteRowKey(row, QString());
  return true;
}

bool ClsStockDataList::AddRowGoodsTurn(const QString& goodsTurn) {
  XyxGrid* grid = grid_.data();
  if (!grid) return false;
  // The fixed rows carry no key, so they are never taken.
  int row = grid->FixedRows();
  while (row < grid->RowCount() && !grid->Cells(0, row).isEmpty()) ++row;
  if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
  WriteRowKey(row, goodsTurn);
  return true;
}

void ClsStockDataList::RefreshSelectedRow() {
  XyxGrid* grid = grid_.data();
  if (!grid) return;
  StockRecord record;
  GetSelected(record);
  // The number written is the loaded item's, so a selected row keyed "a001" over the item "A001"
  // gets the key "A001".
  if (grid->Row() >= grid->FixedRows() && grid->Row() < grid->RowCount()) WriteRowKey(grid->Row(), record.品番);
  grid->Invalidate();
}

void ClsStockDataList::GetSelectedRecords(QStringList& goodsTurns) const {
  goodsTurns.clear();
  if (!GridUsable()) return;
  const TGridRect sel = grid_->Selection();
  for (int r = sel.Top; r <= sel.Bottom; ++r) {
    StockRecord record;
    // GetRecordAtRow leaves the record alone for a row outside the data rows. Such a row adds an
    // empty entry, so entries and selected rows match one for one.
    StockRecordClearGoodsTurn(record);
    GetRecordAtRow(r, record);
    goodsTurns.append(record.品番);
  }
}

bool ClsStockDataList::GetSelectionRows(int& top, int& bottom) const {
  if (!GridUsable()) return false;
  const TGridRect sel = grid_->Selection();
  top = sel.Top;
  bottom = sel.Bottom;
  return true;
}

// With 2 fixed rows and 10 rows in all, moving by 1 from row 9 aims at 10 and stays at 9. In a
// hidden grid the row still moves, but the returned text is empty.
QString ClsStockDataList::MoveSelection(int offset) {
  XyxGrid* grid = grid_.data();
  if (!grid) return QStringLiteral("0");
  int target = grid->Row() + offset;
  if (target < grid->FixedRows() || target >= grid->RowCount()) target = grid->Row();
  grid->SetRow(target);
  return SelectedGoodsTurn();
}

bool ClsStockDataList::SetGridState(int markedImage, int unmarkedImage) {
  markedImage_ = markedImage;
  unmarkedImage_ = unmarkedImage;
  return true;
}

// The list is const here, so the reading overload of FindItem is used and the lookup does not
// count as a change.
bool FindStockInList(const ClsStockDataList& list, const QString& goodsTurn, StockRecord& record) {
  if (const StockRecord* found = list.FindItem(goodsTurn)) {
    record = *found;
    return true;
  }
  StockRecordClearGoodsTurn(record);
  return false;
}
