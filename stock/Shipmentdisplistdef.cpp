#include "Shipmentdisplistdef.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numeric>

#include <QMenu>

#include "ClsStockDataList.h"
#include "HistoryMovementWrites.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "QuietCurrentNotice.h"
#include "ReceivingGridOwner.h"
#include "StockGridBinding.h"
#include "ItemKeyFold.h"
#include "ItemMovementRecords.h"
#include "ItemMovementSums.h"
#include "MoneyAmount.h"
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
  // A take-back gives back what it paid of its shipment's 振込金額 (its
  // 仕入), as its 粗利 gives back its share of the profit. Returning sold
  // pieces, it is shown as its shipment is: the builder gives it the
  // item's 原価 of today and its share of its shipment's 出庫金額.
  if (kv::IsKind(w.種別, kv::MovementKind::TakeBack) && !kv::IsUnsetDouble(w.仕入)) row.振込金額 = -w.仕入;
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

// ---------------------------------------------------------------- building

// What the order and the running balance need of a movement; `kept` is the
// index of its whole row among the kept ones, -1 for a row left out.
struct kv::MovementRowBuilder::Entry {
  QString date;  // 日付
  QString time;  // 時刻
  double quantity = 0;  // 出庫数 of a shipment, 入庫数 of a receipt
  int item = 0;  // the item's number, its rank after Finish sorted the items
  int kept = -1;
  std::int8_t side = 0;
  std::int8_t group = 0;  // receipts without a time, rows with one, shipments without one
  std::int32_t kind = 0;
};

kv::MovementRowBuilder::MovementRowBuilder(Keep keep, bool shareTexts)
    : keep_(std::move(keep)), shareTexts_(shareTexts) {}
kv::MovementRowBuilder::~MovementRowBuilder() = default;

void kv::MovementRowBuilder::AddReceiving(const WarehousingHistoryRecord& record) { Add(ReceivingRow(record)); }
void kv::MovementRowBuilder::AddShipment(const SalesDataRecord& record) { Add(ShipmentRow(record)); }

void kv::MovementRowBuilder::Reserve(std::size_t movements) {
  // Room the kept rows never fill is never touched, so it takes no memory.
  entries_.reserve(movements);
  kept_.reserve(movements);
}

void kv::MovementRowBuilder::Add(MovementRow&& row) {
  // Rows of one item may spell its number in other letter cases; they are
  // kept together under the spelling that sorts first. An item's rows
  // mostly come one after another: the same spelling as the row before is
  // the same item, without folding it again.
  int item = lastItem_;
  if (item < 0 || row.品番 != lastSpelling_) {
    const QString folded = kv::FoldLetterCase(row.品番);
    auto it = items_.find(folded);
    if (it == items_.end()) {
      it = items_.insert(folded, static_cast<int>(spellings_.size()));
      spellings_.push_back(row.品番);
      itemTexts_.emplace_back();
    } else if (QString::compare(row.品番, spellings_[static_cast<std::size_t>(*it)], Qt::CaseSensitive) < 0) {
      spellings_[static_cast<std::size_t>(*it)] = row.品番;
    }
    item = *it;
    lastItem_ = item;
    lastSpelling_ = row.品番;
  }
  const auto share = [this](QString& text) {
    if (!shareTexts_ || text.isEmpty()) return;
    const auto found = shared_.constFind(text);
    if (found == shared_.constEnd())
      shared_.insert(text);
    else
      text = *found;
  };
  share(row.日付);
  share(row.時刻);
  TieTakeBack(row, item);
  Entry e;
  e.date = row.日付;
  e.time = row.時刻;
  e.side = static_cast<std::int8_t>(row.Side == 1 ? 1 : 0);
  e.kind = row.種別;
  e.quantity = row.Side == 1 ? row.出庫数 : row.入庫数;
  e.group = static_cast<std::int8_t>(kv::MovementDayGroup(!row.時刻.isEmpty(), row.Side == 1, row.種別));
  e.item = item;
  if (!keep_ || keep_(row)) {
    if (shareTexts_) {
      // The item's fields are the same in all of its rows (both histories
      // read them from its stock row).
      ItemTexts& texts = itemTexts_[static_cast<std::size_t>(item)];
      const auto sameAsItem = [](QString& text, QString& kept) {
        if (text == kept)
          text = kept;
        else
          kept = text;
      };
      sameAsItem(row.品番, texts.品番);
      sameAsItem(row.商品ID, texts.商品ID);
      sameAsItem(row.商品名, texts.商品名);
      sameAsItem(row.保管場所, texts.保管場所);
      for (QString* text : {&row.担当者, &row.仕入先, &row.出庫先}) share(*text);
    }
    e.kept = static_cast<int>(kept_.size());
  }
  // Every take-back waits for its shipment, kept or not: the shares of the
  // kept ones depend on all of them.
  if (kv::IsTakeBackRow(row))
    untied_[item].push_back({{{row.日付, row.時刻, row.通し番号, row.ID}, row.入庫数}, e.kept});
  if (e.kept >= 0) kept_.push_back(std::move(row));
  entries_.push_back(std::move(e));
}

