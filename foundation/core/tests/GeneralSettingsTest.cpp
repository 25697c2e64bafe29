#include "GeneralSettings.h"
#include "PasswordHash.h"
#include "RegistrySettings.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace {

using GeneralSettingsTest = TempSettingsTest;

TEST_F(GeneralSettingsTest, FreshStoreGivesDefaultsAndFlagsAreStoredAsIntegers) {
  EXPECT_FALSE(GetAbnormalEndFlag());
  EXPECT_FALSE(GetMinimizeRun());
  EXPECT_FALSE(GetMinimizeTrayIcon());
  EXPECT_EQ(GetBackupInterval(), 0);
  QString name = QStringLiteral("x"), path = QStringLiteral("y");
  LoadImageEditorSetting(name, path);
  EXPECT_EQ(name, QString());
  EXPECT_EQ(path, QString());

  EXPECT_TRUE(SetAbnormalEndFlag(true));
  SetMinimizeTrayIcon(true);
  SetBackupInterval(1);
  SaveImageEditorSetting(QStringLiteral("画像編集"), QStringLiteral("/usr/bin/gimp"));
  Reopen();
  const KVRegIni ini;
  EXPECT_EQ(ini.ReadString(QStringLiteral("STANDARD"), QStringLiteral("INI_ERROR_END"), QString()), QStringLiteral("1"));
  EXPECT_TRUE(GetAbnormalEndFlag());
  EXPECT_FALSE(GetMinimizeRun());
  EXPECT_TRUE(GetMinimizeTrayIcon());
  EXPECT_EQ(GetBackupInterval(), 1);
  LoadImageEditorSetting(name, path);
  EXPECT_EQ(name, QStringLiteral("画像編集"));
  EXPECT_EQ(path, QStringLiteral("/usr/bin/gimp"));

  SetAbnormalEndFlag(false);
  EXPECT_EQ(ini.ReadString(QStringLiteral("STANDARD"), QStringLiteral("INI_ERROR_END"), QString()), QStringLiteral("0"));
}

TEST(ToHalfWidthTest, ConvertsByTheFixedTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ＡＢＣｘｙｚ０１２９", "ABCxyz0129"},
      {"！＂＃＄％＆＇（）～", "!\"#$%&'()~"},
      {"全角　空白", "全角 空白"},
      {"ガギ", "ｶﾞｷﾞ"},
      {"パピプペポ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {"ヴァイオリン", "ｳﾞｧｲｵﾘﾝ"},
      {"ッ・ー", "ｯ･ｰ"},
      {"「カタカナ」、。", "｢ｶﾀｶﾅ｣､｡"},
      {"゛゜", "ﾞﾟ"},
      {"ひらがな漢字", "ひらがな漢字"},
      {"ヰヱヵヶ", "ヰヱヵヶ"},
      {"abc 123", "abc 123"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHalfWidth(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

// A stand-in keyboard program: a script that records its start and stays
// running until it is ended.
class OnScreenKeyboardTest : public TempSettingsTest {
 protected:
  void SetUp() override {
    TempSettingsTest::SetUp();
    // A name of this test's own: a stand-in another test ended may still be
    // on its way out when this one looks for running copies.
    programName_ = QStringLiteral("kvosk%1%2")
                       .arg(::getpid())
                       .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(6));
    program_ = dir_.filePath(programName_);
    QFile script(program_);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nwhile :; do sleep 1; done\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    for (qint64 pid : kv::RunningProcessIds(programName_)) ::kill(pid_t(pid), SIGTERM);
    TempSettingsTest::TearDown();
  }

  QString programName_;
  QString program_;
};

TEST_F(OnScreenKeyboardTest, StartsTheConfiguredProgramOnlyWhenItIsNotRunning) {
  KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("OSK_PATH"), program_);
  EXPECT_TRUE(kv::RunningProcessIds(programName_).isEmpty());

  EXPECT_TRUE(StartOnScreenKeyboard(nullptr));
  EXPECT_EQ(kv::RunningProcessIds(programName_).size(), 1);
  EXPECT_TRUE(StartOnScreenKeyboard(nullptr));
  EXPECT_EQ(kv::RunningProcessIds(programName_).size(), 1);
}

TEST_F(OnScreenKeyboardTest, AMissingProgramStartsNothingAndSaysSo) {
  for (const QString& configured :
       {program_ + QStringLiteral("-gone"), QStringLiteral("kv-no-such-keyboard"), QString()}) {
    KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("OSK_PATH"), configured);
    EXPECT_FALSE(StartOnScreenKeyboard(nullptr)) << configured.toStdString();
  }
  EXPECT_TRUE(kv::RunningProcessIds(programName_).isEmpty());
}

TEST(PasswordHashTest, SaltedHashFitsTheColumnAndVerifiesOnlyTheSameText) {
  const QString passwords[] = {QStringLiteral("ABC123"), QStringLiteral("O'NEIL"), QStringLiteral("ﾊﾟｽ ワード"),
                               QString()};
  for (const QString& pw : passwords) {
    SCOPED_TRACE(pw.toStdString());
    const QString stored = kv::HashPassword(pw);
    EXPECT_LE(stored.size(), 64);
    EXPECT_TRUE(kv::IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QLatin1Char('\'')));
    EXPECT_TRUE(kv::VerifyPasswordHash(pw, stored));
    EXPECT_FALSE(kv::VerifyPasswordHash(pw + QLatin1Char(' '), stored));
    EXPECT_NE(kv::HashPassword(pw), stored);  // salted
  }
  const QString stored = kv::HashPassword(QStringLiteral("ABC123"));
  EXPECT_FALSE(kv::VerifyPasswordHash(QStringLiteral("abc123"), stored));
  for (const QString& bad : {QStringLiteral("ABC123"), QStringLiteral("TEMO_WIRG502"), stored.left(62),
                             stored.left(62) + QLatin1Char('*')}) {
    EXPECT_FALSE(kv::IsPasswordHash(bad)) << bad.toStdString();
    EXPECT_FALSE(kv::VerifyPasswordHash(QStringLiteral("ABC123"), bad)) << bad.toStdString();
  }
}

}  // namespace
