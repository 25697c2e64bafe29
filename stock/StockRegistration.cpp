#include "StockRegistration.h"

#include "FormParams.h"
#include "SortSettings.h"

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
}