void kv::MovementRowBuilder::TieTakeBack(const MovementRow& shipment, int item) {
  if (shipment.Side != 1 || untied_.isEmpty()) return;
  const auto found = untied_.find(item);
  if (found == untied_.end()) return;
  // Every shipment row carries the item's 原価 of today (read from its
  // stock row); a shipment may have been taken back from several times.
  std::vector<Untied>& takeBacks = *found;
  for (const Untied& t : takeBacks)
    if (t.kept >= 0) kept_[static_cast<std::size_t>(t.kept)].原価 = shipment.原価;
  if (!kv::IsKind(shipment.種別, kv::MovementKind::Shipment)) return;
  const auto own = std::stable_partition(takeBacks.begin(), takeBacks.end(), [&](const Untied& t) {
    return !kv::TakenBackFrom(t.pieces.key.id, t.pieces.key.serial, shipment.ID);
  });
  if (own != takeBacks.end()) {
    std::vector<kv::PiecesTakenBack> pieces;
    for (auto t = own; t != takeBacks.end(); ++t) pieces.push_back(t->pieces);
    SalesDataRecord figures;
    figures.出庫数 = shipment.出庫数;
    figures.原価 = shipment.原価;
    const std::vector<kv::TakeBackShare> shares = kv::TakeBackSharesInOrder(figures, pieces);
    for (std::size_t k = 0; k < shares.size(); ++k)
      if (const int kept = own[static_cast<std::ptrdiff_t>(k)].kept; kept >= 0)
        kept_[static_cast<std::size_t>(kept)].出庫金額 = shares[k].cost;
    takeBacks.erase(own, takeBacks.end());
  }
  if (takeBacks.empty()) untied_.erase(found);
}

