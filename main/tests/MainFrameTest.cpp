// The frame of the main window on a real project, off-screen: the layout of
// a first start and its storage, the docks, the title band and its clock,
// the status bar legend, the menu commands that refuse or forward, the tray
// and the orderly close.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QHelpEvent>
#include <QToolTip>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "ComboBox2.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GeneralSettings.h"
#include "MainStatusBar.h"
#include "MainTray.h"
#include "MainWindowTestSupport.h"
#include "PixelTest.h"
#include "ReceivingPanelFrame.h"
#include "RegistrySettings.h"
#include "ShipSummaryList.h"
#include "SpeedButton2.h"
#include "StockFolderFrm.h"
#include "StockGridBinding.h"
#include "StockMovementScope.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

namespace {

using kvtest::MainWindowTest;

QString U(const char* text) { return QString::fromUtf8(text); }

const QString kStandard = QStringLiteral("STANDARD");

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

QColor FillOf(QWidget* w) { return w->palette().color(w->backgroundRole()); }

// Stands in for the receiving panel's frame requests, in call order.
class PanelFrameSpy : public kv::ReceivingPanelFrameLink {
 public:
  bool CancelWhenActive() override {
    calls.push_back(QStringLiteral("cancel"));
    return true;
  }
  void StopAllPlayers() override { calls.push_back(QStringLiteral("stop")); }
  void LoadStockPlaces() override { calls.push_back(QStringLiteral("places")); }
  std::vector<QString> calls;
};

// A dialog whose exec notes that it ran and answers `result`.
class RecordingDialog : public QDialog {
 public:
  RecordingDialog(std::function<void()> onExec, int result) : onExec_(std::move(onExec)), result_(result) {}
  int exec() override {
    onExec_();
    return result_;
  }

 private:
  std::function<void()> onExec_;
  int result_;
};

// How a caption shows in a picture of its control or status-bar section
// (the face being the picture's most frequent colour, `inset` pixels of
// frame left out): whole, ending with the drawn "…", or cut without a mark.
enum class Shown { Whole, Marked, Cut };

// The key legend of the status bar, section by section.
const char* const kLegend[] = {"",         "F1:ヘルプ", "F2:在庫変更", "F3:入庫",    "F4:在庫追加",
                               "F5:最新情報", "F6:出庫参照", "F7:出庫",    "F8:在庫参照", "F12:日付",
                               "ESC:ｷｬﾝｾﾙ", "Shift+Enter:確定"};

const char* ShownName(Shown s) { return s == Shown::Whole ? "whole" : s == Shown::Marked ? "marked" : "cut"; }

// Pixels clearly away from the face colour: the cores of the strokes.
QRect InkBounds(const QImage& image, QRgb face, int inset) {
  QRect bounds;
  for (int y = inset; y < image.height() - inset; ++y)
    for (int x = inset; x < image.width() - inset; ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::max({std::abs(qRed(p) - qRed(face)), std::abs(qGreen(p) - qGreen(face)),
                    std::abs(qBlue(p) - qBlue(face))}) > 40)
        bounds = bounds.united(QRect(x, y, 1, 1));
    }
  return bounds;
}

QRect InkOfText(const QFont& font, const QString& text) {
  QImage image(QFontMetrics(font).horizontalAdvance(text) + 8, QFontMetrics(font).height() + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(4, 4 + QFontMetrics(font).ascent(), text);
  }
  return InkBounds(image, qRgb(255, 255, 255), 0);
}

Shown HowShown(const QImage& image, const QFont& font, const QString& caption, int inset) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  const QRgb face =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const QRect ink = InkBounds(image, face, inset);
  if (ink.isEmpty()) return Shown::Cut;
  if (ink.width() >= InkOfText(font, caption).width() - 1) return Shown::Whole;
  // The mark: its last columns hold only the low dots, where a cut glyph
  // runs the height of the text.
  const QRect mark = InkOfText(font, QString(QChar(0x2026)));
  const QRect end = InkBounds(image.copy(ink.right() - mark.width() + 1, ink.top(), mark.width(), ink.height()), face, 0);
  return !end.isEmpty() && end.height() <= mark.height() + 1 ? Shown::Marked : Shown::Cut;
}

class MainFrameTest : public MainWindowTest {
 protected:
  void TearDown() override {
    kv::SetTrayAvailableProbe({});
    SetMinimizeTrayIcon(false);
    MainWindowTest::TearDown();
  }

