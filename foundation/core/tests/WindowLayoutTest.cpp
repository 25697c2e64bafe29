/*
 * Checks how window layout, chart options and form positions travel to and from the settings, and
 * the geometry rules that place windows on screen. A fake main window keeps its state in plain
 * fields: loading writes them through its setters, saving reads them through its getters, and the
 * tests set or inspect them directly. The layout tests share a fixture with temporary settings and
 * access to the STANDARD section. Per-project positions also depend on the global CurrentProject,
 * which is reset after each test. The placement, drop-zone and dock-text rules need no settings
 * and run from tables.
 */
#include "ProjectRecord.h"
#include "RegistrySettings.h"
#include "SettingsTestSupport.h"
#include "WindowLayout.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using kv::DockedWindow;
using kv::DockPanel;

// A main window as far as the layout routines see it. While maximised it
// keeps its normal bounds, like a real window.
class FakeMainWindow : public kv::MainWindowLayout {
 public:
  // State of one dockable window. A host of None means it floats; undock is the size for floating
  // and is kept apart from the current bounds.
  struct Docked {
    DockPanel host = DockPanel::None;
    bool shown = false;
    QRect bounds;
    QSize undock;
  };

  QRect Bounds() const override { return normal; }
  // Writes the normal bounds even while maximised, so a load may set the bounds and the maximised
  // state in either order.
  void SetBounds(const QRect& b) override { normal = b; }
  bool IsMaximized() const override { return maximized; }
  void SetMaximized(bool m) override { maximized = m; }
  int SavedBottomDockHeight() const override { return savedBottom; }
  void SetSavedBottomDockHeight(int h) override { savedBottom = h; }
  int SavedLeftDockWidth() const override { return savedLeft; }
  void SetSavedLeftDockWidth(int w) override { savedLeft = w; }
  // The enumerators serve as indexes, here into three panels and below into two windows, so a
  // further enumerator needs larger arrays.
  QSize DockPanelSize(DockPanel p) const override { return panel[int(p)]; }
  void SetDockPanelWidth(DockPanel p, int w) override { panel[int(p)].setWidth(w); }
  void SetDockPanelHeight(DockPanel p, int h) override { panel[int(p)].setHeight(h); }
  DockPanel HostOf(DockedWindow w) const override { return docked[int(w)].host; }
  void DockInto(DockedWindow w, DockPanel p) override { docked[int(w)].host = p; }
  bool IsShown(DockedWindow w) const override { return docked[int(w)].shown; }
  void SetShown(DockedWindow w, bool s) override { docked[int(w)].shown = s; }
  QRect WindowBounds(DockedWindow w) const override { return docked[int(w)].bounds; }
  // Moves without resizing, and SetWindowSize resizes without moving, so the order of the two
  // calls does not matter.
  void SetWindowPos(DockedWindow w, const QPoint& p) override { docked[int(w)].bounds.moveTopLeft(p); }
  void SetWindowSize(DockedWindow w, const QSize& s) override { docked[int(w)].bounds.setSize(s); }
  QSize UndockSize(DockedWindow w) const override { return docked[int(w)].undock; }
  void SetUndockSize(DockedWindow w, const QSize& s) override { docked[int(w)].undock = s; }
  bool IsStatusBarShown() const override { return statusBar; }
  void SetStatusBarShown(bool s) override { statusBar = s; }

  // The accessors return references, so a test can both prepare the state before a call and
  // inspect it afterwards.
  Docked& folder() { return docked[int(DockedWindow::Folder)]; }
  Docked& receiving() { return docked[int(DockedWindow::Receiving)]; }
  QSize& leftPanel() { return panel[int(DockPanel::Left)]; }
  QSize& bottomPanel() { return panel[int(DockPanel::Bottom)]; }

  QRect normal;
  bool maximized = false;
  int savedBottom = 0;
  int savedLeft = 0;
  // A QSize starts at -1 by -1, so a panel size that was not set stands out from a real one.
  QSize panel[3];
  Docked docked[2];
  bool statusBar = false;
};

class WindowLayoutTest : public TempSettingsTest {
 protected:
  void TearDown() override {
    // CurrentProject is global; a Symbol left behind would decide which section a later test reads
    // and writes.
    ProjectRecordInit(CurrentProject);
    TempSettingsTest::TearDown();
  }
  static QString Standard(const QString& name) {
    // The visible fallback separates an entry that does not exist from one stored with an empty
    // value.
    return KVRegIni().ReadString(QStringLiteral("STANDARD"), name, QStringLiteral("<missing>"));
  }
  static void SetStandard(const QString& name, const QString& value) {
    KVRegIni().WriteString(QStringLiteral("STANDARD"), name, value);
  }
};