int kv::MovementRowBuilder::Finish(ShipmentDispList& list) {
  // Items by their spellings in code-unit order: comparing ranks compares
  // the spellings.
  std::vector<int> byName(spellings_.size());
  std::iota(byName.begin(), byName.end(), 0);
  std::sort(byName.begin(), byName.end(), [&](int a, int b) {
    return QString::compare(spellings_[static_cast<std::size_t>(a)], spellings_[static_cast<std::size_t>(b)],
                            Qt::CaseSensitive) < 0;
  });
  std::vector<int> rank(spellings_.size());
  for (std::size_t k = 0; k < byName.size(); ++k) rank[static_cast<std::size_t>(byName[k])] = static_cast<int>(k);
  for (Entry& e : entries_) e.item = rank[static_cast<std::size_t>(e.item)];

  // The in/out list's order: by item, then the day order of one item's rows
  // (kv::MovementRowDayOrderBefore); equal rows keep the order they came in.
  std::vector<std::uint32_t> order(entries_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Entry& x = entries_[a];
    const Entry& y = entries_[b];
    if (x.item != y.item) return x.item < y.item;
    if (int c = QString::compare(x.date, y.date, Qt::CaseSensitive)) return c < 0;
    if (x.group != y.group) return x.group < y.group;
    return QString::compare(x.time, y.time, Qt::CaseSensitive) < 0;
  });

  // The running balance over every row; the kept rows' places in the order.
  std::vector<int> placed;
  placed.reserve(kept_.size());
  int current = -1;
  double balance = 0;
  for (std::uint32_t i : order) {
    const Entry& e = entries_[i];
    if (e.item != current) {
      current = e.item;
      balance = 0;
    }
    if (e.side == 1)
      balance -= ZeroIfUnset(e.quantity);
    else if (kv::IsKind(e.kind, kv::MovementKind::StockTaking))
      balance = ZeroIfUnset(e.quantity);
    else
      balance += ZeroIfUnset(e.quantity);
    if (e.kept >= 0) {
      kept_[static_cast<std::size_t>(e.kept)].在庫数 = balance;
      placed.push_back(e.kept);
    }
  }
  const int leftOut = static_cast<int>(entries_.size() - kept_.size());
  // Assigning {} would keep the room; a swap gives it back.
  std::vector<Entry>().swap(entries_);
  std::vector<std::uint32_t>().swap(order);

  // The kept rows into their places in place: position p takes the row
  // placed[p], following each cycle of the permutation once.
  std::vector<bool> done(placed.size(), false);
  for (std::size_t start = 0; start < placed.size(); ++start) {
    if (done[start]) continue;
    MovementRow held = std::move(kept_[start]);
    std::size_t p = start;
    for (;;) {
      done[p] = true;
      const std::size_t from = static_cast<std::size_t>(placed[p]);
      if (from == start) {
        kept_[p] = std::move(held);
        break;
      }
      kept_[p] = std::move(kept_[from]);
      p = from;
    }
  }

  list.Rows = std::move(kept_);
  list.RowsNewestFirst = false;
  list.Stock.在庫数 = balance;
  std::vector<MovementRow>().swap(kept_);
  items_.clear();
  untied_.clear();
  lastItem_ = -1;
  lastSpelling_.clear();
  std::vector<QString>().swap(spellings_);
  std::vector<ItemTexts>().swap(itemTexts_);
  shared_.clear();
  return leftOut;
}

namespace {

// The rows of the item (folded number; every item when all) into the list,
// sorted, with the running balance; list.Stock.在庫数 gets the last balance.
void BuildRows(ShipmentDispList& list, bool allItems, const QString& itemKey,
               const std::vector<WarehousingHistoryRecord>& receipts, const std::vector<SalesDataRecord>& sales) {
  // The last spelling looked at and whether it was the item's: an item's
  // rows mostly share one spelling.
  QString lastSpelling;
  bool looked = false, lastWanted = false;
  const auto wanted = [&](const QString& rowItem) {
    if (allItems) return true;
    if (!looked || rowItem != lastSpelling) {
      looked = true;
      lastSpelling = rowItem;
      lastWanted = kv::FoldLetterCase(rowItem) == itemKey;
    }
    return lastWanted;
  };
  kv::MovementRowBuilder builder;
  builder.Reserve(receipts.size() + sales.size());
  for (const WarehousingHistoryRecord& w : receipts)
    if (wanted(w.品番)) builder.AddReceiving(w);
  for (const SalesDataRecord& s : sales)
    if (wanted(s.品番)) builder.AddShipment(s);
  builder.Finish(list);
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
  BuildRows(list, allItems, itemKey, receipts.Records(), sales.Records());
  return true;
}

bool kv::BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                               const WarehousingHistoryList& receipts, const SalesDataList& sales) {
  return BuildItemMovementRows(list, goodsTurn, receipts.Records(), sales.Records());
}

bool kv::BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                               const std::vector<WarehousingHistoryRecord>& receipts,
                               const std::vector<SalesDataRecord>& sales) {
  if (goodsTurn.isEmpty()) return false;
  StockRecordInit(list.Stock);
  list.Stock.品番 = goodsTurn;
  BuildRows(list, false, kv::FoldLetterCase(goodsTurn), receipts, sales);
  return true;
}

