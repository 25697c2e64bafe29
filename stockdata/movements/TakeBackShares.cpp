#include "TakeBackShares.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>

#include "ItemKeyFold.h"
#include "AccessDialect.h"
#include "ItemMovementRecords.h"
#include "ItemMovementSums.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "RowStatements.h"
#include "SqlQuote.h"
#include "SalesDataList.h"
#include "TableColumns.h"
#include "TakeBackBounds.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

// Amounts and quantities in ten-thousandths, the four decimals both are
// stored with.
using Units = std::int64_t;

// A whole yen in ten-thousandths.
constexpr __int128 kYen = 10000;

// n / d rounded to a whole number, a half away from zero.
__int128 DivideHalfAway(__int128 n, __int128 d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const __int128 q = n / d;
  const __int128 r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) return q + (n < 0 ? -1 : 1);
  return q;
}

// `pieces` held within the shipment's `shipped` (0..J, or J..0 for a
// shipment booked negative).
Units HeldPieces(Units pieces, Units shipped) {
  return shipped > 0 ? std::clamp<Units>(pieces, 0, shipped) : std::clamp<Units>(pieces, shipped, 0);
}

// How a share is rounded: what is paid back in whole yen, what is worked
// out to the currency's four decimals.
enum class Rounding { Yen, Amount };

// C(p), the part of `total` the first `pieces` of the shipment's `shipped`
// carry: total × p / J, rounded once and held between 0 and the total; all
// of the shipment's pieces carry all of it.
__int128 PartOf(__int128 total, Units pieces, Units shipped, Rounding rounding) {
  pieces = HeldPieces(pieces, shipped);
  if (pieces == shipped) return total;
  const __int128 part = rounding == Rounding::Yen
                            ? DivideHalfAway(total * pieces, static_cast<__int128>(shipped) * kYen) * kYen
                            : DivideHalfAway(total * pieces, shipped);
  return total >= 0 ? std::clamp<__int128>(part, 0, total) : std::clamp<__int128>(part, total, 0);
}

// A stored figure in units; 0 for none when `orZero`, else nothing.
std::optional<Units> UnitsOf(double value, bool orZero) {
  if (IsUnsetDouble(value)) return orZero ? std::optional<Units>(0) : std::nullopt;
  return MoneyUnits(value);
}

// A unit value times the shipment's pieces, as every amount is worked out
// (kv::MoneyProduct); nothing beyond the currency's range.
std::optional<Units> AmountOf(Units unit, Units shipped) {
  __int128 product = 0;
  if (!dialect::MoneyProductStep(product, true, unit) || !dialect::MoneyProductStep(product, false, shipped))
    return std::nullopt;
  return static_cast<Units>(product);
}

// Within the currency's range, where a share of it cannot overflow.
bool InRange(__int128 units) {
  constexpr __int128 kMax = INT64_MAX;
  return units <= kMax && units >= -kMax;
}

// Whether the stored figure is the share, to the four decimals stored.
bool SameAmount(double stored, double share) {
  if (IsUnsetDouble(stored) || IsUnsetDouble(share)) return IsUnsetDouble(stored) && IsUnsetDouble(share);
  return MoneyUnits(stored) == MoneyUnits(share);
}

DbValue AmountValue(double amount) { return IsUnsetDouble(amount) ? DbValue() : DbValue::Real(amount, true); }

// Stores the shares of the take-backs of one item's rows where the stored
// ones differ.
bool StoreSharesOf(const ItemMovementRecords& rows, PreparedRows& prepared) {
  for (const TakeBackRowShare& row : TakeBackSharesOf(rows)) {
    if (HoldsItsShare(row)) continue;
    // The row the share was worked out for and no other: its ID may be
    // held by a row of another item too (an older or copied file).
    if (row.row->rowId <= 0 ||
        !prepared.ExecuteAccepted("UPDATE 入庫履歴 SET 粗利=?,仕入=? WHERE rowid=?",
                                  {AmountValue(row.share.profit), AmountValue(row.share.paidBack),
                                   DbValue::Integer(row.row->rowId)}))
      return false;
  }
  return true;
}