TEST_F(WindowLayoutTest, FirstStartGivesTheInstallLayout) {
  FakeMainWindow w;
  // Starts maximised so that the load has to clear the state and not merely leave it alone.
  w.maximized = true;
  LoadMainWindowLayout(w);
  EXPECT_EQ(w.normal, QRect(20, 20, 930, 650));
  EXPECT_FALSE(w.maximized);
  EXPECT_EQ(w.savedBottom, 220);
  EXPECT_EQ(w.savedLeft, 150);
  // The panel's height and the remembered height of 220 are two separate settings with their own
  // defaults, so they need not agree.
  EXPECT_EQ(w.bottomPanel().height(), 235);
  EXPECT_EQ(w.leftPanel(), QSize(100, 360));
  EXPECT_EQ(w.folder().host, DockPanel::Left);
  EXPECT_TRUE(w.folder().shown);
  EXPECT_EQ(w.folder().bounds, QRect(0, 0, 100, 360));
  EXPECT_EQ(w.receiving().host, DockPanel::Bottom);
  EXPECT_TRUE(w.receiving().shown);
  EXPECT_EQ(w.receiving().undock, QSize(950, 260));
  EXPECT_TRUE(w.statusBar);
}

TEST_F(WindowLayoutTest, StoredValuesAreApplied) {
  SetStandard(QStringLiteral("WIN_MAX"), QStringLiteral("1"));
  SetStandard(QStringLiteral("STATUSBAR"), QStringLiteral("0"));
  // The fields are host, shown, top, left, panel width and height, then undocked width and height.
  // This text means top 40, left 30, a 120 by 400 panel and a 200 by 300 window.
  SetStandard(QStringLiteral("DOCK_STKMANAGE"), QStringLiteral("0,0,40,30,120,400,200,300"));
  SetStandard(QStringLiteral("DOCK_MESSAGE"), QStringLiteral("0,0,70,60,900,250,800,220"));
  FakeMainWindow w;
  LoadMainWindowLayout(w);
  EXPECT_TRUE(w.maximized);
  EXPECT_FALSE(w.statusBar);
  EXPECT_EQ(w.folder().bounds, QRect(30, 40, 200, 300));  // field 3 is the top, 4 the left
  EXPECT_EQ(w.folder().undock, QSize(200, 300));
  EXPECT_EQ(w.leftPanel(), QSize(120, 400));
  EXPECT_TRUE(w.folder().shown);  // docked and shown whatever the text says
  // The fields of this text have the same order: top 70 and left 60 become the point (60, 70).
  EXPECT_EQ(w.receiving().bounds.topLeft(), QPoint(60, 70));
  EXPECT_EQ(w.receiving().host, DockPanel::Bottom);
  // The stored host 0 is overridden by the bottom panel, but the stored shown flag is respected.
  // For the folder window both are overridden.
  EXPECT_FALSE(w.receiving().shown);
  // Taken from the sixth field of DOCK_MESSAGE; the fifth, the panel's width, is not checked here.
  EXPECT_EQ(w.bottomPanel().height(), 250);
}

TEST_F(WindowLayoutTest, BottomPanelHeightKeepsAMinimum) {
  const struct {
    const char* stored;
    int height;
  } cases[] = {{"0", 4}, {"3", 4}, {"-20", 4}, {"4", 4}, {"221", 221}, {"x", 220}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SetStandard(QStringLiteral("DOCK_BTOMHEIGHT"), QString::fromLatin1(c.stored));
    FakeMainWindow w;
    LoadMainWindowLayout(w);
    EXPECT_EQ(w.savedBottom, c.height);
  }
}