namespace {

// Rows of a history this long wait aside while other items are shown.
constexpr std::size_t kAsideRows = 500;

}  // namespace

bool kv::ItemHistoryRows::Build(ShipmentDispList& list, const QString& goodsTurn, const StockRecord* listed,
                                const std::shared_ptr<const ItemMovementRecords>& from) {
  if (goodsTurn.isEmpty() || !from) return false;
  // The list's rows are still the ones built last when nothing else built
  // rows into it since.
  const bool shownStand = shown_.data == list.Rows.data() && shown_.size == list.Rows.size() && !list.Rows.empty();
  if (!shownStand || shown_.from.lock() != from) {
    Aside outgoing;
    if (shownStand && !shown_.from.expired() && list.Rows.size() >= kAsideRows) {
      outgoing = {shown_.from, shown_.balance, {}, list.RowsNewestFirst};
      outgoing.rows.swap(list.Rows);
    }
    const bool takeAside = aside_.from.lock() == from;
    if (takeAside) {
      list.Rows.swap(aside_.rows);
      list.RowsNewestFirst = aside_.newestFirst;
      shown_.balance = aside_.balance;
    } else {
      BuildItemMovementRows(list, goodsTurn, from->receipts, from->sales);
      shown_.balance = list.Stock.在庫数;
    }
    shown_.from = from;
    // A newer long history replaces the one aside; one taken back or gone
    // leaves no rows aside.
    if (!outgoing.rows.empty() || takeAside || aside_.from.expired()) aside_ = std::move(outgoing);
  }
  shown_.data = list.Rows.data();
  shown_.size = list.Rows.size();
  if (listed) {
    list.Stock = *listed;
  } else {
    StockRecordInit(list.Stock);
    list.Stock.品番 = goodsTurn;
  }
  list.Stock.在庫数 = shown_.balance;
  return true;
}

bool CopyItemDefs(const std::vector<ItemDef>& defs, std::vector<ItemDef>& target) {
  target = defs;
  return true;
}

void MailRequestInit(MailRequest& request) { request = MailRequest(); }

// ---------------------------------------------------------------- the grid

namespace {

// In/out columns whose totals cell adds up what the rows show: 出庫数,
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

// Blanks the captions and forgets which columns held codes.
void BlankFixedRows(XyxGrid& grid) {
  for (int r = 0; r < grid.FixedRows(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetStr(r, c, QString());
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetCodeColumn(c, false);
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
    grid.SetCodeColumn(col, IsCodeColumnKey(def.key));
    if (setWidths) grid.SetColWidths(col, def.width);
    list.Columns[static_cast<std::size_t>(col)] = def;
  }
}

// The totals row: computed when the grid is filled, so painting stores
// nothing and walks no rows.
void FillTotalsRow(ShipmentDispList& list, XyxGrid& grid) {
  const int first = FirstMovementColumn(list.Mode);
  // The summed columns: the shown numbers added in the grid's order, each
  // worked out from its row without writing its text, every row visited
  // once for all of them.
  std::vector<int> summed;
  for (int c = first; c < grid.ColCount() && c < static_cast<int>(list.Columns.size()); ++c) {
    const ItemDef& def = list.Columns[static_cast<std::size_t>(c)];
    if (!def.key.isEmpty() && IsSummedId(def.id)) summed.push_back(c);
  }
  std::vector<kv::MoneySum> sums(summed.size());
  if (!summed.empty()) {
    const bool shown = grid.DataSource() == &list;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
      const int row = shown ? grid.SourceRow(r) : -1;
      for (std::size_t k = 0; k < summed.size(); ++k) {
        const int c = summed[k];
        const int id = list.Columns[static_cast<std::size_t>(c)].id;
        double value = 0;
        bool has = false;
        if (row >= 0) {
          // What the row shows in the column.
          has = kv::MovementGridNumber(list.Rows[static_cast<std::size_t>(row)], id, value);
        } else {
          has = kv::ReadGridNumber(grid.GetStr(r, c), value);
        }
        if (has) sums[k].Add(value);
      }
    }
  }
  for (std::size_t k = 0; k < summed.size(); ++k)
    grid.SetStr(1, summed[k], kv::MovementFigureText(sums[k].Value()));
  for (int c = first; c < grid.ColCount() && c < static_cast<int>(list.Columns.size()); ++c) {
    const ItemDef& def = list.Columns[static_cast<std::size_t>(c)];
    if (!def.key.isEmpty() && def.id == kStockId)
      grid.SetStr(1, c,
                  StockRecordHasGoodsTurn(list.Stock) ? kv::MovementFigureText(list.Stock.在庫数) : QString());
  }
  if (list.Mode == 4)
    for (int c = 1; c < first && c < grid.ColCount(); ++c) grid.SetStr(1, c, QString());
}

}  // namespace

