#pragma once

// What a take-back returns of the shipment it was written from.
//
// A shipment books totals that its pieces need not divide evenly (its
// 振込金額 and 粗利). Each take-back's share of such a total is worked out
// from the pieces the shipment's take-backs have returned before it and
// with it, in one order (TakeBackOrderBefore): the share of the pieces a..b
// of the shipment's J is round(total × b / J) − round(total × a / J), each
// rounded to a whole yen, a half away from zero (a shop pays back what it
// can pay: 8,333 over 7 pieces taken back 2, 3 and 2 returns 2,381, 3,571
// and 2,381), the whole shipment's J pieces carrying the whole total. So
// the take-backs of a shipment never return more than it booked, and the
// one that returns its last piece returns exactly the rest, fractions of a
// yen included, however the pieces came back.
//
// A take-back reverses what its shipment booked and nothing more: a total
// the shipment does not hold (an unset 振込金額 or 粗利) gives no share.
// Its 粗利 share is what it pays back less its shares of the shipment's fee
// (its 手数料 × J) and of the cost of goods the shipment booked (振込金額 −
// 手数料 × J − 出庫経費 − 粗利, an unset figure counting 0). 出庫経費, a cost
// of sending the goods, stays spent: so 粗利 = 振込金額 − 手数料 − 出庫経費 −
// 出庫金額 still holds after any take-back (to the yen its shares are
// rounded to), and a whole take-back leaves exactly 粗利 = −出庫経費.
//
// The take-back rows store their shares (仕入: what the take-back paid back
// of 振込金額; 粗利: the change of the profit, negative for a profit it
// reverses), and every reader sums those. Each write that changes a share
// stores them again for the whole shipment: a take-back registered or
// cancelled, a change of its shipment (its price, fee, 振込金額, 粗利 or
// 出庫数: the shares follow the shipment as it stands), and the refresh of
// the stored totals of a project an earlier rule wrote.

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

#include "UnsetMarkers.h"

struct SalesDataRecord;
struct WarehousingHistoryRecord;

namespace kv {

// The order in which a shipment's take-backs return its pieces: the in/out
// list's day order (日付, the day group, 時刻), then 通し番号, then ID.
bool TakeBackOrderBefore(const WarehousingHistoryRecord& a, const WarehousingHistoryRecord& b);

// What one take-back returns of its shipment's stored totals.
struct TakeBackShare {
  double paidBack = kUnsetDouble;  // of its 振込金額, stored as the take-back's 仕入
  double profit = kUnsetDouble;    // the change of its 粗利, stored as the take-back's 粗利

  bool operator==(const TakeBackShare&) const = default;
};

// The shares of the take-backs returning `pieces` (their 入庫数, in their
// order) of `shipment` (its 出庫数, 振込金額, 粗利, 手数料 and 出庫経費 count).
// A take-back without a quantity returns no piece and gets no share. None
// at all for a shipment whose 出庫数 is unset or within 0.01 of 0, or whose
// figures are beyond the currency's range.
std::vector<TakeBackShare> TakeBackShares(const SalesDataRecord& shipment, const std::vector<double>& pieces);

struct ItemMovementRecords;

// A take-back row of an item and the shares its shipment gives it.
struct TakeBackRowShare {
  const WarehousingHistoryRecord* row;
  TakeBackShare share;
};
// The shares of every take-back of `rows` tied to one of their shipments
// (kind 出庫), as those rows stand. A take-back tied to none keeps what it
// holds.
std::vector<TakeBackRowShare> TakeBackSharesOf(const ItemMovementRecords& rows);
// Whether the row stores its share (its 仕入 and 粗利, to the four decimals
// stored).
bool HoldsItsShare(const TakeBackRowShare& row);

// Stores the shares of every take-back of the item, as its rows stand now,
// where the stored ones differ, inside the caller's transaction. False when
// the rows cannot be read or an update is refused.
bool StoreTakeBackShares(const QString& goodsTurn);

// StoreTakeBackShares for every item with a take-back row, the rows of a
// few hundred items read at a time. `progress`, when given, is told the
// items gone through of all as it goes, from none to all. False when a read
// fails or an update is refused.
bool StoreEveryTakeBackShare(const std::function<void(std::size_t done, std::size_t all)>& progress = {});

}  // namespace kv
