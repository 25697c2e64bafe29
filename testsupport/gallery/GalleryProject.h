#pragma once

// The project the gallery opens its windows on, and the fixture that makes
// it: the small movement project plus items with long Japanese names, a
// history of several movements, a stock-taking, a set with a history, names
// in the small masters and goods masters, a saved document, a backup and a
// goods-page template, in a settings file and folders of the test's own,
// under the Japanese locale the program runs in.

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "ProgramTest.h"

namespace kvtest {

class Gallery;

class GalleryProjectTest : public ProgramTest {
 protected:
  GalleryProjectTest();
  void SetUp() override;
  void TearDown() override;
  bool Seed() override;
  // Runs while the project is still open for seeding: what a test adds to
  // the gallery's project.
  virtual void SeedMore() {}

  // Opens every window a user can reach on the project and captures each
  // into `g` as a user sees it: the launcher and its dialogs, the six
  // message kinds, the opening, the main window in each state of its panel,
  // the windows of its menus, the dialogs of the panels and lists, the
  // shipping window and the long-lived windows opened from others.
  void WalkEveryWindow(Gallery& g);

 private:
  QLocale localeBefore_;
  QString userDirs_;
};

// The registered dialogs and long-lived windows (other than the report
// forms, which are never shown) that `g` did not capture.
QStringList WindowsNotCaptured(const Gallery& g);

// Shows every column of the stock list and of the in/out lists, saved as a
// user's choice is.
bool ShowEveryListColumn();

}  // namespace kvtest
