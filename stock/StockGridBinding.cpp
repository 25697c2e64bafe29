#include "StockGridBinding.h"

#include <QCollator>
#include <QScopeGuard>
#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <set>
#include <utility>

#include "ClsStockDataList.h"
#include "GoodsThumbnails.h"
#include "ItemKeyFold.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "QuietCurrentNotice.h"
#include "RegistrySettings.h"
#include "SortSettings.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "StockTakingMark.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

// Beyond this many changed rows since the totals row was computed,
// recomputing it whole is as cheap as sorting out the changed rows.
constexpr std::size_t kMaxTrackedChanges = 1024;

constexpr int kStockTakingId = 1;
constexpr int kUnitId = 15;
constexpr int kProfitId = 30;
constexpr int kProfitRateId = 32;

// Stock columns whose totals cell adds up the shown numbers: 仕入個数,
// 在庫数, 出庫数, 仕入 .. 予定価格, 販売価格 .. 出庫金額.
bool IsSummedId(int id) {
  return id == 11 || id == 14 || (id >= 16 && id <= 23) || (id >= 26 && id <= 31);
}

double ZeroIfUnset(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

QString NumberText(double value, int decimals, int rounding, bool strip) {
  return AddThousandsSeparators(FormatNumber(value, decimals, rounding, strip)).toQString();
}

// The record shown in a data row, or null. Read through the const list so
// that painting does not count as a change of the list.
const StockRecord* RecordAtRow(const StockGridBinding& binding, const XyxGrid& grid, int row) {
  const ClsStockDataList* list = binding.List();
  if (!list || row < grid.FixedRows() || row >= grid.RowCount()) return nullptr;
  const StockRecord* record = list->FindItem(grid.Cells(0, row));
  return record && !record->品番.isEmpty() ? record : nullptr;
}

// The display text of a stock column for a record ("" without one).
QString FieldText(const StockRecord* record, int id) {
  QString text;
  if (record) StockFieldText(*record, text, id);
  return text;
}

const QCollator& LocaleCollator() {
  static const QCollator collator = [] {
    QCollator c{QLocale::system()};
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  return collator;
}

// The values a row keeps beside its summed columns for the totals' 利益率:
// its 振込金額 and its 粗利 as their cells show them, and whether it has a
// 粗利 (1) at all.
constexpr std::size_t kRateValues = 3;
constexpr int kTransferId = 28;

// Rows per block of the totals' partial sums.
constexpr int kTotalsBlock = 256;

// The values a data row adds to the totals row.
void RowTotalsValues(const StockGridBinding& list, const XyxGrid& grid, const StockGridBinding::GridTotals& cache,
                     int row, double* values) {
  const std::size_t n = cache.summed.size();
  std::fill(values, values + n + kRateValues, 0.0);
  const StockRecord* record = RecordAtRow(list, grid, row);
  if (!record) return;
  // Each figure as its cell shows it, so that the totals row is the sum of
  // what the rows show (its value read from the record, not its text).
  for (std::size_t k = 0; k < n; ++k)
    values[k] = ZeroIfUnset(StockFieldShownValue(*record, list.ColumnDefAt(cache.summed[k]).id));
  if (cache.hasRate) {
    values[n] = ZeroIfUnset(StockFieldShownValue(*record, kTransferId));
    values[n + 1] = ZeroIfUnset(StockFieldShownValue(*record, kProfitId));
    values[n + 2] = kv::IsUnsetDouble(record->粗利) ? 0 : 1;
  }
}

void SumTotalsBlock(StockGridBinding::GridTotals& cache, std::size_t block) {
  const std::size_t stride = cache.summed.size() + kRateValues;
  const std::size_t rows = cache.rowValues.size() / stride;
  kv::MoneySum* sums = cache.blockSums.data() + block * stride;
  std::fill(sums, sums + stride, kv::MoneySum());
  const std::size_t end = std::min(rows, (block + 1) * kTotalsBlock);
  for (std::size_t r = block * kTotalsBlock; r < end; ++r)
    for (std::size_t k = 0; k < stride; ++k) sums[k].Add(cache.rowValues[r * stride + k]);
}

// The totals row by grid column. Painting a totals cell must not walk every
// row: the values of each row are kept, a change of some items or row keys
// recomputes their rows and blocks only, and any other change all of them.
// The project options that change what the figure columns show (仕入 ..
// 原価 times 仕入個数), one bit each.
unsigned ShownFigureOptions() {
  const ProjectSettingsRecord& o = ProjectSettings;
  return (o.STOCKINGFEESTOCKINGNUM ? 1u : 0u) | (o.STOCKINGTAXSTOCKINGNUM ? 2u : 0u) |
         (o.PROCESSCOSTSTOCKINGNUM ? 4u : 0u) | (o.DISCRIMDOCSTOCKINGNUM ? 8u : 0u) | (o.COSTSTOCKINGNUM ? 16u : 0u);
}

const std::map<int, QString>& Totals(StockGridBinding& list, XyxGrid& grid) {
  StockGridBinding::GridTotals& cache = list.TotalsCache();
  const unsigned options = ShownFigureOptions();
  if (cache.version == list.Version() && cache.rowCount == grid.RowCount() && cache.options == options)
    return cache.texts;
  const StockGridBinding& view = list;
  const int first = grid.FixedRows();
  const int dataRows = std::max(0, grid.RowCount() - first);
  std::vector<int> changed;
  // Other options change every row's figures.
  const bool some = list.TakeChangedRows(changed) && cache.options == options && cache.colCount == grid.ColCount() &&
                    cache.fixedRows == first && cache.rowCount >= 0 && grid.RowCount() >= cache.rowCount;
  if (!some) {
    cache.summed.clear();
    cache.hasRate = false;
    for (int c = 1; c < grid.ColCount(); ++c) {
      const int id = view.ColumnDefAt(c).id;
      if (IsSummedId(id)) cache.summed.push_back(c);
      if (id == kProfitRateId) cache.hasRate = true;
    }
  }
  const std::size_t stride = cache.summed.size() + kRateValues;
  const std::size_t blocks = (static_cast<std::size_t>(dataRows) + kTotalsBlock - 1) / kTotalsBlock;
  cache.rowValues.resize(static_cast<std::size_t>(dataRows) * stride);
  cache.blockSums.resize(blocks * stride);
  std::set<std::size_t> dirtyBlocks;
  if (!some) {
    for (int r = 0; r < dataRows; ++r)
      RowTotalsValues(view, grid, cache, first + r, cache.rowValues.data() + static_cast<std::size_t>(r) * stride);
    for (std::size_t b = 0; b < blocks; ++b) dirtyBlocks.insert(b);
  } else {
    for (const int row : changed) {
      if (row < first || row >= grid.RowCount()) continue;
      const auto r = static_cast<std::size_t>(row - first);
      RowTotalsValues(view, grid, cache, row, cache.rowValues.data() + r * stride);
      dirtyBlocks.insert(r / kTotalsBlock);
    }
  }
  for (const std::size_t b : dirtyBlocks) SumTotalsBlock(cache, b);
  std::vector<kv::MoneySum> sums(stride);
  for (std::size_t b = 0; b < blocks; ++b)
    for (std::size_t k = 0; k < stride; ++k) sums[k].Add(cache.blockSums[b * stride + k]);

  cache.texts.clear();
  for (std::size_t k = 0; k < cache.summed.size(); ++k)
    cache.texts[cache.summed[k]] = NumberText(sums[k].Value(), 2, 1, true);
  // 利益率: the total 粗利 over the total 振込金額, both as the totals row
  // shows them, so that dividing the two shown totals gives it. No row with
  // a 粗利: no ratio, as in the rows.
  const std::size_t rate = cache.summed.size();
  const double transfer = sums[rate].Value(), profit = sums[rate + 1].Value();
  const bool anyProfit = sums[rate + 2].Value() != 0;
  for (int c = 1; c < grid.ColCount(); ++c)
    if (view.ColumnDefAt(c).id == kProfitRateId)
      cache.texts[c] = transfer != 0 && anyProfit ? NumberText(100 * profit / transfer, 1, 2, false) : QString();
  cache.version = list.Version();
  cache.options = options;
  cache.rowCount = grid.RowCount();
  cache.colCount = grid.ColCount();
  cache.fixedRows = first;
  return cache.texts;
}

TColor StockColor(const StockRecord& record) {
  const ColorSettingsRecord& colors = ColorSettings;
  const double stock = ZeroIfUnset(record.在庫数);
  TColor color;
  if (colors.COLOR_USEOPCOLOR && !kv::IsUnsetDouble(record.発注点)) {
    color = stock <= record.発注点 ? colors.COLOR_NECESSARYCOLOR : colors.COLOR_UNNECESSARYCOLOR;
  } else if (stock < 0) {
    color = colors.COLOR_MINUSREMAINCOLOR;
  } else if (stock == 0) {
    color = colors.COLOR_SHIPMENTALLCOLOR;
  } else {
    const bool shipped = !kv::IsUnsetDouble(record.出庫数) && record.出庫数 > 0;
    color = shipped ? colors.COLOR_SHIPMENTCOLOR : colors.COLOR_SHIPMENTNONECOLOR;
  }
  // The grid draws the set mark for a colour whose top byte is 0x08.
  if (record.isSet) color = (color & 0x00FFFFFFu) | 0x08000000u;
  return color;
}

void DispCellStr(const StockGridBinding& list, int row, int col, QString& text) {
  const XyxGrid* grid = list.Grid();
  if (!grid) return;
  if (col == 0) {
    text.clear();
    return;
  }
  if (row < grid->FixedRows()) return;
  text = FieldText(RecordAtRow(list, *grid, row), list.ColumnDefAt(col).id);
}

// What a row is ordered by under the header sort, worked out once per row:
// its load order, or the text its record shows in the sorted column and,
// for a figure column, the figure read from that text.
struct RowSortKey {
  int loadOrder = 0;
  QString text;
  double value = 0;
  bool hasValue = false;
};

// The column the rows are sorted by, or null for the load order.
const ItemDef* SortedColumnDef(const StockGridBinding& list) {
  return list.SortGridColumn() == -1 ? nullptr : &list.ColumnDefAt(list.SortGridColumn());
}

bool SortsAsText(const ItemDef& def) { return def.kind == ikText || def.kind == ikDate; }

RowSortKey SortKeyOf(const StockRecord* record, const ItemDef* def) {
  RowSortKey key;
  if (!def) {
    key.loadOrder = record ? record->loadOrder : 0;
    return key;
  }
  key.text = FieldText(record, def->id);
  if (!SortsAsText(*def)) key.hasValue = kv::ReadGridNumber(key.text, key.value);
  return key;
}

// -1, 0 or 1 as row a comes before, with or after row b; empty texts and
// rows without a figure come first in the ascending order.
int CompareSortKeys(const RowSortKey& a, const RowSortKey& b, const ItemDef* def, int direction) {
  if (!def) return a.loadOrder < b.loadOrder ? -1 : (a.loadOrder > b.loadOrder ? 1 : 0);
  if (SortsAsText(*def)) {
    int c;
    if (a.text.isEmpty() || b.text.isEmpty())
      c = a.text.isEmpty() == b.text.isEmpty() ? 0 : (a.text.isEmpty() ? -1 : 1);
    else
      c = LocaleCollator().compare(a.text, b.text);
    return (c < 0 ? -1 : (c > 0 ? 1 : 0)) * direction;
  }
  if (a.hasValue) return !b.hasValue || b.value < a.value ? direction : (b.value > a.value ? -direction : 0);
  return b.hasValue ? -direction : 0;
}

void StockCellAttr(StockGridBinding& list, int row, int col, TColor& backColor, int& fontNumber,
              StrPosX& posX, StrPosY& posY, std::int16_t& imgView, int& imgId) {
  XyxGrid* grid = list.Grid();
  if (!grid) return;
  if (row == 0) {
    posX = spCenter;
    posY = spMiddle;
    return;
  }
  posY = spMiddle;
  const StockGridBinding& view = list;
  const StockRecord* record = RecordAtRow(view, *grid, row);
  if (col == 0) {
    if (record) backColor = StockColor(*record);
    return;
  }
  const ItemDef& def = view.ColumnDefAt(col);
  if (row == 1) {
    const auto& totals = Totals(list, *grid);
    const auto it = totals.find(col);
    grid->SetStr(1, col, it == totals.end() ? QString() : it->second);
  }
  posX = def.kind == ikNumber ? spRight : spLeftWrap;
  if (def.id == kProfitId) {
    if (record && ZeroIfUnset(record->粗利) < 0) {
      posX = spRight;
      fontNumber = 1;
    }
  } else if (def.id == kStockTakingId && row >= grid->FixedRows()) {
    posX = spCenter;
    imgView = -1;
    imgId = FieldText(record, def.id).isEmpty() ? view.UnmarkedImage() : view.MarkedImage();
  } else if (def.id == kUnitId) {
    posX = spCenter;
  }
  const TGridRect sel = grid->Selection();
  if (grid->HasChoice() && row >= sel.Top && row <= sel.Bottom && fontNumber == 0) fontNumber = 2;
  if (def.kind == ikPhoto) {
    grid->SetStr(row, col, QString());
    if (!record || def.id < 37 || def.id > 39) return;
    const QString& name = def.id == 37 ? record->写真１ : def.id == 38 ? record->写真２ : record->写真３;
    if (name.isEmpty()) return;
    posX = spCenter;
    const QImage thumbnail = kv::LoadGoodsThumbnail(name);
    if (thumbnail.isNull()) return;
    imgView = -1;
    imgId = grid->AddImage(thumbnail);
  }
}

// Toggles the stock-taking mark of the item the clicked row shows, as
// stored now (see StockTakingMark.h).
void ToggleStockTaking(StockGridBinding& list, int row) {
  StockRecord record;
  ClsStockDataList* items = list.List();
  if (!items || !list.GetRecordAtRow(row, record) || record.品番.isEmpty()) return;
  if (kv::MarkStockTaking(*items, record.品番, kv::StockTakingMark::Toggle))
    if (XyxGrid* grid = list.Grid()) grid->Invalidate();
}

void HeaderClick(StockGridBinding& list, int col) {
  const ItemDef* entry = nullptr;
  for (const ItemDef& item : StockListItems)
    if (item.gridColumn == col) {
      entry = &item;
      break;
    }
  if (!entry) return;
  const QString columnName = entry->key;
  std::vector<TableFieldInfo> fields;
  if (!kv::TheDatabase().GetTableFields(QStringLiteral("在庫データ"), fields)) return;
  const bool stored = std::any_of(fields.begin(), fields.end(), [&](const TableFieldInfo& f) {
    return QString::fromStdString(f.name) == columnName;
  });
  if (!stored) {
    ShowErrorMessage(nullptr, "在庫一覧項目[%s]での並び替えはサポートしていません", columnName);
    return;
  }
  // The new order searches the list again, which the main window asks the
  // item panel about (its typed values); asked before the order is stored.
  if (!MainMayDropTypedEntry()) return;
  LoadStockGridSortColumn(CurrentProject.Symbol, StockGridSortColumn);
  SortKey& key = StockGridSortColumn;
  if (key.columnName == columnName) {
    if (key.direction == 1) {
      key.direction = -1;
    } else if (key.direction == 0) {
      key.direction = 1;
    } else {
      key.columnName.clear();
      key.direction = 0;
    }
  } else {
    key.columnName = columnName;
    key.direction = 1;
  }
  SaveStockGridSortColumn(CurrentProject.Symbol, key);
  list.SetHeaderCaptions();
  MainRefreshStockList(false, false);
}

void MouseUp(StockGridBinding& list, TMouseButton button, int x, int y) {
  XyxGrid* grid = list.Grid();
  if (!grid || button != mbLeft) return;
  int col = -1, row = -1;
  grid->MouseToCell(x, y, col, row);
  if (col < 0 || row < 0) return;
  const int markColumn = StockListItems.size() > 1 ? StockListItems[1].gridColumn : -1;
  if (row >= grid->FixedRows() && row < grid->RowCount() && markColumn > 0 && col == markColumn) {
    // The mark of the row the press chose; a press that chose nothing (a
    // move refused to keep typed input) marks nothing.
    if (grid->HasChoice() && row == grid->Row()) ToggleStockTaking(list, row);
  } else if (row == 0 && col > 0) {
    HeaderClick(list, col);
  }
}

void ColWidthsChanged(XyxGrid& grid) {
  for (int c = 1; c < grid.ColCount(); ++c)
    for (ItemDef& item : StockListItems)
      if (item.shown && item.gridColumn == c) {
        item.width = grid.ColWidths(c);
        break;
      }
  SaveStockListItems();
  kv::DeleteAllGoodsThumbnails();
}

}  // namespace

StockGridBinding GlobalStockGrid(GlobalStockList);

const ItemDef& StockGridBinding::ColumnDefAt(int gridColumn) const {
  static const ItemDef empty;
  return list_ ? list_->ColumnDefAt(gridColumn) : empty;
}

StockGridBinding::~StockGridBinding() {
  if (XyxGrid* grid = grid_.data()) grid->SetOnCurrentChanged({});
  if (list_ && isView_) list_->SetView(nullptr);
}

void StockGridBinding::ListCleared() {
  if (XyxGrid* grid = grid_.data())
    for (int r = 0; r < grid->RowCount(); ++r) grid->SetCells(0, r, QString());
}

void StockGridBinding::ItemInserted(const QString& goodsTurn) { AddRowGoodsTurn(goodsTurn); }

void StockGridBinding::SetGrid(XyxGrid* grid) {
  if (XyxGrid* old = grid_.data(); old && old != grid) old->SetOnCurrentChanged({});
  grid_ = grid;
  if (grid) grid->SetOnCurrentChanged([this](QObject*) { CurrentChanged(); });
  indexGrid_ = nullptr;
  changedAll_ = true;
  ++keyVersion_;
  if (!list_) return;
  if (grid) {
    list_->SetView(this);
    isView_ = true;
  } else if (isView_) {
    list_->SetView(nullptr);
  }
}

bool StockGridBinding::EnsureRowIndex() const {
  const XyxGrid* grid = grid_.data();
  if (!grid) return false;
  const int first = grid->FixedRows();
  const int count = grid->RowCount();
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

const std::vector<int>* StockGridBinding::IndexedRows(const QString& goodsTurn) const {
  const auto it = rowIndex_.constFind(kv::FoldLetterCase(goodsTurn));
  return it == rowIndex_.cend() ? nullptr : &it.value();
}

void StockGridBinding::WriteRowKey(int row, const QString& goodsTurn) {
  XyxGrid& grid = *grid_;
  const bool indexed = EnsureRowIndex();
  const QString old = grid.Cells(0, row);
  grid.SetCells(0, row, goodsTurn);
  ++keyVersion_;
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
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
  }
  indexCells_ = grid.CellsVersion();
  if (changedAll_) return;
  changedRows_.insert(row);
  if (changedRows_.size() > kMaxTrackedChanges) changedAll_ = true;
}

bool StockGridBinding::TakeChangedRows(std::vector<int>& rows) {
  rows.clear();
  std::set<QString> changedKeys;
  const bool keysKnown = list_ && list_->TakeChangedKeys(changedKeys);
  const bool known = EnsureRowIndex() && !changedAll_ && keysKnown;
  if (known) {
    std::set<int> all = changedRows_;
    for (const QString& key : changedKeys) {
      const auto it = rowIndex_.constFind(key);
      if (it != rowIndex_.cend()) all.insert(it.value().begin(), it.value().end());
    }
    rows.assign(all.begin(), all.end());
  }
  changedAll_ = false;
  changedRows_.clear();
  return known;
}

bool StockGridBinding::GridUsable() const { return grid_ && !grid_->isHidden(); }

bool StockGridBinding::DataRowKey(int row, QString& goodsTurn, bool needVisible) const {
  const XyxGrid* grid = grid_.data();
  if (!grid || (needVisible && grid->isHidden())) return false;
  if (row < grid->FixedRows() || row >= grid->RowCount()) return false;
  goodsTurn = grid->Cells(0, row);
  return true;
}

bool StockGridBinding::GoodsTurnAtRow(int row, QString& goodsTurn) const {
  return DataRowKey(row, goodsTurn, true);
}

bool StockGridBinding::GetRecordAtRow(int row, StockRecord& record) const {
  QString goodsTurn;
  if (!GoodsTurnAtRow(row, goodsTurn)) return false;
  if (!list_) {
    StockRecordClearGoodsTurn(record);
    return false;
  }
  return FindStockInList(*list_, goodsTurn, record);
}

void StockGridBinding::TakeCurrentRow() {
  // A hidden grid (an empty list) shows no item to choose.
  StockRecord record;
  const bool shown = GridUsable() && grid_->HasChoice() && GetRecordAtRow(grid_->Row(), record);
  chosen_ = shown ? record.品番 : QString();
}

void StockGridBinding::CurrentChanged() {
  const QString before = chosen_;
  TakeCurrentRow();
  if (chosen_ != before && onChosen_) onChosen_();
}

bool StockGridBinding::ShowsChosen(int row) const {
  StockRecord record;
  return !chosen_.isEmpty() && GetRecordAtRow(row, record) && record.品番 == chosen_;
}

bool StockGridBinding::SelectRow(int row) {
  XyxGrid* grid = grid_.data();
  if (!grid || row < grid->FixedRows() || row >= grid->RowCount()) return false;
  {
    // The choice is told once, below, even for the item chosen already.
    const QuietCurrentNotice quiet(*grid);
    grid->SetRow(row);
  }
  if (grid->Row() != row || !grid->HasChoice()) return false;
  TakeCurrentRow();
  if (onChosen_) onChosen_();
  return true;
}

int StockGridBinding::RowShowing(const QString& goodsTurn) const {
  const XyxGrid* grid = grid_.data();
  if (!grid || goodsTurn.isEmpty()) return -1;
  EnsureRowIndex();
  if (const std::vector<int>* rows = IndexedRows(goodsTurn))
    for (const int r : *rows)
      if (grid->Cells(0, r) == goodsTurn) return r;
  return -1;
}

void StockGridBinding::KeepChosenThrough(bool newList, const std::function<bool()>& rebind) {
  const QString before = chosen_;
  XyxGrid* grid = grid_.data();
  {
    // The cursor's moves from here to the end are the binding's own: the
    // grid neither tells them (the notice held) nor asks its owner before
    // them (its OnSelectCell set aside), and the choice is told once, below.
    std::optional<QuietCurrentNotice> quiet;
    XyxGrid::TSelectCellEvent asked;
    if (grid) {
      quiet.emplace(*grid);
      asked = grid->GetOnSelectCell();
      grid->SetOnSelectCell({});
    }
    const auto giveBack = qScopeGuard([&] {
      if (XyxGrid* g = grid_.data()) g->SetOnSelectCell(asked);
    });
    if (rebind() && grid) {
      const int row = RowShowing(before);
      if (row >= 0)
        grid->SetRow(row);
      else if (newList)
        grid->SetRow(grid->FixedRows());
      else if (!before.isEmpty())
        // The row that showed it shows another item now, which nobody chose.
        grid->ClearChoice();
    }
  }
  TakeCurrentRow();
  if (onChosen_) onChosen_();
}

bool StockGridBinding::GetSelected(StockRecord& record) const {
  if (chosen_.isEmpty() || !GridUsable() || !list_) return false;
  return FindStockInList(*list_, chosen_, record) && !record.品番.isEmpty();
}

QString StockGridBinding::SelectedGoodsTurn() const {
  StockRecord record;
  return GetSelected(record) ? record.品番 : QString();
}

bool StockGridBinding::SelectGoodsTurn(const QString& goodsTurn) {
  if (!GridUsable()) return false;
  const XyxGrid& grid = *grid_;
  if (goodsTurn.isEmpty()) {
    // The first row without a key: rows without one are not indexed.
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
      if (grid.Cells(0, r).isEmpty()) return SelectRow(r);
    return false;
  }
  const int row = RowShowing(goodsTurn);
  return row >= 0 && SelectRow(row);
}

int StockGridBinding::FindRowOfGoodsTurn(const QString& goodsTurn) const {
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

bool StockGridBinding::SetRowGoodsTurn(int row, const QString& goodsTurn) {
  XyxGrid* grid = grid_.data();
  if (!grid || row < grid->FixedRows()) return false;
  if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
  WriteRowKey(row, goodsTurn);
  return true;
}

bool StockGridBinding::SetRowGoodsTurns(int firstRow, const QStringList& goodsTurns) {
  XyxGrid* grid = grid_.data();
  if (!grid || firstRow < grid->FixedRows()) return false;
  const int end = firstRow + static_cast<int>(goodsTurns.size());
  if (end > grid->RowCount()) grid->SetRowCount(end);
  // The index takes a whole list's keys without growing step by step.
  if (EnsureRowIndex()) rowIndex_.reserve(rowIndex_.size() + goodsTurns.size());
  for (int i = 0; i < goodsTurns.size(); ++i) WriteRowKey(firstRow + i, goodsTurns[i]);
  return true;
}

bool StockGridBinding::SetRowRecord(int row, const StockRecord& record) {
  if (!GridUsable() || row < grid_->FixedRows() || row >= grid_->RowCount()) return false;
  WriteRowKey(row, record.品番);
  return true;
}

bool StockGridBinding::ClearRow(int row) {
  if (!GridUsable() || row < grid_->FixedRows() || row >= grid_->RowCount()) return false;
  WriteRowKey(row, QString());
  return true;
}

bool StockGridBinding::AddRowGoodsTurn(const QString& goodsTurn) {
  XyxGrid* grid = grid_.data();
  if (!grid) return false;
  // The fixed rows carry no key, so they are never taken.
  int row = grid->FixedRows();
  while (row < grid->RowCount() && !grid->Cells(0, row).isEmpty()) ++row;
  if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
  WriteRowKey(row, goodsTurn);
  return true;
}

void StockGridBinding::RefreshSelectedRow() {
  // Every row draws its item from the list, and the totals row follows the
  // items the list noted as changed: a repaint shows the chosen item as
  // stored now. No row's key is written.
  if (XyxGrid* grid = grid_.data()) grid->Invalidate();
}

void StockGridBinding::GetSelectedRecords(QStringList& goodsTurns) const {
  goodsTurns.clear();
  if (!GridUsable() || !grid_->HasChoice()) return;
  const TGridRect sel = grid_->Selection();
  for (int r = sel.Top; r <= sel.Bottom; ++r) {
    StockRecord record;
    StockRecordClearGoodsTurn(record);
    GetRecordAtRow(r, record);
    goodsTurns.append(record.品番);
  }
}

bool StockGridBinding::GetSelectionRows(int& top, int& bottom) const {
  if (!GridUsable() || !grid_->HasChoice()) return false;
  const TGridRect sel = grid_->Selection();
  top = sel.Top;
  bottom = sel.Bottom;
  return true;
}

QString StockGridBinding::MoveSelection(int offset) {
  XyxGrid* grid = grid_.data();
  if (!grid) return QStringLiteral("0");
  int target = grid->Row() + offset;
  if (target < grid->FixedRows() || target >= grid->RowCount()) target = grid->Row();
  SelectRow(target);
  return SelectedGoodsTurn();
}

bool StockGridBinding::SetGridState(int markedImage, int unmarkedImage) {
  markedImage_ = markedImage;
  unmarkedImage_ = unmarkedImage;
  return true;
}

bool kv::ReadGridNumber(const QString& text, double& value) {
  if (text.isEmpty() || text.size() > 64) return false;
  std::string digits;
  for (QChar ch : text)
    if (ch != u',') digits += ch.unicode() < 0x80 ? char(ch.unicode()) : '?';
  const char* p = digits.data();
  const char* end = p + digits.size();
  while (p < end && static_cast<unsigned char>(*p) <= 0x20) ++p;
  if (p < end && *p == '+') ++p;
  const char* body = p < end && *p == '-' ? p + 1 : p;
  value = 0;
  if (body < end && ((*body >= '0' && *body <= '9') || *body == '.')) {
    double parsed = 0;
    const auto [next, ec] = std::from_chars(p, end, parsed);
    if (ec == std::errc() && next != p) value = parsed;
  }
  return true;
}

bool BindStockGrid(StockGridBinding& list, XyxGrid* grid) {
  list.SetGrid(grid);
  if (!grid) return true;
  StockGridBinding* l = &list;
  grid->SetOnColWidthsChanged([l](QObject*) {
    if (XyxGrid* g = l->Grid()) ColWidthsChanged(*g);
  });
  grid->SetOnDispCellStr([l](QObject*, int row, int col, QString& text) { DispCellStr(*l, row, col, text); });
  grid->SetOnCellAttr([l](QObject*, int row, int col, TColor& backColor, int& fontNumber, StrPosX& posX,
                          StrPosY& posY, std::int16_t&, int&, int&, int&, int&, std::int16_t& imgView,
                          int& imgId) { StockCellAttr(*l, row, col, backColor, fontNumber, posX, posY, imgView, imgId); });
  grid->SetOnMouseUp(
      [l](QObject*, TMouseButton button, TShiftState, int x, int y) { MouseUp(*l, button, x, y); });
  grid->SetOnImageFree([l](QObject*, int imgId, bool& isFree) {
    isFree = imgId != l->MarkedImage() && imgId != l->UnmarkedImage();
  });
  // Row 1 totals the figure columns; 利益率(%) there is a ratio of them.
  grid->SetTotalsRow(1, [l](int col) { return IsSummedId(l->ColumnDefAt(col).id); });
  return true;
}

bool StockGridBinding::SetHeaderCaptions() {
  XyxGrid* grid = Grid();
  if (!grid || !list_) return false;
  for (int r = 0; r < grid->FixedRows(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetStr(r, c, QString());
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetCodeColumn(c, false);
  std::vector<ItemDef>& defs = list_->ColumnDefs();
  defs.assign(kStockListItemCount, ItemDef());
  TNotifyEvent onWidths = grid->GetOnColWidthsChanged();
  grid->SetOnColWidthsChanged({});
  LoadStockGridSortColumn(CurrentProject.Symbol, StockGridSortColumn);
  const SortKey& sort = StockGridSortColumn;
  for (const ItemDef& item : StockListItems) {
    const int c = item.gridColumn;
    if (c <= 0) continue;
    QString caption = item.displayName;
    if (sort.direction != 0 && item.key == sort.columnName)
      caption.prepend(sort.direction == 1 ? QStringLiteral("▽") : QStringLiteral("△"));
    grid->SetStr(0, c, caption);
    grid->SetColInputType(c, item.kind == ikNumber ? 2 : 1, false);
    grid->SetCodeColumn(c, IsCodeColumnKey(item.key));
    grid->SetColWidths(c, item.width);
    if (c < kStockListItemCount) defs[static_cast<std::size_t>(c)] = item;
  }
  grid->SetOnColWidthsChanged(std::move(onWidths));
  grid->Invalidate();
  return true;
}

bool StockGridBinding::ApplySavedSort(int firstRow, int lastRow) {
  XyxGrid* grid = Grid();
  if (!grid) return false;
  LoadStockGridSortColumn(CurrentProject.Symbol, StockGridSortColumn);
  int column = -1;
  for (const ItemDef& item : StockListItems)
    if (item.key == StockGridSortColumn.columnName) {
      column = item.gridColumn;
      break;
    }
  SetSortOrder(StockGridSortColumn.direction, column);
  return SortRows(firstRow, lastRow);
}

bool StockGridBinding::SortRows(int firstRow, int lastRow) {
  XyxGrid* grid = Grid();
  if (!grid || firstRow < grid->FixedRows() || firstRow >= lastRow || lastRow >= grid->RowCount()) return false;
  // Each row's key once, instead of its record found and its text made
  // again at every comparison; the stable sort keeps rows of equal keys in
  // the order they had.
  const ItemDef* def = SortedColumnDef(*this);
  const int direction = SortDirection();
  std::vector<RowSortKey> keys;
  keys.reserve(std::size_t(lastRow - firstRow) + 1);
  for (int r = firstRow; r <= lastRow; ++r) keys.push_back(SortKeyOf(RecordAtRow(*this, *grid, r), def));
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), firstRow);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return CompareSortKeys(keys[std::size_t(a - firstRow)], keys[std::size_t(b - firstRow)], def, direction) < 0;
  });
  return grid->ArrangeRows(firstRow, order);
}

void SetStockGridFontSize(StockGridBinding& list, int size) {
  XyxGrid* grid = list.Grid();
  if (!grid) return;
  kv::VclFont font = grid->Font();
  font.SetSize(size);
  grid->SetFont(font);
  grid->CustomFont1().SetSize(size);
  grid->CustomFont2().SetSize(size);
  grid->Invalidate();
  WriteSystemSetting(QStringLiteral("FONTSIZE"), QString::number(size));
}

bool kv::MarkStockTaking(ClsStockDataList& list, const QString& goodsTurn, StockTakingMark mark) {
  switch (WriteStockTakingMark(list, goodsTurn, mark)) {
    case StockTakingResult::Done:
      return true;
    case StockTakingResult::Gone:
      ShowErrorMessage(nullptr, "%s", ItemGoneMessage(goodsTurn));
      MainRefreshStockList(false, false);
      return false;
    case StockTakingResult::Busy:
      ShowErrorMessage(nullptr, "%s", StockBusyMessage());
      return false;
    case StockTakingResult::Failed:
      ShowErrorMessage(nullptr, "在庫情報の更新に失敗しました。");
      return false;
  }
  return false;
}
