#pragma once

// A settings file of its own in a temporary folder for each test.

#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TempSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("Ferrowyn/Morvane.ini"));
    kv::SetSettingsFilePath(path_);
  }
  void TearDown() override { kv::SetSettingsFilePath(QString()); }

  // Drops what the store keeps in memory, so the next read comes from the
  // file.
  void Reopen() { kv::SetSettingsFilePath(path_); }

  QByteArray FileBytes() const {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  QString path_;
};