TEST_F(WindowLayoutTest, AFolderWindowDockedAndShownStaysWhereItIs) {
  SetStandard(QStringLiteral("DOCK_STKMANAGE"), QStringLiteral("1,1,0,0,300,500,300,500"));
  FakeMainWindow w;
  // Any panel counts as docked, not just the left one. The odd sizes differ from the stored ones,
  // so a load that touched them would show.
  w.folder() = {DockPanel::Bottom, true, QRect(5, 6, 7, 8), QSize(9, 10)};
  w.leftPanel() = QSize(11, 12);
  LoadMainWindowLayout(w);
  EXPECT_EQ(w.folder().host, DockPanel::Bottom);
  EXPECT_EQ(w.folder().bounds, QRect(5, 6, 7, 8));
  EXPECT_EQ(w.leftPanel(), QSize(11, 12));

  // Docked but hidden, or shown but floating: it is docked on the left again.
  for (const auto& state : {FakeMainWindow::Docked{DockPanel::Bottom, false, {}, {}},
                            FakeMainWindow::Docked{DockPanel::None, true, {}, {}}}) {
    FakeMainWindow v;
    v.folder() = state;
    LoadMainWindowLayout(v);
    EXPECT_EQ(v.folder().host, DockPanel::Left);
    EXPECT_TRUE(v.folder().shown);
    // The docking on the left also applies the stored panel size, fields five and six, which the
    // first case left unused.
    EXPECT_EQ(v.leftPanel(), QSize(300, 500));
  }
}

TEST_F(WindowLayoutTest, SavingWhileMaximisedStoresTheNormalBoundsAndKeepsTheWindowMaximised) {
  FakeMainWindow w;
  w.normal = QRect(100, 80, 1000, 700);
  w.maximized = true;
  w.savedBottom = 240;
  w.savedLeft = 170;
  w.statusBar = false;
  // The undocked size of 1 by 1 is a decoy: a floating window has to be saved with its actual
  // size.
  w.folder() = {DockPanel::None, true, QRect(300, 200, 250, 400), QSize(1, 1)};
  w.receiving() = {DockPanel::Bottom, true, QRect(2, 3, 50, 60), QSize(900, 300)};
  w.bottomPanel() = QSize(1200, 240);
  SaveMainWindowLayout(w);
  EXPECT_TRUE(w.maximized);
  EXPECT_EQ(Standard(QStringLiteral("WIN_MAX")), QStringLiteral("1"));
  EXPECT_EQ(Standard(QStringLiteral("WIN_LEFT")), QStringLiteral("100"));
  EXPECT_EQ(Standard(QStringLiteral("WIN_TOP")), QStringLiteral("80"));
  EXPECT_EQ(Standard(QStringLiteral("WIN_WIDTH")), QStringLiteral("1000"));
  EXPECT_EQ(Standard(QStringLiteral("WIN_HEIGHT")), QStringLiteral("700"));
  EXPECT_EQ(Standard(QStringLiteral("DOCK_BTOMHEIGHT")), QStringLiteral("240"));
  EXPECT_EQ(Standard(QStringLiteral("DOCK_LEFTWIDTH")), QStringLiteral("170"));
  // Host 0 and shown 1, then top 200 before left 300. The window floats, so its own 250 by 400
  // fills both size pairs.
  EXPECT_EQ(Standard(QStringLiteral("DOCK_STKMANAGE")), QStringLiteral("0,1,200,300,250,400,250,400"));
  // Host 2 is the bottom panel. A docked window stores the panel's 1200 by 240 and its separate
  // undocked size of 900 by 300; its own 50 by 60 is not stored.
  EXPECT_EQ(Standard(QStringLiteral("DOCK_MESSAGE")), QStringLiteral("2,1,3,2,1200,240,900,300"));
  EXPECT_EQ(Standard(QStringLiteral("STATUSBAR")), QStringLiteral("0"));

  // Loads into a fresh window, so what it shows can only come from the settings.
  FakeMainWindow back;
  LoadMainWindowLayout(back);
  EXPECT_TRUE(back.maximized);
  EXPECT_EQ(back.normal, QRect(100, 80, 1000, 700));

  SaveMainWindowLayout(back);
  EXPECT_EQ(Standard(QStringLiteral("WIN_MAX")), QStringLiteral("1"));
  // The stored flag has to follow the window back to 0 and not just be set once.
  back.maximized = false;
  SaveMainWindowLayout(back);
  EXPECT_EQ(Standard(QStringLiteral("WIN_MAX")), QStringLiteral("0"));
}

