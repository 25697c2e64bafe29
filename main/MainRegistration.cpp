#include "MainRegistration.h"

#include <memory>

#include "DialogRegistry.h"
#include "InventoryFrm.h"
#include "ReturnFrm.h"
#include "WarehousingRefFrm.h"

// Each dialog of this library that has an opener adds its factory here:
//   kv::RegisterDialogFactory(QStringLiteral("TSomeForm"), [](QWidget* parent) {
//     return std::make_unique<TSomeForm>(parent);
//   });
// and each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterMainLibrary() {
  kv::RegisterDialogFactory(QStringLiteral("TInventoryForm"), [](QWidget* parent) {
    return std::make_unique<TInventoryForm>(parent);
  });
  kv::RegisterDialogFactory(QStringLiteral("TReturnForm"), [](QWidget* parent) {
    return std::make_unique<TReturnForm>(parent);
  });
  kv::RegisterWarehousingRefForm();
}
