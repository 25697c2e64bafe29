#include "ProjectOpen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <optional>
#include <vector>

#include "DamagedProject.h"
#include "DialogOpeners.h"
#include "GeneralSettings.h"
#include "InputHistory.h"
#include "InputTarget.h"
#include "ProjectDatabaseOpen.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "ManageFrm.h"
#include "MessageRoutines.h"
#include "ModalResult.h"
#include "NameMasterTable.h"
#include "ProgressFrm.h"
#include "ProjectSettings.h"
#include "ProjectStore.h"
#include "Chargepersonmasterdef.h"
#include "Shipmentnamemasterdef.h"
#include "Srchconddef.h"
#include "StockItemStore.h"
#include "Stockfolderdef.h"
#include "Stockplacemasterdef.h"
#include "Suppliermasterdef.h"
#include "Unitnamemasterdef.h"
#include "UserPassword.h"
#include "yxDAODataBase.h"

namespace {

std::vector<std::function<void()>>& CacheResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

void CloseProgressForm() {
  if (TProgressForm* form = ProgressForm) {
    ProgressForm = nullptr;
    form->close();
    delete form;
  }
}

// Closes the progress window once the main window has painted itself: its
// first show still loads and lists the stock, which on a large project takes
// a while, and the screen would stay empty in between. A child of the
// progress window, it goes with it.
class ProgressUntilPainted : public QObject {
 public:
  ProgressUntilPainted(TProgressForm* progress, QWidget* main) : QObject(progress) {
    main->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // Not from inside the paint.
      QTimer::singleShot(0, parent(), [] { CloseProgressForm(); });
    }
    return false;
  }
};

// A column table that does not fit its definitions is offered its install
// rows; declined, the opening fails. Returns the last load result, or
// nothing when the user declined.
std::optional<int> LoadColumnTable(int (*load)(bool), bool (*reset)(), const char* question) {
  int result = load(false);
  if (result >= 0) return result;
  // A damaged file is not offered a reset: nothing can be written into it.
  if (kv::TheDatabase().IsDamaged()) return std::nullopt;
  if (AskYesNo(nullptr, "%s", QString::fromUtf8(question)) != kv::kAnswerYes) return std::nullopt;
  reset();
  result = load(false);
  if (result < 0) result = load(true);
  return result;
}

// Shows a window modally that is not a dialog: until it hides.
void ShowWindowModal(QWidget* window) {
  QEventLoop loop;
  struct HideWatch : QObject {
    QEventLoop* loop;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop->quit();
      return false;
    }
  } watch;
  watch.loop = &loop;
  window->installEventFilter(&watch);
  const Qt::WindowModality before = window->windowModality();
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  if (window->isVisible()) loop.exec();
  window->removeEventFilter(&watch);
  window->setWindowModality(before);
}

// An opening that met a damaged file ends with the damage notice and the
// restore window instead of the message of its step; false when the file
// is not damaged.
bool EndDamagedOpening() {
  if (!kv::TheDatabase().IsDamaged()) return false;
  CloseProgressForm();
  CloseProjectDatabase();
  // Told here when the database object had no handler to tell.
  if (!kv::ShowPendingDamageNotice())
    kv::ShowDamagedProjectNotice(QDir(CurrentProject.Dir).filePath(QStringLiteral("kvpro.mdb")));
  return true;
}

}  // namespace

kv::ProjectOpenHooks& kv::ProjectOpenHooksFor() {
  static ProjectOpenHooks hooks;
  return hooks;
}

void kv::AddProjectCacheReset(std::function<void()> reset) { CacheResets().push_back(std::move(reset)); }

bool kv::MainWindowAvailable() {
  return static_cast<bool>(ProjectOpenHooksFor().RunMainWindow) || MainWindowWidget() != nullptr;
}

void kv::EndRunNormally() {
  SetAbnormalEndFlag(false);
  SaveProjectRecord(CurrentProject);
}

