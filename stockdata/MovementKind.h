#pragma once

// The kind of a movement row: the 種別 of 入庫履歴 (receiving side) and
// 販売データ (shipment side), by the number stored. The records keep the
// stored number as it was read (a number of no kind included); code that
// writes or asks for a kind names it here instead of writing the number.

#include <QString>

#include <cstdint>

namespace kv {

enum class MovementKind : std::int32_t {
  Receipt = 0,      // 入庫 (receiving side)
  TakeBack = 1,     // 取戻 (receiving side)
  Shipment = 2,     // 出庫
  Return = 3,       // 返品 (to the supplier)
  StockTaking = 4,  // 棚卸 (receiving side)
  Composed = 5,     // 合成: a set collected from its parts (receiving side)
  Divided = 6,      // 分解: a set taken apart
  Part = 7,         // 部品: a part put into a set
  Restored = 8,     // 還元: a part back from a divided set (receiving side)
};

// The number stored for the kind.
constexpr std::int32_t Stored(MovementKind kind) { return static_cast<std::int32_t>(kind); }
// The kind a stored number stands for, the number kept as it is (also one
// of no kind).
constexpr MovementKind KindOfStored(std::int32_t stored) { return static_cast<MovementKind>(stored); }
// Whether the stored number is that kind.
constexpr bool IsKind(std::int32_t stored, MovementKind kind) { return stored == Stored(kind); }

// The kinds of receiving-history rows: 入庫, 取戻, 棚卸, 合成, 還元.
constexpr bool IsReceivingKind(std::int32_t stored) {
  return IsKind(stored, MovementKind::Receipt) || IsKind(stored, MovementKind::TakeBack) ||
         IsKind(stored, MovementKind::StockTaking) || IsKind(stored, MovementKind::Composed) ||
         IsKind(stored, MovementKind::Restored);
}
// The kinds of shipment rows: 出庫, 返品, 分解, 部品.
constexpr bool IsShipmentKind(std::int32_t stored) {
  return IsKind(stored, MovementKind::Shipment) || IsKind(stored, MovementKind::Return) ||
         IsKind(stored, MovementKind::Divided) || IsKind(stored, MovementKind::Part);
}

// A row's place among the rows of its day in the in/out list: receipts
// without a time (0), rows with a time (1, by their time), shipments
// without a time (2), take-backs without a time (3). A take-back dated the
// day of its shipment is written without a time when its time would not
// put it after the shipment: it then comes after every shipment of the day.
constexpr int MovementDayGroup(bool timed, bool shipment, std::int32_t stored) {
  if (timed) return 1;
  if (shipment) return 2;
  return IsKind(stored, MovementKind::TakeBack) ? 3 : 0;
}

// The kind a stored row reads as. A receiving-history row: 取戻, 棚卸, 合成
// and 還元 as stored, every other number as 入庫. A shipment row: 0 or none
// as 出庫, every other number as stored.
std::int32_t ReceivingKindAsRead(std::int32_t stored);
std::int32_t ShipmentKindAsRead(std::int32_t stored);

// The kind's name: "入庫" … "還元"; empty for a number of no kind.
QString MovementKindName(MovementKind kind);
// The name as the in/out lists show it for a row of the receiving side or
// the shipment side; "不明" for a number that is no kind of that side.
QString MovementKindText(std::int32_t stored, bool receivingSide);

}  // namespace kv