  QAction* Action(const char* name) {
    QAction* action = Form().MenuAction(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }

  static QString Standard(const char* name) {
    return KVRegIni().ReadString(kStandard, QString::fromLatin1(name), QStringLiteral("<none>"));
  }

  void ShowEmptyFolder() {
    StockFolderRecord trash;
    trash.folderId = TRASH_FOLDER_ID;
    StockFolderRecordAssign(CurrentFolder, trash);
    Form().FolderChanged();
    ASSERT_FALSE(Form().StockGridShown());
  }
};

// ------------------------------------------------------------------ first start and layout

// The window's default bounds fitted into the working area of the screen
// the tests run on (the offscreen screen is 800 × 600: smaller than them).
QRect DefaultBoundsOn(const QWidget& window) {
  const QRect room = window.screen()->availableGeometry();
  const QSize size = QSize(930, 650).boundedTo(room.size());
  return QRect(QPoint(std::min(20, room.right() + 1 - size.width()), std::min(20, room.bottom() + 1 - size.height())),
               size);
}

// The clock panel shows a time, to the second, between `from` and `to` (two
// readings of the time around what set it).
void ExpectClockShowsATimeBetween(const QLabel& clock, const QTime& from, const QTime& to) {
  const QTime shown = QTime::fromString(clock.text(), QStringLiteral("HH:mm:ss"));
  ASSERT_TRUE(shown.isValid()) << clock.text().toStdString();
  const QTime first(from.hour(), from.minute(), from.second());
  if (to < first) return;  // midnight came in between
  EXPECT_TRUE(first <= shown && shown <= to)
      << clock.text().toStdString() << " is not between " << first.toString(QStringLiteral("HH:mm:ss")).toStdString()
      << " and " << to.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

TEST_F(MainFrameTest, FirstStartPlacesWindowDocksStatusBarAndClock) {
  const QTime opened = QTime::currentTime();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(QRect(Form().pos(), Form().size()), DefaultBoundsOn(Form()));
  EXPECT_FALSE(Form().isMaximized());
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Morvane Professional Edition"));

  EXPECT_EQ(Form().dockWidgetArea(Form().LeftPanel), Qt::LeftDockWidgetArea);
  EXPECT_TRUE(Form().LeftPanel->isVisible());
  EXPECT_FALSE(Form().LeftPanel->isFloating());
  EXPECT_EQ(Form().LeftPanel->width(), 100);
  EXPECT_TRUE(Form().StockFolderForm->isVisible());
  EXPECT_NE(Form().StockFolderForm->RootNode(), nullptr);
  EXPECT_TRUE(Form().FolderDispBtn->GetDown());

  EXPECT_EQ(Form().dockWidgetArea(Form().BottomPanel), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(Form().BottomPanel->isVisible());
  EXPECT_EQ(Form().BottomPanel->height(), 235);
  EXPECT_TRUE(Form().StockRefBtn->GetDown());
  EXPECT_TRUE(Form().MenuAction(QStringLiteral("StockRefMenu"))->isChecked());
  // Pressed toggles show a blue caption.
  EXPECT_EQ(Form().StockRefBtn->GetFont().color, clBlue);

  // The grid shows the items of the root folder the folder window selected.
  EXPECT_TRUE(Form().StockGridShown());

  // The clock: the current time, minutes as minutes, from the start and at
  // each tick.
  ExpectClockShowsATimeBetween(*Form().ClockPanel, opened, QTime::currentTime());
  const QTime beforeTick = QTime::currentTime();
  QMetaObject::invokeMethod(Form().ClockTimer, "timeout");
  ExpectClockShowsATimeBetween(*Form().ClockPanel, beforeTick, QTime::currentTime());

  for (QTimer* timer : {Form().ClockTimer, Form().FormActiveTimer, Form().BarEditTimer}) {
    EXPECT_TRUE(timer->isActive()) << timer->objectName().toStdString();
  }
  EXPECT_EQ(Form().ClockTimer->interval(), 1000);
  EXPECT_EQ(Form().FormActiveTimer->interval(), 100);
  EXPECT_EQ(Form().BarEditTimer->interval(), 500);
}

TEST_F(MainFrameTest, StatusBarDrawsItsLegendInItsColours) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // At the window's default size (wider than the offscreen screen).
  Form().resize(930, 650);
  Settle();
  kv::MainStatusBar& bar = *Form().StatusBar1;
  ASSERT_TRUE(bar.isVisible());
  const struct {
    int index;
    const char* text;
    QColor colour;
  } cases[] = {
      {1, "F1:ヘルプ", Qt::black},          {2, "F2:在庫変更", Qt::red},       {3, "F3:入庫", Qt::red},
      {4, "F4:在庫追加", Qt::red},          {5, "F5:最新情報", Qt::black},     {6, "F6:出庫参照", Qt::blue},
      {7, "F7:出庫", Qt::blue},             {8, "F8:在庫参照", Rgb(0, 128, 0)}, {9, "F12:日付", Rgb(198, 64, 0)},
      {10, "ESC:ｷｬﾝｾﾙ", Rgb(128, 0, 128)}, {11, "Shift+Enter:確定", Rgb(128, 0, 128)},
  };
  const QImage image = kv::test::Render(bar);
  EXPECT_EQ(bar.SectionRect(0).width(), 5);
  EXPECT_TRUE(bar.SectionText(0).isEmpty());
  EXPECT_TRUE(bar.SectionText(12).isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bar.SectionText(c.index), U(c.text));
    const QRect r = bar.SectionRect(c.index);
    ASSERT_FALSE(r.isEmpty());
    // White ground, and the text's colour inside the section only.
    EXPECT_TRUE(kv::test::PixelIs(image, r.left() + 1, r.bottom() - 1, Qt::white));
    const QRect ink = kv::test::InkBoundsOf(image.copy(r), c.colour);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 4);
  }
  // Sections follow each other without overlapping.
  for (int i = 1; i < kv::MainStatusBar::kSectionCount; ++i)
    EXPECT_GT(bar.SectionRect(i).left(), bar.SectionRect(i - 1).right());

  // The quick search in force (red) fits the room the legend leaves: cut
  // with "…" and whole in its tooltip.
  const QString filter = U("絞込:北海道産ゆめぴりか新米５キログラム袋入り");
  bar.SetFilterText(filter);
  for (int width : {1400, 930, 900}) {
    SCOPED_TRACE(width);
    bar.resize(width, bar.height());
    const QRect r = bar.SectionRect(kv::MainStatusBar::kFilterSection);
    EXPECT_LE(r.right(), bar.width() - 1);
    const QString shown = bar.SectionText(kv::MainStatusBar::kFilterSection);
    EXPECT_TRUE(shown == filter || shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(filter.startsWith(shown.chopped(shown == filter ? 0 : 1)));
    const QRect ink = kv::test::InkBoundsOf(kv::test::Render(bar).copy(r), Qt::red);
    EXPECT_FALSE(ink.isEmpty());
    if (shown != filter) {
      QHelpEvent help(QEvent::ToolTip, r.center(), bar.mapToGlobal(r.center()));
      QApplication::sendEvent(&bar, &help);
      EXPECT_TRUE(help.isAccepted());
      EXPECT_EQ(QToolTip::text(), filter);
    }
  }
  bar.SetFilterText(QString());
  EXPECT_TRUE(bar.SectionText(kv::MainStatusBar::kFilterSection).isEmpty());

  Action("StatusBarMenu")->trigger();
  EXPECT_TRUE(bar.isHidden());
  EXPECT_FALSE(Action("StatusBarMenu")->isChecked());
}

TEST_F(MainFrameTest, TitleBandFollowsWhetherADialogIsInFront) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Form().activateWindow();
  Settle();
  if (QGuiApplication::applicationState() != Qt::ApplicationActive || QApplication::activeWindow() != &Form())
    GTEST_SKIP() << "the platform does not activate windows";
  Form().FormActiveTimerTimer();
  EXPECT_TRUE(Form().TitleActive());
  EXPECT_EQ(FillOf(Form().ClockPanel), Rgb(16, 97, 165));
  EXPECT_EQ(FillOf(Form().ClockBorder1), Rgb(66, 130, 181));

