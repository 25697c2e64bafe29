// Entry of the main program.
#include <QApplication>

#include "AppEnvironment.h"
#include "ExchangeRegistration.h"
#include "FoundationRegistration.h"
#include "MainRegistration.h"
#include "ManageFrm.h"
#include "MastersRegistration.h"
#include "ProjectsRegistration.h"
#include "ReportsRegistration.h"
#include "StockRegistration.h"

namespace {

// Every library hands its dialogs and record rules to the foundation here,
// once, before any window exists. Lower libraries first.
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
  kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  kv::ApplyHouseFonts();
  RegisterLibraries();
  // The launcher is the program's first window; closing it ends the program.
  TManageForm launcher;
  QObject::connect(&launcher, &TManageForm::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
  launcher.show();
  app.exec();
  return 0;
}