namespace {

// The number kv::ReadGridNumber reads from kv::MovementFigureText(value),
// without the separators and the text: kv::MovementFigureNumber read back.
// Values whose text may be too long to read as a number, and anything not
// finite, take the text.
bool ShownNumber(double value, double& out) {
  if (kv::IsUnsetDouble(value)) return false;
  if (!std::isfinite(value) || std::fabs(value) >= 1e12)
    return kv::ReadGridNumber(kv::MovementFigureText(value), out);
  const kv::NumberText shown = kv::MovementFigureNumber(value);
  out = 0;
  std::from_chars(shown.c_str(), shown.c_str() + shown.size(), out);
  return true;
}

}  // namespace

bool kv::MovementGridNumber(const MovementRow& r, int column, double& value) {
  if (kv::IsMovementFigureColumn(column)) return ShownNumber(kv::MovementColumnFigure(r, column), value);
  QString text;
  MovementRowColumnText(r, column, text);
  return kv::ReadGridNumber(text, value);
}

ShipmentDispList::~ShipmentDispList() {
  if (XyxGrid* grid = Grid.data(); grid && grid->DataSource() == this) grid->SetDataSource(nullptr);
}

QString ShipmentDispList::SourceText(int row, int col) const {
  const XyxGrid* grid = Grid.data();
  if (row < 0 || row >= RowCount() || col < 0) return {};
  const MovementRow& movement = Rows[static_cast<std::size_t>(row)];
  if (Mode == 0 && col == 0) return QString::number(row + 1);
  if (Mode == 4 && col < 4) {
    switch (col) {
      case 0: return movement.品番;
      case 1: return movement.商品ID;
      case 2: return movement.商品名;
      default: return movement.保管場所;
    }
  }
  if (col < FirstMovementColumn(Mode) || (grid && col >= grid->ColCount()) ||
      col >= static_cast<int>(Columns.size()))
    return {};
  const ItemDef& def = Columns[static_cast<std::size_t>(col)];
  QString text;
  if (!def.key.isEmpty()) MovementRowColumnText(movement, def.id, text);
  return text;
}

void ShipmentDispList::SourceLook(int row, int col, ::CellAttr& attr) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= static_cast<int>(Columns.size()) || !Grid) return;
  DataCellLook(attr.Row, &Rows[static_cast<std::size_t>(row)], col, attr.FontNumber, attr.PosX);
}

