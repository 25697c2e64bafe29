/*
 * Tests TManageForm, the launcher window that lists the registered projects and runs commands on
 * the selected one. The fixture sets up the project store, clears the launcher hooks and records
 * addresses instead of opening them. Tests register projects first, then show the form and read
 * its list, rendered pixels, messages and stored records. Commands that open a modal dialog block
 * their caller, so the answer is queued with WhenOpen before the command is called. Some tests
 * install hooks, dialog factories or settings of their own for what they check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "Kvdatabasedef.h"
#include "ManageFrm.h"
#include "PixelTest.h"
#include "ProductInfo.h"
#include "RegistrySettings.h"
#include "ProjectDialogs.h"
#include "ProjectStoreFixture.h"
#include "ProjectsRegistration.h"
#include "ShellHelpers.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TitleBar.h"
#include "yxDAODataBase.h"

namespace {

class ManageFormTest : public kvtest::ProjectStoreTest {
 protected:
  void SetUp() override {
    kvtest::ProjectStoreTest::SetUp();
    kv::RegisterProjectsLibrary();
    // Registration may fill the hooks, so they are cleared after it; a test that needs them sets
    // them itself.
    kv::SetLauncherHooks({});
    // Returning true tells the launcher that the address was opened, while the test only keeps it.
    previousOpener_ = kv::SetAddressOpener([this](const QString& address) {
      opened_.push_back(address);
      return true;
    });
  }
  void TearDown() override {
    kv::SetAddressOpener(std::move(previousOpener_));
    // CurrentProject is global, so a project used in one test must not reach the next.
    ProjectRecordInit(CurrentProject);
    kvtest::ProjectStoreTest::TearDown();
  }

  // The texts of one column, from the top row down.
  static QStringList Column(const TManageForm& f, int column) {
    QStringList texts;
    for (int i = 0; i < f.StocksListView->topLevelItemCount(); ++i)
      texts << f.StocksListView->topLevelItem(i)->text(column);
    return texts;
  }

  // Runs `answer` on the dialog of that class once its modal loop runs.
  template <class Dialog>
  static void WhenOpen(const char* dialogClass, std::function<void(Dialog&)> answer) {
    // The zero timer fires in the next event loop to run, which is the dialog's own. The captures
    // are copies because WhenOpen has returned by then.
    QTimer::singleShot(0, [dialogClass, answer] {
      Dialog* d = kv::OpenDialogAs<Dialog>(QLatin1String(dialogClass));
      ASSERT_NE(d, nullptr) << dialogClass;
      answer(*d);
    });
  }

  kv::AddressOpener previousOpener_;
  std::vector<QString> opened_;
};

// Registered as B2, a1, C3 but listed as a1, B2, C3, so the order ignores case; by character code
// a1 would come last.
TEST_F(ManageFormTest, ListsProjectsInStoreOrderWithTheProjectInUseSelected) {
  Existing(QStringLiteral("B2"), QStringLiteral("支店"));
  Existing(QStringLiteral("a1"), QStringLiteral("本店"));
  Existing(QStringLiteral("C3"), QStringLiteral("倉庫"));
  SetProjectInUse(QStringLiteral("B2"));
  TManageForm f;
  f.show();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane Professional Edition"));
  EXPECT_EQ(Column(f, 0), (QStringList{"a1", "B2", "C3"}));
  EXPECT_EQ(Column(f, 1), (QStringList{"本店", "支店", "倉庫"}));
  EXPECT_EQ(f.StocksListView->GetItemIndex(), 1);
  // The full width of the last backup column; with a scroll bar it is narrower, as a later test
  // shows.
  EXPECT_EQ(f.StocksListView->columnWidth(2), 120);

  // The selected row is drawn in the selection colour with white text.
  const QImage img = kv::test::Render(*f.StocksListView);
  // The row's bounds are relative to the viewport but the image covers the whole list, so they are
  // shifted by the viewport's position.
  QRect row = f.StocksListView->ItemBounds(f.StocksListView->topLevelItem(1));
  row.translate(f.StocksListView->viewport()->pos());
  // A point near the row's top right corner, where the background shows and not the text.
  EXPECT_TRUE(kv::test::PixelIs(img, row.right() - 2, row.top() + 1, QColor(16, 97, 165)));
  EXPECT_FALSE(kv::test::BoundsOf(img.copy(row), Qt::white).isEmpty());
}

// A long project name is cut with "…" inside its column, and the list
// shows it whole as a tooltip; a name that fits has none.
TEST_F(ManageFormTest, ALongNameEndsInAnEllipsisAndShowsWholeAsATip) {
  const QString longName = QStringLiteral("本店倉庫　季節商品と定番商品と取り寄せ商品とネット通販の在庫");
  Existing(QStringLiteral("LONG"), longName);
  Existing(QStringLiteral("SHORT"), QStringLiteral("支店"));
  TManageForm f;
  f.show();
  TListView2& list = *f.StocksListView;
  const QImage img = kv::test::Render(list);
  // value(0) gives null when no row matches, which the assertion below catches.
  QTreeWidgetItem* longRow = list.findItems(QStringLiteral("LONG"), Qt::MatchExactly, 0).value(0);
  QTreeWidgetItem* shortRow = list.findItems(QStringLiteral("SHORT"), Qt::MatchExactly, 0).value(0);
  ASSERT_TRUE(longRow && shortRow);
  // CutCellText gives the whole text of a cell that had to be cut, and an empty string for one
  // that fits.
  EXPECT_EQ(list.CutCellText(longRow, 1), longName);
  EXPECT_EQ(list.CutCellText(shortRow, 1), QString());
  // The name's ink stays inside its column.
  QRect cell = list.ItemLabelRect(longRow, 1);
  cell.translate(list.viewport()->pos());
  const QRect ink = kv::test::InkBoundsOf(img.copy(cell), Qt::black);
  ASSERT_FALSE(ink.isEmpty());
  // The copied image ends at the cell's edge, so a name running on would leave ink in its last
  // pixel column, width - 1.
  EXPECT_LT(ink.right(), cell.width() - 1);

  // Sends the tooltip request straight to the viewport, with no need for a resting mouse. The text
  // counts only if the event was accepted and a tip is visible.
  auto tipAt = [&](QTreeWidgetItem* row) {
    const QPoint at = list.ItemLabelRect(row, 1).center();
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(longRow), longName);
  EXPECT_EQ(tipAt(shortRow), QString());
}

// Fixes the clock and gives each project a backup age next to a limit: 2 days is black, 3 and 4
// are olive, 5 and more are red. An age over 365 days, a time in the future and 0 all show 不明 in
// red.
TEST_F(ManageFormTest, LastBackupColumnTextAndColour) {
  const double now = 45292.5;  // 2024/01/01 12:00
  kv::SetDayCountClock([now] { return now; });
  struct Case {
    const char* symbol;
    double time;
    const char* text;
    // 0 stands for black, 1 for olive and 3 for red text.
    int ageClass;
  } cases[] = {
      {"D2", now - 2, "2023/12/30", 0},  {"D3", now - 3, "2023/12/29", 1},  {"D4", now - 4, "2023/12/28", 1},
      {"D5", now - 5, "2023/12/27", 3},  {"E365", now - 365, "2023/01/01", 3}, {"E366", now - 366, "不明", 3},
      {"FUTURE", now + 1, "不明", 3},   {"NEVER", 0.0, "不明", 3},
  };
  for (const Case& c : cases) Existing(QLatin1String(c.symbol), QStringLiteral("n"), c.time);
  TManageForm f;
  f.show();
  // A selected row is drawn with white text, which would hide the age colours.
  ASSERT_EQ(f.StocksListView->GetItemIndex(), -1);
  const QImage img = kv::test::Render(*f.StocksListView);
  const QColor olive(166, 166, 0), red(255, 0, 0);
  for (const Case& c : cases) {
    const auto found = f.StocksListView->findItems(QLatin1String(c.symbol), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << c.symbol;
    EXPECT_EQ(found[0]->text(2), QString::fromUtf8(c.text)) << c.symbol;
    QRect cell = f.StocksListView->ItemLabelRect(found[0], 2);
    // From viewport to image coordinates, as the image shows the whole list.
    cell.translate(f.StocksListView->viewport()->pos());
    const QImage part = img.copy(cell);
    // Compared as two truth values, so the colour must be there for its own class and absent for
    // the others.
    EXPECT_EQ(!kv::test::BoundsOf(part, olive).isEmpty(), c.ageClass == 1) << c.symbol;
    EXPECT_EQ(!kv::test::BoundsOf(part, red).isEmpty(), c.ageClass == 3) << c.symbol;
    if (c.ageClass == 0) {
      EXPECT_FALSE(kv::test::BoundsOf(part, Qt::black).isEmpty()) << c.symbol;
    }
  }
}

// Thirty rows are more than the list can show, and the column gives up 25 of its 120 pixels to the
// scroll bar.
TEST_F(ManageFormTest, LastBackupColumnMakesRoomForTheScrollBar) {
  for (int i = 0; i < 30; ++i) Existing(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("n"));
  TManageForm f;
  f.show();
  EXPECT_EQ(f.StocksListView->columnWidth(2), 95);
}

TEST_F(ManageFormTest, ProjectCommandsWithoutASelectedRowChangeNothing) {
  const ProjectRecord p = Existing(QStringLiteral("P1"), QStringLiteral("名称"));
  TManageForm f;
  f.show();
  // No project is in use, so the form opens without a selection, which this test depends on.
  ASSERT_EQ(f.StocksListView->GetItemIndex(), -1);
  const std::pair<const char*, void (TManageForm::*)()> commands[] = {
      {"modify", &TManageForm::ModifyMenuClick},      {"delete", &TManageForm::DeleteMenuClick},
      {"explorer", &TManageForm::OpenExplorerMenuClick}, {"backup", &TManageForm::BackupMenuClick},
      {"compact", &TManageForm::CompactDBMenuClick},
  };
  for (const auto& [what, command] : commands) {
    // A new log for each command, so that exactly one message is expected from each.
    kvtest::MessageLog log;
    (f.*command)();
    EXPECT_EQ(log.texts, std::vector<QString>{QStringLiteral("在庫案件を選択してください")}) << what;
  }
  // The explorer command must not have opened a folder, and below, the record and the row must be
  // as before.
  EXPECT_TRUE(opened_.empty());
  ProjectRecord found;
  ASSERT_TRUE(FindProject(QStringLiteral("P1"), found));
  EXPECT_EQ(found.Name, QStringLiteral("名称"));
  EXPECT_EQ(Column(f, 0), QStringList{"P1"});
}

TEST_F(ManageFormTest, ChangingTheNameKeepsTheOtherValues) {
  ProjectRecord p = Existing(QStringLiteral("P1"), QStringLiteral("旧名称"));
  // Values other than the name that the save has to carry over from the stored record.
  p.SelectFolderSet = QStringLiteral("FS2");
  p.SelectFolder = 7;
  p.SelectGoodsTurn = QStringLiteral("000123");
  p.LastBackupTime = 45000.25;
  ASSERT_TRUE(SaveProjectRecord(p));
  // The project in use is selected when the form opens, which gives the modify command its row.
  SetProjectInUse(QStringLiteral("P1"));
  TManageForm f;
  f.show();
  // Queued before ModifyMenuClick, which returns only once the dialog is closed by its OK button.
  WhenOpen<TChangeAnkenForm>("TChangeAnkenForm", [](TChangeAnkenForm& d) {
    EXPECT_EQ(d.SymbolEdit->text(), QStringLiteral("P1"));
    EXPECT_TRUE(d.SymbolEdit->GetReadOnly());
    EXPECT_TRUE(d.PrjPosEdit->GetReadOnly());
    d.NameEdit->setText(QStringLiteral("新名称"));
    d.OkBtn->Click();
  });
  f.ModifyMenuClick();
  ProjectRecord found;
  ASSERT_TRUE(FindProject(QStringLiteral("P1"), found));
  EXPECT_EQ(found.Name, QStringLiteral("新名称"));
  EXPECT_EQ(found.Dir, p.Dir);
  EXPECT_EQ(found.SelectFolderSet, QStringLiteral("FS2"));
  EXPECT_EQ(found.SelectFolder, 7);
  EXPECT_EQ(found.SelectGoodsTurn, QStringLiteral("000123"));
  EXPECT_EQ(found.LastBackupTime, 45000.25);
  EXPECT_EQ(Column(f, 1), QStringList{"新名称"});
}

// Unregistering removes the entry from the store and the list, but the project's folder stays on
// disk.
TEST_F(ManageFormTest, UnregisteringAsksWithTheNameAndKeepsTheData) {
  const ProjectRecord p = Existing(QStringLiteral("P1"), QStringLiteral("本店"));
  Existing(QStringLiteral("P2"), QStringLiteral("支店"));
  SetProjectInUse(QStringLiteral("P1"));
  TManageForm f;
  f.show();
  {
    // Answers the question with No, after which both rows must still be there.
    kvtest::MessageLog no(kv::kAnswerNo);
    f.DeleteMenuClick();
    EXPECT_EQ(no.texts, std::vector<QString>{QStringLiteral("在庫案件[本店]の登録を解除してもよろしいですか")});
  }
  EXPECT_EQ(Column(f, 0), (QStringList{"P1", "P2"}));
  kvtest::MessageLog yes;
  f.DeleteMenuClick();
  // The first text is the question again, the second the report of success. Checking the size
  // first keeps the index below within range.
  ASSERT_EQ(yes.texts.size(), 2u);
  EXPECT_EQ(yes.texts[1], QStringLiteral("在庫案件[本店]の登録解除に成功しました。"));
  EXPECT_EQ(Column(f, 0), QStringList{"P2"});
  EXPECT_TRUE(QFileInfo(p.Dir).isDir());
}

TEST_F(ManageFormTest, CreatingAProjectRegistersItAndSelectsIt) {
  const QString data = Path(QStringLiteral("data"));
  QDir().mkpath(data);
  // Each folder choice in this test is answered with the data folder.
  kv::ScopedFileChooser chooser([data](kv::FileChoice, const kv::FileRequest&) { return data; });
  TManageForm f;
  f.show();
  const std::function<void(TAddAnkenForm&)> fill = [](TAddAnkenForm& d) {
    d.NameEdit->setText(QStringLiteral("新規案件"));
    d.FLB_01->Click();
    // Typed in two steps to show that the folder follows the symbol: the end result is data/NEW1
    // and not data/N/NEW1.
    d.SymbolEdit->setText(QStringLiteral("N"));
    d.SymbolEdit->setText(QStringLiteral("NEW1"));
    d.OkBtn->Click();
  };
  WhenOpen<TAddAnkenForm>("TAddAnkenForm", fill);
  {
    kvtest::MessageLog log;
    f.AddMenuClick();
    EXPECT_TRUE(log.texts.empty());
  }
  EXPECT_EQ(Column(f, 0), QStringList{"NEW1"});
  EXPECT_EQ(f.StocksListView->GetItemIndex(), 0);
  EXPECT_EQ(CurrentProject.Dir, data + QStringLiteral("/NEW1"));
  // The new project's database is a copy of the fixture's template, which holds just this text.
  EXPECT_EQ(kvtest::ReadFile(data + QStringLiteral("/NEW1/kvpro.mdb")), QByteArray("template database"));

  // A second project into the same folder would lay the template over the
  // first one's data.
  kvtest::WriteFile(data + QStringLiteral("/NEW1/kvpro.mdb"), "work of a year");
  WhenOpen<TAddAnkenForm>("TAddAnkenForm", [](TAddAnkenForm& d) {
    d.NameEdit->setText(QStringLiteral("二つ目"));
    d.FLB_01->Click();
    d.SymbolEdit->setText(QStringLiteral("NEW2"));
    // Back into the first project's folder by hand.
    d.PrjPosEdit->setText(QFileInfo(d.PrjPosEdit->text()).path() + QStringLiteral("/NEW1"));
    d.OkBtn->Click();
  });
  kvtest::MessageLog log;
  f.AddMenuClick();
  // The second project is refused with one message; the first one's database keeps its content and
  // no row is added.
  EXPECT_EQ(log.texts, std::vector<QString>{QStringLiteral("在庫案件の作成に失敗しました")});
  EXPECT_EQ(kvtest::ReadFile(data + QStringLiteral("/NEW1/kvpro.mdb")), QByteArray("work of a year"));
  EXPECT_EQ(Column(f, 0), QStringList{"NEW1"});
}

TEST_F(ManageFormTest, BackupChecksTheDatabaseAndAlwaysClosesIt) {
  ASSERT_TRUE(InitDatabaseEngine());
  // The FRESH project needs a template that opens as a database, so the one delivered with the
  // program is used.
  kv::SetProjectTemplateFolder(QStringLiteral(MORVANE_BIN_DIR "/ORG"));
  ProjectRecord fresh;
  fresh.Symbol = QStringLiteral("FRESH");
  fresh.Name = QStringLiteral("未実行");
  fresh.Dir = Path(QStringLiteral("data/FRESH"));
  ASSERT_TRUE(RegisterProject(fresh));
  const ProjectRecord broken = Existing(QStringLiteral("BROKEN"), QStringLiteral("壊れ"));
  // Replaces the database with 4096 bytes that are not one, so opening it must fail.
  kvtest::WriteFile(broken.Dir + QStringLiteral("/kvpro.mdb"), QByteArray(4096, 'x'));

  TManageForm f;
  f.show();
  bool backupOpened = false;
  // Stands in for the backup dialog: it notes that it was opened and closes itself from its own
  // event loop. The raw pointer is taken because the owning one is handed back to the caller.
  kv::RegisterDialogFactory(QStringLiteral("TBackupAnkenForm"), [&](QWidget* parent) {
    backupOpened = true;
    auto d = std::make_unique<QDialog>(parent);
    QTimer::singleShot(0, d.get(), [p = d.get()] { p->reject(); });
    return d;
  });
  {
    kvtest::MessageLog log;
    f.StocksListView->SetItemIndex(1);  // FRESH, never run: the template as copied
    f.BackupMenuClick();
    EXPECT_TRUE(log.texts.empty());
    EXPECT_TRUE(backupOpened);
    // The database is closed again after a backup dialog that ran, and below also after an opening
    // that failed.
    EXPECT_FALSE(kv::TheDatabase().IsOpen());
  }
  backupOpened = false;
  kvtest::MessageLog log;
  // BROKEN comes before FRESH in the list although it was registered second.
  f.StocksListView->SetItemIndex(0);  // BROKEN
  f.BackupMenuClick();
  const QString path = broken.Dir + QStringLiteral("/kvpro.mdb");
  EXPECT_EQ(log.texts,
            std::vector<QString>{QStringLiteral("選択した在庫案件のデータベースファイル[") + path +
                                 QStringLiteral("]のオープンに失敗しました。")});
  EXPECT_FALSE(backupOpened);
  EXPECT_FALSE(kv::TheDatabase().IsOpen());
  // The factory refers to a local variable of this test, so it has to be gone before the test
  // returns.
  kv::WithdrawDialogFactory(QStringLiteral("TBackupAnkenForm"));
}

// The window manager's close arrives as a spontaneous close event, which
// only the platform can send; the probe hands one to the window directly.
struct LauncherProbe : TManageForm {
  using TManageForm::closeEvent;
};

TEST_F(ManageFormTest, WindowManagerCloseIsRefusedAndEndClosesTheProgram) {
  LauncherProbe f;
  bool ended = false;
  QObject::connect(&f, &TManageForm::Ended, [&] { ended = true; });
  f.show();
  QCloseEvent wmClose;
  // Marks the event as sent by the window system, which is how the form tells it from a close of
  // its own.
  QSpontaneKeyEvent::setSpontaneous(&wmClose);
  f.closeEvent(&wmClose);
  // A new close event starts out accepted, so this shows that the form refused it.
  EXPECT_FALSE(wmClose.isAccepted());
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(ended);
  f.EndBtn->Click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(ended);
}

TEST_F(ManageFormTest, HookedCommandsAreOffUntilTheirPartIsThere) {
  TManageForm f;
  f.show();
  EXPECT_FALSE(f.RunBtn->isEnabled());
  EXPECT_FALSE(f.MenuItem(QStringLiteral("ImportKV12Menu"))->isEnabled());
  // The form is hidden and shown again because it sets its buttons by the hooks when it is shown.
  f.hide();
  TManageForm* ran = nullptr;
  kv::LauncherHooks hooks;
  hooks.Run = [&](TManageForm& launcher) { ran = &launcher; };
  kv::SetLauncherHooks(hooks);
  f.show();
  ASSERT_TRUE(f.RunBtn->isEnabled());
  f.RunBtn->Click();
  // The hook receives the launcher whose button was clicked.
  EXPECT_EQ(ran, &f);
  // The hook refers to a local variable, so it is removed before the test ends.
  kv::SetLauncherHooks({});
}

// With the program's registration the help menu reaches the maker's pages of
// the one address table and the support mail.
TEST_F(ManageFormTest, HelpEntriesOpenTheMakersPagesAndComposeTheSupportMail) {
  // SetUp cleared the hooks after its own registration, so the program is registered again to
  // bring them back.
  kv::RegisterProjectsLibrary();
  LauncherProbe f;
  f.show();
  const struct {
    const char* item;
    QString opens;
  } cases[] = {
      {"FerrowynMenu", QString::fromLatin1(kv::kMakerHomePage)},
      {"KVProfessionalEditionMenu", QString::fromLatin1(kv::kProductPage)},
      {"AskMenu", QString::fromLatin1(kv::kContactPage)},
      {"SupportMailMenu", QStringLiteral("mailto:") + QString::fromLatin1(kv::kSupportMailAddress) + u'?'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Emptied for each entry, so the size below counts only what this one opened.
    opened_.clear();
    QAction* item = f.MenuItem(QString::fromLatin1(c.item));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_EQ(opened_.size(), 1u);
    // Decoded before comparing, so the result does not depend on how the address was escaped. Only
    // the start is compared, as the mail address is followed by a query.
    const QString address = QUrl::fromPercentEncoding(opened_[0].toUtf8());
    EXPECT_TRUE(address.startsWith(c.opens)) << address.toStdString();
  }
  kv::SetLauncherHooks({});
}

// The launcher keeps the size its buttons give it: its title bar offers no
// maximise button, and a double click on the bar leaves the size alone.
TEST_F(ManageFormTest, TheLauncherKeepsItsSize) {
  LauncherProbe f;
  f.show();
  QApplication::processEvents();
  const QSize size = f.size();
  // Equal minimum and maximum sizes leave the window no room to be resized.
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  kv::TitleBar* bar = kv::TitleBar::Find(&f);
  ASSERT_NE(bar, nullptr);
  // An empty rectangle means the title bar has no such button.
  EXPECT_TRUE(bar->ButtonRect(kv::TitleBar::MaximizeButton).isEmpty());
  EXPECT_FALSE(bar->ButtonRect(kv::TitleBar::MinimizeButton).isEmpty());
  EXPECT_FALSE(bar->ButtonRect(kv::TitleBar::CloseButton).isEmpty());
  // Hits the left part of the bar at half its height; on a resizable window this would be the
  // gesture to maximise.
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, bar->height() / 2));
  QApplication::processEvents();
  EXPECT_FALSE(f.isMaximized());
  EXPECT_EQ(f.size(), size);
}

}  // namespace

namespace {

// The launcher kept at 564,293 on a larger screen, opened on an 800 x 600
// one (the offscreen screen of the tests): fitted into the working area, so
// that 在庫管理実行 and 終了 are within reach.
TEST_F(ManageFormTest, ALauncherKeptOffASmallerScreenOpensWithinIt) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_FALSE(work.isEmpty());
  {
    // The settings object ends with this block, before the form is created and reads the position.
    KVRegIni ini;
    // Offsets are added to the working area's origin, so the test also holds where that area does
    // not start at 0,0.
    ini.WriteInteger(QStringLiteral("STANDARD"), QStringLiteral("ManageFormWINLEFT"), work.left() + 564);
    ini.WriteInteger(QStringLiteral("STANDARD"), QStringLiteral("ManageFormWINTOP"), work.top() + 293);
  }
  TManageForm f;
  f.show();
  QApplication::processEvents();
  // A window larger than the working area could not lie within it, so the size is checked before
  // the position.
  ASSERT_LE(f.width(), work.width());
  ASSERT_LE(f.height(), work.height());
  EXPECT_TRUE(work.contains(QRect(f.pos(), f.size()))) << f.x() << "," << f.y() << " " << f.width() << "x"
                                                       << f.height();
  for (const QWidget* button : {static_cast<QWidget*>(f.RunBtn), static_cast<QWidget*>(f.EndBtn)}) {
    // The button's place is turned into screen coordinates, since the working area is given in
    // those.
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(work.contains(onScreen)) << button->objectName().toStdString();
  }
}

}  // namespace