  QDialog dialog(&Form());
  dialog.setModal(true);
  dialog.show();
  dialog.activateWindow();
  Settle();
  Form().FormActiveTimerTimer();
  EXPECT_FALSE(Form().TitleActive());
  for (QWidget* w : std::initializer_list<QWidget*>{Form().SerchSelectPanel, Form().ClockPanel, Form().SrchBoxPanel})
    EXPECT_EQ(FillOf(w), Rgb(66, 130, 181)) << w->objectName().toStdString();
  for (QWidget* w : {Form().ClockBorder1, Form().ClockBorder2, Form().SrchSelBorder})
    EXPECT_EQ(FillOf(w), Rgb(103, 157, 201)) << w->objectName().toStdString();
  EXPECT_EQ(Form().AllSrchBtn->GetColor(), TColor(0xB58242));

  dialog.close();
  Form().activateWindow();
  Settle();
  Form().FormActiveTimerTimer();
  EXPECT_TRUE(Form().TitleActive());
  EXPECT_EQ(FillOf(Form().SrchBoxPanel), Rgb(16, 97, 165));
}

TEST_F(MainFrameTest, UndockingTheOnlyBottomClientFreesTheAreaAndDockingRestoresIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QDockWidget* bottom = Form().BottomPanel;
  const int height = bottom->height();
  ASSERT_EQ(height, 235);
  const int centreWithPanel = Form().centralWidget()->height();

  bottom->setFloating(true);
  Settle();
  EXPECT_EQ(Form().SavedBottomHeight, height);
  EXPECT_GE(Form().centralWidget()->height(), centreWithPanel + height);

  bottom->setFloating(false);
  Settle();
  EXPECT_EQ(bottom->height(), height);
  EXPECT_EQ(Form().centralWidget()->height(), centreWithPanel);
}

TEST_F(MainFrameTest, StoredLayoutValuesAreReadAndWritten) {
  // A bottom height of 0 loads as 4.
  KVRegIni().WriteString(kStandard, QStringLiteral("DOCK_BTOMHEIGHT"), QStringLiteral("0"));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Form().SavedBottomHeight, 4);

  // Each click of the receiving toggle stores the layout; the height the
  // panel was hidden at is the one it comes back with.
  const int shown = Form().BottomPanel->height();
  ASSERT_GT(shown, 4);
  Form().StockRefBtn->Click();
  EXPECT_TRUE(Form().BottomPanel->isHidden());
  EXPECT_FALSE(Form().MenuAction(QStringLiteral("StockRefMenu"))->isChecked());
  EXPECT_TRUE(Standard("DOCK_MESSAGE").startsWith(QStringLiteral("2,0,"))) << Standard("DOCK_MESSAGE").toStdString();
  EXPECT_EQ(Standard("DOCK_BTOMHEIGHT"), QString::number(shown));
  Form().MenuAction(QStringLiteral("StockRefMenu"))->trigger();
  EXPECT_TRUE(Form().BottomPanel->isVisible());
  EXPECT_TRUE(Standard("DOCK_MESSAGE").startsWith(QStringLiteral("2,1,")));

  // ShowBottomPanel does nothing in the state it asks for.
  KVRegIni().WriteString(kStandard, QStringLiteral("DOCK_MESSAGE"), QStringLiteral("marker"));
  Form().ShowBottomPanel(true);
  EXPECT_EQ(Standard("DOCK_MESSAGE"), QStringLiteral("marker"));
  Form().ShowBottomPanel(false);
  EXPECT_TRUE(Form().BottomPanel->isHidden());
  EXPECT_FALSE(Form().StockRefBtn->GetDown());
  EXPECT_EQ(Form().StockRefBtn->GetFont().color, clBlack);
  EXPECT_TRUE(Standard("DOCK_MESSAGE").startsWith(QStringLiteral("2,0,")));
}

TEST_F(MainFrameTest, MaximisedWindowIsStoredWithItsNormalBounds) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Form().showMaximized();
  Settle();
  ASSERT_TRUE(Form().isMaximized());
  Form().close();
  EXPECT_EQ(Standard("WIN_MAX"), QStringLiteral("1"));
  const QRect normal = DefaultBoundsOn(Form());
  EXPECT_EQ(Standard("WIN_LEFT"), QString::number(normal.left()));
  EXPECT_EQ(Standard("WIN_TOP"), QString::number(normal.top()));
  EXPECT_EQ(Standard("WIN_WIDTH"), QString::number(normal.width()));
  EXPECT_EQ(Standard("WIN_HEIGHT"), QString::number(normal.height()));
}

// Bounds kept from a larger screen, or beside it, open within the screen's
// working area: the window's buttons and status bar stay within reach.
TEST_F(MainFrameTest, BoundsFromALargerScreenOpenWithinThisOne) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    int left, top, width, height;
  } kept[] = {
      {20, 20, room.width() + 400, room.height() + 300},
      {room.right() + 200, 40, 600, 400},
      {-900, -700, 500, 300},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(testing::Message() << k.left << "," << k.top << " " << k.width << "x" << k.height);
    form_.reset();
    Settle();
    KVRegIni reg;
    reg.WriteInteger(kStandard, QStringLiteral("WIN_LEFT"), k.left);
    reg.WriteInteger(kStandard, QStringLiteral("WIN_TOP"), k.top);
    reg.WriteInteger(kStandard, QStringLiteral("WIN_WIDTH"), k.width);
    reg.WriteInteger(kStandard, QStringLiteral("WIN_HEIGHT"), k.height);
    ASSERT_NO_FATAL_FAILURE(Open());
    const QRect shown(Form().pos(), Form().size());
    EXPECT_TRUE(room.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_EQ(shown.size(), QSize(k.width, k.height).expandedTo(Form().minimumSize()).boundedTo(room.size()));
  }
}