void ShipmentDispList::DataCellLook(int gridRow, const MovementRow* movement, int col, int& fontNumber,
                                    StrPosX& posX) const {
  XyxGrid* grid = Grid.data();
  if (col == 0) {
    if (Mode == 4) {
      fontNumber = 0;
      return;
    }
    posX = spCenter;
    if (movement) fontNumber = movement->Side == 1 ? 3 : 1;
    return;
  }
  const ItemDef& def = Columns[static_cast<std::size_t>(col)];
  const bool itemColumn = Mode == 4 && col < FirstMovementColumn(Mode);
  if (gridRow == 1) {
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
    const bool shown = movement ? kv::MovementGridNumber(*movement, def.id, value)
                                : kv::ReadGridNumber(grid->GetStr(gridRow, col), value);
    if (shown && value < 0) fontNumber = 3;
  }
  if (gridRow == grid->Row() && fontNumber == 0) fontNumber = 2;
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
  std::vector<MovementRow>().swap(Rows);
  RowsNewestFirst = false;
  Mode = mode;
  SaveSortColumn = mode == 4 ? &SaveSummaryWarehousingShipmentSortColumn : &SaveWarehousingShipmentSortColumn;
  if (!grid) return true;
  grid->SetDataSource(this);
  // Row 1 totals the figure columns (FillTotalsRow); 在庫数 there is the
  // item's balance.
  grid->SetTotalsRow(1, [this](int col) {
    if (col < FirstMovementColumn(Mode) || col >= static_cast<int>(Columns.size())) return false;
    const ItemDef& def = Columns[static_cast<std::size_t>(col)];
    return !def.key.isEmpty() && IsSummedId(def.id);
  });
  if (const auto* installed = grid->GetOnCellAttr().target<CellAttrHandler>(); installed && installed->list == this)
    return true;
  SavedHandlers = {grid->GetOnCellAttr(), grid->GetOnDispCellStr(), grid->GetOnAfterDrawCell(),
                   grid->GetOnSort(),     grid->GetOnMouseDown(),   grid->GetOnClick(),
                   grid->RightClickChooses()};
  grid->SetOnCellAttr(CellAttrHandler{this});
  grid->SetOnDispCellStr([this](QObject*, int row, int col, QString& text) { DispCellStr(row, col, text); });
  grid->SetOnAfterDrawCell([](QObject*, int, int, const TRect&, TGridDrawState) {});
  grid->SetOnSort([this](QObject*, int row1, int row2, int& result) { SortCompare(row1, row2, result); });
  grid->SetOnMouseDown([this](QObject*, TMouseButton button, TShiftState, int x, int y) { MouseDown(button, x, y); });
  // The receiving window's menus act on the line under the mouse: the press
  // makes it current.
  if (ReceivingOwner(*this)) grid->SetRightClickChooses(true);
  return true;
}

bool ShipmentDispList::DetachGrid() {
  std::vector<MovementRow>().swap(Rows);
  RowsNewestFirst = false;
  if (XyxGrid* grid = Grid.data()) {
    if (grid->DataSource() == this) grid->SetDataSource(nullptr);
    grid->SetTotalsRow(-1, {});
    grid->SetOnCellAttr(SavedHandlers.cellAttr);
    grid->SetOnDispCellStr(SavedHandlers.dispCellStr);
    grid->SetOnAfterDrawCell(SavedHandlers.afterDrawCell);
    grid->SetOnSort(SavedHandlers.sort);
    grid->SetOnMouseDown(SavedHandlers.mouseDown);
    grid->SetOnClick(SavedHandlers.click);
    grid->SetRightClickChooses(SavedHandlers.rightClickChooses);
  }
  SavedHandlers = {};
  Grid = nullptr;
  return true;
}

bool ShipmentDispList::SetupColumns(bool setWidths) {
  bool laidOut = false;
  if (Mode == 0) laidOut = LayoutItemColumns();
  if (Mode == 4) laidOut = LayoutSummaryColumns(setWidths);
  // Laying the columns out again blanks the fixed rows: rows still shown
  // get their totals row back.
  XyxGrid* grid = Grid.data();
  if (laidOut && grid && grid->DataSource() == this && !Rows.empty()) FillTotalsRow(*this, *grid);
  return laidOut;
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
    grid->SetCodeColumn(i, IsCodeColumnKey(def.key));
    Columns[static_cast<std::size_t>(i)] = def;
    if (setWidths) grid->SetColWidths(i, def.width);
  }
  return true;
}

bool ShipmentDispList::ClearGrid() {
  XyxGrid* grid = Grid.data();
  if (!grid) return false;
  {
    // While the grid is laid out or filled again it tells its owner nothing
    // of the cursor's moves: they are the fill's, not a choice (see OnFilled).
    const QuietCurrentNotice hold(*grid);
    if (!grid->isHidden()) grid->SetRowCount(3);
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetStr(2, c, QString());
    grid->hide();
  }
  if (OnFilled) OnFilled();
  return true;
}

