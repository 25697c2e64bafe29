#include "ProjectsRegistration.h"

#include "ProjectSchema.h"
#include "Stockfolderdef.h"

// Each dialog of this library that has an opener adds its factory here:
//   kv::RegisterDialogFactory(QStringLiteral("TSomeForm"), [](QWidget* parent) {
//     return std::make_unique<TSomeForm>(parent);
//   });
// and each record type of this library that travels through FormParams its
// missing-name rule (FormParams::SetMissingNameRule). None is built yet.
void kv::RegisterProjectsLibrary() {
  // The upgrade step that introduces folder sets reloads the list of sets.
  kv::SetFolderSetReloadHook([] { LoadFolderSets(); });
}