// The take-backs of the items `asked` names (of every item when it is
// null), as ItemMovementsOf reads them (the same join, order and cell
// conversions) but only the columns the shares use, by the item number
// folded; `items` receives each item number with a take-back once.
bool ReadTakeBackRows(const QStringList* asked, QHash<QString, ItemMovementRecords>& out, QStringList& items) {
  const QString condition =
      asked ? QStringLiteral(" AND [在庫データ].[品番] IN (") + SqlQuoteList(*asked) + QLatin1Char(')') : QString();
  return ReadQueryRows(TheDatabase(),
                       QStringLiteral("SELECT [入庫履歴].rowid AS KV_ROWID,[入庫履歴].[品番],[入庫履歴].[ID],[入庫履歴].[通し番号],"
                                      "[入庫履歴].[種別],"
                                      "[入庫履歴].[日付],[入庫履歴].[時刻],[入庫履歴].[入庫数],[入庫履歴].[仕入],"
                                      "[入庫履歴].[粗利] FROM 在庫データ INNER JOIN 入庫履歴 "
                                      "ON [在庫データ].[品番]=[入庫履歴].[品番] WHERE [入庫履歴].[種別]=%1%2"
                                      " ORDER BY [入庫履歴].[日付], [入庫履歴].[時刻];")
                           .arg(QString::number(Stored(MovementKind::TakeBack)), condition),
                       [&](const RowCells& c) {
                         WarehousingHistoryRecord r;
                         r.rowId = c.Text(0, "KV_ROWID").toLongLong();
                         r.品番 = c.Text(0, "品番");
                         r.ID = c.Text(0, "ID");
                         r.通し番号 = c.Int(0, "通し番号");
                         r.種別 = ReceivingKindAsRead(c.Int(0, "種別"));
                         r.日付 = c.Text(0, "日付");
                         r.時刻 = c.Text(0, "時刻");
                         r.入庫数 = c.Number(0, "入庫数");
                         r.仕入 = c.Number(0, "仕入");
                         r.粗利 = c.Number(0, "粗利");
                         ItemMovementRecords& rows = out[FoldLetterCase(r.品番)];
                         if (rows.receipts.empty()) items.append(r.品番);
                         rows.receipts.push_back(std::move(r));
                       });
}

// The shipments (kind 出庫) of these items into `out`, read as
// ReadTakeBackRows reads the take-backs, with the item's 原価 of today.
bool ReadShipmentRows(const QStringList& items, QHash<QString, ItemMovementRecords>& out) {
  return ReadQueryRows(TheDatabase(),
                       QStringLiteral("SELECT [販売データ].[品番],[販売データ].[ID],[販売データ].[種別],"
                                      "[販売データ].[出庫数],[販売データ].[振込金額],[販売データ].[粗利],"
                                      "[販売データ].[手数料],[販売データ].[出庫経費],[在庫データ].[原価] "
                                      "FROM 在庫データ INNER JOIN 販売データ "
                                      "ON [在庫データ].[品番]=[販売データ].[品番] WHERE [在庫データ].[品番] IN (%1)"
                                      " ORDER BY [販売データ].[販売日];")
                           .arg(SqlQuoteList(items)),
                       [&](const RowCells& c) {
                         const std::int32_t kind = ShipmentKindAsRead(c.Int(0, "種別"));
                         if (!IsKind(kind, MovementKind::Shipment)) return;
                         SalesDataRecord s;
                         s.品番 = c.Text(0, "品番");
                         s.ID = c.Text(0, "ID");
                         s.種別 = kind;
                         s.出庫数 = c.Number(0, "出庫数");
                         s.振込金額 = c.Number(0, "振込金額");
                         s.粗利 = c.Number(0, "粗利");
                         s.手数料 = c.Number(0, "手数料");
                         s.出庫経費 = c.Number(0, "出庫経費");
                         s.原価 = c.Number(0, "原価");
                         out[FoldLetterCase(s.品番)].sales.push_back(std::move(s));
                       });
}