bool ShipmentDispList::GetRowAt(int gridRow, MovementRow& out) const {
  const XyxGrid* grid = Grid.data();
  if (!grid || grid->isHidden() || gridRow < grid->FixedRows() || gridRow >= grid->RowCount() ||
      gridRow - grid->FixedRows() >= RowCount()) {
    MovementRowClearKeys(out);
    return false;
  }
  const int row = grid->DataSource() == this ? grid->SourceRow(gridRow) : -1;
  if (row < 0) {
    MovementRowClearKeys(out);
    return false;
  }
  out = Rows[static_cast<std::size_t>(row)];
  return true;
}

bool kv::SameMovement(const MovementRow& chosen, const MovementRow& row) {
  if (row.Side != chosen.Side) return false;
  if (!chosen.ID.isEmpty()) return row.ID == chosen.ID;
  // A row stored without an ID: known by its serial number and its time.
  return row.ID.isEmpty() && row.品番 == chosen.品番 && row.通し番号 == chosen.通し番号 && row.日付 == chosen.日付 &&
         row.時刻 == chosen.時刻;
}

int ShipmentDispList::GridRowOf(const MovementRow& movement) const {
  const XyxGrid* grid = Grid.data();
  if (!grid || grid->DataSource() != this) return -1;
  for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
    const int row = grid->SourceRow(r);
    if (row >= 0 && row < RowCount() && kv::SameMovement(movement, Rows[static_cast<std::size_t>(row)])) return r;
  }
  return -1;
}

