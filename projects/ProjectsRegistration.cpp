#include "ProjectsRegistration.h"

#include <memory>

#include "DialogRegistry.h"
#include "Kvdatabasedef.h"
#include "ProjectDialogs.h"
#include "ProjectRun.h"
#include "ProjectSchema.h"
#include "ProjectStore.h"
#include "ResistFrm.h"
#include "Stockfolderdef.h"

void kv::RegisterProjectsLibrary() {
  SetProjectFolderLookup([](const QString& symbol) {
    ProjectRecord record;
    return FindProject(symbol, record) ? record.Dir : QString();
  });
  // The upgrade step that introduces folder sets reloads the list of sets.
  SetFolderSetReloadHook([] { LoadFolderSets(); });
  RegisterDialogFactory(QStringLiteral("TAddAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TAddAnkenForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TChangeAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TChangeAnkenForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TRefAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TRefAnkenForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TResistForm"),
                        [](QWidget* parent) { return std::make_unique<TResistForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TPassChangeForm"),
                        [](QWidget* parent) { return std::make_unique<TPassChangeForm>(parent); });
  InstallLauncherRunHooks();
}