// Items per statement: keeps each IN list well below the engine's limits.
constexpr qsizetype kItemsPerRead = 400;

// Hands `take` the take-backs and the shipments (kind 出庫) of each item
// with a take-back among those `asked` names (of every item when it is
// null), as ReadTakeBackRows and ReadShipmentRows read them, a few hundred
// items per statement; when most items are asked, every take-back is read
// at once. `progress`, when given, is told the items with a take-back gone
// through of all, from none to all. False as soon as a read or `take`
// fails.
bool ForTakeBacksOfItems(const QStringList* asked, const std::function<void(std::size_t, std::size_t)>& progress,
                         const std::function<bool(const ItemMovementRecords&)>& take) {
  QHash<QString, ItemMovementRecords> rowsOf;
  QStringList items;
  // Each asked item once, however it is spelled.
  QSet<QString> wanted;
  QStringList once;
  if (asked)
    for (const QString& item : *asked)
      if (!wanted.contains(FoldLetterCase(item))) {
        wanted.insert(FoldLetterCase(item));
        once.append(item);
      }
  if (asked && !AskedForMostItems(once.size())) {
    for (qsizetype first = 0; first < once.size(); first += kItemsPerRead) {
      const QStringList some = once.mid(first, kItemsPerRead);
      if (!ReadTakeBackRows(&some, rowsOf, items)) return false;
    }
  } else {
    if (!ReadTakeBackRows(nullptr, rowsOf, items)) return false;
    if (asked) items.removeIf([&](const QString& item) { return !wanted.contains(FoldLetterCase(item)); });
  }
  const auto all = static_cast<std::size_t>(items.size());
  // The shipments a few hundred items per statement, each statement one
  // step of the progress.
  for (qsizetype first = 0; first < items.size(); first += kItemsPerRead) {
    if (progress) progress(static_cast<std::size_t>(first), all);
    const QStringList some = items.mid(first, kItemsPerRead);
    if (!ReadShipmentRows(some, rowsOf)) return false;
    for (const QString& item : some)
      if (const auto rows = rowsOf.constFind(FoldLetterCase(item)); !take(*rows)) return false;
  }
  if (progress) progress(all, all);
  return true;
}

}  // namespace

TakeBackOrderKey OrderKeyOf(const WarehousingHistoryRecord& takeBack) {
  return {takeBack.日付, takeBack.時刻, takeBack.通し番号, takeBack.ID};
}

bool TakeBackOrderBefore(const TakeBackOrderKey& a, const TakeBackOrderKey& b) {
  if (const int c = QString::compare(a.date, b.date, Qt::CaseSensitive)) return c < 0;
  const std::int32_t takeBack = Stored(MovementKind::TakeBack);
  const int ga = MovementDayGroup(!a.time.isEmpty(), false, takeBack);
  const int gb = MovementDayGroup(!b.time.isEmpty(), false, takeBack);
  if (ga != gb) return ga < gb;
  if (const int c = QString::compare(a.time, b.time, Qt::CaseSensitive)) return c < 0;
  const std::int32_t sa = IsUnsetInt(a.serial) ? INT32_MAX : a.serial;
  const std::int32_t sb = IsUnsetInt(b.serial) ? INT32_MAX : b.serial;
  if (sa != sb) return sa < sb;
  return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
}

bool TakeBackOrderBefore(const WarehousingHistoryRecord& a, const WarehousingHistoryRecord& b) {
  return TakeBackOrderBefore(OrderKeyOf(a), OrderKeyOf(b));
}