bool ShipmentDispList::GetSelectedRow(MovementRow& out) const {
  if (!Grid || !Grid->HasChoice()) {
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
  {
    const QuietCurrentNotice hold(*grid);
    grid->show();
    // The grid shows the rows from the list; it keeps only their order.
    if (grid->DataSource() == &list)
      grid->ResetSourceOrder();
    else
      grid->SetDataSource(&list);
    grid->SetRowCount(grid->FixedRows() + list.RowCount());
    list.SortGridRows();
    FillTotalsRow(list, *grid);
    grid->Invalidate();
  }
  if (list.OnFilled) list.OnFilled();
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
  // A data row that shows one of the list's rows took its look from
  // SourceLook already.
  if (row >= grid->FixedRows() && grid->DataSource() == this && grid->SourceRow(row) >= 0) return;
  DataCellLook(row, nullptr, col, fontNumber, posX);
}

void ShipmentDispList::DispCellStr(int row, int col, QString& text) const {
  const XyxGrid* grid = Grid.data();
  if (!grid || Mode != 0 || col != 0) return;
  text = row < grid->FixedRows() ? QString() : QString::number(row - grid->FixedRows() + 1);
}

int ShipmentDispList::SortColumnIndex() const {
  if (SortColumn.direction == 0 || SortColumn.columnName.isEmpty()) return -1;
  if (Mode == 4)
    for (int i = 0; i < 4 && i < static_cast<int>(Columns.size()); ++i)
      if (Columns[static_cast<std::size_t>(i)].key == SortColumn.columnName) return i;
  for (int c = FirstMovementColumn(Mode); c < static_cast<int>(Columns.size()); ++c)
    if (Columns[static_cast<std::size_t>(c)].key == SortColumn.columnName) return c;
  return -1;
}

void ShipmentDispList::SortGridRows() {
  XyxGrid* grid = Grid.data();
  const int col = SortColumnIndex();
  // Without a sort every comparison is equal and the rows keep their order.
  if (!grid || col < 0) return;
  auto keys = std::make_shared<SortKeys>();
  const int kind = Columns[static_cast<std::size_t>(col)].kind;
  keys->numeric = kind != ikDate && kind != ikText;
  const bool movementColumn = col >= FirstMovementColumn(Mode) && !Columns[static_cast<std::size_t>(col)].key.isEmpty() &&
                              col < grid->ColCount();
  for (int row = 0; row < RowCount(); ++row) {
    if (!keys->numeric) {
      keys->texts.push_back(SourceText(row, col));
      continue;
    }
    double value = 0;
    const bool has = movementColumn ? kv::MovementGridNumber(Rows[static_cast<std::size_t>(row)],
                                                             Columns[static_cast<std::size_t>(col)].id, value)
                                    : kv::ReadGridNumber(SourceText(row, col), value);
    keys->hasValue.push_back(has);
    keys->values.push_back(value);
  }
  sortKeys_ = keys;
  grid->SortRows(grid->FixedRows(), grid->RowCount() - 1);
  sortKeys_.reset();
}

void ShipmentDispList::SortCompare(int row1, int row2, int& result) const {
  XyxGrid* grid = Grid.data();
  const int col = SortColumnIndex();
  if (!grid || col < 0) return;
  const int direction = SortColumn.direction;
  const int kind = Columns[static_cast<std::size_t>(col)].kind;
  const int s1 = sortKeys_ && grid->DataSource() == this ? grid->SourceRow(row1) : -1;
  const int s2 = sortKeys_ && grid->DataSource() == this ? grid->SourceRow(row2) : -1;
  const bool keyed = s1 >= 0 && s2 >= 0;
  if (kind == ikDate || kind == ikText) {
    const int c = keyed ? QString::compare(sortKeys_->texts[static_cast<std::size_t>(s1)],
                                           sortKeys_->texts[static_cast<std::size_t>(s2)], Qt::CaseSensitive)
                        : QString::compare(grid->GetStr(row1, col), grid->GetStr(row2, col), Qt::CaseSensitive);
    result = (c < 0 ? -1 : (c > 0 ? 1 : 0)) * direction;
    return;
  }
  double va = 0, vb = 0;
  bool hasA = false, hasB = false;
  if (keyed) {
    hasA = sortKeys_->hasValue[static_cast<std::size_t>(s1)];
    hasB = sortKeys_->hasValue[static_cast<std::size_t>(s2)];
    va = sortKeys_->values[static_cast<std::size_t>(s1)];
    vb = sortKeys_->values[static_cast<std::size_t>(s2)];
  } else {
    hasA = kv::ReadGridNumber(grid->GetStr(row1, col), va);
    hasB = kv::ReadGridNumber(grid->GetStr(row2, col), vb);
  }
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
  // The grid made the line current on the press (RightClickChooses).
  if (button != mbRight || !owner || row < grid->FixedRows() || row >= grid->RowCount()) return;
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
// the grid again. The sort chooses nothing: the movement chosen before
// stays chosen where it now stands, none stays none. A follower of the
// list's fills (OnFilled) puts its own choice back; without one the list
// keeps the grid's here, by the same rule (kv::SameMovement).
void ResortByHeader(ShipmentDispList& list, XyxGrid& grid, const QString& key) {
  CycleSort(list.SortColumn, key);
  if (list.SaveSortColumn) list.SaveSortColumn(CurrentProject.Symbol, list.SortColumn);
  MovementRow chosen;
  const bool hadChoice = !list.OnFilled && list.GetSelectedRow(chosen);
  {
    const QuietCurrentNotice hold(grid);
    list.SetupColumns(true);
  }
  FillMovementGrid(list);
  if (!list.OnFilled) {
    const int row = hadChoice ? list.GridRowOf(chosen) : -1;
    if (row >= 0)
      grid.SetRow(row);
    else
      grid.ClearChoice();
  }
  grid.Invalidate();
}

}  // namespace

void ShipmentDispList::HeaderClick(int row, int col) {
  XyxGrid* grid = Grid.data();
  if (!grid || row != 0) return;
  // Column 0 (the running number) has no key: a click there clears the sort.
  const QString key = col >= 1 && col < static_cast<int>(Columns.size()) ? Columns[std::size_t(col)].key : QString();
  ResortByHeader(*this, *grid, key);
}

void ShipmentDispList::SummaryHeaderClick(int row, int col) {
  XyxGrid* grid = Grid.data();
  if (!grid || row != 0) return;
  const QString key = col >= 0 && col < static_cast<int>(Columns.size()) ? Columns[std::size_t(col)].key : QString();
  ResortByHeader(*this, *grid, key);
}
