#include "GeneralSettings.h"
#include "PasswordHash.h"
#include "RegistrySettings.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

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

// Stand-in keyboard programs: scripts in the test's folder.
class OnScreenKeyboardTest : public TempSettingsTest {
 protected:
  void SetUp() override {
    TempSettingsTest::SetUp();
    savedBus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    hadBus_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    // A name of this test's own: a stand-in another test ended may still be
    // on its way out when this one looks for running copies.
    programName_ = QStringLiteral("kvosk%1%2")
                       .arg(::getpid())
                       .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(6));
    program_ = dir_.filePath(programName_);
    // Like a keyboard that keeps one instance: a second start while one runs
    // asks that one to show (here: writes the bus it was given) and ends.
    // While "<program>.hold" exists a first start waits for "<program>.go"
    // before it says it runs, and leaves "<program>.gave-up" when it waited
    // for a minute in vain.
    WriteScript(program_,
                "if [ -e \"$0.running\" ]; then echo \"$DBUS_SESSION_BUS_ADDRESS\" >> \"$0.shown\"; exit 0; fi\n"
                "n=0\n"
                "while [ -e \"$0.hold\" ] && [ ! -e \"$0.go\" ]; do\n"
                "  n=$((n + 1)); if [ $n -gt 1200 ]; then touch \"$0.gave-up\"; break; fi; sleep 0.05\n"
                "done\n"
                "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.running.new\"; mv \"$0.running.new\" \"$0.running\"\n"
                "while :; do sleep 1; done\n");
    KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("OSK_PATH"), program_);
  }
  void TearDown() override {
    for (qint64 pid : kv::RunningProcessIds(programName_)) ::kill(pid_t(pid), SIGTERM);
    if (hadBus_)
      qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus_);
    else
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    TempSettingsTest::TearDown();
  }

  static void WriteScript(const QString& path, const char* body) {
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.write(body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Runs the event loop until `done` holds; false only after a minute in
  // vain.
  static bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(20);
    }
    return true;
  }
  static void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The running watch of a keyboard's first seconds (a timer of the
  // application); it becomes null once it has ended and is gone.
  static QPointer<QTimer> Watch() {
    const QList<QTimer*> watches = QCoreApplication::instance()->findChildren<QTimer*>(
        QStringLiteral("OnScreenKeyboardWatch"), Qt::FindDirectChildrenOnly);
    for (QTimer* watch : watches)
      if (watch->isActive()) return watch;
    return nullptr;
  }
  static bool Ended(const QPointer<QTimer>& watch) { return !watch || !watch->isActive(); }
  // Drives the watch tick by tick, as its timer would, through its first
  // seconds (a tick each 200 ms of 4 s) and a few ticks more; true when it
  // has ended then.
  static bool DriveWatchToItsEnd(const QPointer<QTimer>& watch) {
    for (int tick = 0; tick < 30 && !Ended(watch); ++tick) QMetaObject::invokeMethod(watch, "timeout");
    return Ended(watch);
  }
  static QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
  }
  static qint64 ParentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return after.size() > 1 ? after[1].toLongLong() : -1;
  }
  static bool Gone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const char state = text.at(text.lastIndexOf(')') + 2);
    return state == 'Z' || state == 'X';
  }

  QByteArray savedBus_;
  bool hadBus_ = false;
  QString programName_;
  QString program_;
};