// A user who works maximised with the receiving panel finds both again
// after ログアウト; toggling the panel never un-maximises the window.
TEST_F(MainFrameTest, AMaximisedWindowWithThePanelShownSurvivesLogoutAndReopen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Form().showMaximized();
  Settle();
  ASSERT_TRUE(Form().isMaximized());
  for (int click = 0; click < 2; ++click) {
    Form().StockRefBtn->Click();
    Settle();
    EXPECT_TRUE(Form().isMaximized()) << "after toggle " << click + 1;
  }
  ASSERT_TRUE(Form().BottomPanel->isVisible());

  Form().LogoutMenuClick();
  EXPECT_EQ(Standard("WIN_MAX"), QStringLiteral("1"));
  EXPECT_TRUE(Standard("DOCK_MESSAGE").startsWith(QStringLiteral("2,1,"))) << Standard("DOCK_MESSAGE").toStdString();

  form_.reset();
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  ASSERT_TRUE(CreateSessionLogPath());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(Form().isMaximized());
  EXPECT_TRUE(Form().BottomPanel->isVisible());
  EXPECT_TRUE(Form().StockRefBtn->GetDown());
  // Back to normal, the window takes the bounds it had before.
  Form().showNormal();
  Settle();
  EXPECT_EQ(Form().size(), DefaultBoundsOn(Form()).size());
}

// The quick search in the title band: caption, mode buttons, box and 検索
// whole and apart at the default size and on a wide screen, and a search
// typed into the box runs on Enter.
TEST_F(MainFrameTest, QuickSearchShowsWholeInTheTitleBandAndSearchesFromTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(Open());
  TMainForm& f = Form();
  QLineEdit* edit = f.QuickSrchCBox->lineEdit();
  ASSERT_NE(edit, nullptr);
  for (const QSize size : {QSize(930, 650), QSize(1600, 1000)}) {
    SCOPED_TRACE(std::to_string(size.width()));
    f.resize(size);
    Settle();
    QWidget* band = f.TitleBarPanel;
    ASSERT_TRUE(band->isVisible());
    const struct {
      QWidget* part;
      QString caption;
    } parts[] = {{f.QuickSrchCaption, f.QuickSrchCaption->text()},
                 {f.MatchSrchBtn, f.MatchSrchBtn->GetCaption()},
                 {f.GoodsTurnSrchBtn, f.GoodsTurnSrchBtn->GetCaption()},
                 {f.GoodsNameSrchBtn, f.GoodsNameSrchBtn->GetCaption()},
                 {f.QuickSrchCBox, QString()},
                 {f.QuickSrchBtn, f.QuickSrchBtn->GetCaption()}};
    std::vector<QRect> taken;
    for (const auto& p : parts) {
      SCOPED_TRACE(p.part->objectName().toStdString());
      EXPECT_TRUE(p.part->isVisible());
      const QRect r(p.part->mapTo(band, QPoint()), p.part->size());
      EXPECT_TRUE(band->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      if (!p.caption.isEmpty()) {
        EXPECT_LE(p.part->fontMetrics().horizontalAdvance(p.caption), r.width());
        EXPECT_GE(r.height(), p.part->fontMetrics().height() - 1);
      }
      for (const QRect& other : taken) EXPECT_FALSE(r.intersects(other));
      taken.push_back(r);
    }
    EXPECT_GE(edit->height(), edit->fontMetrics().height() - 1);
    EXPECT_GE(f.QuickSrchCBox->width(), 120);
  }

  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("B001"));
  QTest::keyClick(edit, Qt::Key_Return);
  QStringList rows;
  for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r) rows << Grid().Cells(0, r);
  EXPECT_EQ(rows, QStringList{QStringLiteral("B001")});
}

