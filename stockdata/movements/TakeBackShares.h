#pragma once

// What a take-back returns of the shipment it was written from.
//
// A shipment of J pieces books amounts that its pieces need not divide
// evenly: what it was paid (振込金額), its fee (手数料 × J), the cost of its
// goods (出庫金額 = 原価 × J at the item's 原価 of today) and its price as an
// amount (販売価格 × J). One rule shares every one of them among the
// shipment's take-backs, from the pieces returned before each and with it,
// in one order (TakeBackOrderBefore): of an amount A, the first p pieces
// carry C(p) = A × p / J, p held within 0..J, rounded once, a half away from
// zero (to whole yen for what is paid, 振込金額 and the fee: a shop pays
// back what it can pay; to the currency's four decimals for what is worked
// out, 出庫金額 and 販売価格) and held between 0 and A; all J pieces carry
// A itself. Pieces a..b take C(b) − C(a). So no share passes its shipment's
// amount or has the other sign, the take-back of the last piece takes
// exactly the rest, and the pieces all back leave nothing of any amount
// (8,333 over 7 pieces taken back 2, 3 and 2 pays back 2,381, 3,571 and
// 2,381; 10.75 over 50 pieces taken back 49 and 1 pays back 10.75 and 0).
//
// A take-back's 粗利 is the change of the profit its own shares make: −(its
// share of 振込金額 − its share of the fee − its share of 出庫金額), so each
// take-back row adds up as a shipment row does (粗利 = 振込金額 − 手数料 −
// 出庫金額, its figures negative). The take-back of the shipment's last
// piece takes the rest of the shipment's 粗利 instead, so that the
// shipment's 粗利 and its take-backs' together leave −出庫経費 (a cost of
// sending the goods, which stays spent), whatever the shipment's 粗利 was
// stored as. A figure the shipment does not hold (an unset 振込金額 or 粗利)
// gives no share of it; an unset fee or 原価 counts 0 in the profit.
//
// The take-back rows store what they paid back (仕入) and their 粗利; the
// other shares are worked out from the rows wherever they are needed (the
// in/out list, the item's sums, the summaries), by this same rule. Each
// write that changes a share stores the stored ones again for the whole
// item: a take-back registered or cancelled, a change of its shipment (its
// price, fee, 振込金額, 粗利 or 出庫数: the shares follow the shipment as it
// stands), the item's totals stored again (its 原価 may have changed), and
// the refresh of the stored totals of a project an earlier rule wrote.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "UnsetMarkers.h"

struct SalesDataRecord;
struct WarehousingHistoryRecord;

namespace kv {

// What the order of a shipment's take-backs reads of one of them.
struct TakeBackOrderKey {
  QString date;  // 日付
  QString time;  // 時刻
  std::int32_t serial = kUnsetInt;  // 通し番号
  QString id;
};
TakeBackOrderKey OrderKeyOf(const WarehousingHistoryRecord& takeBack);

// The order in which a shipment's take-backs return its pieces: the in/out
// list's day order (日付, the day group, 時刻), then 通し番号, then ID.
bool TakeBackOrderBefore(const TakeBackOrderKey& a, const TakeBackOrderKey& b);
bool TakeBackOrderBefore(const WarehousingHistoryRecord& a, const WarehousingHistoryRecord& b);

// What one take-back returns of its shipment's amounts.
struct TakeBackShare {
  double paidBack = kUnsetDouble;  // of its 振込金額, stored as the take-back's 仕入
  double profit = kUnsetDouble;    // the change of its 粗利, stored as the take-back's 粗利
  // Worked out where they are needed, never stored: of its fee (手数料 × J;
  // none without a 手数料), of its 出庫金額 (原価 × J) and of its 販売価格 as
  // an amount (販売価格 × J; none without a 販売価格).
  double fee = kUnsetDouble;
  double cost = kUnsetDouble;
  double price = kUnsetDouble;

  bool operator==(const TakeBackShare&) const = default;
};

// The shares of the take-backs returning `pieces` (their 入庫数, in their
// order) of `shipment` (its 出庫数, 振込金額, 粗利, 手数料, 出庫経費, 販売価格
// and 原価 count). A take-back without a quantity returns no piece and gets
// no share. None at all for a shipment whose 出庫数 is unset or within 0.01
// of 0, or whose figures are beyond the currency's range.
std::vector<TakeBackShare> TakeBackShares(const SalesDataRecord& shipment, const std::vector<double>& pieces);

// A take-back as its shipment's shares read it: its place in the order of
// the shipment's take-backs and the pieces it returns (入庫数).
struct PiecesTakenBack {
  TakeBackOrderKey key;
  double pieces = kUnsetDouble;
};
// TakeBackShares of the shipment's take-backs `takeBacks`, given in any
// order: each share at its take-back's index, worked out in their order.
std::vector<TakeBackShare> TakeBackSharesInOrder(const SalesDataRecord& shipment,
                                                 const std::vector<PiecesTakenBack>& takeBacks);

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
// The same for the items `goodsTurns` names.
bool StoreTakeBackSharesOfItems(const QStringList& goodsTurns);

// What the take-backs a summary counts take off the 出庫金額 of the
// shipments: each its share of its shipment's (TakeBackShare::cost), or,
// tied to none of its item's shipments (stored before the tie existed), its
// pieces × 原価 (kv::MoneyProduct); none without the item's 原価 or without
// pieces, as a shipment's 原価 × 出庫数 is none then. The take-backs are the
// rows of `from` (the text after FROM: 在庫データ and 入庫履歴 joined, with
// the caller's conditions), each handed to `take` with the text of `key`
// (an expression of the caller's) and its amount; those without one are
// left out. The take-backs and shipments of their items are read a few
// hundred items per statement. False when a read fails.
bool ReadTakeBackCosts(const QString& key, const QString& from,
                       const std::function<void(const QString& key, double amount)>& take);

}  // namespace kv
