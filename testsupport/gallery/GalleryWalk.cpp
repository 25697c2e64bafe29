// The walk through every window a user can reach (see GalleryProject.h).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "ClsStockDataList.h"
#include "DeliveryFrm.h"
#include "StockGridBinding.h"
#include "TDateEdit.h"
#include "DispItemEditFrm.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterDispItemEditFrm.h"
#include "GoodsMasterEditFrm.h"
#include "GoodsMasterListSettingFrm.h"
#include "Goodsmastersortsettingfrm.h"
#include "ImageEditSettingFrm.h"
#include "ImageFrm.h"
#include "ImageSettingFrm.h"
#include "LabelModifyFrm.h"
#include "SelectStockDataFrm.h"
#include "SetMethodFrm.h"
#include "Shipdispitemeditfrm.h"
#include "SortSettings.h"
#include "SpeedButtonBase.h"
#include "QtTestPrinters.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "AnsiCodec.h"
#include "Wshistorydef.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "Kvdatabasedef.h"
#include "Gallery.h"
#include "GalleryProject.h"
#include "DocumentFrm.h"
#include "MainFrm.h"
#include "SummaryFrm.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "MainRegistration.h"
#include "ManageFrm.h"
#include "MessageRoutines.h"
#include "MovementTestSupport.h"
#include "ProgressFrm.h"
#include "ProjectOpen.h"
#include "ProjectStore.h"
#include "SettingsStore.h"
#include "StavrokStart.h"
#include "StockItemStore.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// A stock CSV file of two items as an import reads it.
void WriteStockCsv(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  // A header row and two items: N-0001 with a count of 3 and N-0002 with 10. The text goes through
  // WideToAnsi because the import reads ANSI bytes, not UTF-8.
  file.write(WideToAnsi(U("品番,商品名,在庫数\r\nN-0001,新商品の見本,3\r\nN-0002,手提げ袋,10\r\n")).c_str());
}

// Long-lived objects that are no windows a user sees: the report forms
// the prints are laid out on.
const std::set<QString> kNeverShown = {
    QStringLiteral("TABCQR"),           QStringLiteral("TStockListQRListForm"),
    QStringLiteral("TInventoryQRListForm"), QStringLiteral("TItemDisplayQRForm"),
    QStringLiteral("TSeikyuPrintForm"),
};

}  // namespace

