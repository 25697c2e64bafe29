// Entry of the main program.
#include "AppEnvironment.h"
#include "DisplayFonts.h"
#include "ProgramLibraries.h"
#include "QtTranslations.h"
#include "StavrokStart.h"
#include "SystemInfo.h"

int main(int argc, char** argv) {
  // One running copy per machine; another copy ends at once, silently.
  if (!kv::AcquireSingleInstance(kv::SingleInstanceLockPath())) return 0;
  // Logs that runs ending abnormally left behind; no other copy runs now.
  RemoveOldSessionLogs();
  kv::PrepareProcessEnvironment();
  kv::StavrokApplication app(argc, argv);
  kv::ApplyHouseFonts();
  const kv::QtTranslations translations = kv::InstallQtTranslations();
  kv::RegisterProgramLibraries();
  return kv::RunStavrok(app);
}
