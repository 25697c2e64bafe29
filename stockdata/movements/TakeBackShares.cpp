#include "TakeBackShares.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "ItemKeyFold.h"
#include "ItemMovementRecords.h"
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

// A whole yen in ten-thousandths: a take-back pays back, and takes off the
// profit, payable amounts.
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

// The part of `total` the first `pieces` of the shipment's `shipped` carry:
// total × pieces / shipped in whole yen, the pieces held within the
// shipment; all of the shipment's pieces carry all of it, fractions of a
// yen included, so the last take-back returns exactly the rest.
__int128 PartOf(__int128 total, Units pieces, Units shipped) {
  pieces = shipped > 0 ? std::clamp<Units>(pieces, 0, shipped) : std::clamp<Units>(pieces, shipped, 0);
  if (pieces == shipped) return total;
  return DivideHalfAway(total * pieces, static_cast<__int128>(shipped) * kYen) * kYen;
}

// A stored figure in units; 0 for none when `orZero`, else nothing.
std::optional<Units> UnitsOf(double value, bool orZero) {
  if (IsUnsetDouble(value)) return orZero ? std::optional<Units>(0) : std::nullopt;
  return MoneyUnits(value);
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
    if (!prepared.ExecuteAccepted("UPDATE 入庫履歴 SET 粗利=?,仕入=? WHERE ID=?",
                                  {AmountValue(row.share.profit), AmountValue(row.share.paidBack),
                                   DbValue::Text(row.row->ID)}))
      return false;
  }
  return true;
}

// The take-backs of every item, as ItemMovementsOf reads them (the same
// join, order and cell conversions) but only the columns the shares use, by
// the item number folded; `items` receives each item number once.
bool ReadTakeBackRows(QHash<QString, ItemMovementRecords>& out, QStringList& items) {
  if (!ReadQueryRows(TheDatabase(),
                     QStringLiteral("SELECT [入庫履歴].[品番],[入庫履歴].[ID],[入庫履歴].[通し番号],[入庫履歴].[種別],"
                                    "[入庫履歴].[日付],[入庫履歴].[時刻],[入庫履歴].[入庫数],[入庫履歴].[仕入],"
                                    "[入庫履歴].[粗利] FROM 在庫データ INNER JOIN 入庫履歴 "
                                    "ON [在庫データ].[品番]=[入庫履歴].[品番] WHERE [入庫履歴].[種別]=%1"
                                    " ORDER BY [入庫履歴].[日付], [入庫履歴].[時刻];")
                         .arg(QString::number(Stored(MovementKind::TakeBack))),
                     [&](const RowCells& c) {
                       WarehousingHistoryRecord r;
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
                     }))
    return false;
  return true;
}

// The shipments (kind 出庫) of these items into `out`, read as
// ReadTakeBackRows reads the take-backs.
bool ReadShipmentRows(const QStringList& items, QHash<QString, ItemMovementRecords>& out) {
  return ReadQueryRows(TheDatabase(),
                       QStringLiteral("SELECT [販売データ].[品番],[販売データ].[ID],[販売データ].[種別],"
                                      "[販売データ].[出庫数],[販売データ].[振込金額],[販売データ].[粗利],"
                                      "[販売データ].[手数料],[販売データ].[出庫経費] FROM 在庫データ INNER JOIN 販売データ "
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
                         out[FoldLetterCase(s.品番)].sales.push_back(std::move(s));
                       });
}

}  // namespace

bool TakeBackOrderBefore(const WarehousingHistoryRecord& a, const WarehousingHistoryRecord& b) {
  if (const int c = QString::compare(a.日付, b.日付, Qt::CaseSensitive)) return c < 0;
  const int ga = MovementDayGroup(!a.時刻.isEmpty(), false, a.種別);
  const int gb = MovementDayGroup(!b.時刻.isEmpty(), false, b.種別);
  if (ga != gb) return ga < gb;
  if (const int c = QString::compare(a.時刻, b.時刻, Qt::CaseSensitive)) return c < 0;
  const std::int32_t sa = IsUnsetInt(a.通し番号) ? INT32_MAX : a.通し番号;
  const std::int32_t sb = IsUnsetInt(b.通し番号) ? INT32_MAX : b.通し番号;
  if (sa != sb) return sa < sb;
  return QString::compare(a.ID, b.ID, Qt::CaseSensitive) < 0;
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
  if (!unitFee || !expense || (!IsUnsetDouble(shipment.振込金額) && !transfer) ||
      (!IsUnsetDouble(shipment.粗利) && !profit))
    return shares;
  // The fee of the whole shipment, worked out as every amount is
  // (MoneyProduct); the cost of goods the shipment booked is what its
  // figures leave for it.
  const std::optional<Units> fee = MoneyUnits(MoneyProduct(MoneyDouble(*unitFee), MoneyDouble(*shipped)));
  if (!fee) return shares;
  const __int128 paid = transfer.value_or(0);
  const std::optional<__int128> cost =
      profit ? std::optional<__int128>(paid - *fee - *expense - *profit) : std::nullopt;
  const bool profitShared = cost && InRange(*cost);

  Units before = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::optional<Units> v = UnitsOf(pieces[i], false);
    if (!v) continue;
    const Units after = before + *v;
    const auto share = [&](__int128 total) { return PartOf(total, after, *shipped) - PartOf(total, before, *shipped); };
    const __int128 paidBack = share(paid);
    if (transfer) shares[i].paidBack = MoneyDouble(static_cast<Units>(paidBack));
    if (profitShared) shares[i].profit = MoneyDouble(static_cast<Units>(share(*fee) + share(*cost) - paidBack));
    before = after;
  }
  return shares;
}

std::vector<TakeBackRowShare> TakeBackSharesOf(const ItemMovementRecords& rows) {
  std::vector<TakeBackRowShare> out;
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
  QHash<QString, ItemMovementRecords> rowsOf;
  QStringList items;
  if (!ReadTakeBackRows(rowsOf, items)) return false;
  const auto all = static_cast<std::size_t>(items.size());
  // The shipments a few hundred items per statement, each statement one
  // step of the progress.
  constexpr qsizetype kItemsPerRead = 400;
  PreparedRows prepared;
  for (qsizetype first = 0; first < items.size(); first += kItemsPerRead) {
    if (progress) progress(static_cast<std::size_t>(first), all);
    const QStringList some = items.mid(first, kItemsPerRead);
    if (!ReadShipmentRows(some, rowsOf)) return false;
    for (const QString& item : some)
      if (const auto rows = rowsOf.constFind(FoldLetterCase(item)); !StoreSharesOf(*rows, prepared)) return false;
  }
  if (progress) progress(all, all);
  return true;
}

}  // namespace kv
