#include "TakeBackShares.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "ItemMovementRecords.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "RowStatements.h"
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
  for (const TakeBackRowShare& row : TakeBackSharesOf(*rows)) {
    if (HoldsItsShare(row)) continue;
    if (!prepared.ExecuteAccepted("UPDATE 入庫履歴 SET 粗利=?,仕入=? WHERE ID=?",
                                  {AmountValue(row.share.profit), AmountValue(row.share.paidBack),
                                   DbValue::Text(row.row->ID)}))
      return false;
  }
  return true;
}

bool StoreEveryTakeBackShare(const std::function<void(std::size_t done, std::size_t all)>& progress) {
  QStringList items;
  if (!ReadQueryRows(TheDatabase(),
                     QStringLiteral("SELECT DISTINCT 品番 FROM 入庫履歴 WHERE 種別=%1")
                         .arg(QString::number(Stored(MovementKind::TakeBack))),
                     [&](const RowCells& row) { items.append(row.Text(0, 1)); }))
    return false;
  const auto all = static_cast<std::size_t>(items.size());
  // Told every few items, so that a long pass is seen moving.
  constexpr std::size_t kProgressStep = 64;
  for (std::size_t i = 0; i < all; ++i) {
    if (progress && i % kProgressStep == 0) progress(i, all);
    if (!StoreTakeBackShares(items[static_cast<qsizetype>(i)])) return false;
  }
  if (progress) progress(all, all);
  return true;
}

}  // namespace kv