std::vector<TakeBackShare> TakeBackShares(const SalesDataRecord& shipment, const std::vector<double>& pieces) {
  std::vector<TakeBackShare> shares(pieces.size());
  const std::optional<Units> shipped = UnitsOf(shipment.出庫数, false);
  // 0.01 pieces or fewer share nothing out.
  if (!shipped || (*shipped >= -100 && *shipped <= 100)) return shares;
  const std::optional<Units> transfer = UnitsOf(shipment.振込金額, false);
  const std::optional<Units> profit = UnitsOf(shipment.粗利, false);
  const std::optional<Units> unitFee = UnitsOf(shipment.手数料, true);
  const std::optional<Units> expense = UnitsOf(shipment.出庫経費, true);
  const std::optional<Units> unitPrice = UnitsOf(shipment.販売価格, false);
  const std::optional<Units> itemCost = UnitsOf(shipment.原価, true);
  // A figure held but beyond the currency's range.
  const auto unreadable = [](double value, const std::optional<Units>& units) {
    return !IsUnsetDouble(value) && !units;
  };
  if (!unitFee || !expense || !itemCost || unreadable(shipment.振込金額, transfer) ||
      unreadable(shipment.粗利, profit))
    return shares;
  // The shipment's amounts, each worked out as every amount is; its price
  // shares nothing when it does not hold one.
  const std::optional<Units> fee = AmountOf(*unitFee, *shipped);
  const std::optional<Units> cost = AmountOf(*itemCost, *shipped);
  const std::optional<Units> price = unitPrice ? AmountOf(*unitPrice, *shipped) : std::nullopt;
  if (!fee || !cost) return shares;
  const bool feeSet = !IsUnsetDouble(shipment.手数料);
  const __int128 paid = transfer.value_or(0);

  Units before = 0;
  __int128 profitBefore = 0;  // the profit shares of the take-backs before
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::optional<Units> v = UnitsOf(pieces[i], false);
    if (!v) continue;
    const Units after = before + *v;
    const auto share = [&](__int128 total, Rounding rounding) {
      return PartOf(total, after, *shipped, rounding) - PartOf(total, before, *shipped, rounding);
    };
    const __int128 paidBack = share(paid, Rounding::Yen);
    const __int128 feeShare = share(*fee, Rounding::Yen);
    const __int128 costShare = share(*cost, Rounding::Amount);
    TakeBackShare& s = shares[i];
    if (transfer) s.paidBack = MoneyDouble(static_cast<Units>(paidBack));
    if (feeSet) s.fee = MoneyDouble(static_cast<Units>(feeShare));
    s.cost = MoneyDouble(static_cast<Units>(costShare));
    if (price) s.price = MoneyDouble(static_cast<Units>(share(*price, Rounding::Amount)));
    if (profit) {
      // The take-back of the last piece leaves the shipment −出庫経費; every
      // other one reverses what its own shares made.
      const bool last = HeldPieces(after, *shipped) == *shipped && HeldPieces(before, *shipped) != *shipped;
      const __int128 change = last ? -static_cast<__int128>(*expense) - *profit - profitBefore
                                   : -(paidBack - feeShare - costShare);
      if (InRange(change)) {
        s.profit = MoneyDouble(static_cast<Units>(change));
        profitBefore += change;
      }
    }
    before = after;
  }
  return shares;
}

std::vector<TakeBackShare> TakeBackSharesInOrder(const SalesDataRecord& shipment,
                                                 const std::vector<PiecesTakenBack>& takeBacks) {
  std::vector<std::size_t> order(takeBacks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return TakeBackOrderBefore(takeBacks[a].key, takeBacks[b].key);
  });
  std::vector<double> pieces;
  pieces.reserve(order.size());
  for (const std::size_t i : order) pieces.push_back(takeBacks[i].pieces);
  const std::vector<TakeBackShare> inOrder = TakeBackShares(shipment, pieces);
  std::vector<TakeBackShare> shares(takeBacks.size());
  for (std::size_t k = 0; k < order.size(); ++k) shares[order[k]] = inOrder[k];
  return shares;
}

