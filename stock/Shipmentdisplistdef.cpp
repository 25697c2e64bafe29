#include "Shipmentdisplistdef.h"

#include <algorithm>
#include <map>
#include <numeric>

#include <QMenu>

#include "ClsStockDataList.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ReceivingGridOwner.h"
#include "StockGridBinding.h"
#include "ItemKeyFold.h"
#include "SalesDataList.h"
#include "WarehousingHistoryList.h"

namespace {

double ZeroIfUnset(double value) { return kv::IsUnsetDouble(value) ? 0 : value; }

MovementRow ReceivingRow(const WarehousingHistoryRecord& w) {
  MovementRow row;
  row.Side = 0;
  row.種別 = w.種別;
  row.品番 = w.品番;
  row.ID = w.ID;
  row.通し番号 = w.通し番号;
  row.商品ID = w.商品ID;
  row.担当者 = w.担当者;
  row.保管場所 = w.保管場所;
  row.商品名 = w.商品名;
  row.原価 = w.原価;
  row.仕入先 = w.入庫先;
  row.入庫数 = w.入庫数;
  row.日付 = w.日付;
  row.粗利 = w.粗利;
  row.時刻 = w.時刻;
  return row;
}

MovementRow ShipmentRow(const SalesDataRecord& s) {
  MovementRow row;
  row.Side = 1;
  row.種別 = s.種別;
  row.品番 = s.品番;
  row.ID = s.ID;
  row.通し番号 = s.通し番号;
  row.商品ID = s.商品ID;
  row.担当者 = s.担当者;
  row.保管場所 = s.保管場所;
  row.商品名 = s.商品名;
  row.原価 = s.原価;
  row.出庫数 = s.出庫数;
  row.出庫経費 = s.出庫経費;
  row.販売価格 = s.販売価格;
  row.手数料 = s.手数料;
  row.振込金額 = s.振込金額;
  row.日付 = s.販売日;
  row.粗利 = s.粗利;
  row.出庫先 = s.出庫先;
  row.出庫先詳細 = s.出庫情報;
  row.郵便番号 = s.郵便番号;
  row.住所 = s.住所;
  row.住所２ = s.住所２;
  row.電話番号 = s.電話番号;
  row.FAX番号 = s.FAX番号;
  row.メール = s.メール;
  row.備考 = s.備考;
  row.時刻 = s.時刻;
  row.追加１ = s.追加１;
  row.追加２ = s.追加２;
  return row;
}

}  // namespace

bool ShipmentDispList::GetRowByIndex(int index, MovementRow& out) const {
  if (index < 0 || index >= RowCount()) {
    MovementRowClearKeys(out);
    return false;
  }
  out = Rows[static_cast<std::size_t>(index)];
  return true;
}

bool ShipmentDispList::GetLastRow(MovementRow& out) const {
  if (Rows.empty()) {
    MovementRowClearKeys(out);
    return false;
  }
  out = Rows.back();
  return true;
}

int ShipmentDispList::RemoveRow(int index) {
  if (index < 0 || index >= RowCount()) return -1;
  Rows.erase(Rows.begin() + index);
  return index < RowCount() ? index : -1;
}

void ShipmentDispListInit(ShipmentDispList& list) {
  list.Columns.clear();
  list.Rows.clear();
  SortKeyInit(list.SortColumn);
  StockRecordInit(list.Stock);
  StockRecordClearGoodsTurn(list.Stock);
  list.RowsNewestFirst = false;
}