bool OpenProjectDatabaseFile(ProjectOpenContext& context) {
  const QString path = QDir(context.Project.Dir).filePath(QStringLiteral("kvpro.mdb"));
  bool noticeShown = false;
  if (!OpenProjectDatabase(path, &noticeShown)) {
    // A damaged file, or one that is no project database, has had its own
    // notice.
    if (!noticeShown)
      ShowErrorMessage(context.Owner, "選択した在庫案件のデータベースファイル[%s]のオープンに失敗しました。",
                       QDir::toNativeSeparators(path));
    CloseProjectDatabase();
    return false;
  }
  // Nothing can be written: said before anything is read, so that no
  // refused movement comes as a surprise.
  if (kv::TheDatabase().IsReadOnly())
    ShowWarningMessage(context.Owner,
                       "在庫案件のデータベースファイル、またはそのフォルダに書き込みできません。\n[%s]\n"
                       "読み取り専用で開きます。入庫・出庫などのデータの変更はできません。\n"
                       "アクセス権限の設定などを確認してください。",
                       QDir::toNativeSeparators(path));
  CurrentProject = context.Project;
  SetProjectInUse(context.Project.Symbol);
  return true;
}

bool StartupFailed(ProjectOpenContext& context, const QString& step) {
  CloseProgressForm();
  CloseProjectDatabase();
  ShowErrorMessage(context.Owner,
                   "起動処理に失敗しました。\n\n原因： [%s]\n\nデータが破損しているか、インストールが正常でない可能性があります。\n"
                   "Morvaneを終了します。",
                   step);
  return true;
}

bool ProjectLogin() {
  switch (AdminPasswordState()) {
    case kv::PasswordState::None:
      return true;
    case kv::PasswordState::Error:
      return false;
    case kv::PasswordState::Set:
      break;
  }
  return ShowResistDialog() == kv::mrOk;
}

