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

#include "ProgramTest.h"

namespace kvtest {

class GalleryProjectTest : public ProgramTest {
 protected:
  GalleryProjectTest();
  void SetUp() override;
  void TearDown() override;
  bool Seed() override;
  // Runs while the project is still open for seeding: what a test adds to
  // the gallery's project.
  virtual void SeedMore() {}

 private:
  QLocale localeBefore_;
  QString userDirs_;
};

}  // namespace kvtest
