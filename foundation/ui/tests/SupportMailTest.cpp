// The support mail through a fake mail program: the address it is given,
// its subject and body, and the warning when the mail program cannot start.
#include <gtest/gtest.h>

#include <QUrl>
#include <vector>

#include "MessageRoutines.h"
#include "ProductInfo.h"
#include "ShellHelpers.h"
#include "SupportMail.h"
#include "SystemInfo.h"
#include "QtTestPrinters.h"


namespace {

struct Mail {
  QString recipient, subject, body;
};

// Puts a recording opener in place of the real one, so no mail program starts; each address is
// kept and opens_ is given as the answer. The opener and SessionLogPath outlive a single test, so
// both are reset around each one.
class SupportMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionLogPath.clear();
    previous_ = kv::SetAddressOpener([this](const QString& address) {
      addresses_.push_back(address);
      return opens_;
    });
  }
  void TearDown() override {
    kv::SetAddressOpener(previous_);
    // The log is deleted while SessionLogPath still names it; the path is emptied only afterwards.
    DeleteSessionLog();
    SessionLogPath.clear();
  }

  // The parts of the one address handed to the mail program.
  Mail Sent() const {
    EXPECT_EQ(addresses_.size(), 1u);
    // A failed EXPECT does not stop the function, so the empty list is caught here before front()
    // is called.
    if (addresses_.empty()) return {};
    const QString& address = addresses_.front();
    EXPECT_TRUE(address.startsWith(QStringLiteral("mailto:")));
    const qsizetype query = address.indexOf(u'?');
    const qsizetype body = address.indexOf(QStringLiteral("&body="));
    EXPECT_TRUE(query > 0 && body > query);
    // Nothing of the texts may add a further field of the address.
    EXPECT_EQ(address.count(u'?'), 1);
    EXPECT_EQ(address.count(u'&'), 1);
    const auto decode = [](const QString& part) {
      return QUrl::fromPercentEncoding(part.toLatin1());
    };
    // The numbers are the lengths of the markers skipped: 7 for "mailto:", 9 for "?subject=" and 6
    // for "&body=". The address is cut before it is decoded, so an encoded & or ? inside a text
    // cannot be taken for a separator.
    return {decode(address.mid(7, query - 7)), decode(address.mid(query + 9, body - query - 9)),
            decode(address.mid(body + 6))};
  }

  // System name and version come from the program's own functions, so the expected text holds on
  // any machine.
  static QString Head() {
    return QStringLiteral(
               "Morvane Professional Edition サポート依頼\n"
               "---- 以下の依頼主情報を記載してください ----\n"
               "お名前：\n"
               "法人名：\n"
               "連絡先電話番号：\n"
               "連絡先メールアドレス：\n"
               "---- 以下の記載内容は変更しないでください ----\n"
               " OS:") +
           GetOsName() + QStringLiteral("\nVER:") + GetFileVersionText() + u'\n';
  }

  kv::AddressOpener previous_;
  std::vector<QString> addresses_;
  bool opens_ = true;
};

TEST_F(SupportMailTest, WithoutSearchesTheBodyEndsAfterTheVersion) {
  ASSERT_TRUE(ComposeSupportMail(nullptr));
  const Mail mail = Sent();
  EXPECT_EQ(mail.recipient, QLatin1String(kv::kSupportMailAddress));
  EXPECT_EQ(mail.subject, QStringLiteral("Morvane Professional Edition サポート依頼"));
  EXPECT_EQ(mail.body, Head());
}

TEST_F(SupportMailTest, TheSessionLogFollowsAsItStands) {
  ASSERT_TRUE(CreateSessionLogPath());
  // The query carries characters with a meaning in an address: %, &, ?, = and @, even a whole
  // "&body=". Left unencoded, they would upset the counts in Sent or cut the body short.
  const QString first = QStringLiteral("SELECT * FROM 在庫 WHERE 商品名 LIKE '%①&body=x?cc=a@b%'");
  ASSERT_TRUE(AppendSessionLog(first));
  ASSERT_TRUE(AppendSessionLog(QStringLiteral("SELECT 2")));
  ASSERT_TRUE(ComposeSupportMail(nullptr));
  // Every logged entry is followed by an empty line, the last one too, and the entries keep the
  // order in which they were appended.
  EXPECT_EQ(Sent().body, Head() + first + QStringLiteral("\n\nSELECT 2\n\n"));
}

TEST_F(SupportMailTest, AMailProgramThatCannotStartIsReported) {
  // The recorder now answers false, which stands for a mail program that did not start.
  opens_ = false;
  std::vector<kv::MessageRequest> messages;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& m) {
    messages.push_back(m);
    return 0;
  });
  EXPECT_FALSE(ComposeSupportMail(nullptr));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, kv::kIconWarning);
  EXPECT_EQ(messages[0].text,
            QStringLiteral("Morvane Professional Edition サポート依頼メールの作成に失敗しました。\n"
                           "お手数ですがFerrowynホームページ(") +
                QLatin1String(kv::kMakerHomePage) + QStringLiteral(")よりお問合せください。"));
}

}  // namespace
