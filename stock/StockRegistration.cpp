#include "StockRegistration.h"

#include "Changerowsetfrm.h"
#include "ColumnNames.h"
#include "DialogRegistry.h"
#include "FormParams.h"
#include "Kvsetsdef.h"
#include "SearchFrm.h"
#include "Shipmentlistsettingfrm.h"
#include "SortSettings.h"
#include "StockListSettingFrm.h"
#include "StockRecord.h"
#include "Wshistorydef.h"

// Each dialog of this library that has an opener adds its factory here:
//   kv::RegisterDialogFactory(QStringLiteral("TSomeForm"), [](QWidget* parent) {
//     return std::make_unique<TSomeForm>(parent);
//   });
// and each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterStockLibrary() {
  // A sort setting asked for under a name never stored comes back cleared.
  FormParams::SetMissingNameRule<SortSetting>(
      [](SortSetting& setting) { SortSettingInit(setting); });
  // A stock record or an in/out row asked for under a name never stored
  // comes back marked as not found (its keys emptied, the rest kept).
  FormParams::SetMissingNameRule<StockRecord>(
      [](StockRecord& record) { StockRecordClearGoodsTurn(record); });
  FormParams::SetMissingNameRule<MovementRow>([](MovementRow& row) { MovementRowClearKeys(row); });
  // Windows below this library name columns by the user's display names.
  SetColumnNameProvider([](ColumnList list, const QString& key) {
    const auto& items = list == ColumnList::Stock ? StockListItems : ShipmentListItems;
    for (const ItemDef& item : items)
      if (item.key == key) return item.displayName;
    return QString();
  });
  // The dialogs opened on demand through their openers.
  RegisterDialogFactory(QStringLiteral("TChangeRowSetForm"),
                        [](QWidget* parent) { return std::make_unique<TChangeRowSetForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TStockListSettingForm"),
                        [](QWidget* parent) { return std::make_unique<TStockListSettingForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TShipmentListSettingForm"),
                        [](QWidget* parent) { return std::make_unique<TShipmentListSettingForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TSearchForm"),
                        [](QWidget* parent) { return std::make_unique<TSearchForm>(parent); });
}