namespace kvtest {

// Compares both registries with the class names the gallery has collected, so a newly registered
// window is reported until the walk opens it. Visible child widgets count as captured too, which
// covers panels docked in another window. kNeverShown excuses names from the long-lived list only;
// a registered dialog has to be captured in any case.
QStringList WindowsNotCaptured(const Gallery& g) {
  QStringList missing;
  for (const QString& name : kv::RegisteredDialogClasses())
    if (!g.CapturedClasses().count(name)) missing << name;
  for (const QString& name : kv::LongLivedWindowOrder())
    if (!g.CapturedClasses().count(name) && !kNeverShown.count(name)) missing << name;
  return missing;
}

// The steps build on one another: the launcher's dialogs come before the project is opened from
// it, and the menus and panel dialogs need the main window that this opening returns. A failed
// ASSERT leaves only this function, so the caller has to check HasFatalFailure before it judges
// the results.
void GalleryProjectTest::WalkEveryWindow(Gallery& g) {
  // ---------------------------------------------------------------- launcher
  TManageForm* launcher = Launcher();
  ASSERT_NE(launcher, nullptr);
  launcher->FillProjectList();
  launcher->show();
  Gallery::Settle();
  g.Capture(launcher, QStringLiteral("launcher"));
  // The result of CaptureModal is not looked at in this section. A registered dialog that does not
  // come up is still noticed, because its class is then missing from the captured ones and
  // WindowsNotCaptured lists it.
  g.CaptureModal(QStringLiteral("launcher-add"), QStringLiteral("AddAnkenForm"), [&] { launcher->AddMenuClick(); });
  g.CaptureModal(QStringLiteral("launcher-register"), QStringLiteral("RefAnkenForm"), [&] { launcher->RefMenuClick(); });
  g.CaptureModal(QStringLiteral("launcher-change"), QStringLiteral("ChangeAnkenForm"),
                 [&] { launcher->ModifyMenuClick(); });
  g.CaptureModal(QStringLiteral("launcher-backup"), QStringLiteral("BackupAnkenForm"),
                 [&] { launcher->BackupMenuClick(); });
  g.CaptureModal(QStringLiteral("launcher-backup-folder"), QStringLiteral("BackupFolderForm"),
                 [&] { launcher->BackupFolderBtnClick(); });
  g.CaptureModal(QStringLiteral("launcher-restore"), QStringLiteral("RestoreForm"),
                 [&] { launcher->RestoreMenuClick(); });
  // Without the free edition installed the import says so first, then asks
  // for its folder.
  g.CaptureModal(QStringLiteral("launcher-import-free-edition"), QStringLiteral("ImportKV12Form"), [&] {
    // One click serves two expectations. The notice opens first and is matched to the inner one,
    // which is newest on the stack; once it is closed, the same click goes on to the import
    // dialog. The inner expectation is seen by then, so the poll passes on to the outer one, and
    // each picture gets its own name.
    g.CaptureModal(QStringLiteral("launcher-import-free-edition-notice"), QStringLiteral("TyxMsgForm"),
                   [&] { launcher->ImportKV12MenuClick(); });
  });
  g.CaptureModal(QStringLiteral("about"), QStringLiteral("AboutBox"), [&] { launcher->VersionMenuClick(); });
  // The gallery rejects the question and never answers yes. The project has to outlast this step,
  // since it is opened further down.
  g.CaptureModal(QStringLiteral("launcher-delete-question"), QStringLiteral("yxMsgForm"),
                 [&] { launcher->DeleteMenuClick(); });

  // ---------------------------------------------------------------- messages
  g.CaptureModal(QStringLiteral("message-error"), QStringLiteral("yxMsgForm"), [] {
    ShowErrorMessage(nullptr, "選択した在庫案件のデータベースファイル[%s]のオープンに失敗しました。",
                     QStringLiteral("/home/user/Documents/Morvane/GALLERY/kvpro.mdb"));
  });
  g.CaptureModal(QStringLiteral("message-warning"), QStringLiteral("yxMsgForm"),
                 [] { ShowWarningMessage(nullptr, "在庫数がマイナスになります。"); });
  g.CaptureModal(QStringLiteral("message-information"), QStringLiteral("yxMsgForm"),
                 [] { ShowInfoMessage(nullptr, "入庫処理が完了しました。"); });
  g.CaptureModal(QStringLiteral("message-question"), QStringLiteral("yxMsgForm"),
                 [] { AskYesNo(nullptr, "入庫処理を実行しますか？"); });
  g.CaptureModal(QStringLiteral("message-question-warning"), QStringLiteral("yxMsgForm"),
                 [] { AskYesNoWarning(nullptr, "在庫数がマイナスになりますが、出庫しますか？"); });
  g.CaptureModal(QStringLiteral("message-question-cancel"), QStringLiteral("yxMsgForm"),
                 [] { AskYesNoCancel(nullptr, "変更内容を保存しますか？"); });

  // ---------------------------------------------------------------- opening
  // The progress window is pictured in the middle of the opening, its logo
  // animation half run, as a user sees it on a project that takes a while:
  // its timers are driven to that frame.
  kv::ProjectOpenHooks& hooks = kv::ProjectOpenHooksFor();
  // The hook in place is kept, called at the end of the replacement and put back after the
  // opening, so the opening still does its own work besides being pictured.
  const std::function<void()> refreshStockPlaces = hooks.RefreshStockPlaces;
  hooks.RefreshStockPlaces = [&] {
    if (ProgressForm) {
      // The frame is reached by running events, not by waiting for real time. The limit of 1000
      // rounds ends the loop if the animation stands still before its half-way frame; the picture
      // is then taken of the frame it has reached.
      for (int i = 0; i < 1000 && ProgressForm->LogoFrame() < TProgressForm::kLogoFrames / 2; ++i) {
        // start(0) makes a timer due in the next round of events instead of after its interval.
        // Only a timer that is already active is restarted, so the form itself still decides which
        // of the two runs at each stage.
        for (QTimer* timer : {ProgressForm->DispLogoTimer, ProgressForm->LogoStepTimer})
          if (timer->isActive()) timer->start(0);
        QApplication::processEvents();
      }
      g.Capture(ProgressForm, QStringLiteral("progress"));
    }
    if (refreshStockPlaces) refreshStockPlaces();
  };
  TMainForm* main = OpenFromLauncher();
  // Put back before the assertion below, which may leave the function: the replacement refers to
  // locals of this walk and must not be called once they are gone.
  hooks.RefreshStockPlaces = refreshStockPlaces;
  ASSERT_NE(main, nullptr);
  // The hook takes the picture only if ProgressForm exists when it is called, so a skipped picture
  // would otherwise pass unnoticed at this point.
  EXPECT_TRUE(g.Captured().contains(QStringLiteral("progress")));

  // ---------------------------------------------------------------- main window
  auto* panel = main->findChild<TWarehousingForm*>();
  ASSERT_NE(panel, nullptr);
  main->show();
  Gallery::Settle();
  g.Capture(main, QStringLiteral("main"));
  // The questions a cancel may ask are answered yes.
  auto cancelPanel = [&] {
    // The presenter answers in place of a message window, so nothing comes up that the gallery
    // would report as unexpected. It lasts only for this call; later messages appear as windows
    // again and can be captured.
    kv::ScopedMessagePresenter yes([](const kv::MessageRequest&) { return kv::kAnswerYes; });
    panel->CancelBtnClick();
    Gallery::Settle();
  };
  // Each item is shown as after a click on its row: the row selected, the
  // panel below showing that item.
  ASSERT_GE(main->SelectGoodsTurn(QStringLiteral("G-0001")), 0);
  // The timer handlers are called directly, so the history and the photo belong to the selected
  // item when the picture is taken, with no wait for the timers to fire.
  panel->HistoryRefTimerTimer();
  panel->DispPhotoTimerTimer();
  g.Capture(main, QStringLiteral("main-reference"));
  // The item's photo in the viewer, from the slot's menu entry
  // 写真を原寸大で見る, as the user opens it.
  panel->PhotoImageMouseDown(0, QPoint(), true);
  panel->ViewImageMenuClick(0);
  // The viewer is not modal here: the menu click returns with the window still up. It is therefore
  // captured directly and hidden by hand, without CaptureModal.
  EXPECT_TRUE(ImageForm()->isVisible());
  g.Capture(ImageForm(), QStringLiteral("picture"));
  ImageForm()->hide();
  // Down in the list: the panel shows the row the list now highlights.
  {
    // sendEvent hands the key straight to the grid, so the step does not depend on which widget
    // has the keyboard focus. The row moves without SelectGoodsTurn, and the panel's timer
    // handlers are then run as before.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(main->StockGrid(), &down);
    panel->HistoryRefTimerTimer();
    panel->DispPhotoTimerTimer();
    Gallery::Settle();
    g.Capture(main, QStringLiteral("main-reference-after-down"));
  }
  ASSERT_GE(main->SelectGoodsTurn(QStringLiteral("S001")), 0);
  panel->HistoryRefTimerTimer();
  g.Capture(main, QStringLiteral("main-reference-set"));
  panel->StartReceiving();
  // A new item has no set parts until 追加 adds them.
  g.Capture(main, QStringLiteral("main-receiving"), {QStringLiteral("SetListView")});
  // Receiving, changing and adding stock all take place in the one panel. Each state is cancelled
  // before the next begins, and the item is selected anew, so that no picture shows remains of the
  // state before it.
  cancelPanel();
  ASSERT_GE(main->SelectGoodsTurn(QStringLiteral("S001")), 0);
  ASSERT_TRUE(panel->StartChangingStock(QStringLiteral("S001")));
  panel->HistoryRefTimerTimer();
  g.Capture(main, QStringLiteral("main-stock-change"));
  cancelPanel();
  ASSERT_GE(main->SelectGoodsTurn(QStringLiteral("G-0001")), 0);
  panel->StartStockAdd(QStringLiteral("G-0001"), false);
  g.Capture(main, QStringLiteral("main-stock-add"));
  cancelPanel();
  ASSERT_GE(main->SelectGoodsTurn(QStringLiteral("G-0001")), 0);
  panel->HistoryRefTimerTimer();
  // A floating dock widget is a window of its own, so Capture also checks that it fits the screen,
  // which it does not do for the docked panel. The panel is docked again before the main window is
  // maximised.
  main->BottomPanel->setFloating(true);
  Gallery::Settle();
  g.Capture(main->BottomPanel, QStringLiteral("receiving-panel-floating"));
  main->BottomPanel->setFloating(false);
  main->showMaximized();
  Gallery::Settle();
  g.Capture(main, QStringLiteral("main-maximised"));
  main->showNormal();
  Gallery::Settle();
  // On a screen of 800 x 600 the window is made as small as it goes: every
  // caption still shows.
  {
    // The size is kept because resize stops at the window's minimum size: the picture may be
    // larger than 800 x 600, and the way back needs the real size from before.
    const QSize normal = main->size();
    main->resize(800, 600);
    Gallery::Settle();
    g.Capture(main, QStringLiteral("main-800x600"));
    main->resize(normal);
    Gallery::Settle();
  }
  // 在庫削除: the question names the item; after the deletion no row is
  // chosen and the panel waits for one. The item goes back afterwards.
  {
    ASSERT_GE(main->SelectGoodsTurn(QStringLiteral("G-0003")), 0);
    // The command is run twice. The first question is captured and rejected, so the item is still
    // there for the second run, where the presenter answers yes without a window and the deletion
    // goes through.
    g.CaptureModal(QStringLiteral("main-delete-question"), QStringLiteral("yxMsgForm"),
                   [&] { main->DeleteStockCommand(); });
    {
      kv::ScopedMessagePresenter yes([](const kv::MessageRequest&) { return kv::kAnswerYes; });
      main->DeleteStockCommand();
    }
    Gallery::Settle();
    g.Capture(main, QStringLiteral("main-after-delete"));
    // Later steps should find the project as it was seeded, so the item is moved back to the top
    // folder. The search is then run again so that the list takes it in.
    ASSERT_TRUE(MoveStockToFolder(QStringList{QStringLiteral("G-0003")}, ROOT_FOLDER_ID));
    main->RunStockSearch(false, false);
    Gallery::Settle();
  }

  // ---------------------------------------------------------------- menus of the main window
  auto menu = [&](const char* name, const char* action, const char* expected,
                  const std::function<void(QWidget*)>& prepare = {}) {
    // Going through the action by name also checks that the main window has such a menu entry.
    // ADD_FAILURE records the failure without ending the walk, so one missing entry does not keep
    // the remaining windows from being captured.
    QAction* a = main->MenuAction(QString::fromLatin1(action));
    if (!a) return ADD_FAILURE() << "no action " << action;
    if (!g.CaptureModal(QString::fromLatin1(name), QString::fromLatin1(expected), [a] { a->trigger(); }, prepare))
      ADD_FAILURE() << name << ": " << expected << " did not open";
  };
  auto opener = [&](const char* name, const char* expected, const std::function<void()>& open,
                    const std::function<void(QWidget*)>& prepare = {}) {
    // Serves windows that have no menu entry, and those opened from within a `prepare`. Unlike the
    // launcher's steps, a window that does not come up is reported here under its picture's name.
    if (!g.CaptureModal(QString::fromLatin1(name), QString::fromLatin1(expected), open, prepare))
      ADD_FAILURE() << name << ": " << expected << " did not open";
  };
  auto longLived = [&](const char* name, QDialog* window, const std::function<void(QWidget*)>& prepare = {}) {
    // The null check comes first because the expected class name is read from the window itself.
    // With exec these windows run an event loop of their own, as a dialog opened by the program
    // does, and the gallery ends it by rejecting them.
    if (!window) return ADD_FAILURE() << name << ": no window";
    opener(name, window->metaObject()->className(), [window] { window->exec(); }, prepare);
  };
  // The deletion and the new search have changed the list since the last selection, so the
  // commands below start from a known item.
  GlobalStockGrid.SelectGoodsTurn(QStringLiteral("G-0001"));
  menu("export", "ExportMenu", "TExportForm");
  menu("movement-export", "DelivExportMenu", "TDelivExportForm");
  {
    const QString csv = tmp_.filePath(QStringLiteral("stock.csv"));
    WriteStockCsv(csv);
    // The chooser answers each request for a file with the path written above, so no file dialog
    // opens. The braces end it after the imports, and file requests from later steps are not
    // answered by it.
    kv::ScopedFileChooser chooser([csv](kv::FileChoice, const kv::FileRequest&) { return csv; });
    menu("stock-import", "StockCsvImportMenu", "TInportForm");
    menu("movement-import", "DelivCsvImportMenu", "TDelivImportForm");
    opener("goods-master-import", "TGoodsMasterInportForm", [csv] { ShowGoodsMasterInportDialog(csv); });
  }
  menu("stock-list-print", "StockListPrintMenu", "TStockListPrintForm");
  menu("item-tag-print", "ItemDisplayPrintMenu", "TItemDisplayPrintForm");
  menu("stock-taking-list-print", "InventoryListPrintMenu", "TInventoryListPrintForm");
  menu("goods-page", "MakeGoodsPageMenu", "TMakeGoodsPageForm");
  // The document saved before, opened from the history list; then its
  // print preview, fitted by ページ全体 after a typed zoom of 150 %: the zoom
  // box shows the fitted zoom.
  menu("document", "DocumentMenu", "TDocumentForm", [&](QWidget* w) {
    auto* document = dynamic_cast<TDocumentForm*>(w);
    // The seeded document provides the first row of the list. With no row there is nothing to
    // preview, and only the document window itself is captured.
    if (!document || document->HistListView()->topLevelItemCount() == 0) return;
    document->HistListView()->SetItemIndex(0);
    document->HistListViewClick();
    Gallery::Settle();
    // This runs while the document window is still being handled: the call blocks in the preview's
    // event loop, and the inner timer in Handle is what finds the preview. The class name is
    // written with its namespace, as the meta object gives it.
    opener("document-preview", "kv::PreviewWindow", [document] { document->PrintBtnClick(false); },
           [](QWidget* preview) {
             auto* zoomBox = preview->findChild<QComboBox*>(QStringLiteral("zoomBox"));
             auto* fitPage = preview->findChild<QAction*>(QStringLiteral("fitPage"));
             auto* tools = preview->findChild<QToolBar*>();
             if (!zoomBox || !fitPage || !tools) return ADD_FAILURE() << "document-preview: no zoom box";
             zoomBox->lineEdit()->setFocus();
             // With the whole text selected, insert replaces it, as typing over it would. The
             // Return key sent afterwards is what enters the typed zoom.
             zoomBox->lineEdit()->selectAll();
             zoomBox->lineEdit()->insert(QStringLiteral("150"));
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
             QApplication::sendEvent(zoomBox->lineEdit(), &enter);
             // The action's own button on the toolbar is pressed, so the fit is reached the way a
             // user reaches it, after the typed zoom has taken effect.
             if (auto* button = qobject_cast<QAbstractButton*>(tools->widgetForAction(fitPage))) button->click();
             Gallery::Settle();
             // Checks only that the typed 150 % is gone from the box. Which zoom the fit arrives
             // at is left open.
             EXPECT_NE(zoomBox->currentText(), QStringLiteral("150%"));
           });
  });
  menu("password-change", "PasswordMenu", "TPassChangeForm");
  // The ABC analysis with its print settings and its Pareto chart, then
  // the in/out list the window opens with.
  // The kinds are chosen by their buttons, as a user chooses them.
  menu("summary", "SummaryMenu", "TSummaryForm", [&](QWidget* w) {
    auto* summary = dynamic_cast<TSummaryForm*>(w);
    auto* abc = w->findChild<kv::SpeedButton*>(QStringLiteral("ABCAnlizeBtn"));
    auto* inOut = w->findChild<kv::SpeedButton*>(QStringLiteral("WarehousingShipmentBtn"));
    if (!summary || !abc || !inOut) return ADD_FAILURE() << "summary: no kind buttons";
    // ABC comes first because its print settings and its chart are opened from that state. It is
    // captured by hand, since the gallery takes its own picture only after this function returns.
    abc->Click();
    Gallery::Settle();
    EXPECT_TRUE(abc->GetDown());
    g.Capture(summary, QStringLiteral("summary-abc"));
    opener("abc-print", "TABCPrintForm", [summary] { summary->PrintBtnClick(); },
           [](QWidget* print) { EXPECT_EQ(print->windowTitle(), U("ABC分析表印刷")); });
    opener("pareto", "TParetoChartForm", [summary] { summary->ParetoChartBtnClick(); });
    // Back to the in/out list at the end: the picture named "summary" is taken once this function
    // has returned and shows whatever kind is chosen then.
    inOut->Click();
    Gallery::Settle();
  });
  menu("stock-list-setting", "StockListSettingMenu", "TStockListSettingForm");
  menu("movement-list-setting", "ShipmentListSettingMenu", "TShipmentListSettingForm");
  menu("goods-master", "GoodsMasterMenu", "TGoodsMasterForm");
  menu("stock-place-master", "StockPlaceMasterMenu", "TStockPlaceMasterForm");
  menu("charge-person-master", "ChargePersonMasterMenu", "TChargePersonMasterForm");
  menu("destination-master", "DelivShipmentNameMasterMenu", "TDelivShipmentNameMasterForm");
  menu("supplier-master", "SupplierMasterMenu", "TSupplierMasterForm");
  menu("unit-master", "UnitMasterMenu", "TUnitMasterForm");
  menu("folder-name", "MainNewFolderMenu", "TsetFolderNameForm");
  menu("company-info", "CompanyInfoMenu", "TCompanyInfoForm");
  menu("options", "OptionMenu", "TOptionForm");

  // ---------------------------------------------------------------- dialogs of the panels and lists
  opener("search", "TSearchForm", [] {
    // ShowSearchDialog takes no arguments; its settings travel through FormParams, which is
    // shared. They are set right before the call so that values left by an earlier step do not
    // decide what the window shows.
    FormParams::SetString(kv::FormParamName::CondChangeID, QStringLiteral("COMMON"));
    FormParams::SetBool(kv::FormParamName::IsSaveOnly, false);
    FormParams::SetBool(kv::FormParamName::IsSrchBtnCondChange, false);
    ShowSearchDialog();
  });
  opener("reflect-setting", "TReflectSettingForm", [] { ShowReflectSettingDialog(); });
  opener("row-order", "TChangeRowSetForm", [] {
    SortSetting setting;
    SortSettingInit(setting);
    ShowChangeRowSetDialog(setting);
  });
  opener("set-diagram", "TDiagramForm", [] { ShowDiagramDialog(QStringLiteral("S001")); });
  // The parts found by a search for "0".
  opener(
      "set-add-part", "TAddSetForm",
      [] {
        // The entry is a local handed to the dialog and dropped when the dialog has closed. The
        // same goes for the variables in the steps below: these openings are for the picture, and
        // nobody reads a result.
        kv::SetComponentEntry entry;
        ShowAddSetDialog(QStringLiteral("S001"), entry);
      },
      [](QWidget* w) {
        auto* edit = w->findChild<TBaseEdit*>(QStringLiteral("GoodsTurnEdit"));
        auto* search = w->findChild<QAbstractButton*>(QStringLiteral("GoodsTurnBtn"));
        // Without the field or the button the dialog is captured as it opened, with no search run.
        if (!edit || !search) return;
        edit->setText(QStringLiteral("0"));
        search->click();
        Gallery::Settle();
      });
  opener("set-part-count", "TCellNumForm", [] {
    QString text = QStringLiteral("2");
    ShowCellNumDialog(text);
  });
  opener("set-divide", "TDivideNumForm", [] {
    double sets = 0;
    ShowDivideNumDialog(5, sets);
  });
  opener("calendar", "TCalendarForm", [&] { ShowCalendarDialog(panel->StockingDayEdit); });
  opener("calendar-document", "TCalendarDocForm", [] { ShowCalendarDocDialog(nullptr, nullptr, nullptr); });
  opener("stock-taking", "TInventoryForm", [] { ShowInventoryDialog(QStringLiteral("G-0001")); });
  opener("take-back", "TReturnForm", [] { ShowReturnDialog(QStringLiteral("G-0001")); });
  opener("receiving-reference", "TWarehousingRefForm", [] { ShowWarehousingRefDialog(QStringLiteral("G-0001")); });
  // The same class as the goods master opened from the menu, reached here through the call that
  // also takes a variable for an ID. The separate name keeps the two pictures apart.
  opener("goods-master-reference", "TGoodsMasterForm", [] {
    QString id;
    ShowGoodsMasterDialog(true, id);
  });
  opener("print-width", "TPrintWidthForm", [] {
    int width = 80;
    ShowPrintWidthDialog(width);
  });
  {
    const QString picture = tmp_.filePath(QStringLiteral("goods.png"));
    // A plain single-coloured picture is enough, since only the dialog is to be shown. It lies in
    // the test's temporary folder and has to be saved before the dialog is given its path.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 240));
    image.save(picture);
    opener("remove-background", "TremoveBackgroundForm", [picture] {
      QString result;
      ShowRemoveBackgroundDialog(picture, result);
    });
  }
  opener("name-input", "TsetFolderNameForm", [] {
    QString text = U("新しいフォルダ");
    ShowNameInputDialog(text, U("フォルダ名を入力してください。"), U("フォルダ名"), U("フォルダ追加"), 0, 50, false);
  });
  opener("login", "TResistForm", [] {
    // As with the search, the dialog takes no arguments, so the password is put into FormParams
    // before it opens.
    FormParams::SetString(kv::FormParamName::Pass, QStringLiteral("secret"));
    ShowResistDialog();
  });

  // ---------------------------------------------------------------- shipping window
  TDeliveryForm* delivery = DeliveryForm();
  ASSERT_NE(delivery, nullptr);
  // The one shipping window is shown twice, for a new shipment and for reference. Each call opens
  // it and returns once the gallery has closed it, so the second starts on a window that is no
  // longer shown.
  opener("shipping", "TDeliveryForm", [&] { delivery->StartShipment(QStringLiteral("G-0001"), false); });
  opener("shipping-reference", "TDeliveryForm", [&] { delivery->ShowReference(QStringLiteral("G-0001")); });

  // ---------------------------------------------------------------- long-lived windows opened from others
  longLived("set-method", SetMethodForm());
  {
    TSelectStockDataForm* picker = SelectStockDataForm();
    // The window outlives its uses, so candidates may remain from an earlier one. Clearing first
    // leaves exactly the two rows added here, whose long names put the width of the list to the
    // test.
    picker->ClearCandidates();
    picker->AddCandidate(QStringLiteral("G-0001"), U("北海道産ゆめぴりか新米５キログラム袋入り（令和六年産・特別栽培）"));
    picker->AddCandidate(QStringLiteral("G-0002"), U("手織り綿麻ストール　藍染め　ロングサイズ　２００×７０センチメートル"));
    longLived("stock-picker", picker);
  }
  longLived("picture-setting", ImageSettingForm());
  longLived("picture-editor-setting", ImageEditSettingForm());
  longLived("document-label", LabelModifyForm());
  longLived("stock-column-edit", DispItemEditForm());
  longLived("movement-column-edit", ShipDispItemEditForm());
  longLived("goods-master-column-edit", GoodsMasterDispItemEditForm());
  longLived("goods-master-list-setting", GoodsMasterListSettingForm());
  longLived("goods-master-sort-setting", GoodsMasterSortSettingForm());
  longLived("goods-master-edit", GoodsMasterEditForm());
  // The form is looked up by name and may be absent or no dialog. The cast gives null in the
  // second case, and longLived reports a null window as a failure instead of running it.
  longLived("goods-master-export", qobject_cast<QDialog*>(FindFormByName(QStringLiteral("GoodsMasterExportForm"))));

  // The two windows the walk itself has shown are hidden, not destroyed. This is reached only when
  // every assertion above has held.
  main->hide();
  launcher->hide();
}

}  // namespace kvtest