TEST_F(OnScreenKeyboardTest, StartsDetachedAtOnceAndShowsARunningOneOnItsOwnBus) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/kvtest-desktop-bus");
  // The keyboard holds before it runs until the call has returned: a call
  // that waited for the keyboard would find it waiting in vain.
  Touch(program_ + ".hold");
  EXPECT_TRUE(StartOnScreenKeyboard(nullptr, [] { ADD_FAILURE() << "a running keyboard was reported"; }));
  const QPointer<QTimer> watch = Watch();
  ASSERT_FALSE(watch.isNull());
  EXPECT_FALSE(QFile::exists(program_ + ".running"));
  Touch(program_ + ".go");
  ASSERT_TRUE(WaitFor([&] { return !FileText(program_ + ".running").isEmpty(); }));
  EXPECT_FALSE(QFile::exists(program_ + ".gave-up")) << "the start waited for the keyboard";
  EXPECT_EQ(FileText(program_ + ".running"), "unix:path=/tmp/kvtest-desktop-bus");
  const QList<qint64> running = kv::RunningProcessIds(programName_);
  ASSERT_EQ(running.size(), 1);
  // Not a child of this program: it stays when the program ends.
  EXPECT_NE(ParentOf(running.first()), ::getpid());

  // Closed by its own button it keeps running, hidden: the next start asks
  // it to show, on the bus it runs on, and starts no second keyboard.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/kvtest-another-bus");
  EXPECT_TRUE(StartOnScreenKeyboard(nullptr, [] { ADD_FAILURE() << "showing again was reported"; }));
  ASSERT_TRUE(WaitFor([&] { return !FileText(program_ + ".shown").isEmpty(); }));
  EXPECT_EQ(FileText(program_ + ".shown"), "unix:path=/tmp/kvtest-desktop-bus");
  EXPECT_TRUE(WaitFor([&] { return kv::RunningProcessIds(programName_).size() == 1; }));
  // Only the first start is watched; past its first seconds nothing is
  // reported.
  EXPECT_TRUE(DriveWatchToItsEnd(watch));
}

TEST_F(OnScreenKeyboardTest, WithoutADesktopBusItRunsOnABusOfItsOwnThatEndsWithIt) {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
    GTEST_SKIP() << "dbus-run-session is not installed";
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_TRUE(StartOnScreenKeyboard(nullptr));
  ASSERT_TRUE(WaitFor([&] { return !FileText(program_ + ".running").isEmpty(); }));
  EXPECT_TRUE(FileText(program_ + ".running").startsWith("unix:"));
  const QList<qint64> running = kv::RunningProcessIds(programName_);
  ASSERT_EQ(running.size(), 1);
  const qint64 busRunner = ParentOf(running.first());
  ASSERT_GT(busRunner, 1);
  EXPECT_NE(busRunner, ::getpid());
  // The bus daemon is the runner's other child.
  QList<qint64> daemons;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    if (isPid && pid != running.first() && ParentOf(pid) == busRunner) daemons << pid;
  }
  EXPECT_EQ(daemons.size(), 1);

  // The keyboard ends (its own 終了): its bus ends with it, nothing is left.
  ::kill(pid_t(running.first()), SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return Gone(busRunner); })) << busRunner;
  for (qint64 daemon : daemons) EXPECT_TRUE(WaitFor([&] { return Gone(daemon); })) << daemon;
}

TEST_F(OnScreenKeyboardTest, AKeyboardThatEndsAtOnceIsReportedLaterAndAMissingOneAtOnce) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/kvtest-desktop-bus");
  // A keyboard that cannot run here (no display, no message bus) ends with a
  // failure right after its start.
  const QString failing = dir_.filePath(QStringLiteral("kvosk-failing"));
  WriteScript(failing, "echo 'cannot open display' >&2\nexit 1\n");
  KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("OSK_PATH"), failing);
  int reported = 0;
  EXPECT_TRUE(StartOnScreenKeyboard(nullptr, [&] { ++reported; }));
  EXPECT_EQ(reported, 0);
  const QPointer<QTimer> watch = Watch();
  ASSERT_FALSE(watch.isNull());
  EXPECT_TRUE(WaitFor([&] { return reported > 0; }));
  // Once reported the watch has ended: nothing is reported twice.
  EXPECT_TRUE(Ended(watch));
  EXPECT_EQ(reported, 1);

  for (const QString& configured :
       {program_ + QStringLiteral("-gone"), QStringLiteral("kv-no-such-keyboard"), QString()}) {
    KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("OSK_PATH"), configured);
    EXPECT_FALSE(StartOnScreenKeyboard(nullptr, [] { ADD_FAILURE() << "reported twice"; }))
        << configured.toStdString();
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
