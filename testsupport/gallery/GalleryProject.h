#pragma once

// The project the gallery opens its windows on, and the fixture that makes
// it: the small movement project plus items with long Japanese names, a
// history of several movements, a stock-taking, a set with a history, names
// in the small masters and goods masters, a saved document, a backup and a
// goods-page template, in a settings file and folders of the test's own,
// under the Japanese locale the program runs in.

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

class TMainForm;
class TManageForm;

namespace kvtest {

class GalleryProjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs while the project is still open for seeding: what a test adds to
  // the gallery's project.
  virtual void SeedMore() {}

  QString ProjectDir() const { return tmp_.filePath(QStringLiteral("project")); }
  // The launcher among the long-lived windows.
  TManageForm* Launcher() const;
  // Opens the project as the launcher's 在庫管理実行 does; the main window
  // (null when the opening failed).
  TMainForm* OpenGalleryProject();

  QTemporaryDir tmp_;
  std::vector<std::unique_ptr<QWidget>> windows_;

 private:
  QLocale localeBefore_;
  QString userDirs_;
};

}  // namespace kvtest