TEST_F(WindowLayoutTest, ResetWritesTheInstallValuesAndNothingElse) {
  // An old value that the reset has to overwrite with 0.
  SetStandard(QStringLiteral("WIN_MAX"), QStringLiteral("1"));
  ASSERT_TRUE(ResetWindowLayout());
  // The main window's 1245 by 782 differs from the 930 by 650 that a load uses when nothing is
  // stored. The two sets of values are separate, so a change to one does not carry over to the
  // other.
  const QStringList expected[] = {
      {"WIN_LEFT", "20"},         {"WIN_TOP", "20"},
      {"WIN_WIDTH", "1245"},      {"WIN_HEIGHT", "782"},
      {"WIN_MAX", "0"},           {"DOCK_BTOMHEIGHT", "220"},
      {"DOCK_LEFTWIDTH", "150"},  {"DOCK_STKMANAGE", "1,1,0,0,100,372,132,360"},
      {"DOCK_MESSAGE", "2,1,1,1,1227,235,1280,467"}, {"STATUSBAR", "1"},
      {"WINLEFT_GOODMASTER", "70"}, {"WINTOP_GOODMASTER", "70"},
      {"WINWIDTH_GOODMASTER", "750"}, {"WINHEIGHT_GOODMASTER", "475"},
  };
  QStringList names;
  KVRegIni().ReadSection(QStringLiteral("STANDARD"), names);
  // Comparing the number of names is what catches an extra entry; the loop below looks only at the
  // expected ones.
  EXPECT_EQ(names.size(), std::size(expected));
  for (const QStringList& e : expected) EXPECT_EQ(Standard(e[0]), e[1]) << e[0].toStdString();
}

TEST_F(WindowLayoutTest, AFailedResetReportsFalseAndKeepsTheFile) {
  SetStandard(QStringLiteral("WIN_WIDTH"), QStringLiteral("777"));
  const QByteArray before = FileBytes();
  // A write beyond the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored the write simply fails, and the reset can report it.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit lim = old;
  // Twenty bytes are too few for the settings. Only the soft limit is lowered, so the process may
  // raise it again without special rights.
  lim.rlim_cur = 20;
  setrlimit(RLIMIT_FSIZE, &lim);
  const bool result = ResetWindowLayout();
  // The limit covers the whole process, so it is lifted before the checks, which may have output
  // of their own to write.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(result);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(WindowLayoutTest, ParetoOptionsHaveTheirDefaultsAndRoundTrip) {
  kv::ParetoChartOptions o;
  // A value that is not the default, so the load must really write the field.
  o.left = -1;
  ASSERT_TRUE(LoadParetoChartOptions(o));
  // std::tie compares the fields in one check, and a failure prints them side by side.
  EXPECT_EQ(std::tie(o.left, o.top, o.width, o.height, o.tradeHeight, o.rotation, o.elevation),
            std::make_tuple(20, 20, 800, 500, 50, 345, 355));
  EXPECT_FALSE(o.maximized || o.pointDraw || o.threeD);

  // The values follow the order of the struct's members, the same order as in the comparison at
  // the end of the test.
  const kv::ParetoChartOptions changed{5, 6, 700, 400, true, true, 80, true, 10, 20};
  ASSERT_TRUE(SaveParetoChartOptions(changed));
  EXPECT_EQ(Standard(QStringLiteral("SUMMARYOPT_PWINMAXSIZE")), QStringLiteral("1"));
  EXPECT_EQ(Standard(QStringLiteral("SUMMARYOPT_PROTATION")), QStringLiteral("10"));
  Reopen();
  kv::ParetoChartOptions back;
  ASSERT_TRUE(LoadParetoChartOptions(back));
  EXPECT_EQ(std::tie(back.left, back.top, back.width, back.height, back.maximized, back.pointDraw, back.tradeHeight,
                     back.threeD, back.rotation, back.elevation),
            std::make_tuple(5, 6, 700, 400, true, true, 80, true, 10, 20));
}

TEST_F(WindowLayoutTest, FormPositionsLiveInTheirSections) {
  // The launcher in STANDARD, whatever project is in use.
  EXPECT_EQ(kv::ReadFormPosition(QStringLiteral("ManageForm")).left, kv::kNeverSaved);
  ASSERT_TRUE(kv::WriteFormPosition(QStringLiteral("ManageForm"), QRect(10, 20, 300, 200), true));
  EXPECT_EQ(Standard(QStringLiteral("ManageFormWINLEFT")), QStringLiteral("10"));
  // With the last argument true only the place is kept, not the size.
  EXPECT_EQ(Standard(QStringLiteral("ManageFormWINWIDTH")), QStringLiteral("<missing>"));

  // Other windows per project.
  EXPECT_FALSE(kv::WriteFormPosition(QStringLiteral("SummaryForm"), QRect(1, 2, 3, 4), false));
  CurrentProject.Symbol = QStringLiteral("P1");
  ASSERT_TRUE(kv::WriteFormPosition(QStringLiteral("SummaryForm"), QRect(110, 120, 640, 480), false));
  CurrentProject.Symbol = QStringLiteral("P2");
  // The position saved under P1 must not show up in another project.
  EXPECT_EQ(kv::ReadFormPosition(QStringLiteral("SummaryForm")).left, kv::kNeverSaved);
  CurrentProject.Symbol = QStringLiteral("P1");
  const kv::StoredFormPosition p = kv::ReadFormPosition(QStringLiteral("SummaryForm"));
  EXPECT_EQ(std::tie(p.left, p.top, p.width, p.height), std::make_tuple(110, 120, 640, 480));
  // The project's symbol is the section name, and the entry is the form's name followed by the
  // value's.
  EXPECT_EQ(KVRegItems().ReadString(QStringLiteral("P1"), QStringLiteral("SummaryFormWINHEIGHT"), {}),
            QStringLiteral("480"));
}

