// Dividing one set, cancelling the item's newest receiving row or shipment
// row the way the receiving panel writes them, and lowering its newest
// shipment the way the shipping window changes it.
#include "HistoryMovementWrites.h"
#include "MovementHelperOps.h"
#include "MovementKind.h"
#include "SalesDataList.h"
#include "SetDivideWrites.h"
#include "ShipmentWrites.h"
#include "StockRecord.h"
#include "WarehousingHistoryList.h"

namespace {

kvtest::HelperStep Divide(const QString& item, int) {
  kv::SetDivideRequest request;
  request.setGoodsTurn = item;
  request.quantity = 1;
  request.supplier = QStringLiteral("還元先");
  request.date = QStringLiteral("2024/05/01");
  request.time = QStringLiteral("120000");
  return kvtest::StepOf(kv::WriteSetDivide(request).outcome);
}

kvtest::HelperStep CancelReceipt(const QString& item, int) {
  WarehousingHistoryList rows;
  if (!rows.Query(item, false)) return kvtest::HelperStep::Failed;
  QString id;
  for (const WarehousingHistoryRecord& row : rows.Records())
    if (kv::IsKind(row.種別, kv::MovementKind::Receipt)) id = row.ID;
  return kvtest::StepOf(kv::DeleteReceivingRow(item, id, kv::MovementKind::Receipt));
}

kvtest::HelperStep CancelShipment(const QString& item, int) {
  SalesDataList rows;
  if (!rows.Query(item)) return kvtest::HelperStep::Failed;
  QString id;
  for (const SalesDataRecord& row : rows.Records())
    if (kv::IsKind(row.種別, kv::MovementKind::Shipment)) id = row.ID;
  StockRecord stock;
  return kvtest::StepOf(kv::DeleteSalesRow(item, id, stock));
}

// The item's newest shipment changed to 1 piece, as the shipping window
// changes a shipment.
kvtest::HelperStep LowerShipment(const QString& item, int) {
  SalesDataList rows;
  if (!rows.Query(item)) return kvtest::HelperStep::Failed;
  SalesDataRecord newest;
  for (const SalesDataRecord& row : rows.Records())
    if (kv::IsKind(row.種別, kv::MovementKind::Shipment)) newest = row;
  newest.出庫数 = 1;
  StockRecord stock;
  return kvtest::StepOf(kv::ChangeSalesRow(newest, stock));
}

const kvtest::HelperOperationRegistration divide("divide", &Divide);
const kvtest::HelperOperationRegistration cancelReceipt("cancel-receipt", &CancelReceipt);
const kvtest::HelperOperationRegistration cancelShipment("cancel-shipment", &CancelShipment);
const kvtest::HelperOperationRegistration lowerShipment("lower-shipment", &LowerShipment);

}  // namespace