std::vector<TakeBackRowShare> TakeBackSharesOf(const ItemMovementRecords& rows) {
  std::vector<TakeBackRowShare> out;
  if (std::none_of(rows.receipts.begin(), rows.receipts.end(), [](const WarehousingHistoryRecord& r) {
        return IsKind(r.種別, MovementKind::TakeBack);
      }))
    return out;
  const ItemTakeBacks takeBacks(rows);
  for (const SalesDataRecord& shipment : rows.sales) {
    if (!IsKind(shipment.種別, MovementKind::Shipment)) continue;
    std::vector<const WarehousingHistoryRecord*> own = takeBacks.TiedTo(shipment.ID);
    if (own.empty()) continue;
    std::stable_sort(own.begin(), own.end(), [](const WarehousingHistoryRecord* a, const WarehousingHistoryRecord* b) {
      return TakeBackOrderBefore(*a, *b);
    });
    std::vector<double> pieces;
    pieces.reserve(own.size());
    for (const WarehousingHistoryRecord* row : own) pieces.push_back(row->入庫数);
    const std::vector<TakeBackShare> shares = TakeBackShares(shipment, pieces);
    for (std::size_t i = 0; i < own.size(); ++i) out.push_back({own[i], shares[i]});
  }
  return out;
}

bool HoldsItsShare(const TakeBackRowShare& row) {
  return SameAmount(row.row->仕入, row.share.paidBack) && SameAmount(row.row->粗利, row.share.profit);
}

bool StoreTakeBackShares(const QString& goodsTurn) {
  const std::shared_ptr<const ItemMovementRecords> rows = ItemMovementsOf(goodsTurn);
  if (!rows) return false;
  PreparedRows prepared;
  return StoreSharesOf(*rows, prepared);
}

bool StoreEveryTakeBackShare(const std::function<void(std::size_t done, std::size_t all)>& progress) {
  PreparedRows prepared;
  return ForTakeBacksOfItems(nullptr, progress,
                             [&](const ItemMovementRecords& rows) { return StoreSharesOf(rows, prepared); });
}

bool StoreTakeBackSharesOfItems(const QStringList& goodsTurns) {
  if (goodsTurns.isEmpty()) return true;
  PreparedRows prepared;
  return ForTakeBacksOfItems(&goodsTurns, {},
                             [&](const ItemMovementRecords& rows) { return StoreSharesOf(rows, prepared); });
}

bool ReadTakeBackCosts(const QString& key, const QString& from,
                       const std::function<void(const QString& key, double amount)>& take) {
  struct TakeBack {
    QString key, item, id;
    double pieces, itemCost;
  };
  std::vector<TakeBack> takeBacks;
  // The items of the take-backs that may be tied to one of their shipments.
  QStringList items;
  QSet<QString> seen;
  if (!ReadQueryRows(TheDatabase(),
                     QStringLiteral("SELECT ") + key +
                         QStringLiteral(",[入庫履歴].[品番],[入庫履歴].[ID],[入庫履歴].[入庫数],[在庫データ].[原価] FROM ") +
                         from,
                     [&](const RowCells& row) {
                       TakeBack t{row.Text(0, 1), row.Text(0, 2), row.Text(0, 3), row.Number(0, 4), row.Number(0, 5)};
                       if (MayBeTakenBackFromAShipment(t.id) && !seen.contains(FoldLetterCase(t.item))) {
                         seen.insert(FoldLetterCase(t.item));
                         items.append(t.item);
                       }
                       takeBacks.push_back(std::move(t));
                     }))
    return false;
  QHash<QString, double> costOf;  // take-back ID -> its share of 出庫金額
  if (!items.isEmpty() && !ForTakeBacksOfItems(&items, {}, [&](const ItemMovementRecords& rows) {
        for (const TakeBackRowShare& row : TakeBackSharesOf(rows))
          if (!IsUnsetDouble(row.share.cost)) costOf.insert(row.row->ID, row.share.cost);
        return true;
      }))
    return false;
  for (const TakeBack& t : takeBacks) {
    if (IsUnsetDouble(t.itemCost) || IsUnsetDouble(t.pieces)) continue;
    const auto share = costOf.constFind(t.id);
    take(t.key, share != costOf.constEnd() ? *share : MoneyProduct(t.itemCost, t.pieces));
  }
  return true;
}

}  // namespace kv
