#pragma once

// What take-backs may take. A take-back (a receiving row of kind 取戻)
// brings pieces of one shipment (kind 出庫) back into stock; its ID is made
// from the shipment's ID (TakeBackRowId), so the shipment's take-backs are
// known without a column of their own. These bounds hold whatever is
// written, by this copy or another:
//
// - a shipment's take-backs hold no more pieces than the shipment;
// - an item's take-backs together hold no more pieces than its shipments
//   together: take-backs stored before the tie existed belong to no known
//   shipment and are bounded by this alone;
// - a take-back comes after its shipment in the item's history.
//
// A take-back beyond them is refused, and so is a shipment's cancellation
// or change that would leave one beyond them. The writers check again under
// the write lock, from the rows as stored then; the windows check before
// they ask, to tell the user early.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "RowStatements.h"
#include "UnsetMarkers.h"

struct SalesDataRecord;
struct WarehousingHistoryRecord;

namespace kv {

struct ItemMovementRecords;

// The ID of the take-back row numbered `serial` that takes back pieces of
// the shipment whose ID is `shipmentId`: a GUID in registry form made from
// both. A new GUID for a shipment without an ID.
QString TakeBackRowId(const QString& shipmentId, std::int32_t serial);
// Whether the take-back row with ID `takeBackId` and serial number `serial`
// was written from the shipment whose ID is `shipmentId` (never for a
// shipment without an ID).
bool TakenBackFrom(const QString& takeBackId, std::int32_t serial, const QString& shipmentId);
// Whether a take-back row with ID `takeBackId` may have been written from
// one of its item's shipments: its ID has the form TakeBackRowId gives a
// shipment with an ID. False for rows stored before take-backs were tied.
bool MayBeTakenBackFromAShipment(const QString& takeBackId);

// Whether `quantity` is more than `remaining`, to the four decimals a
// quantity is stored with.
bool TakeBackExceeds(double quantity, double remaining);

// The take-backs of one item as its rows stand (the rows must outlive it).
class ItemTakeBacks {
 public:
  explicit ItemTakeBacks(const ItemMovementRecords& rows);

  // The item's rows it was made from.
  const ItemMovementRecords& Rows() const { return rows_; }

  // The item's shipment (kind 出庫) with this ID; null when there is none.
  const SalesDataRecord* Shipment(const QString& id) const;
  // The item's shipment that `key` names as a write finds its stored row
  // (RowStatements.h), among the item's rows: by its ID where no other row
  // of the item holds it, else by its serial number under that ID; null
  // when no shipment is named alone. `unkeyed`, when given, tells whether
  // the key names no row of the item alone (rows hold it, but not one
  // alone) rather than none at all.
  const SalesDataRecord* Shipment(const MovementKey& key, bool* unkeyed = nullptr) const;
  // The take-back rows of that shipment, in history order.
  std::vector<const WarehousingHistoryRecord*> TiedTo(const QString& shipmentId) const;
  // The take-back rows that belong to none of the item's shipments.
  std::vector<const WarehousingHistoryRecord*> Untied() const;
  // Every take-back row of the item.
  std::vector<const WarehousingHistoryRecord*> All() const;
  // Σ 出庫数 of the item's shipments and Σ 入庫数 of its take-backs (an
  // unset quantity counts 0).
  double Shipped() const;
  double TakenBack() const;
  // What the shipment still holds: its 出庫数 less what its take-backs
  // hold, and no more than the item's shipments hold beyond all of its
  // take-backs; never below 0, and 0 for no such shipment.
  double Remaining(const QString& shipmentId) const;
  // The same of one of the item's shipments (one stored without an ID has
  // no take-backs of its own).
  double Remaining(const SalesDataRecord& shipment) const;

