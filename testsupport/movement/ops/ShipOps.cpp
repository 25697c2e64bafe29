// Shipping one piece of the item, the way the shipping window writes it.
#include "MovementHelperOps.h"

#include "ClsStockDataList.h"
#include "MovementKind.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "StockRecord.h"

namespace {

kvtest::HelperStep Ship(const QString& item, int index) {
  SalesDataRecord record;
  SalesDataRecordInitGoodsTurn(record, item);
  record.出庫数 = 1;
  // Runs rotate over three destinations: index 0, 1, 2, 3 gives 出庫先0, 出庫先1, 出庫先2, 出庫先0.
  record.出庫先 = QStringLiteral("出庫先%1").arg(index % 3);
  record.販売日 = QStringLiteral("2024/05/01");
  record.時刻 = QStringLiteral("120000");
  record.種別 = kv::Stored(kv::MovementKind::Shipment);
  // An item missing from the loaded list keeps the cost set by the init, and the write is still
  // tried.
  if (const StockRecord* listed = GlobalStockList.FindItem(item)) record.原価 = listed->原価;
  StockRecord stock;
  return kvtest::StepOf(kv::AddSalesRow(record, stock));
}

const kvtest::HelperOperationRegistration reg("ship", &Ship);

}  // namespace
