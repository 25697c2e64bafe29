// Every window a user can reach, opened off-screen on a small project with
// the program's faces at the windows' default sizes. One picture per window
// goes into the gallery folder of the build tree; the layout check runs over
// each, and every finding that is not in the reviewed list below fails the
// test.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "Gallery.h"
#include "GalleryProject.h"

namespace {

using kvtest::Gallery;

// Findings accepted after review, each with its reason. The key is
// LayoutFinding::Key(); a window part "*" stands for every window that
// shows the widget (the receiving panel lives in several).
struct Accepted {
  const char* key;
  const char* reason;
};
// None at present: every finding of the reviewed windows was mended.
const std::vector<Accepted> kAccepted = {};

bool Matches(const Accepted& a, const kvtest::LayoutFinding& f) {
  const QString key = QString::fromUtf8(a.key);
  if (key.startsWith(QLatin1String("*|"))) return f.Key().section(QLatin1Char('|'), 1) == key.mid(2);
  return key == f.Key();
}

bool IsAccepted(const kvtest::LayoutFinding& f) {
  for (const Accepted& a : kAccepted)
    if (Matches(a, f)) return true;
  return false;
}

using GalleryTest = kvtest::GalleryProjectTest;

TEST_F(GalleryTest, EveryWindowShowsEveryCaptionWhole) {
  Gallery g(QStringLiteral(MORVANE_GALLERY_DIR));
  WalkEveryWindow(g);
  if (HasFatalFailure()) return;

  // ---------------------------------------------------------------- every window listed
  const QStringList missing = kvtest::WindowsNotCaptured(g);
  EXPECT_TRUE(missing.isEmpty()) << "windows the gallery does not show: "
                                 << missing.join(QStringLiteral(", ")).toStdString();

  // ---------------------------------------------------------------- results
  QStringList unaccepted;
  for (const kvtest::LayoutFinding& f : g.Findings())
    if (!IsAccepted(f)) unaccepted << f.Line();
  for (const Accepted& a : kAccepted) {
    const bool found = std::any_of(g.Findings().begin(), g.Findings().end(),
                                   [&](const kvtest::LayoutFinding& f) { return Matches(a, f); });
    if (!found) ADD_FAILURE() << "accepted but no longer found: " << a.key;
  }
  EXPECT_TRUE(g.Unexpected().isEmpty()) << g.Unexpected().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(unaccepted.isEmpty()) << unaccepted.size() << " findings:\n"
                                    << unaccepted.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