// ---------------------------------------------------------------- pure rules

TEST(FormPlacementTest, StoredPlacesAreKeptOnScreenAndBelowTheTopBand) {
  const QRect monitors(0, 0, 3840, 1080);  // two monitors side by side
  const QRect work(0, 0, 1920, 1040);
  const QSize design(400, 300);
  // The union of the monitors decides whether a stored place can be reached, and the work area
  // serves for centring. Left and top are judged separately, so a bad left keeps a good top.
  // Centring uses the design size even when the stored size is kept: (1920 - 400) / 2 = 760 also
  // for a form 640 wide. The right edge 3840 is already outside. A top outside the union is
  // centred to 370, while one inside but below 50 becomes 100.
  const struct {
    const char* what;
    kv::StoredFormPosition stored;
    bool keepSize;
    QRect placed;
  } cases[] = {
      {"never saved: centred, size kept", {-999, 0, 0, 0}, false, QRect(760, 370, 400, 300)},
      {"on the second monitor", {2000, 200, 640, 480}, false, QRect(2000, 200, 640, 480)},
      {"keepSize keeps the design size", {2000, 200, 640, 480}, true, QRect(2000, 200, 400, 300)},
      {"left beyond the union", {5000, 200, 640, 480}, false, QRect(760, 200, 640, 480)},
      {"left equal to the union's right edge", {3840, 200, 640, 480}, false, QRect(760, 200, 640, 480)},
      {"last column still inside", {3839, 200, 640, 480}, false, QRect(3839, 200, 640, 480)},
      {"left before the union", {-10, 200, 640, 480}, true, QRect(760, 200, 400, 300)},
      {"top beyond the union", {100, 1080, 640, 480}, false, QRect(100, 370, 640, 480)},
      {"top above the union", {100, -300, 640, 480}, false, QRect(100, 370, 640, 480)},
      {"top 49 moves down", {100, 49, 640, 480}, false, QRect(100, 100, 640, 480)},
      {"top 50 stays", {100, 50, 640, 480}, false, QRect(100, 50, 640, 480)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kv::PlaceForm(c.stored, design, monitors, work, c.keepSize), c.placed);
  }
  // A tall window centred on a small work area ends at top 100.
  EXPECT_EQ(kv::PlaceForm({}, QSize(400, 1000), monitors, work, false), QRect(760, 100, 400, 1000));
  // The work area of a primary monitor that is not at the origin.
  EXPECT_EQ(kv::PlaceForm({}, design, QRect(-1920, 0, 3840, 1080), QRect(0, 40, 1920, 1040), false),
            QRect(760, 410, 400, 300));
}

// Kept bounds fitted into a screen's working area: every edge within reach,
// moved as little as it takes, no larger than the area and, where it allows,
// no smaller than the window's minimum.
TEST(FormPlacementTest, KeptBoundsAreFittedIntoTheWorkingArea) {
  const QRect small(0, 0, 800, 600);
  // The size is settled before the position: raised to the minimum, then cut to the area, which
  // wins when the two conflict. The position then moves just far enough: 564 + 460 passes 800, so
  // left becomes 800 - 460 = 340, and likewise top becomes 600 - 420 = 180. An empty area changes
  // nothing.
  const struct {
    const char* what;
    QRect kept;
    QSize minimum;
    QRect area;
    QRect fitted;
  } cases[] = {
      {"inside: as kept", QRect(20, 30, 400, 300), QSize(), small, QRect(20, 30, 400, 300)},
      {"the launcher kept at 564,293", QRect(564, 293, 460, 420), QSize(), small, QRect(340, 180, 460, 420)},
      {"off the left and the top", QRect(-50, -20, 300, 200), QSize(), small, QRect(0, 0, 300, 200)},
      {"larger than the area", QRect(100, 100, 1245, 782), QSize(), small, QRect(0, 0, 800, 600)},
      {"a minimum the area holds", QRect(10, 10, 100, 50), QSize(200, 150), small, QRect(10, 10, 200, 150)},
      {"a minimum larger than the area", QRect(10, 10, 100, 50), QSize(1000, 150), small, QRect(0, 10, 800, 150)},
      {"an area not at the origin", QRect(1900, 10, 400, 300), QSize(), QRect(1920, 40, 1280, 984),
       QRect(1920, 40, 400, 300)},
      {"no area: as kept", QRect(5000, 5000, 400, 300), QSize(), QRect(), QRect(5000, 5000, 400, 300)},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::FitIntoWorkArea(c.kept, c.minimum, c.area), c.fitted) << c.what;
}