namespace {

// The rows of the item (folded number; every item when all) into the list,
// sorted, with the running balance; list.Stock.在庫数 gets the last balance.
void BuildRows(ShipmentDispList& list, bool allItems, const QString& itemKey,
               const WarehousingHistoryList& receipts, const SalesDataList& sales) {
  const auto wanted = [&](const QString& rowItem) {
    return allItems || kv::FoldLetterCase(rowItem) == itemKey;
  };

  std::vector<MovementRow> rows;
  for (const WarehousingHistoryRecord& w : receipts.Records())
    if (wanted(w.品番)) rows.push_back(ReceivingRow(w));
  for (const SalesDataRecord& s : sales.Records())
    if (wanted(s.品番)) rows.push_back(ShipmentRow(s));

  // Rows of one item may spell its number in other letter cases; they are
  // kept together under the spelling that sorts first.
  std::map<QString, QString> spelling;  // folded -> first spelling in code-unit order
  for (const MovementRow& row : rows) {
    const QString folded = kv::FoldLetterCase(row.品番);
    const auto it = spelling.find(folded);
    if (it == spelling.end() || QString::compare(row.品番, it->second, Qt::CaseSensitive) < 0)
      spelling[folded] = row.品番;
  }
  std::vector<QString> item(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    item[i] = spelling[kv::FoldLetterCase(rows[i].品番)];

  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (int c = QString::compare(item[a], item[b], Qt::CaseSensitive)) return c < 0;
    return kv::MovementRowDayOrderBefore(rows[a], rows[b]);
  });

  list.Rows.clear();
  list.RowsNewestFirst = false;
  list.Rows.reserve(rows.size());
  const QString* current = nullptr;
  double balance = 0;
  for (std::size_t i : order) {
    MovementRow& row = rows[i];
    if (!current || *current != item[i]) {
      current = &item[i];
      balance = 0;
    }
    if (row.Side == 1)
      balance -= ZeroIfUnset(row.出庫数);
    else if (kv::IsKind(row.種別, kv::MovementKind::StockTaking))
      balance = ZeroIfUnset(row.入庫数);
    else
      balance += ZeroIfUnset(row.入庫数);
    row.在庫数 = balance;
    list.Rows.push_back(std::move(row));
  }
  list.Stock.在庫数 = balance;
}

}  // namespace

bool BuildMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                       const WarehousingHistoryList& receipts, const SalesDataList& sales) {
  const bool allItems = goodsTurn.isEmpty();
  QString itemKey;
  if (!allItems) {
    if (!FindStockInList(GlobalStockList, goodsTurn, list.Stock)) return false;
    itemKey = kv::FoldLetterCase(list.Stock.品番);
  }
  BuildRows(list, allItems, itemKey, receipts, sales);
  return true;
}

bool kv::BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                               const WarehousingHistoryList& receipts, const SalesDataList& sales) {
  if (goodsTurn.isEmpty()) return false;
  StockRecordInit(list.Stock);
  list.Stock.品番 = goodsTurn;
  BuildRows(list, false, kv::FoldLetterCase(goodsTurn), receipts, sales);
  return true;
}

bool CopyItemDefs(const std::vector<ItemDef>& defs, std::vector<ItemDef>& target) {
  target = defs;
  return true;
}

void MailRequestInit(MailRequest& request) { request = MailRequest(); }

// ---------------------------------------------------------------- the grid

