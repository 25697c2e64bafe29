// Entry of the main program.
#include "AppEnvironment.h"
#include "ExchangeRegistration.h"
#include "FoundationRegistration.h"
#include "MainRegistration.h"
#include "MastersRegistration.h"
#include "ProjectsRegistration.h"
#include "QtTranslations.h"
#include "ReportsRegistration.h"
#include "StavrokStart.h"
#include "StockRegistration.h"
#include "SystemInfo.h"

namespace {

// Every library hands its dialogs, windows and record rules to the
// foundation here, once, before any window exists. Lower libraries first.
void RegisterLibraries() {
  kv::RegisterFoundationLibrary();
  kv::RegisterStockLibrary();
  kv::RegisterMastersLibrary();
  kv::RegisterProjectsLibrary();
  kv::RegisterMainLibrary();
  kv::RegisterReportsLibrary();
  kv::RegisterExchangeLibrary();
}

}  // namespace

int main(int argc, char** argv) {
  // One running copy per machine; another copy ends at once, silently.
  if (!kv::AcquireSingleInstance(kv::SingleInstanceLockPath())) return 0;
  // Logs that runs ending abnormally left behind; no other copy runs now.
  RemoveOldSessionLogs();
  kv::PrepareProcessEnvironment();
  kv::StavrokApplication app(argc, argv);
  kv::ApplyHouseFonts();
  const kv::QtTranslations translations = kv::InstallQtTranslations();
  RegisterLibraries();
  return kv::RunStavrok(app);
}
