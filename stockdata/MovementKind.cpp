/*
 * Turns the kind number stored in a movement row into the kind it is read as and into its display
 * name.
 */
#include "MovementKind.h"

#include "UnsetMarkers.h"

QString kv::MovementKindName(MovementKind kind) {
  // A cast number may match no enumerator, such as 9; it falls past the switch to the empty text.
  switch (kind) {
    case MovementKind::Receipt: return QStringLiteral("入庫");
    case MovementKind::TakeBack: return QStringLiteral("取戻");
    case MovementKind::Shipment: return QStringLiteral("出庫");
    case MovementKind::Return: return QStringLiteral("返品");
    case MovementKind::StockTaking: return QStringLiteral("棚卸");
    case MovementKind::Composed: return QStringLiteral("合成");
    case MovementKind::Divided: return QStringLiteral("分解");
    case MovementKind::Part: return QStringLiteral("部品");
    case MovementKind::Restored: return QStringLiteral("還元");
  }
  return {};
}

QString kv::MovementKindText(std::int32_t stored, bool receivingSide) {
  // The side is checked first: 2 is 出庫 for a shipment but 不明 on the receiving side.
  if (receivingSide ? !IsReceivingKind(stored) : !IsShipmentKind(stored)) return QStringLiteral("不明");
  return MovementKindName(KindOfStored(stored));
}

std::int32_t kv::ReceivingKindAsRead(std::int32_t stored) {
  // A stored 2 or an unset number therefore reads as 0.
  const bool kept = IsKind(stored, MovementKind::TakeBack) || IsKind(stored, MovementKind::StockTaking) ||
                    IsKind(stored, MovementKind::Composed) || IsKind(stored, MovementKind::Restored);
  return kept ? stored : Stored(MovementKind::Receipt);
}

std::int32_t kv::ShipmentKindAsRead(std::int32_t stored) {
  // 0 is the receipt's number, so a shipment row holding it reads as 2, while 9 stays 9.
  return stored == 0 || IsUnsetInt(stored) ? Stored(MovementKind::Shipment) : stored;
}