// On a screen narrower than the window's minimum width the title band and
// the status bar have less room than their captions: each caption shows
// whole or ends with "…" within its control, and no control lies over
// another. At the usual widths every caption shows whole.
TEST_F(MainFrameTest, TitleBandAndStatusBarMarkWhatANarrowScreenCuts) {
  ASSERT_NO_FATAL_FAILURE(Open());
  TMainForm& f = Form();
  QLabel* searchLabel = nullptr;
  for (QLabel* label : f.SerchSelectPanel->findChildren<QLabel*>())
    if (label->text() == U("詳細検索")) searchLabel = label;
  ASSERT_NE(searchLabel, nullptr);
  auto buttonFont = [](auto* b) { return kv::toQFont(b->GetFont()); };
  const struct {
    QWidget* part;
    QString caption;
    QFont font;
    int frame;
  } parts[] = {
      {searchLabel, searchLabel->text(), searchLabel->font(), 0},
      {f.OrgSrchBtn00, f.OrgSrchBtn00->GetCaption(), buttonFont(f.OrgSrchBtn00), 1},
      {f.OrgSrchBtn01, f.OrgSrchBtn01->GetCaption(), buttonFont(f.OrgSrchBtn01), 1},
      {f.OrgSrchBtn02, f.OrgSrchBtn02->GetCaption(), buttonFont(f.OrgSrchBtn02), 1},
      {f.OrgSrchBtn03, f.OrgSrchBtn03->GetCaption(), buttonFont(f.OrgSrchBtn03), 1},
      {f.AllSrchBtn, f.AllSrchBtn->GetCaption(), buttonFont(f.AllSrchBtn), 1},
      {f.VirtualFolderCondBtn, f.VirtualFolderCondBtn->GetCaption(), buttonFont(f.VirtualFolderCondBtn), 1},
      {f.QuickSrchCaption, f.QuickSrchCaption->text(), f.QuickSrchCaption->font(), 0},
      {f.MatchSrchBtn, f.MatchSrchBtn->GetCaption(), buttonFont(f.MatchSrchBtn), 1},
      {f.GoodsTurnSrchBtn, f.GoodsTurnSrchBtn->GetCaption(), buttonFont(f.GoodsTurnSrchBtn), 1},
      {f.GoodsNameSrchBtn, f.GoodsNameSrchBtn->GetCaption(), buttonFont(f.GoodsNameSrchBtn), 1},
      {f.QuickSrchCBox, QString(), QFont(), 0},
      {f.QuickSrchBtn, f.QuickSrchBtn->GetCaption(), buttonFont(f.QuickSrchBtn), 1},
      {f.ClockPanel, QString(), QFont(), 0},
  };
  kv::MainStatusBar& bar = *f.StatusBar1;
  std::vector<int> notShown;
  for (const int width : {800, 930, 1280}) {
    SCOPED_TRACE(width);
    // A screen wider than the window's minimum width cannot make it this narrow.
    if (width < f.minimumWidth()) {
      notShown.push_back(width);
      continue;
    }
    f.resize(width, 600);
    Settle();
    ASSERT_EQ(f.width(), width);
    const bool narrow = width < 926;
    QWidget* band = f.TitleBarPanel;
    const QImage drawn = kv::test::Render(*band);
    std::vector<QRect> taken;
    for (const auto& p : parts) {
      SCOPED_TRACE(p.part->objectName().toStdString() + " " + p.caption.toStdString());
      const QRect r(p.part->mapTo(band, QPoint()), p.part->size());
      EXPECT_TRUE(band->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      for (const QRect& other : taken) EXPECT_FALSE(r.intersects(other)) << r.x() << " " << other.x();
      taken.push_back(r);
      if (p.caption.isEmpty()) continue;
      const Shown shown = HowShown(drawn.copy(r), p.font, p.caption, p.frame);
      if (narrow) {
        EXPECT_NE(shown, Shown::Cut);
      } else {
        EXPECT_EQ(shown, Shown::Whole) << ShownName(shown);
      }
    }

    // The key legend: each section inside the bar, its text whole or
    // marked; a section with no room left follows a marked one.
    const QImage legend = kv::test::Render(bar);
    bool marked = false;
    for (int i = 1; i < kv::MainStatusBar::kFilterSection; ++i) {
      const QString text = bar.SectionText(i);
      SCOPED_TRACE(text.toStdString());
      const QRect r = bar.SectionRect(i);
      if (r.isEmpty()) {
        EXPECT_TRUE(marked);
        continue;
      }
      EXPECT_TRUE(bar.rect().contains(r)) << r.x() << " " << r.width();
      const Shown shown = HowShown(legend.copy(r.intersected(bar.rect())), bar.font(), U(kLegend[i]), 0);
      EXPECT_NE(shown, Shown::Cut);
      if (!narrow) {
        EXPECT_EQ(shown, Shown::Whole) << ShownName(shown);
      }
      marked = marked || shown == Shown::Marked;
    }
  }
  if (notShown.size() == 3) GTEST_SKIP() << "the screen lets the window be no narrower than " << f.minimumWidth();
}

TEST_F(MainFrameTest, FolderPanelFollowsItsToggleAndTheProjectSetting) {
  ASSERT_NO_FATAL_FAILURE(Open([] {
    ProjectSettings.MODE_ISFOLDERDISP = false;
    ASSERT_TRUE(SaveProjectSettings());
  }));
  EXPECT_FALSE(Form().FolderDispBtn->GetDown());
  EXPECT_TRUE(Form().LeftPanel->isHidden());
  // The list is searched all the same.
  EXPECT_TRUE(Form().StockGridShown());

  Form().FolderDispBtn->Click();
  Settle();
  EXPECT_TRUE(Form().LeftPanel->isVisible());
  EXPECT_TRUE(ProjectSettings.MODE_ISFOLDERDISP);
  EXPECT_NE(Form().StockFolderForm->RootNode(), nullptr);
  EXPECT_EQ(Form().FolderDispBtn->GetFont().color, clBlue);
}

// ------------------------------------------------------------------ close

TEST_F(MainFrameTest, CloseStoresWhereTheUserWasAndEndsTheRunInOrder) {
  const struct {
    const char* name;
    bool selectItem;
    const char* expectedGoodsTurn;
  } cases[] = {{"item selected", true, "B001"}, {"nothing shown", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (form_) {
      // The previous close ended the project; open it again.
      form_.reset();
      ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
      ASSERT_TRUE(CreateSessionLogPath());
    }
    SetAbnormalEndFlag(true);
    ASSERT_NO_FATAL_FAILURE(Open());
    Form().OrgSrchBtn01->SetDown(true);
    ProjectSettings.MODE_BARMODE = 2;
    ProjectSettings.MODE_BARSRCHKEY = 1;
    if (c.selectItem)
      ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("B001")), 0);
    else
      ASSERT_NO_FATAL_FAILURE(ShowEmptyFolder());
    const QString logPath = SessionLogPath;
    ASSERT_TRUE(QFile::exists(logPath));
    const QString fsid = CurrentFolderSet.fsid;
    const int folderId = CurrentFolder.folderId;

    Form().close();

    EXPECT_FALSE(Form().ClockTimer->isActive());
    EXPECT_FALSE(Form().FormActiveTimer->isActive());
    EXPECT_FALSE(Form().BarEditTimer->isActive());
    EXPECT_FALSE(QFile::exists(logPath));
    EXPECT_FALSE(GetAbnormalEndFlag());
    EXPECT_FALSE(kv::TheDatabase().IsOpen());
    EXPECT_EQ(GlobalStockList.Count(), 0);
    for (int r = 0; r < Grid().RowCount(); ++r) EXPECT_TRUE(Grid().Cells(0, r).isEmpty()) << r;

    ASSERT_TRUE(LoadProjectSettings());
    EXPECT_EQ(ProjectSettings.SRCHBUTTON, QStringLiteral("OrgSrchBtn01"));
    EXPECT_EQ(ProjectSettings.MODE_BARMODE, 2);
    EXPECT_EQ(ProjectSettings.MODE_BARSRCHKEY, 1);
    ProjectRecord project;
    ASSERT_TRUE(FindProject(CurrentProject.Symbol, project));
    EXPECT_EQ(project.SelectFolderSet, fsid);
    EXPECT_EQ(project.SelectFolder, folderId);
    EXPECT_EQ(project.SelectGoodsTurn, U(c.expectedGoodsTurn));
  }
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
}

TEST_F(MainFrameTest, LogoutCancelsThePanelsInputFirstThenCloses) {
  PanelFrameSpy spy;
  kv::RegisterReceivingPanelFrameLink(&spy);
  ASSERT_NO_FATAL_FAILURE(Open());
  Form().EndBtn->Click();
  kv::WithdrawReceivingPanelFrameLink(&spy);
  EXPECT_EQ(spy.calls, std::vector<QString>{QStringLiteral("cancel")});
  EXPECT_FALSE(Form().isVisible());
  EXPECT_FALSE(kv::TheDatabase().IsOpen());
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
}

// ------------------------------------------------------------------ opening a project

