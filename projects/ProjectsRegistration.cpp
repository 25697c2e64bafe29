#include "ProjectsRegistration.h"

#include <memory>

#include "DialogRegistry.h"
#include "Kvdatabasedef.h"
#include "ProjectDialogs.h"
#include "ProjectStore.h"

void kv::RegisterProjectsLibrary() {
  SetProjectFolderLookup([](const QString& symbol) {
    ProjectRecord record;
    return FindProject(symbol, record) ? record.Dir : QString();
  });
  RegisterDialogFactory(QStringLiteral("TAddAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TAddAnkenForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TChangeAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TChangeAnkenForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TRefAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TRefAnkenForm>(parent); });
}