 private:
  const ItemMovementRecords& rows_;
  std::int64_t shipped_ = 0;    // ten-thousandths
  std::int64_t takenBack_ = 0;  // ten-thousandths
};

// Σ 入庫数 of these take-back rows (an unset quantity counts 0).
double TakeBackPieces(const std::vector<const WarehousingHistoryRecord*>& rows);

// What the item's shipment `shipmentId` still holds as its rows are stored
// now (ItemTakeBacks::Remaining); unset when they cannot be read.
double TakeBackRemaining(const QString& goodsTurn, const QString& shipmentId);

// Why a take-back is refused.
struct TakeBackRefusal {
  enum class Reason {
    None,
    ShipmentGone,  // the shipment is no longer stored
    Exceeds,       // more than the shipment still holds
    DatedBefore,   // dated before the shipment
    NoPieces,      // 0 pieces or fewer: a take-back returns pieces
    Unkeyed,       // the key names no shipment of the item alone, or another
                   // shipment of the item holds its ID (a take-back tied to
                   // it by that ID would be tied to both)
  };
  Reason reason = Reason::None;
  double remaining = kUnsetDouble;  // Exceeds: what the shipment still holds
  QString shipmentDate;             // DatedBefore: the shipment's 販売日
};

// The item's shipment a take-back from the movement `shipment` (its full
// key: ID and serial number, MovementKeys.h) comes back from, found among
// the item's rows as ItemTakeBacks::Shipment finds it; null, with `why`
// ShipmentGone (no shipment of the item is it) or Unkeyed (no key names it
// alone, or another shipment of the item holds its ID), when there is none
// to tie a take-back to. A shipment stored without an ID is found by its
// serial number; the write gives it an ID before it ties a take-back to it.
const SalesDataRecord* TakeBackShipment(const ItemTakeBacks& takeBacks, const MovementKey& shipment,
                                        TakeBackRefusal::Reason& why);

// Whether `quantity` pieces of the item's shipment `shipment` may be taken
// back on `date` ("yyyy/mm/dd"). An unset quantity or date is not judged
// (the shipment alone is).
TakeBackRefusal CheckTakeBack(const ItemTakeBacks& takeBacks, const MovementKey& shipment, double quantity,
                              const QString& date);
// The same from the item's rows as stored now; no refusal when they cannot
// be read (the write reads them again).
TakeBackRefusal CheckTakeBack(const QString& goodsTurn, const MovementKey& shipment, double quantity,
                              const QString& date);

// The time a take-back of `shipment` on `date` is written with: `time`,
// or none when the take-back is dated the shipment's day and its time would
// not put it after the shipment (a take-back without a time comes after
// every shipment of its day).
QString TakeBackTime(const SalesDataRecord& shipment, const QString& date, const QString& time);

// Why a shipment's cancellation or change is refused: the take-backs that
// depend on it.
struct ShipmentHold {
  enum class Reason {
    None,
    TakenBack,       // its take-backs hold more pieces than it would
    ItemTakenBack,   // the item's take-backs together would hold more than its shipments
    TakenBackEarlier,  // a take-back of it would come before it in the history
  };
  Reason reason = Reason::None;
  // TakenBack: what its take-backs hold and what it would hold;
  // ItemTakenBack: what every take-back of the item holds and what its
  // shipments would hold.
  double takenBack = 0;
  double holds = 0;
  // The take-backs concerned, in history order: its own, or for
  // ItemTakenBack those that belong to none of the item's shipments (every
  // take-back of the item when there are none such).
  std::vector<WarehousingHistoryRecord> takeBacks;
};

// Whether the item's row that `shipment` names (ItemTakeBacks::Shipment)
// may be cancelled (`changed` null) or become `changed` (its 出庫数 and 販売日
// count), with the item's rows as `takeBacks` gives them. A row that is no
// shipment (返品, 分解, 部品), no longer stored or not named alone holds
// nothing. A shipment stored without an ID has no take-backs of its own;
// the item's take-backs together still bound it.
ShipmentHold HoldOnShipment(const ItemTakeBacks& takeBacks, const MovementKey& shipment,
                            const SalesDataRecord* changed);
// The same from the item's rows as stored now; nothing held when they
// cannot be read (the write reads them again).
ShipmentHold HoldOnShipment(const QString& goodsTurn, const MovementKey& shipment, const SalesDataRecord* changed);

// What to tell the user when `hold` refuses the shipment's cancellation
// (`cancelling`) or change to `changed` (its 出庫数 and 販売日): the
// reason, the take-backs concerned (date, 入庫数, 通し番号; at most ten,
// then how many more) and what to do.
QString ShipmentHoldMessage(const ShipmentHold& hold, bool cancelling, const SalesDataRecord* changed = nullptr);

// A quantity as the take-back messages show it: as the column stores it
// (four decimals, rounded as the database rounds), with separators.
QString TakeBackQuantityText(double quantity);

}  // namespace kv