// What the window shows of the stock list, the folder and the commands.
QStringList Seen(TMainForm& form) {
  XyxGrid& grid = *form.StockGrid();
  QStringList seen;
  QTreeWidgetItem* node = form.StockFolderForm->StockTreeView()->currentItem();
  seen << QStringLiteral("folder %1, node %2")
              .arg(CurrentFolder.folderId)
              .arg(node ? node->data(0, TStockFolderForm::kFolderIdRole).toInt() : -1);
  seen << QStringLiteral("grid %1, row %2, empty state '%3'")
              .arg(form.StockGridShown())
              .arg(grid.Row())
              .arg(form.NothingDispPanel->isHidden() ? QString() : form.NothingDispLbl->text());
  QString buttons;
  for (TBitBtn2* b : form.ItemButtons()) buttons += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  for (TBorderSpeedButton* b : form.SearchButtons()) buttons += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  seen << buttons;
  if (form.StockGridShown())
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < grid.ColCount(); ++c) cells << grid.GetDispStr(r, c);
      seen << cells.join(QLatin1Char('|'));
    }
  return seen;
}

// The stock-list statements the session log holds, in order.
QStringList StockStatements() {
  QStringList statements;
  for (const QString& line : ReadSessionLog().split(QLatin1Char('\n')))
    if (line.startsWith(U("SELECT * FROM 在庫データ"))) statements << line;
  return statements;
}

TEST_F(MainFrameTest, OpeningSearchesOnceForTheSavedFolderAndShowsWhatSelectingItShows) {
  // A folder beside the root holding two of the items.
  ASSERT_TRUE(LoadStockFolders(StockFolders, kStandard));
  StockFolderRecord shelf;
  StockFolderRecordInitWithId(shelf, NextFolderId());
  shelf.name = U("棚Ａ");
  shelf.parent = 0;
  StockFolders.Items().insert(StockFolders.Items().end() - 1, shelf);
  ASSERT_TRUE(SaveStockFolderList(StockFolders, kStandard));
  ASSERT_TRUE(MoveStockToFolder({QStringLiteral("A001"), QStringLiteral("B001")}, shelf.folderId));

  const struct {
    bool totalsFixed;  // false: the first opening, with the one-time full load
    std::int32_t savedFolder;
    std::int32_t shownFolder;
  } cases[] = {
      {false, ROOT_FOLDER_ID, ROOT_FOLDER_ID},
      {false, shelf.folderId, shelf.folderId},
      {true, shelf.folderId, shelf.folderId},
      {true, ROOT_FOLDER_ID, ROOT_FOLDER_ID},
      {true, TRASH_FOLDER_ID, TRASH_FOLDER_ID},  // nothing to show
      {true, 4711, ROOT_FOLDER_ID},              // gone: the first node
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.totalsFixed << " " << c.savedFolder);
    form_.reset();
    const int before = static_cast<int>(StockStatements().size());
    ASSERT_NO_FATAL_FAILURE(Open([&] {
      ProjectSettings.STOCKREMAINFIXED = c.totalsFixed;
      CurrentProject.SelectFolderSet = kStandard;
      CurrentProject.SelectFolder = c.savedFolder;
    }));
    const QStringList statements = StockStatements().mid(before);
    // The full load when the totals were not fixed yet, then the one search
    // of the folder shown.
    ASSERT_EQ(statements.size(), c.totalsFixed ? 1 : 2) << statements.join(QLatin1Char('\n')).toStdString();
    if (!c.totalsFixed) {
      EXPECT_EQ(statements.front(), U("SELECT * FROM 在庫データ"));
    }
    EXPECT_TRUE(statements.back().contains(U("フォルダＩＤ=%1 ").arg(c.shownFolder))) << statements.back().toStdString();
    EXPECT_TRUE(ProjectSettings.STOCKREMAINFIXED);
    EXPECT_EQ(CurrentFolder.folderId, c.shownFolder);

    const QStringList opened = Seen(Form());
    const QImage drawn = Grid().grab().toImage();
    EXPECT_EQ(opened.size(), c.shownFolder == TRASH_FOLDER_ID ? 3 : c.shownFolder == shelf.folderId ? 5 : 7);
    // Selecting the folder again in the folder window searches it afresh:
    // the same rows, cells, current row and commands.
    ASSERT_TRUE(Form().StockFolderForm->SelectFolderById(c.shownFolder));
    EXPECT_EQ(StockStatements().size(), before + statements.size() + 1);
    EXPECT_EQ(Seen(Form()).join(QLatin1Char('\n')).toStdString(), opened.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(Grid().grab().toImage(), drawn);
  }
}

// A project opened again (its totals fixed, the sum lists emptied by the
// last close, as in a new run of the program) shows what its first opening
// showed; an item sold out too, whose stored stock (0) is also what no sums
// at all would give: with its shipments, not blanks.
TEST_F(MainFrameTest, AProjectOpenedAgainShowsTheTotalsItsFirstOpeningShowed) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("Z001"), U("売り切れ")) && kvtest::AddReceipt(QStringLiteral("Z001"), 2));
  ASSERT_FALSE(kvtest::AddPricedShipment(QStringLiteral("Z001"), 2, {500, 10, 1000, 800}, QStringLiteral("2024/04/02"))
                   .isEmpty());
  ASSERT_TRUE(MoveStockToFolder({QStringLiteral("Z001")}, ROOT_FOLDER_ID));
  std::vector<QStringList> shown;
  for (const bool totalsFixed : {false, true}) {
    SCOPED_TRACE(totalsFixed);
    form_.reset();
    GlobalShipSummaryList.Clear();
    GlobalWareSummaryList.Clear();
    ASSERT_NO_FATAL_FAILURE(Open([&] {
      ProjectSettings.STOCKREMAINFIXED = totalsFixed;
      CurrentProject.SelectFolderSet = kStandard;
      CurrentProject.SelectFolder = ROOT_FOLDER_ID;
    }));
    const StockRecord* item = GlobalStockList.FindItem(QStringLiteral("Z001"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->在庫数, 0);
    EXPECT_EQ(item->出庫数, 2);
    EXPECT_EQ(item->販売価格, 1000);
    shown.push_back(Seen(Form()));
  }
  EXPECT_EQ(shown[1].join(QLatin1Char('\n')).toStdString(), shown[0].join(QLatin1Char('\n')).toStdString());
}