namespace {

QString Number(double value) {
  if (kv::IsUnsetDouble(value)) return {};
  return AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString();
}

QString Amount(double price, double quantity) {
  return Number(ZeroIfUnset(price) * ZeroIfUnset(quantity));
}

// In/out columns whose totals cell adds up the shown numbers: 出庫数,
// 入庫数, 出庫金額, 販売価格, 振込金額, 出庫経費, 粗利.
bool IsSummedId(int id) {
  return id == 6 || id == 7 || id == 11 || id == 12 || id == 14 || id == 15 || id == 18;
}
constexpr int kStockId = 8;
constexpr int kKindId = 1;
constexpr int kProfitId = 18;

// The grid column of the first in/out column, and the item columns' count.
int FirstMovementColumn(int mode) { return mode == 4 ? 4 : 1; }

// The keys of the four item columns of mode 4, by their stock column ids.
constexpr int kSummaryItemIds[4] = {2, 3, 7, 4};

kv::ReceivingGridOwner* ReceivingOwner(const ShipmentDispList& list) {
  return dynamic_cast<kv::ReceivingGridOwner*>(list.Owner.data());
}

QString Arrowed(const QString& caption, const QString& key, const SortKey& sort) {
  if (sort.direction == 0 || key != sort.columnName) return caption;
  return (sort.direction == 1 ? QStringLiteral("▽") : QStringLiteral("△")) + caption;
}

// Named handler types: AttachGrid recognises its own handler in a grid.
struct CellAttrHandler {
  ShipmentDispList* list;
  void operator()(QObject*, int row, int col, TColor& backColor, int& fontNumber, StrPosX& posX, StrPosY& posY,
                  std::int16_t&, int&, int&, int&, int&, std::int16_t&, int&) const {
    list->CellAttr(row, col, backColor, fontNumber, posX, posY);
  }
};

void BlankFixedRows(XyxGrid& grid) {
  for (int r = 0; r < grid.FixedRows(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetStr(r, c, QString());
}

// The column count ShipmentListItems gives after reading it again; a table
// that cannot be read leaves the built-in columns, laid out as they stand.
int ReloadMovementColumns() {
  const int count = LoadShipmentListItems(false);
  return count >= 1 ? count : NormalizeShipmentListItems();
}

// Lays out in/out column definitions from grid column `offset` + c.
void LayoutMovementColumns(ShipmentDispList& list, XyxGrid& grid, int offset, bool setWidths) {
  for (const ItemDef& def : ShipmentListItems) {
    const int c = def.gridColumn;
    if (c <= 0) continue;
    const int col = c + offset;
    if (col >= grid.ColCount() || col >= static_cast<int>(list.Columns.size())) continue;
    grid.SetStr(0, col, Arrowed(def.displayName, def.key, list.SortColumn));
    grid.SetColInputType(col, def.kind == ikNumber ? 2 : 1, false);
    if (setWidths) grid.SetColWidths(col, def.width);
    list.Columns[static_cast<std::size_t>(col)] = def;
  }
}

// The totals row: computed when the grid is filled, so painting stores
// nothing and walks no rows.
void FillTotalsRow(ShipmentDispList& list, XyxGrid& grid) {
  const int first = FirstMovementColumn(list.Mode);
  for (int c = first; c < grid.ColCount() && c < static_cast<int>(list.Columns.size()); ++c) {
    const int id = list.Columns[static_cast<std::size_t>(c)].id;
    if (list.Columns[static_cast<std::size_t>(c)].key.isEmpty()) continue;
    if (IsSummedId(id)) {
      double sum = 0;
      for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        double value = 0;
        if (kv::ReadGridNumber(grid.GetStr(r, c), value)) sum += value;
      }
      grid.SetStr(1, c, Number(sum));
    } else if (id == kStockId) {
      grid.SetStr(1, c, StockRecordHasGoodsTurn(list.Stock) ? Number(list.Stock.在庫数) : QString());
    }
  }
  if (list.Mode == 4)
    for (int c = 1; c < first && c < grid.ColCount(); ++c) grid.SetStr(1, c, QString());
}

}  // namespace

QString kv::MovementGridText(const MovementRow& r, int column) {
  const bool receiving = r.Side == 0;
  const bool shipment = !receiving;
  switch (column) {
    case 0:
      return FormatIntWithSeparators(r.通し番号).toQString();
    case 1:
      return MovementKindText(r.種別, receiving);
    case 2: return receiving ? r.仕入先 : QString();
    case 3: return shipment ? r.出庫先 : QString();
    case 4: return r.担当者;
    case 5: return shipment ? r.出庫先詳細 : QString();
    case 6: return shipment ? Number(r.出庫数) : QString();
    case 7: return receiving ? Number(r.入庫数) : QString();
    case 8: return Number(r.在庫数);
    case 9: return Number(r.原価);
    case 10: return receiving ? Amount(r.原価, r.入庫数) : QString();
    case 11: return shipment ? Amount(r.原価, r.出庫数) : QString();
    case 12: return shipment ? Number(r.販売価格) : QString();
    case 13: return shipment ? Number(r.手数料) : QString();
    case 14: return shipment ? Number(r.振込金額) : QString();
    case 15: return shipment ? Number(r.出庫経費) : QString();
    case 16: return receiving ? r.日付 : QString();
    case 17: return shipment ? r.日付 : QString();
    case 18: return Number(r.粗利);
    case 19: return shipment ? r.郵便番号 : QString();
    case 20: return shipment ? r.住所 : QString();
    case 21: return shipment ? r.住所２ : QString();
    case 22: return shipment ? r.電話番号 : QString();
    case 23: return shipment ? r.FAX番号 : QString();
    case 24: return shipment ? r.メール : QString();
    case 25: return shipment ? r.備考 : QString();
    case 26: return shipment ? r.追加１ : QString();
    case 27: return shipment ? r.追加２ : QString();
    default: return {};
  }
}

bool ShipmentDispList::AttachGrid(QWidget* owner, XyxGrid* grid, const SortKey& headerSort, std::int32_t mode) {
  Grid = grid;
  SortColumn = headerSort;
  if (grid) {
    kv::VclFont font = grid->Font();
    font.name = QStringLiteral("ＭＳ Ｐゴシック");
    font.SetSize(9);
    grid->SetFont(font);
    const TColor colors[3] = {0xFF0000, clBlack, 0x0000FF};
    for (int n = 1; n <= 3; ++n) {
      kv::VclFont custom = font;
      custom.color = colors[n - 1];
      grid->SetCustomFont(n, custom);
    }
  }
  Owner = owner;
  Rows.clear();
  RowsNewestFirst = false;
  Mode = mode;
  if (!grid) return true;
  if (const auto* installed = grid->GetOnCellAttr().target<CellAttrHandler>(); installed && installed->list == this)
    return true;
  SavedHandlers = {grid->GetOnCellAttr(),     grid->GetOnDispCellStr(), grid->GetOnAfterDrawCell(),
                   grid->GetOnSort(),         grid->GetOnMouseDown(),   grid->GetOnClick()};
  grid->SetOnCellAttr(CellAttrHandler{this});
  grid->SetOnDispCellStr([this](QObject*, int row, int col, QString& text) { DispCellStr(row, col, text); });
  grid->SetOnAfterDrawCell([](QObject*, int, int, const TRect&, TGridDrawState) {});
  grid->SetOnSort([this](QObject*, int row1, int row2, int& result) { SortCompare(row1, row2, result); });
  grid->SetOnMouseDown([this](QObject*, TMouseButton button, TShiftState, int x, int y) { MouseDown(button, x, y); });
  if (ReceivingOwner(*this)) grid->SetOnClick([this](QObject*) { Click(); });
  return true;
}

bool ShipmentDispList::DetachGrid() {
  Rows.clear();
  RowsNewestFirst = false;
  if (XyxGrid* grid = Grid.data()) {
    grid->SetOnCellAttr(SavedHandlers.cellAttr);
    grid->SetOnDispCellStr(SavedHandlers.dispCellStr);
    grid->SetOnAfterDrawCell(SavedHandlers.afterDrawCell);
    grid->SetOnSort(SavedHandlers.sort);
    grid->SetOnMouseDown(SavedHandlers.mouseDown);
    grid->SetOnClick(SavedHandlers.click);
  }
  SavedHandlers = {};
  Grid = nullptr;
  return true;
}

bool ShipmentDispList::SetupColumns(bool setWidths) {
  if (Mode == 0) return LayoutItemColumns();
  if (Mode == 4) return LayoutSummaryColumns(setWidths);
  return false;
}

bool ShipmentDispList::LayoutItemColumns() {
  XyxGrid* grid = Grid.data();
  if (!grid) return false;
  grid->SetColCount(std::max(1, ReloadMovementColumns()));
  BlankFixedRows(*grid);
  Columns.assign(static_cast<std::size_t>(grid->ColCount()), ItemDef());
  LayoutMovementColumns(*this, *grid, 0, true);
  grid->SetColWidths(0, 30);
  return true;
}

bool ShipmentDispList::LayoutSummaryColumns(bool setWidths) {
  XyxGrid* grid = Grid.data();
  if (!grid) return false;
  grid->SetRowCount(3);
  grid->SetFixedRows(2);
  grid->SetFixedCols(0);
  grid->SetColCount(std::max(1, ReloadMovementColumns()) + 3);
  BlankFixedRows(*grid);
  Columns.assign(4 + kShipmentListItemCount, ItemDef());
  LayoutMovementColumns(*this, *grid, 3, setWidths);
  for (int i = 0; i < 4; ++i) {
    if (StockListItems.size() <= static_cast<std::size_t>(kSummaryItemIds[i])) break;
    const ItemDef& def = StockListItems[static_cast<std::size_t>(kSummaryItemIds[i])];
    grid->SetStr(0, i, Arrowed(def.displayName, def.key, SortColumn));
    grid->SetColInputType(i, 1, false);
    Columns[static_cast<std::size_t>(i)] = def;
    if (setWidths) grid->SetColWidths(i, def.width);
  }
  return true;
}

bool ShipmentDispList::ClearGrid() {
  XyxGrid* grid = Grid.data();
  if (!grid) return false;
  if (!grid->isHidden()) grid->SetRowCount(3);
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetStr(2, c, QString());
  grid->hide();
  return true;
}

bool ShipmentDispList::GetRowAt(int gridRow, MovementRow& out) const {
  const XyxGrid* grid = Grid.data();
  if (!grid || grid->isHidden() || gridRow < grid->FixedRows() || gridRow >= grid->RowCount() ||
      gridRow - grid->FixedRows() >= RowCount()) {
    MovementRowClearKeys(out);
    return false;
  }
  MovementRow key;
  MovementRowInitKey(key, grid->Cells(0, gridRow));
  for (const MovementRow& row : Rows)
    if (MovementRowSameId(row, key)) {
      out = row;
      return true;
    }
  MovementRowClearKeys(out);
  return false;
}

bool ShipmentDispList::GetSelectedRow(MovementRow& out) const {
  if (!Grid) {
    MovementRowClearKeys(out);
    return false;
  }
  return GetRowAt(Grid->Row(), out);
}

bool FillMovementGrid(ShipmentDispList& list) {
  XyxGrid* grid = list.Grid.data();
  if (!grid) return false;
  if (list.Rows.empty()) {
    list.ClearGrid();
    return false;
  }
  const bool newestFirst = list.Mode == 0 && ColorSettings.SHIPMENTLIST_CURRENTTOPAST;
  if (newestFirst != list.RowsNewestFirst) {
    std::reverse(list.Rows.begin(), list.Rows.end());
    list.RowsNewestFirst = newestFirst;
  }
  grid->show();
  grid->SetRowCount(grid->FixedRows() + list.RowCount());
  const int first = FirstMovementColumn(list.Mode);
  for (int i = 0; i < list.RowCount(); ++i) {
    const MovementRow& row = list.Rows[static_cast<std::size_t>(i)];
    const int r = grid->FixedRows() + i;
    if (r >= grid->RowCount()) return false;
    grid->SetCells(0, r, row.ID);
    if (list.Mode == 0) {
      grid->SetStr(r, 0, QString::number(i + 1));
    } else {
      grid->SetStr(r, 0, row.品番);
      grid->SetStr(r, 1, row.商品ID);
      grid->SetStr(r, 2, row.商品名);
      grid->SetStr(r, 3, row.保管場所);
    }
    for (int c = first; c < grid->ColCount() && c < static_cast<int>(list.Columns.size()); ++c) {
      const ItemDef& def = list.Columns[static_cast<std::size_t>(c)];
      if (!def.key.isEmpty()) grid->SetStr(r, c, kv::MovementGridText(row, def.id));
    }
  }
  grid->SortRows(grid->FixedRows(), grid->RowCount() - 1);
  FillTotalsRow(list, *grid);
  grid->Invalidate();
  return true;
}

void ShipmentDispList::CellAttr(int row, int col, TColor&, int& fontNumber, StrPosX& posX, StrPosY& posY) {
  XyxGrid* grid = Grid.data();
  if (!grid || col < 0 || col >= static_cast<int>(Columns.size())) return;
  if (row == 0) {
    posX = spCenter;
    posY = spMiddle;
    return;
  }
  if (col == 0) {
    if (Mode == 4) {
      fontNumber = 0;
      return;
    }
    posX = spCenter;
    MovementRow movement;
    if (row >= grid->FixedRows() && GetRowAt(row, movement)) fontNumber = movement.Side == 1 ? 3 : 1;
    return;
  }
  const ItemDef& def = Columns[static_cast<std::size_t>(col)];
  const bool itemColumn = Mode == 4 && col < FirstMovementColumn(Mode);
  if (row == 1) {
    if (!itemColumn && !def.key.isEmpty() && (IsSummedId(def.id) || def.id == kStockId)) posX = spRight;
    return;
  }
  if (itemColumn)
    posX = spLeft;
  else if (def.id == kKindId && !def.key.isEmpty())
    posX = spCenter;
  else
    posX = def.kind == ikNumber ? spRight : spLeft;
  if (!itemColumn && def.id == kProfitId && !def.key.isEmpty()) {
    double value = 0;
    if (kv::ReadGridNumber(grid->GetStr(row, col), value) && value < 0) fontNumber = 3;
  }
  if (row == grid->Row() && fontNumber == 0) fontNumber = 2;
}

void ShipmentDispList::DispCellStr(int row, int col, QString& text) const {
  const XyxGrid* grid = Grid.data();
  if (!grid || Mode != 0 || col != 0) return;
  text = row < grid->FixedRows() ? QString() : QString::number(row - grid->FixedRows() + 1);
}

void ShipmentDispList::SortCompare(int row1, int row2, int& result) const {
  XyxGrid* grid = Grid.data();
  if (!grid || SortColumn.direction == 0 || SortColumn.columnName.isEmpty()) return;
  int col = -1;
  if (Mode == 4)
    for (int i = 0; i < 4 && i < static_cast<int>(Columns.size()); ++i)
      if (Columns[static_cast<std::size_t>(i)].key == SortColumn.columnName) {
        col = i;
        break;
      }
  if (col < 0)
    for (int c = FirstMovementColumn(Mode); c < static_cast<int>(Columns.size()); ++c)
      if (Columns[static_cast<std::size_t>(c)].key == SortColumn.columnName) {
        col = c;
        break;
      }
  if (col < 0) return;
  const int direction = SortColumn.direction;
  const QString a = grid->GetStr(row1, col), b = grid->GetStr(row2, col);
  const int kind = Columns[static_cast<std::size_t>(col)].kind;
  if (kind == ikDate || kind == ikText) {
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    result = (c < 0 ? -1 : (c > 0 ? 1 : 0)) * direction;
    return;
  }
  double va = 0, vb = 0;
  const bool hasA = kv::ReadGridNumber(a, va), hasB = kv::ReadGridNumber(b, vb);
  if (!hasA && !hasB)
    result = 0;
  else if (!hasB)
    result = direction;
  else if (!hasA)
    result = -direction;
  else
    result = (va > vb ? 1 : (va < vb ? -1 : 0)) * direction;
}

void ShipmentDispList::MouseDown(TMouseButton button, int x, int y) {
  XyxGrid* grid = Grid.data();
  if (!grid) return;
  int col = -1, row = -1;
  grid->MouseToCell(x, y, col, row);
  if (col < 0 || row < 0) return;
  if (button == mbLeft) {
    if (Mode == 4)
      SummaryHeaderClick(row, col);
    else
      HeaderClick(row, col);
    return;
  }
  kv::ReceivingGridOwner* owner = ReceivingOwner(*this);
  if (button != mbRight || !owner || row < grid->FixedRows() || row >= grid->RowCount()) return;
  grid->SetRow(row);
  MovementRow movement;
  if (!GetRowAt(row, movement) || owner->ReceivingPanelMode() != 1) return;
  auto show = [&](const char* item, bool visible) {
    if (QAction* action = owner->MovementMenuItem(QString::fromLatin1(item))) action->setVisible(visible);
  };
  const auto is = [&](kv::MovementKind kind) { return kv::IsKind(movement.種別, kind); };
  QString menuName;
  if (movement.Side == 1) {
    menuName = QStringLiteral("ShipmentHistPopupMenu");
    show("ShipmentCancelMenu", is(kv::MovementKind::Shipment));
    show("ShipmentCancelPopupMenu", is(kv::MovementKind::Return));
    show("CancelDivideMenu", is(kv::MovementKind::Divided));
    show("cancelPartsCancellation", is(kv::MovementKind::Part));
  } else {
    menuName = QStringLiteral("WHistPopupMenu");
    show("DeleteWHistMenu", is(kv::MovementKind::Receipt));
    show("ShipmentReturnPopupMenu", is(kv::MovementKind::TakeBack));
    show("InventoryPopupMenu", is(kv::MovementKind::StockTaking));
    show("CancelSynthesisMenu", is(kv::MovementKind::Composed));
    show("cancelReductionMenu", is(kv::MovementKind::Restored));
  }
  if (QMenu* menu = owner->MovementMenu(menuName)) menu->popup(grid->viewport()->mapToGlobal(QPoint(x, y)));
}

namespace {

void CycleSort(SortKey& sort, const QString& key) {
  if (!key.isEmpty() && key == sort.columnName) {
    if (sort.direction == 1) {
      sort.direction = -1;
    } else if (sort.direction == 0) {
      sort.direction = 1;
    } else {
      sort.direction = 0;
      sort.columnName.clear();
    }
  } else {
    sort.columnName = key;
    sort.direction = 1;
  }
}

// Sorts by the clicked header's key, saves the sort, lays out and fills
// the grid again and keeps the current movement selected.
void ResortByHeader(ShipmentDispList& list, XyxGrid& grid, const QString& key,
                    bool (*save)(const QString&, const SortKey&)) {
  CycleSort(list.SortColumn, key);
  save(CurrentProject.Symbol, list.SortColumn);
  MovementRow current;
  const bool hadCurrent = list.GetSelectedRow(current);
  list.SetupColumns(true);
  FillMovementGrid(list);
  if (hadCurrent)
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
      if (grid.Cells(0, r) == current.ID) {
        grid.SetRow(r);
        break;
      }
  grid.Invalidate();
}

}  // namespace

void ShipmentDispList::HeaderClick(int row, int col) {
  XyxGrid* grid = Grid.data();
  if (!grid || row != 0) return;
  // Column 0 (the running number) has no key: a click there clears the sort.
  const QString key = col >= 1 && col < static_cast<int>(Columns.size()) ? Columns[std::size_t(col)].key : QString();
  ResortByHeader(*this, *grid, key, &SaveWarehousingShipmentSortColumn);
}

void ShipmentDispList::SummaryHeaderClick(int row, int col) {
  XyxGrid* grid = Grid.data();
  if (!grid || row != 0) return;
  const QString key = col >= 0 && col < static_cast<int>(Columns.size()) ? Columns[std::size_t(col)].key : QString();
  ResortByHeader(*this, *grid, key, &SaveSummaryWarehousingShipmentSortColumn);
}

void ShipmentDispList::Click() {
  XyxGrid* grid = Grid.data();
  kv::ReceivingGridOwner* owner = ReceivingOwner(*this);
  if (!grid || !owner || grid->isHidden() || grid->Row() < grid->FixedRows()) return;
  const int mode = owner->ReceivingPanelMode();
  if (mode != 0 && mode != 1) return;
  MovementRow movement;
  if (!GetSelectedRow(movement)) return;
  if (movement.Side == 1)
    owner->ShowMovementFields(QString(), QString(), QString(), QString());
  else
    owner->ShowMovementFields(movement.担当者, movement.仕入先,
                              FormatNumber(movement.入庫数, 2, 1, true).toQString(), movement.日付);
}