bool OpenProject(ProjectOpenContext& context) {
  // Nothing read from another project may answer for this one.
  kv::ClearNameMasterCaches();
  for (const auto& reset : CacheResets()) reset();
  // A damage met on the way is told once the opening has ended.
  const kv::DamageNoticeHold hold;

  if (!LoadProjectInUse(context.Project)) return false;
  if (!InitDatabaseEngine()) return false;
  // The progress window comes up first: opening the file (its key, its
  // checks) takes a noticeable time, with the launcher already gone. It
  // steps aside for the password and for every message of the opening.
  CloseProgressForm();
  ProgressForm = new TProgressForm();
  TProgressForm& progress = *ProgressForm;
  progress.ShowPainted();
  progress.StepAsideForDialogs();
  {
    bool opened = false;
    const auto closeUnlessOpened = qScopeGuard([&] {
      if (!opened) CloseProgressForm();
    });
    if (!OpenProjectDatabaseFile(context)) return false;
    if (!LoadProjectSettings()) {
      CloseProjectDatabase();
      return false;
    }
    if (!ProjectLogin()) {
      EndDamagedOpening();
      CloseProjectDatabase();
      return false;
    }
    opened = true;
  }

  const kv::ProjectOpenHooks& hooks = kv::ProjectOpenHooksFor();
  QString step;
  bool ok = false;
  try {
    progress.StartLogo();
    // Stored totals to refresh take the second half of the bar: it then
    // moves while they are written.
    const bool refreshDue = kv::StoredTotalsRefreshDue();
    const auto stepTo = [&](int percent) { progress.SetProgress(refreshDue ? percent / 2 : percent); };
    stepTo(0);
    auto fail = [&] {
      // A damage met on the way has a notice of its own.
      if (EndDamagedOpening()) return false;
      return StartupFailed(context, step) && false;
    };

    step = QStringLiteral("DBテーブル読み込み失敗(出庫表示設定)");
    if (!LoadColumnTable(&LoadShipmentListItems, &ResetShipmentListItems,
                         "「出庫表示設定」のデータに不整合があります。\nインストール時の設定に戻しますか(出庫データは保持されます)\n"
                         "いいえの場合はMorvaneを終了します。"))
      return fail();
    step = QStringLiteral("DBテーブル読み込み失敗(表示設定)");
    const std::optional<int> stockColumns =
        LoadColumnTable(&LoadStockListItems, &ResetStockListItems,
                        "「表示設定」のデータに不整合があります。\nインストール時の設定に戻しますか(在庫情報データは保持されます)\n"
                        "いいえの場合はMorvaneを終了します。");
    if (!stockColumns) return fail();
    step = QStringLiteral("DBテーブル読み込み失敗(商品マスタ表示設定)");
    if (!LoadColumnTable(&LoadGoodsMasterListItems, &ResetGoodsMasterListItems,
                         "「商品マスタ表示設定」のデータに不整合があります。\nインストール時の設定に戻しますか(商品マスタデータは保持されます)\n"
                         "いいえの場合はMorvaneを終了します。"))
      return fail();

    MainApplyWheelSetting();
    SetMainGridColCount(*stockColumns);
    SetMainGridDefaultRowHeight(StockListRowHeight());
    for (int row = 0; row < MainGridFixedRows(); ++row)
      SetMainGridRowHeight(row, ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT);

    stepTo(10);
    MainRefreshCaptions();
    QApplication::setApplicationName(QStringLiteral("Morvane Professional Edition"));

    step = QStringLiteral("DBテーブル読み込み失敗(フォルダセット)");
    if (!LoadFolderSets()) return fail();
    FolderSetRecord selected;
    if (FindFolderSet(CurrentProject.SelectFolderSet, selected)) CurrentFolderSet = selected;
    step = QStringLiteral("DBテーブル読み込み失敗(フォルダ)");
    if (!LoadStockFolders(StockFolders, CurrentFolderSet.fsid)) return fail();

    stepTo(30);
    Call(hooks.LoadPostcodeList);

    stepTo(40);
    step = QStringLiteral("DBテーブル読み込み失敗(保管場所マスタ)");
    NameMasterList names;
    if (!LoadStockPlaces(names)) return fail();
    Call(hooks.RefreshStockPlaces);

    stepTo(50);
    ChargePersonList persons;
    step = QStringLiteral("DBテーブル読み込み失敗(担当者マスタ)");
    if (!LoadChargePersons(persons)) return fail();
    step = QStringLiteral("DBテーブル読み込み失敗(出庫先マスタ)");
    if (!LoadShipmentNames(names)) return fail();
    step = QStringLiteral("DBテーブル読み込み失敗(単位マスタ)");
    if (!LoadUnitNames(names)) return fail();
    step = QStringLiteral("DBテーブル読み込み失敗(仕入先マスタ)");
    if (!LoadSuppliers(names)) return fail();

    stepTo(60);
    if (StockFolders.Count() > 0) StockFolderRecordAssign(CurrentFolder, StockFolders.IdAt(0));
    ReadSearchCondition(QStringLiteral("COMMON"));

    stepTo(70);
    step = QStringLiteral("DBテーブル読み込み失敗(入力対象データ)");
    if (!LoadInputTargets()) return fail();

    stepTo(80);
    step = QStringLiteral("DBテーブル読み込み失敗(データ入力)");
    if (!InputHistory::Load()) return fail();

    stepTo(90);
    Call(hooks.LoadLastGoodsTurn);
    Call(hooks.LoadGoodsMasterSort);
    stepTo(95);
    // Totals an earlier version stored are brought to today's rules once,
    // so that the searches on them find what the stock list shows; when
    // that cannot be done now, the next opening tries again.
    kv::RefreshStoredTotals([&](double done) {
      if (refreshDue) progress.PaintProgress(47 + static_cast<int>(done * 53));
    });
    progress.SetProgress(100);
    // A load whose result is not used (the search condition, the postcodes)
    // may have met a damage: the main window is not shown on that file.
    if (kv::TheDatabase().IsDamaged()) return fail();
    ok = true;
  } catch (const std::exception&) {
    if (!EndDamagedOpening()) StartupFailed(context, step);
    ok = false;
  } catch (...) {
    CloseProgressForm();
    throw;
  }
  // Opened: the window stays until the main window shows (RunMainForm
  // closes it at the latest when the main window has closed).
  QWidget* main = ok ? MainWindowWidget() : nullptr;
  if (main && ProgressForm)
    new ProgressUntilPainted(ProgressForm, main);
  else
    CloseProgressForm();
  return ok;
}

bool RunMainForm() {
  const kv::ProjectOpenHooks& hooks = kv::ProjectOpenHooksFor();
  if (hooks.RunMainWindow) {
    hooks.RunMainWindow();
  } else if (QWidget* main = MainWindowWidget()) {
    ShowWindowModal(main);
  }
  CloseProgressForm();
  Call(hooks.FreePostcodeList);
  CloseProjectDatabase();
  return true;
}