TEST(DockDropZoneTest, TheFifthsOfTheSiteChooseTheSide) {
  const QSize site(500, 300);
  // A fifth of the site is 100 by 60. Left covers x below 100 and is tested before Top, so (99, 0)
  // is Left. Top ends at y 59, Right starts at x 400 and Bottom at y 240. A point outside the site
  // gives Left, even (500, 150), one past the right-hand column. The sides preview half of the
  // site, and the centre previews the middle three fifths.
  const struct {
    QPoint p;
    kv::DockAlign align;
    QRect preview;
  } cases[] = {
      {{50, 150}, kv::DockAlign::Left, QRect(0, 0, 250, 300)},
      {{250, 20}, kv::DockAlign::Top, QRect(0, 0, 500, 150)},
      {{450, 150}, kv::DockAlign::Right, QRect(250, 0, 250, 300)},
      {{250, 280}, kv::DockAlign::Bottom, QRect(0, 150, 500, 150)},
      {{250, 150}, kv::DockAlign::Client, QRect(100, 60, 300, 180)},
      {{-5, -5}, kv::DockAlign::Left, QRect(0, 0, 250, 300)},
      {{99, 0}, kv::DockAlign::Left, QRect(0, 0, 250, 300)},
      {{100, 59}, kv::DockAlign::Top, QRect(0, 0, 500, 150)},
      {{400, 60}, kv::DockAlign::Right, QRect(250, 0, 250, 300)},
      {{100, 240}, kv::DockAlign::Bottom, QRect(0, 150, 500, 150)},
      {{500, 150}, kv::DockAlign::Left, QRect(0, 0, 250, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
    QRect preview;
    EXPECT_EQ(kv::DockDropZone(site, c.p, &preview), c.align);
    EXPECT_EQ(preview, c.preview);
  }
}

TEST(DockStringTest, TextsOfEightFieldsReadLikeAtoiAndOthersGiveTheFallback) {
  const kv::DockString fallback{1, 1, 0, 0, 100, 360, 100, 360};
  // Each field yields its leading number, or 0 when there is none: "12abc" is 12, while "x" and an
  // empty last field are 0. Quotes around a number are skipped, and values too large for an int
  // stop at its limits. With seven or nine fields the whole text is rejected, so no partial result
  // is mixed with the fallback.
  const struct {
    const char* text;
    kv::DockString dock;
  } cases[] = {
      {"2,1,1,1,1227,235,1280,467", {2, 1, 1, 1, 1227, 235, 1280, 467}},
      {" 2, +1,x,-3,12abc,\"7\",  5 ,", {2, 1, 0, -3, 12, 7, 5, 0}},
      {"99999999999,-99999999999,0,0,0,0,0,0", {2147483647, -2147483647 - 1, 0, 0, 0, 0, 0, 0}},
      {"1,1,0,0,100,360,100", fallback},
      {"1,1,0,0,100,360,100,360,9", fallback},
      {"", fallback},
      {"garbage", fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kv::ParseDockString(QString::fromLatin1(c.text), fallback), c.dock);
  }
  // A negative top and values that differ from the fallback, so that neither a lost sign nor a
  // silent fallback can pass the round trip.
  const kv::DockString d{0, 1, -20, 35, 250, 400, 260, 410};
  EXPECT_EQ(kv::FormatDockString(d), QStringLiteral("0,1,-20,35,250,400,260,410"));
  EXPECT_EQ(kv::ParseDockString(kv::FormatDockString(d), fallback), d);
}

}  // namespace