// A search that fails while the window opens is told, whichever selection
// ran it (the docked folder window's or the opening's own), and the window
// opens all the same.
TEST_F(MainFrameTest, ASearchThatFailsWhileTheWindowOpensIsTold) {
  class FailingSearches : public TMainForm {
   public:
    void RunStockSearch(bool, bool) override { throw std::runtime_error("検索条件を読めません。"); }
  };
  makeForm_ = [] { return std::make_unique<FailingSearches>(); };
  kvtest::ScopedProgramErrorDisplay display;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(Form().StockFolderForm->isVisible());
  const QStringList shown = Messages().Shown();
  ASSERT_FALSE(shown.isEmpty());
  for (const QString& text : shown) EXPECT_EQ(text, U("在庫一覧を表示できませんでした。\n検索条件を読めません。"));
  EXPECT_TRUE(Form().isVisible());
}

// ------------------------------------------------------------------ menu commands

TEST_F(MainFrameTest, OutputAndPrintItemsWarnWhileTheGridIsHidden) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(ShowEmptyFolder());
  const struct {
    const char* action;
    const char* text;
  } cases[] = {
      {"ExportMenu",
       "現在、在庫情報が一件も表示されてないため、在庫データ外部出力を実行する事が出来ません。\n"
       "詳細検索などの設定で在庫情報を表示した状態で、在庫データ外部出力を選択してください。"},
      {"DelivExportMenu",
       "現在、在庫情報が一件も表示されてないため、出庫データ外部出力を実行する事が出来ません。\n"
       "詳細検索などの設定で在庫情報を表示した状態で、出庫データ外部出力を選択してください。"},
      {"StockListPrintMenu",
       "現在、在庫情報が一件も表示されてないため、在庫一覧印刷を実行する事が出来ません。\n"
       "詳細検索などの設定で在庫情報を表示した状態で、在庫一覧印刷を選択してください。"},
      {"ItemDisplayPrintMenu",
       "現在、在庫情報が一件も表示されてないため、現品票印刷を実行する事が出来ません。\n"
       "詳細検索などの設定で在庫情報を表示した状態で、現品票印刷を選択してください。"},
      {"InventoryListPrintMenu",
       "現在、在庫情報が一件も表示されてないため、棚卸支援表印刷を実行する事が出来ません。\n"
       "詳細検索などの設定で在庫情報を表示した状態で、棚卸支援表印刷を選択してください。"},
      {"MakeGoodsPageMenu",
       "現在在庫情報が一件も表示されてないため、商品ページ作成を実行する事が出来ません。\n"
       "詳細検索などの設定で在庫情報を表示した状態で、商品ページ作成を選択してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const qsizetype before = Messages().Shown().size();
    Action(c.action)->trigger();
    ASSERT_EQ(Messages().Shown().size(), before + 1);
    EXPECT_EQ(Messages().Shown().back(), U(c.text));
    EXPECT_EQ(Messages().ShownIcons().back(), kv::kIconWarning);
  }
}

TEST_F(MainFrameTest, CsvImportsTestTheFileFirstAndFindTheirWindows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QString chosen;
  kv::FileRequest asked;
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest& request) {
    asked = request;
    return chosen;
  });
  int stockImports = 0;
  kv::RegisterDialogFactory(QStringLiteral("TInportForm"), [&](QWidget*) {
    return std::make_unique<RecordingDialog>([&] { ++stockImports; }, QDialog::Rejected);
  });

  // Unreadable: the open message, no import window.
  chosen = tmp_.filePath(QStringLiteral("missing.csv"));
  Action("StockCsvImportMenu")->trigger();
  Action("DelivCsvImportMenu")->trigger();
  EXPECT_EQ(asked.defaultSuffix, QStringLiteral("csv"));
  EXPECT_TRUE(asked.filter.contains(QStringLiteral("*.csv")));
  const QString openText =
      U("CSVファイル[%1]のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。").arg(chosen);
  EXPECT_EQ(Messages().Shown(), QStringList({openText, openText}));
  EXPECT_EQ(stockImports, 0);

  // A pipe: refused before anything opens it (opening would wait for a
  // writer for ever).
  chosen = tmp_.filePath(QStringLiteral("pipe.csv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
  Action("StockCsvImportMenu")->trigger();
  Action("DelivCsvImportMenu")->trigger();
  const QString pipeText = QStringLiteral("[") + chosen + QStringLiteral("]は通常のファイルではありません。");
  EXPECT_EQ(Messages().Shown(), QStringList({openText, openText, pipeText, pipeText}));
  EXPECT_EQ(stockImports, 0);

  // Readable: the stock import opens; the in/out import without its window
  // does nothing, with it the window gets the path and its folder.
  chosen = tmp_.filePath(QStringLiteral("in.csv"));
  {
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("A001,1\r\n");
  }
  Action("StockCsvImportMenu")->trigger();
  EXPECT_EQ(stockImports, 1);
  Action("DelivCsvImportMenu")->trigger();
  EXPECT_EQ(Messages().Shown().size(), 4);

  QString pathSeen, dirSeen;
  RecordingDialog deliv(
      [&] {
        FormParams::GetString(kv::FormParamName::CSVFilePath, pathSeen);
        FormParams::GetString(kv::FormParamName::CSVFileDir, dirSeen);
      },
      QDialog::Rejected);
  kv::RegisterLongLivedDialog(QStringLiteral("TDelivImportForm"), &deliv);
  Action("DelivCsvImportMenu")->trigger();
  kv::RegisterLongLivedDialog(QStringLiteral("TDelivImportForm"), nullptr);
  EXPECT_EQ(pathSeen, chosen);
  EXPECT_EQ(dirSeen, tmp_.path());
  kv::WithdrawDialogFactory(QStringLiteral("TInportForm"));
}

TEST_F(MainFrameTest, MasterAndOptionItemsActOnTheirDialogsResult) {
  PanelFrameSpy spy;
  kv::RegisterReceivingPanelFrameLink(&spy);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("B001")), 0);
  StockRecord selected;
  ASSERT_TRUE(GlobalStockGrid.GetSelected(selected));

  QString defaultGoodsId = QStringLiteral("<unset>");
  kv::RegisterDialogFactory(QStringLiteral("TGoodsMasterForm"), [&](QWidget*) {
    return std::make_unique<RecordingDialog>(
        [&] {
          spy.calls.push_back(QStringLiteral("master"));
          FormParams::GetString(kv::FormParamName::DefaultGoodsID, defaultGoodsId);
        },
        QDialog::Rejected);
  });
  Action("GoodsMasterMenu")->trigger();
  // The panel's entry ends before the window opens (the list is searched
  // again when it closes).
  EXPECT_EQ(spy.calls,
            (std::vector<QString>{QStringLiteral("cancel"), QStringLiteral("stop"), QStringLiteral("master")}));
  EXPECT_EQ(defaultGoodsId, selected.商品ID);
  kv::WithdrawDialogFactory(QStringLiteral("TGoodsMasterForm"));

  // The storage places are read again only after OK.
  for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    spy.calls.clear();
    kv::RegisterDialogFactory(QStringLiteral("TStockPlaceMasterForm"), [&](QWidget*) {
      return std::make_unique<RecordingDialog>([] {}, result);
    });
    Action("StockPlaceMasterMenu")->trigger();
    EXPECT_EQ(spy.calls.size(), result == QDialog::Accepted ? 1u : 0u) << result;
  }
  kv::WithdrawDialogFactory(QStringLiteral("TStockPlaceMasterForm"));
  kv::WithdrawReceivingPanelFrameLink(&spy);

  // The folder items: the first three outside the trash, the last inside.
  for (int folderId : {ROOT_FOLDER_ID, TRASH_FOLDER_ID}) {
    CurrentFolder.folderId = folderId;
    emit Form().StockFolderMenu->aboutToShow();
    const bool inTrash = folderId == TRASH_FOLDER_ID;
    EXPECT_EQ(Action("MainNewFolderMenu")->isEnabled(), !inTrash);
    EXPECT_EQ(Action("MainDeleteFolderMenu")->isEnabled(), !inTrash);
    EXPECT_EQ(Action("MainChangeFolderNameMenu")->isEnabled(), !inTrash);
    EXPECT_EQ(Action("MainVoidTrushBoxMenu")->isEnabled(), inTrash);
  }
  EXPECT_EQ(Action("HelpFileMenu")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Form().Action34->shortcut(), QKeySequence(Qt::Key_F5));
}

