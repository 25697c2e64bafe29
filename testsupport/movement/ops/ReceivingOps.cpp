// The receiving panel's movements, written the way the panel writes them:
//   receive           a new item "<item>-<index>", 3 pieces
//   receive-set       a new set "<item>-<index>" of P001 × 2 and P002 × 1, received as it is
//   receive-composed  the same set collected from the stock of its parts, 1 set
//   change-rename     the item renamed to "<item>-R<index>" (from the name of the run before)
//                     with a new name and note
//   stock-add         1 piece added to the item
#include "MovementHelperOps.h"

#include "ClsStockDataList.h"
#include "ReceivingWrites.h"
#include "StockRecord.h"

namespace {

kvtest::HelperStep Step(const kv::ReceivingOutcome& outcome) { return kvtest::StepOf(outcome.result); }

kv::ReceivingEntry Entry(double quantity) {
  kv::ReceivingEntry entry;
  entry.supplier = QStringLiteral("仕入先A");
  entry.quantity = quantity;
  entry.time = QStringLiteral("101500");
  return entry;
}

StockRecord NewItem(const QString& item, int index, double quantity) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, QStringLiteral("%1-%2").arg(item, QString::number(index)));
  record.商品ID = QStringLiteral("G-%1-%2").arg(item, QString::number(index));
  record.商品名 = QStringLiteral("新しい商品");
  record.仕入 = 1000;
  record.原価 = 1000;
  record.仕入個数 = quantity;
  record.仕入日 = QStringLiteral("2024/05/01");
  record.初回仕入日 = record.仕入日;
  record.フォルダＩＤ = 0;
  record.販売価格 = record.振込金額 = record.手数料 = record.出庫経費 = 0;
  return record;
}

void AddParts(StockRecord& record) {
  const std::pair<const char*, double> parts[] = {{"P001", 2}, {"P002", 1}};
  int rank = 0;
  for (const auto& [goodsTurn, count] : parts) {
    StockSetPart part;
    part.親品番 = record.品番;
    part.子品番 = QString::fromLatin1(goodsTurn);
    part.個数 = count;
    part.順位 = rank++;
    record.setParts.push_back(part);
  }
  record.isSet = true;
}

kvtest::HelperStep Receive(const QString& item, int index) {
  StockRecord record = NewItem(item, index, 3);
  return Step(kv::ReceiveNewItem(record, Entry(3), kv::NewSetReceipt::Plain));
}

kvtest::HelperStep ReceiveSet(const QString& item, int index) {
  StockRecord record = NewItem(item, index, 2);
  AddParts(record);
  return Step(kv::ReceiveNewItem(record, Entry(2), kv::NewSetReceipt::Checked));
}

kvtest::HelperStep ReceiveComposed(const QString& item, int index) {
  StockRecord record = NewItem(item, index, 1);
  AddParts(record);
  return Step(kv::ReceiveNewItem(record, Entry(1), kv::NewSetReceipt::Composed));
}

kvtest::HelperStep ChangeRename(const QString& item, int index) {
  const QString from = index == 0 ? item : QStringLiteral("%1-R%2").arg(item, QString::number(index - 1));
  const StockRecord* listed = GlobalStockList.FindItem(from);
  if (!listed) return kvtest::HelperStep::Failed;
  StockRecord record = *listed;
  record.品番 = QStringLiteral("%1-R%2").arg(item, QString::number(index));
  record.商品名 = QStringLiteral("名前を変えた商品");
  record.備考 = QStringLiteral("変更 %1").arg(index);
  record.isSet = false;
  record.setParts.clear();
  return Step(kv::ChangeStock(record, from, Entry(kv::kUnsetDouble)));
}

kvtest::HelperStep StockAdd(const QString& item, int) {
  const StockRecord* listed = GlobalStockList.FindItem(item);
  if (!listed) return kvtest::HelperStep::Failed;
  StockRecord record = *listed;
  record.仕入日 = QStringLiteral("2024/05/02");
  return Step(kv::AddToStock(record, Entry(1), false));
}

const kvtest::HelperOperationRegistration receive("receive", &Receive);
const kvtest::HelperOperationRegistration receiveSet("receive-set", &ReceiveSet);
const kvtest::HelperOperationRegistration receiveComposed("receive-composed", &ReceiveComposed);
const kvtest::HelperOperationRegistration changeRename("change-rename", &ChangeRename);
const kvtest::HelperOperationRegistration stockAdd("stock-add", &StockAdd);

}  // namespace
