#include "ProjectsRegistration.h"

#include <memory>

#include "DamagedProject.h"
#include "DialogRegistry.h"
#include "backup/BackupDialogs.h"
#include "backup/RestoreFrm.h"
#include "FreeEditionImport.h"
#include "ImportKV12Frm.h"
#include "Kvdatabasedef.h"
#include "ProjectDialogs.h"
#include "ProjectOpen.h"
#include "ProjectRun.h"
#include "ProjectSchema.h"
#include "ManageFrm.h"
#include "ProjectStore.h"
#include "ResistFrm.h"
#include "ClsStockDataList.h"
#include "ProjectRecord.h"
#include "SortSettings.h"
#include "Stockfolderdef.h"
#include "StockItemStore.h"
#include "SupportMail.h"
#include "ZipList.h"

void kv::RegisterProjectsLibrary() {
  // A damaged project file is told once, with the restore window.
  InstallDamagedProjectNotice();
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
  RegisterDialogFactory(QStringLiteral("TBackupAnkenForm"),
                        [](QWidget* parent) { return std::make_unique<TBackupAnkenForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TBackupFolderForm"),
                        [](QWidget* parent) { return std::make_unique<TBackupFolderForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TRestoreForm"),
                        [](QWidget* parent) { return std::make_unique<TRestoreForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TImportKV12Form"),
                        [](QWidget* parent) { return std::make_unique<TImportKV12Form>(parent); });
  // The launcher's import and support-mail commands; the other launcher hooks
  // stay as they are.
  LauncherHooks hooks = GetLauncherHooks();
  hooks.ImportFreeEdition = &ImportFreeEditionData;
  hooks.ComposeSupportMail = [](QWidget* owner) { ComposeSupportMail(owner); };
  SetLauncherHooks(std::move(hooks));
  RegisterDialogFactory(QStringLiteral("TResistForm"),
                        [](QWidget* parent) { return std::make_unique<TResistForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TPassChangeForm"),
                        [](QWidget* parent) { return std::make_unique<TPassChangeForm>(parent); });
  InstallLauncherRunHooks();
  // The postcode list lives for one run of a project.
  ProjectOpenHooks& open = ProjectOpenHooksFor();
  open.LoadPostcodeList = [] { LoadZipList(TheZipList()); };
  open.FreePostcodeList = [] { TheZipList().Replace({}); };
  // Each project proposes its own next item number: the last one is read at
  // every opening, so a project never goes on from another's number and the
  // close writes back what this project had.
  open.LoadLastGoodsTurn = [] { LoadLastGoodsTurn(GlobalStockList); };
  // The goods-master grid starts each project with its stored header sort.
  open.LoadGoodsMasterSort = [] {
    SortKeyInit(GoodsMasterHeaderSort);
    LoadGoodsMasterSortColumn(CurrentProject.Symbol, GoodsMasterHeaderSort);
  };
}
