#include "MainRegistration.h"

#include "DeliveryFrm.h"

// Each dialog of this library that has an opener adds its factory here:
//   kv::RegisterDialogFactory(QStringLiteral("TSomeForm"), [](QWidget* parent) {
//     return std::make_unique<TSomeForm>(parent);
//   });
// and each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule); each long-lived window
// its entry in the start-up window table.
void kv::RegisterMainLibrary() { kv::RegisterDeliveryForm(); }
