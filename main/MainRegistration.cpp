#include "MainRegistration.h"

#include <memory>

#include "MainFrm.h"
#include "StavrokStart.h"

// Each dialog of this library that has an opener adds its factory here:
//   kv::RegisterDialogFactory(QStringLiteral("TSomeForm"), [](QWidget* parent) {
//     return std::make_unique<TSomeForm>(parent);
//   });
// and each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule).
void kv::RegisterMainLibrary() {
  // The main window lives for the whole run; the project opening finds it
  // by its name "MainForm" and shows it modally.
  kv::RegisterLongLivedWindow(QStringLiteral("TMainForm"), [] { return std::make_unique<TMainForm>(); });
}
