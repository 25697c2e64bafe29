// Window positions on real (offscreen) windows and the dock preview in
// screen coordinates.
#include <gtest/gtest.h>

#include <QWidget>

#include "../../core/tests/SettingsTestSupport.h"
#include "FormPosition.h"
#include "ProjectRecord.h"
#include "RegistrySettings.h"

namespace {

// Moves window positions through the settings with real widgets, then checks the dock preview. The
// fixture prepares temporary settings first and then makes P1 the current project; tear-down
// resets the project record before the settings go. SaveFormPosition stores the place of one
// widget and RestoreFormPosition applies it to a fresh one, the shared object name being the link
// between them. The dock test needs no settings and so no fixture.
class FormPositionTest : public TempSettingsTest {
 protected:
  void SetUp() override {
    TempSettingsTest::SetUp();
    CurrentProject.Symbol = QStringLiteral("P1");
  }
  void TearDown() override {
    ProjectRecordInit(CurrentProject);
    TempSettingsTest::TearDown();
  }
  static std::unique_ptr<QWidget> Window(const QString& name, QSize size) {
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->resize(size);
    return w;
  }
};

TEST_F(FormPositionTest, ANeverSavedWindowOpensCentredOnThePrimaryWorkArea) {
  const QRect work = kv::PrimaryWorkArea();
  ASSERT_FALSE(work.isEmpty());
  auto w = Window(QStringLiteral("SummaryForm"), QSize(300, 200));
  ASSERT_TRUE(RestoreFormPosition(w.get(), false));
  const int top = work.top() + (work.height() - 200) / 2;
  // A centred top of 49 or less is replaced by 100. In a 600 high area starting at 0 the top is
  // (600 - 200) / 2 = 200 and stays; in one 280 high it would be 40 and becomes 100.
  EXPECT_EQ(w->pos(), QPoint(work.left() + (work.width() - 300) / 2, top <= 49 ? 100 : top));
  EXPECT_EQ(w->size(), QSize(300, 200));
}

TEST_F(FormPositionTest, ASavedPlaceComesBackPerProjectWithOrWithoutItsSize) {
  auto w = Window(QStringLiteral("DeliveryForm"), QSize(500, 350));
  w->move(120, 130);
  ASSERT_TRUE(SaveFormPosition(w.get(), false));

  auto again = Window(QStringLiteral("DeliveryForm"), QSize(200, 100));
  ASSERT_TRUE(RestoreFormPosition(again.get(), false));
  EXPECT_EQ(again->pos(), QPoint(120, 130));
  EXPECT_EQ(again->size(), QSize(500, 350));

  auto kept = Window(QStringLiteral("DeliveryForm"), QSize(200, 100));
  // With true as the second argument the place is applied and the widget keeps its own 200 x 100.
  ASSERT_TRUE(RestoreFormPosition(kept.get(), true));
  EXPECT_EQ(kept->pos(), QPoint(120, 130));
  EXPECT_EQ(kept->size(), QSize(200, 100));

  // Another project has its own places.
  CurrentProject.Symbol = QStringLiteral("P2");
  auto other = Window(QStringLiteral("DeliveryForm"), QSize(200, 100));
  other->move(130, 140);
  RestoreFormPosition(other.get(), false);
  // P2 has nothing stored for DeliveryForm, so the test asks only that the place of P1 does not
  // leak through.
  EXPECT_NE(other->pos(), QPoint(120, 130));
}

// A place kept on a larger screen lies on the monitors, but the window
// would reach beyond the working area (the launcher kept at 564,293 on an
// 800 x 600 screen had its buttons out of reach): it is fitted in, with or
// without its kept size.
TEST_F(FormPositionTest, AKeptPlaceIsFittedIntoTheWorkingArea) {
  const QRect work = kv::PrimaryWorkArea();
  ASSERT_FALSE(work.isEmpty());
  for (const char* name : {"ManageForm", "SummaryForm"}) {
    SCOPED_TRACE(name);
    const QSize size(std::min(460, work.width()), std::min(420, work.height()));
    auto w = Window(QString::fromLatin1(name), size);
    // On an 800 x 600 area at the origin this is 564,293, so a 460 x 420 window would reach to
    // 1024 and 713. Fitted in, it must end flush with the right and bottom edges, at 340,180.
    w->move(work.left() + work.width() - 236, work.top() + work.height() - 307);
    ASSERT_TRUE(SaveFormPosition(w.get(), false));
    for (const bool keepSize : {true, false}) {
      auto again = Window(QString::fromLatin1(name), size);
      ASSERT_TRUE(RestoreFormPosition(again.get(), keepSize));
      const QRect placed(again->pos(), again->size());
      EXPECT_TRUE(work.contains(placed)) << placed.x() << "," << placed.y();
      EXPECT_EQ(placed, QRect(QPoint(work.left() + work.width() - size.width(), work.top() + work.height() - size.height()), size));
    }
  }
}

TEST_F(FormPositionTest, PositionOnlyLeavesTheStoredSizeAlone) {
  auto w = Window(QStringLiteral("ManageForm"), QSize(640, 480));
  w->move(60, 70);
  ASSERT_TRUE(SaveFormPosition(w.get(), true));
  const KVRegIni ini;
  // The key is the window's name followed by WINLEFT, and for ManageForm it lies in STANDARD
  // although P1 is the current project.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("STANDARD"), QStringLiteral("ManageFormWINLEFT"), 0), 60);
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("STANDARD"), QStringLiteral("ManageFormWINWIDTH")));
}

TEST(DockDropPreviewTest, ThePreviewIsInScreenCoordinates) {
  QWidget site;
  site.resize(500, 300);
  site.move(40, 50);
  site.show();
  const QPoint origin = site.mapToGlobal(QPoint(0, 0));
  QRect rect;
  // The point is given in the site's own coordinates, the rectangle comes back in screen
  // coordinates. At x 450 of 500 the preview is the right half; in the middle it is the site less
  // a fifth on each side, 100 of 500 and 60 of 300.
  EXPECT_EQ(GetDockDropZone(&site, QPoint(450, 150), rect), kv::DockAlign::Right);
  EXPECT_EQ(rect, QRect(origin + QPoint(250, 0), QSize(250, 300)));
  EXPECT_EQ(GetDockDropZone(&site, QPoint(250, 150), rect), kv::DockAlign::Client);
  EXPECT_EQ(rect, QRect(origin + QPoint(100, 60), QSize(300, 180)));
}

}  // namespace
