/*
 * Decides from an item's stored sales and receipt rows how many pieces may still be taken back,
 * and whether a shipment may be cancelled or changed despite its take-backs. ItemTakeBacks reads
 * the rows by reference and sums both sides once. CheckTakeBack and HoldOnShipment judge from it,
 * one for a new take-back, the other for a changed shipment. Their overloads taking an item number
 * load the rows through ItemMovementsOf first and report no objection when that fails. Sums are
 * kept as whole ten-thousandths, so that limits compare exactly.
 */
#include "TakeBackBounds.h"

#include <QUuid>

#include <algorithm>
#include <optional>

#include "ColumnNames.h"
#include "ItemMovementRecords.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "RowStatements.h"
#include "SalesDataList.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"

namespace kv {

namespace {

// A quantity in ten-thousandths, the four decimals it is stored with; an
// unset one counts 0.
std::int64_t Units(double quantity) {
  // A quantity MoneyUnits has no value for also counts 0, so one such row leaves the other rows'
  // sum usable.
  return IsUnsetDouble(quantity) ? 0 : MoneyUnits(quantity).value_or(0);
}

bool IsTakeBack(const WarehousingHistoryRecord& row) { return IsKind(row.種別, MovementKind::TakeBack); }

bool TiedTo(const WarehousingHistoryRecord& takeBack, const QString& shipmentId) {
  return TakenBackFrom(takeBack.ID, takeBack.通し番号, shipmentId);
}

// Rows of the in/out list, for its day order.
MovementRow ShipmentRowAt(const SalesDataRecord& shipment, const QString& date, const QString& time) {
  // Date and time are passed apart from the shipment, so that a planned date can be tried with the
  // stored row's kind.
  MovementRow row;
  row.Side = 1;
  row.種別 = shipment.種別;
  row.日付 = date;
  row.時刻 = time;
  return row;
}
MovementRow TakeBackRowAt(const QString& date, const QString& time) {
  MovementRow row;
  row.Side = 0;
  row.種別 = Stored(MovementKind::TakeBack);
  row.日付 = date;
  row.時刻 = time;
  return row;
}

// Copied because the pointers lead into rows that the caller's shared pointer may release before
// the ShipmentHold is used.
std::vector<WarehousingHistoryRecord> Copies(const std::vector<const WarehousingHistoryRecord*>& rows) {
  std::vector<WarehousingHistoryRecord> out;
  out.reserve(rows.size());
  for (const WarehousingHistoryRecord* row : rows) out.push_back(*row);
  return out;
}

}  // namespace

QString TakeBackRowId(const QString& shipmentId, std::int32_t serial) {
  // Without this, the hashed name would be only "/" and the serial number, the same for every
  // shipment stored without an ID.
  if (shipmentId.isEmpty()) return NewRowId();
  // The name space of take-back row IDs; any fixed GUID serves.
  static const QUuid space(QStringLiteral("{6B1E4A52-93C7-4D0F-8A2E-5F3C1D7B9E64}"));
  // The same shipment ID and serial number must give the same text again, as TakenBackFrom
  // recomputes it and compares exactly. The name space, the separator, the braces and the upper
  // case are therefore part of the stored form: changing one unties the take-backs already stored.
  // The serial number keeps several take-backs of one shipment apart.
  return QUuid::createUuidV5(space, shipmentId + QLatin1Char('/') + QString::number(serial))
      .toString(QUuid::WithBraces)
      .toUpper();
}

bool TakenBackFrom(const QString& takeBackId, std::int32_t serial, const QString& shipmentId) {
  return !shipmentId.isEmpty() && MayBeTakenBackFromAShipment(takeBackId) &&
         takeBackId == TakeBackRowId(shipmentId, serial);
}

bool MayBeTakenBackFromAShipment(const QString& takeBackId) {
  // A name-based (SHA-1) GUID; every other ID fails the comparison above.
  return QUuid::fromString(takeBackId).version() == QUuid::Sha1;
}

bool TakeBackExceeds(double quantity, double remaining) {
  if (IsUnsetDouble(quantity) || IsUnsetDouble(remaining)) return false;
  const std::optional<std::int64_t> q = MoneyUnits(quantity), r = MoneyUnits(remaining);
  // With 2 remaining, 2.0001 is 20001 units against 20000 and exceeds, while 2.00001 rounds to
  // 20000 and does not. The plain doubles are compared only when one of them has no value in
  // units.
  return q && r ? *q > *r : quantity > remaining;
}

// The sums are taken once here and do not follow later changes to the rows. Sales rows of other
// kinds than a shipment add nothing to shipped_.
ItemTakeBacks::ItemTakeBacks(const ItemMovementRecords& rows) : rows_(rows) {
  for (const SalesDataRecord& s : rows_.sales)
    if (IsKind(s.種別, MovementKind::Shipment)) shipped_ += Units(s.出庫数);
  for (const WarehousingHistoryRecord& r : rows_.receipts)
    if (IsTakeBack(r)) takenBack_ += Units(r.入庫数);
}

// Gives the first match when several shipments share the ID; the overload taking a key is the one
// that notices sharing.
const SalesDataRecord* ItemTakeBacks::Shipment(const QString& id) const {
  if (id.isEmpty()) return nullptr;
  for (const SalesDataRecord& s : rows_.sales)
    if (s.ID == id && IsKind(s.種別, MovementKind::Shipment)) return &s;
  return nullptr;
}

// Tries the ID first, then the serial number. If two rows hold ID A with serials 5 and 6, the key
// A/6 is ambiguous by ID but finds the second row by serial, whereas A without a serial gives null
// and sets `unkeyed`.
const SalesDataRecord* ItemTakeBacks::Shipment(const MovementKey& key, bool* unkeyed) const {
  if (unkeyed) *unkeyed = false;
  // The one row of the item `named` accepts; null for none or several
  // (`several` then set).
  const auto only = [this](const auto& named, bool& several) -> const SalesDataRecord* {
    const SalesDataRecord* found = nullptr;
    several = false;
    for (const SalesDataRecord& s : rows_.sales) {
      if (!named(s)) continue;
      if (found) {
        several = true;
        return nullptr;
      }
      found = &s;
    }
    return found;
  };
  bool sharedId = false;
  const SalesDataRecord* row =
      key.id.isEmpty() ? nullptr : only([&](const SalesDataRecord& s) { return s.ID == key.id; }, sharedId);
  if (!row) {
    // No ID, or one other rows of the item hold too: the serial number
    // tells, of a row stored under that ID.
    if (IsUnsetInt(key.serial)) {
      if (unkeyed) *unkeyed = key.id.isEmpty() || sharedId;
      return nullptr;
    }
    bool sharedSerial = false;
    row = only([&](const SalesDataRecord& s) { return s.通し番号 == key.serial; }, sharedSerial);
    if (sharedSerial && unkeyed) *unkeyed = true;
    // The serial number alone is not enough: if row 7 is stored under ID B, the key A/7 must not
    // reach it. A key without an ID matches only a row without one.
    if (!row || row->ID != key.id) return nullptr;
  }
  // The kind is tested last, on the row found, so rows of other kinds also count when deciding
  // whether an ID or serial number is shared.
  return IsKind(row->種別, MovementKind::Shipment) ? row : nullptr;
}

std::vector<const WarehousingHistoryRecord*> ItemTakeBacks::TiedTo(const QString& shipmentId) const {
  std::vector<const WarehousingHistoryRecord*> out;
  for (const WarehousingHistoryRecord& r : rows_.receipts)
    if (IsTakeBack(r) && kv::TiedTo(r, shipmentId)) out.push_back(&r);
  return out;
}

std::vector<const WarehousingHistoryRecord*> ItemTakeBacks::Untied() const {
  std::vector<const WarehousingHistoryRecord*> out;
  for (const WarehousingHistoryRecord& r : rows_.receipts) {
    if (!IsTakeBack(r)) continue;
    // Tested against the shipments present now, so a take-back whose shipment is no longer among
    // the rows counts as untied too.
    const bool tied = std::any_of(rows_.sales.begin(), rows_.sales.end(), [&](const SalesDataRecord& s) {
      return IsKind(s.種別, MovementKind::Shipment) && kv::TiedTo(r, s.ID);
    });
    if (!tied) out.push_back(&r);
  }
  return out;
}

std::vector<const WarehousingHistoryRecord*> ItemTakeBacks::All() const {
  std::vector<const WarehousingHistoryRecord*> out;
  for (const WarehousingHistoryRecord& r : rows_.receipts)
    if (IsTakeBack(r)) out.push_back(&r);
  return out;
}

double ItemTakeBacks::Shipped() const { return MoneyDouble(shipped_); }
double ItemTakeBacks::TakenBack() const { return MoneyDouble(takenBack_); }

double ItemTakeBacks::Remaining(const QString& shipmentId) const {
  const SalesDataRecord* shipment = Shipment(shipmentId);
  return shipment ? Remaining(*shipment) : 0;
}

double ItemTakeBacks::Remaining(const SalesDataRecord& shipment) const {
  std::int64_t own = Units(shipment.出庫数);
  for (const WarehousingHistoryRecord* r : TiedTo(shipment.ID)) own -= Units(r->入庫数);
  // With shipments of 5 and 3 and one untied take-back of 6, the shipment of 5 has no take-backs
  // of its own, yet only min(5, 8 - 6) = 2 pieces remain.
  return MoneyDouble(std::max<std::int64_t>(0, std::min(own, shipped_ - takenBack_)));
}

double TakeBackPieces(const std::vector<const WarehousingHistoryRecord*>& rows) {
  std::int64_t units = 0;
  for (const WarehousingHistoryRecord* r : rows) units += Units(r->入庫数);
  return MoneyDouble(units);
}

double TakeBackRemaining(const QString& goodsTurn, const QString& shipmentId) {
  const std::shared_ptr<const ItemMovementRecords> rows = ItemMovementsOf(goodsTurn);
  // Unset rather than 0 keeps unreadable rows apart from a shipment with nothing left;
  // TakeBackExceeds does not judge an unset value.
  return rows ? ItemTakeBacks(*rows).Remaining(shipmentId) : kUnsetDouble;
}

const SalesDataRecord* TakeBackShipment(const ItemTakeBacks& takeBacks, const MovementKey& shipment,
                                        TakeBackRefusal::Reason& why) {
  bool unkeyed = false;
  const SalesDataRecord* found = takeBacks.Shipment(shipment, &unkeyed);
  if (!found) {
    why = unkeyed ? TakeBackRefusal::Reason::Unkeyed : TakeBackRefusal::Reason::ShipmentGone;
    return nullptr;
  }
  // A take-back is tied to its shipment by the shipment's ID among the
  // item's shipments: another of them under the same ID would take its
  // take-backs as its own.
  if (!found->ID.isEmpty() && std::any_of(takeBacks.Rows().sales.begin(), takeBacks.Rows().sales.end(),
                                          [&](const SalesDataRecord& s) {
                                            // Comparing addresses works because `found` points
                                            // into this same vector. The check is needed even
                                            // after a successful lookup, since a serial number can
                                            // single out a row whose ID another shipment shares.
                                            return &s != found && s.ID == found->ID &&
                                                   IsKind(s.種別, MovementKind::Shipment);
                                          })) {
    why = TakeBackRefusal::Reason::Unkeyed;
    return nullptr;
  }
  why = TakeBackRefusal::Reason::None;
  return found;
}

// The first objection wins: the quantity itself, then the shipment, the date, and last the
// remaining pieces. Zero pieces are thus reported as NoPieces even when the shipment is gone too.
// A date equal to the shipment's passes; TakeBackTime settles the order within that day.
TakeBackRefusal CheckTakeBack(const ItemTakeBacks& takeBacks, const MovementKey& key, double quantity,
                              const QString& date) {
  TakeBackRefusal refusal;
  TakeBackRefusal::Reason why = TakeBackRefusal::Reason::None;
  const SalesDataRecord* shipment = TakeBackShipment(takeBacks, key, why);
  if (!IsUnsetDouble(quantity) && (quantity <= 0 || MoneyUnits(quantity).value_or(1) <= 0)) {
    // Pieces as stored, to four decimals: 0.00001 is none. A quantity
    // beyond what the column holds is more than any shipment holds.
    refusal.reason = TakeBackRefusal::Reason::NoPieces;
  } else if (!shipment) {
    refusal.reason = why;
  } else if (!date.isEmpty() && QString::compare(date, shipment->販売日, Qt::CaseSensitive) < 0) {
    // Dates compare as the history orders them.
    refusal.reason = TakeBackRefusal::Reason::DatedBefore;
    refusal.shipmentDate = shipment->販売日;
  } else if (const double remaining = takeBacks.Remaining(*shipment); TakeBackExceeds(quantity, remaining)) {
    refusal.reason = TakeBackRefusal::Reason::Exceeds;
    refusal.remaining = remaining;
  }
  return refusal;
}

TakeBackRefusal CheckTakeBack(const QString& goodsTurn, const MovementKey& shipment, double quantity,
                              const QString& date) {
  const std::shared_ptr<const ItemMovementRecords> rows = ItemMovementsOf(goodsTurn);
  if (!rows) return {};
  return CheckTakeBack(ItemTakeBacks(*rows), shipment, quantity, date);
}

// For a shipment at 150000, a take-back at 090000 on the same day would sort before it, so it gets
// no time. On another day the time is kept as given.
QString TakeBackTime(const SalesDataRecord& shipment, const QString& date, const QString& time) {
  if (date != shipment.販売日 ||
      MovementRowDayOrderBefore(ShipmentRowAt(shipment, shipment.販売日, shipment.時刻), TakeBackRowAt(date, time)))
    return time;
  return QString();
}

ShipmentHold HoldOnShipment(const ItemTakeBacks& takeBacks, const MovementKey& key,
                            const SalesDataRecord* changed) {
  ShipmentHold hold;
  const SalesDataRecord* shipment = takeBacks.Shipment(key);
  if (!shipment) return hold;
  const std::int64_t before = Units(shipment->出庫数);
  // A cancellation is judged as a change to 0 pieces.
  const std::int64_t after = changed ? Units(changed->出庫数) : 0;
  const std::vector<const WarehousingHistoryRecord*> own = takeBacks.TiedTo(shipment->ID);
  const double ownPieces = TakeBackPieces(own);
  // If 3 pieces came back, changing 5 to 4 passes here and 5 to 2 is held. A shipment without
  // take-backs of its own is left to the item-wide test below.
  if (!own.empty() && after < Units(ownPieces)) {
    hold.reason = ShipmentHold::Reason::TakenBack;
    hold.takenBack = ownPieces;
    hold.holds = MoneyDouble(after);
    hold.takeBacks = Copies(own);
    return hold;
  }
  const std::int64_t shippedAfter = Units(takeBacks.Shipped()) - before + after;
  // With shipments of 5 and 3 and 6 pieces taken back, changing 5 to 2 leaves 8 - 5 + 2 = 5 and is
  // held. Only a decrease is tested, so an item already over the limit can still have a shipment
  // raised or redated.
  if (after < before && shippedAfter < Units(takeBacks.TakenBack())) {
    hold.reason = ShipmentHold::Reason::ItemTakenBack;
    hold.takenBack = takeBacks.TakenBack();
    hold.holds = MoneyDouble(shippedAfter);
    const std::vector<const WarehousingHistoryRecord*> untied = takeBacks.Untied();
    hold.takeBacks = Copies(untied.empty() ? takeBacks.All() : untied);
    return hold;
  }
  if (changed && changed->販売日 != shipment->販売日) {
    const MovementRow moved = ShipmentRowAt(*shipment, changed->販売日, changed->時刻);
    std::vector<const WarehousingHistoryRecord*> earlier;
    // Collects the take-backs that would not sort strictly after the shipment at its new date and
    // time.
    for (const WarehousingHistoryRecord* r : own)
      if (!MovementRowDayOrderBefore(moved, TakeBackRowAt(r->日付, r->時刻))) earlier.push_back(r);
    if (!earlier.empty()) {
      hold.reason = ShipmentHold::Reason::TakenBackEarlier;
      hold.takenBack = ownPieces;
      hold.holds = MoneyDouble(after);
      hold.takeBacks = Copies(earlier);
    }
  }
  return hold;
}

ShipmentHold HoldOnShipment(const QString& goodsTurn, const MovementKey& shipment, const SalesDataRecord* changed) {
  const std::shared_ptr<const ItemMovementRecords> rows = ItemMovementsOf(goodsTurn);
  if (!rows) return {};
  return HoldOnShipment(ItemTakeBacks(*rows), shipment, changed);
}

QString TakeBackQuantityText(double quantity) {
  // The quantity as the column keeps it (four decimals, rounded as the
  // database rounds): what a question names is what is stored.
  return AddThousandsSeparators(FormatNumber(MoneyRounded(quantity), 4, 1, true)).toQString();
}

namespace {

QString MoveName(const char* key) { return ColumnDisplayName(ColumnList::Shipment, QString::fromUtf8(key)); }

// The take-backs, one line each, at most ten, then how many more.
QString TakeBackLines(const std::vector<WarehousingHistoryRecord>& rows) {
  constexpr std::size_t kShown = 10;
  const QString quantity = MoveName("入庫数");
  const QString serial = MoveName("通し番号");
  QStringList lines;
  // Twelve take-backs give ten lines and a closing line that counts the other 2.
  for (std::size_t i = 0; i < rows.size() && i < kShown; ++i) {
    const WarehousingHistoryRecord& r = rows[i];
    QString line = QStringLiteral("・%1 取戻 %2[%3]").arg(r.日付, quantity, TakeBackQuantityText(r.入庫数));
    if (!IsUnsetInt(r.通し番号)) line += QStringLiteral(" %1[%2]").arg(serial, QString::number(r.通し番号));
    lines << line;
  }
  if (rows.size() > kShown)
    lines << QStringLiteral("・ほか%1件").arg(QString::number(static_cast<qsizetype>(rows.size() - kShown)));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

// `cancelling` and `changed` should match the call that produced `hold`. The values go into one
// arg() call each, which replaces all places in a single pass, so a percent sign inside an
// inserted text is not expanded again.
QString ShipmentHoldMessage(const ShipmentHold& hold, bool cancelling, const SalesDataRecord* changed) {
  const QString lines = TakeBackLines(hold.takeBacks);
  const QString shipped = MoveName("出庫数");
  const QString undo = QStringLiteral("先に取戻処理で取戻を取り消してください。");
  switch (hold.reason) {
    case ShipmentHold::Reason::None:
      break;
    case ShipmentHold::Reason::TakenBack:
      if (cancelling)
        return QStringLiteral("この出庫には取戻があります。取戻のある出庫は取り消せません。\n%1\n%2").arg(lines, undo);
      return QStringLiteral("この出庫から取戻された数[%1]より%2[%3]が小さくなります。\n%4\n%2は取戻された数以上に設定してください。")
          .arg(TakeBackQuantityText(hold.takenBack), shipped, TakeBackQuantityText(hold.holds), lines);
    case ShipmentHold::Reason::ItemTakenBack:
      return QStringLiteral("%1と、この在庫の取戻の合計[%2]が出庫の合計[%3]を超えます。\n%4\n%5")
          .arg(cancelling ? QStringLiteral("この出庫を取り消す") : shipped + QStringLiteral("を変更する"),
               TakeBackQuantityText(hold.takenBack), TakeBackQuantityText(hold.holds), lines, undo);
    case ShipmentHold::Reason::TakenBackEarlier:
      return QStringLiteral("%1[%2]では、この出庫の取戻が出庫より前になります。\n%3\n%1は取戻の日付以前に設定してください。")
          .arg(MoveName("販売日"), changed ? changed->販売日 : QString(), lines);
  }
  return QString();
}

}  // namespace kv
