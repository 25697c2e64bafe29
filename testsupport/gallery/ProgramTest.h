#pragma once

// The whole program as a gallery opens it: a settings file and a project of
// its own in a temporary folder, filled through the data model by Seed()
// and named as a user names it; then every library registered and the
// long-lived windows created as the program does at start-up
// (projects/StavrokMain.cpp), the launcher first. The test opens the
// project through the launcher's opening (OpenFromLauncher); TearDown closes
// it and frees the windows.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

#include "DialogRegistry.h"
#include "Kvdatabasedef.h"
#include "MainFrm.h"
#include "ManageFrm.h"
#include "MovementTestSupport.h"
#include "ProgramLibraries.h"
#include "ProjectOpen.h"
#include "ProjectStore.h"
#include "SettingsStore.h"
#include "StavrokStart.h"

namespace kvtest {

class ProgramTest : public ::testing::Test {
 protected:
  // The project's symbol and the name the launcher lists it under.
  ProgramTest(QString symbol, QString name) : symbol_(std::move(symbol)), name_(std::move(name)) {}

  // Fills the open project; false when a writer refused.
  virtual bool Seed() = 0;

  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("config/Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(OpenMovementProject(ProjectDir(), symbol_));
    ASSERT_TRUE(Seed());
    CloseMovementProject();
    ProjectRecord record;
    ASSERT_TRUE(FindProject(symbol_, record));
    record.Name = name_;
    ASSERT_TRUE(SaveProjectRecord(record));
    kv::RegisterProgramLibraries();
    windows_ = kv::CreateLongLivedWindows();
  }

  void TearDown() override {
    CloseProjectDatabase();
    while (!windows_.empty()) windows_.pop_back();
    kv::SetSettingsFilePath(QString());
  }

  QString ProjectDir() const { return tmp_.filePath(QStringLiteral("project")); }

  // The launcher: the first long-lived window.
  TManageForm* Launcher() const { return dynamic_cast<TManageForm*>(windows_.front().get()); }

  // Opens the project in use as the launcher does; the main window, or null
  // when the opening failed.
  TMainForm* OpenFromLauncher() {
    ProjectOpenContext context;
    context.Owner = Launcher();
    if (!LoadProjectInUse(context.Project) || !OpenProject(context)) return nullptr;
    return qobject_cast<TMainForm*>(FindFormByName(QStringLiteral("MainForm")));
  }

  QTemporaryDir tmp_;
  std::vector<std::unique_ptr<QWidget>> windows_;

 private:
  QString symbol_;
  QString name_;
};

}  // namespace kvtest
