/*
 * Checks how mail and document requests become addresses for the desktop, and how external
 * programs are run and waited for. The fixture replaces the two hooks through which the helpers
 * reach the desktop: the opener records the address instead of opening it, and the disabler tracks
 * whether the windows are disabled at that moment. The RunAndWait tests use no hooks; they start
 * real /bin/sh programs that report back through files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "ShellHelpers.h"

namespace {

// Captures what would be handed to the desktop, and whether the windows were
// disabled at that moment.
class ShellHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting a hook returns the previous one, which TearDown puts back. That is required because
    // both lambdas capture this fixture and must not be called once it is destroyed.
    previousOpener_ = kv::SetAddressOpener([this](const QString& address) {
      opened_.append(address);
      // Noted before the possible throw, so that a test can check the state even when the opener
      // fails.
      openedWhileDisabled_ = disabled_;
      if (throwInOpener_) throw std::runtime_error("opener failed");
      return openerResult_;
    });
    // The disabler returns the function that enables the windows again. The helper has to call it
    // on every way out, including an exception.
    previousDisabler_ = kv::SetWindowDisabler([this] {
      disabled_ = true;
      return [this] { disabled_ = false; };
    });
  }
  void TearDown() override {
    kv::SetAddressOpener(previousOpener_);
    kv::SetWindowDisabler(previousDisabler_);
  }

  kv::AddressOpener previousOpener_;
  kv::WindowDisabler previousDisabler_;
  QStringList opened_;
  bool openerResult_ = true;
  bool throwInOpener_ = false;
  bool disabled_ = false;
  bool openedWhileDisabled_ = false;
};

}  // namespace

TEST(PercentEncodeUtf8, KeepsOnlyAsciiLettersAndDigits) {
  // Each UTF-8 byte other than an ASCII letter or digit becomes a percent sign and two upper-case
  // hex digits: あ is the bytes E3 81 82, so "%E3%81%82". This covers "-", ".", "_" and "~" too,
  // which URL encoders commonly leave alone.
  const struct {
    QString text;
    const char* encoded;
  } cases[] = {
      {QString(), ""},
      {QStringLiteral("aZ09"), "aZ09"},
      {QStringLiteral(" "), "%20"},
      {QStringLiteral("\r\n"), "%0D%0A"},
      {QStringLiteral("あ"), "%E3%81%82"},
      {QStringLiteral("テスト"), "%E3%83%86%E3%82%B9%E3%83%88"},
      {QStringLiteral("A - b"), "A%20%2D%20b"},
      {QStringLiteral(".~_%&="), "%2E%7E%5F%25%26%3D"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEncodeUtf8(c.text), QLatin1String(c.encoded));
}

TEST_F(ShellHelpersTest, MailAddressWithSubjectAndEmptyBody) {
  MailRequest request;
  request.recipientName = QStringLiteral("在庫 太郎");
  request.recipientAddress = QStringLiteral("info+stock_1@mail-host.example.jp");
  request.subject = QStringLiteral("テスト");
  EXPECT_TRUE(SendMailTo(request));
  ASSERT_EQ(opened_.size(), 1);
  // The recipient's name does not appear in the address, the characters "+", "_", "-", "." and "@"
  // stay as they are, and "&body=" is written even for an empty body.
  EXPECT_EQ(opened_[0], QStringLiteral("mailto:info+stock_1@mail-host.example.jp"
                                       "?subject=%E3%83%86%E3%82%B9%E3%83%88&body="));
  EXPECT_TRUE(openedWhileDisabled_);
  EXPECT_FALSE(disabled_);
}

TEST_F(ShellHelpersTest, RecipientCannotAddMailHeaders) {
  MailRequest request;
  // A bare "?", "&" or "#" would end the recipient and let the rest act as further mail fields.
  // They become %3F, %26 and %23, and a percent sign becomes %25; "=" may stay, because without
  // those separators it starts no field.
  request.recipientAddress = QStringLiteral("a@b.jp?bcc=x@y.jp&body=hi#z 100%\r\n宛");
  request.body = QStringLiteral("本文");
  // The opener's refusal must reach the caller as the return value, and the windows must still be
  // enabled again.
  openerResult_ = false;
  EXPECT_FALSE(SendMailTo(request));
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0], QStringLiteral("mailto:a@b.jp%3Fbcc=x@y.jp%26body=hi%23z%20100%25%0D%0A"
                                       "%E5%AE%9B?subject=&body=%E6%9C%AC%E6%96%87"));
  EXPECT_FALSE(disabled_);
}

TEST_F(ShellHelpersTest, WindowsAreEnabledAgainWhenTheOpenerFails) {
  throwInOpener_ = true;
  EXPECT_THROW(SendMailTo(MailRequest()), std::runtime_error);
  EXPECT_TRUE(openedWhileDisabled_);
  EXPECT_FALSE(disabled_);
}

TEST_F(ShellHelpersTest, OpenDocumentAcceptsLocalFilesAndWebAddressesOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString page = dir.filePath(QStringLiteral("商品 1.html"));
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    QString file;
    bool result;
    int error;
    QString opened;  // empty: nothing may reach the opener
  } cases[] = {
      {QString(), false, -1, {}},
      {QStringLiteral("javascript:alert(1)"), false, 5, {}},
      {QStringLiteral("file:///etc/passwd"), false, 5, {}},
      {QStringLiteral("smb://server/share"), false, 5, {}},
      {dir.filePath(QStringLiteral("missing.html")), false, 2, {}},
      {QStringLiteral("https://maps.example.com/?q=%E3%80%92100"), true, 0,
       QStringLiteral("https://maps.example.com/?q=%E3%80%92100")},
      {QStringLiteral("HTTP://example.com/"), true, 0, QStringLiteral("HTTP://example.com/")},
      {page, true, 0,
       QStringLiteral("file://") + dir.path() + QStringLiteral("/%E5%95%86%E5%93%81%201.html")},
  };
  for (const auto& c : cases) {
    opened_.clear();
    EXPECT_EQ(OpenDocument(c.file), c.result) << c.file.toStdString();
    EXPECT_EQ(GetLastOpenError(), c.error) << c.file.toStdString();
    // Comparing the whole list checks that the opener was called exactly once for an accepted name
    // and not at all for a refused one.
    EXPECT_EQ(opened_, c.opened.isEmpty() ? QStringList() : QStringList{c.opened})
        << c.file.toStdString();
  }
  // When the opener itself refuses an existing file, the error is 31.
  openerResult_ = false;
  EXPECT_FALSE(OpenDocument(page));
  EXPECT_EQ(GetLastOpenError(), 31);
}

TEST(RunAndWait, AMissingOrUnnamedProgramFails) {
  EXPECT_FALSE(RunAndWait(QStringLiteral("/nonexistent/kv-no-such-program"), {}));
  EXPECT_FALSE(RunAndWait(QString(), {}));
}

TEST(RunAndWait, WaitsForTheProgramWhileTimersKeepFiring) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString go = dir.filePath(QStringLiteral("go"));
  const QString gaveUp = dir.filePath(QStringLiteral("gave-up"));
  const QString ended = dir.filePath(QStringLiteral("ended"));
  // The program goes on only once a timer of the caller has fired a few
  // times (it gives up after a minute), and notes its end as its last act.
  int ticks = 0;
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The third tick, after about 150 ms, creates the file the program waits for. Were the
    // caller's event loop blocked, the program would run its 1200 rounds of 0.05 s, a minute, and
    // write "gave-up".
    if (++ticks == 3) (void)QFile(go).open(QIODevice::WriteOnly);
  });
  timer.start();
  // With sh -c, the arguments after the script text arrive as $0, $1 and $2, here the go, gave-up
  // and ended files.
  EXPECT_TRUE(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("n=0; while [ ! -e \"$0\" ]; do n=$((n + 1)); "
                                         "if [ $n -gt 1200 ]; then : > \"$1\"; break; fi; sleep 0.05; done; "
                                         ": > \"$2\""),
                          go, gaveUp, ended}));
  // The user interface kept running: the timer fired all along.
  EXPECT_FALSE(QFile::exists(gaveUp));
  EXPECT_GE(ticks, 3);
  // And the call returned only when the program had ended.
  EXPECT_TRUE(QFile::exists(ended));
}

TEST(RunAndWait, ArgumentsWithBlanksArriveWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(QStringLiteral("args.txt"));
  // The output file becomes $0, so "$@" holds just the three arguments after it. The brackets show
  // where each begins and ends: the blank and the semicolon stay inside one argument, and the
  // empty one still arrives as "[]".
  ASSERT_TRUE(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("printf '[%s]' \"$@\" > \"$0\""),
                          out, QStringLiteral("/tmp/入力 画像.png"), QStringLiteral("out;rm x"),
                          QString()}));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("[/tmp/入力 画像.png][out;rm x][]"));
}
