// Every window a user can reach, opened as the gallery opens it, on a screen
// of 800 x 600 (the runner's off-screen screen, screen-800x600.json): each
// window within the screen's working area and its buttons, tabs and title
// bar on the screen, where a user can reach them (the layout check's rule
// "screen"; its other rules are the gallery's, on its larger screen). One
// picture per window into the build tree's gallery-800x600 folder.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QStringList>

#include "Gallery.h"
#include "GalleryProject.h"

namespace {

using SmallScreen = kvtest::GalleryProjectTest;

TEST_F(SmallScreen, EveryWindowFitsAnEightHundredBySixHundredScreen) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600))
      << "the runner's screen (QT_QPA_PLATFORM with screen-800x600.json)";
  kvtest::Gallery g(QStringLiteral(MORVANE_SMALL_SCREEN_GALLERY_DIR));
  WalkEveryWindow(g);
  if (HasFatalFailure()) return;
  const QStringList missing = kvtest::WindowsNotCaptured(g);
  EXPECT_TRUE(missing.isEmpty()) << "windows the walk does not open: "
                                 << missing.join(QStringLiteral(", ")).toStdString();
  QStringList offScreen;
  for (const kvtest::LayoutFinding& f : g.Findings())
    if (f.rule == QLatin1String("screen")) offScreen << f.Line();
  EXPECT_TRUE(offScreen.isEmpty()) << offScreen.size() << " windows or commands off the screen:\n"
                                   << offScreen.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(g.Unexpected().isEmpty()) << g.Unexpected().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