// ------------------------------------------------------------------ tray

TEST_F(MainFrameTest, MinimisingGoesToTheTrayOnlyWithTheOptionAndATray) {
  const struct {
    const char* name;
    bool option;
    bool trayPresent;
    bool toTray;
  } cases[] = {
      {"option off", false, true, false},
      {"option on, tray present", true, true, true},
      {"option on, no tray", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMinimizeTrayIcon(c.option);
    const bool present = c.trayPresent;
    kv::SetTrayAvailableProbe([present] { return present; });
    ASSERT_NO_FATAL_FAILURE(Open());
    Form().showMinimized();
    Settle();
    EXPECT_EQ(Form().TrayIcon->isVisible(), c.toTray);
    EXPECT_EQ(Form().isHidden(), c.toTray);
    if (!c.toTray) {
      EXPECT_TRUE(Form().isMinimized());
    }
    form_.reset();
  }
}

TEST_F(MainFrameTest, TrayClicksRestoreAndRefreshOrShowTheInertMenu) {
  SetMinimizeTrayIcon(true);
  kv::SetTrayAvailableProbe([] { return true; });
  ASSERT_NO_FATAL_FAILURE(Open());
  const int rowsBefore = Grid().RowCount();
  Form().showMinimized();
  Settle();
  ASSERT_TRUE(Form().isHidden());

  // The right button: the two entries, which change nothing.
  Form().HandleTrayMessage(QSystemTrayIcon::Context);
  const QList<QAction*> entries = Form().TrayPopupMenu->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0]->text(), U("在庫一覧画面を表示する(&D)"));
  EXPECT_EQ(entries[1]->text(), U("終了(&X)"));
  for (QAction* entry : entries) entry->trigger();
  Form().TrayPopupMenu->hide();
  EXPECT_TRUE(Form().isHidden());
  EXPECT_TRUE(Form().TrayIcon->isVisible());

  // The left button: the window back, the icon gone, the list searched again
  // (it shows an item added meanwhile).
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("C001"), U("新しい商品")));
  ASSERT_TRUE(MoveStockToFolder({QStringLiteral("C001")}, ROOT_FOLDER_ID));
  Form().HandleTrayMessage(QSystemTrayIcon::Trigger);
  Settle();
  EXPECT_TRUE(Form().isVisible());
  EXPECT_FALSE(Form().isMinimized());
  EXPECT_FALSE(Form().TrayIcon->isVisible());
  EXPECT_EQ(Grid().RowCount(), rowsBefore + 1);
  // Coming back from the tray is no new show: the layout stays.
  EXPECT_TRUE(Form().BottomPanel->isVisible());
}

// An import lets the message loop run between its rows while its movement
// holds the write lock: the timers of the main window armed before it, and
// the tray icon, wait until it has ended.
TEST_F(MainFrameTest, TimersAndTrayDoNothingWhileAnImportHoldsAMovementOpen) {
  SetMinimizeTrayIcon(true);
  kv::SetTrayAvailableProbe([] { return true; });
  ASSERT_NO_FATAL_FAILURE(Open());
  Form().showMinimized();
  Settle();
  ASSERT_TRUE(Form().isHidden());

  // Armed before the import: the clock.
  Form().ClockPanel->setText(QStringLiteral("--:--:--"));
  Form().ClockTimer->start(0);
  int writes = 0;
  kv::TheDatabase().SetStatementObserver([&](auto, auto) { ++writes; });
  {
    kv::StockMovementScope scope;
    ASSERT_TRUE(scope.Begun());
    for (int row = 0; row < 5; ++row) QApplication::processEvents();  // what an import does per row
    Form().HandleTrayMessage(QSystemTrayIcon::Trigger);
    EXPECT_EQ(Form().ClockPanel->text(), QStringLiteral("--:--:--"));
    EXPECT_TRUE(Form().isHidden()) << "the tray brought the window back during the import";
    EXPECT_TRUE(Form().TrayIcon->isVisible());
    EXPECT_EQ(writes, 0);
    scope.Rollback();
  }
  kv::TheDatabase().SetStatementObserver({});
  // Afterwards the timers do what they were armed for.
  Settle();
  EXPECT_NE(Form().ClockPanel->text(), QStringLiteral("--:--:--"));
  EXPECT_FALSE(kv::StockMovementScope::AnyOpen());
}

}  // namespace
