#pragma once

// A settings file and a project template of the test's own, in a temporary
// folder, for the tests of the project register, the launcher and the
// project dialogs. Messages are answered by the fixture and kept.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "MessageRoutines.h"
#include "ProjectStore.h"
#include "SettingsStore.h"
#include "SystemProbes.h"

namespace kvtest {

inline void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProjectStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(Path(QStringLiteral("config/Morvane.ini")));
    WriteFile(Path(QStringLiteral("ORG/kvpro.mdb")), "template database");
    QDir().mkpath(Path(QStringLiteral("ORG/IMAGE")));
    kv::SetProjectTemplateFolder(Path(QStringLiteral("ORG")));
    // The test's folders lie on a plain local file system.
    previousMounts_ = kv::SetMountInfoSource([] {
      return QByteArray("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    });
  }

  void TearDown() override {
    kv::SetMountInfoSource(std::move(previousMounts_));
    kv::SetProjectTemplateFolder(QString());
    kv::SetDayCountClock({});
    kv::SetSettingsFilePath(QString());
  }

  QString Path(const QString& name) const { return tmp_.filePath(name); }

  // A registered project whose data folder is created empty.
  ProjectRecord Existing(const QString& symbol, const QString& name, double lastBackup = 0.0) {
    ProjectRecord r;
    r.Symbol = symbol;
    r.Name = name;
    r.Dir = Path(QStringLiteral("data/") + symbol);
    r.LastBackupTime = lastBackup;
    QDir().mkpath(r.Dir);
    EXPECT_TRUE(RegisterExistingProject(r));
    return r;
  }

  QTemporaryDir tmp_;
  kv::MountInfoSource previousMounts_;
};

// Keeps every message shown while it lives and answers questions with
// `answer`.
class MessageLog {
 public:
  explicit MessageLog(int answer = kv::kAnswerYes)
      : presenter_([this, answer](const kv::MessageRequest& r) {
          texts.push_back(r.text);
          return answer;
        }) {}
  std::vector<QString> texts;

 private:
  kv::ScopedMessagePresenter presenter_;
};

}  // namespace kvtest
