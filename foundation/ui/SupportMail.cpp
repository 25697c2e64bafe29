/*
 * Puts together the text of a support request and hands it to the user's mail program. The body
 * joins a form to fill in, the system name, the program version and the session log; one shared
 * warning covers both an immediate and a later failure.
 */
#include "SupportMail.h"

#include <QPointer>
#include <QWidget>

#include "MessageRoutines.h"
#include "ProductInfo.h"
#include "SystemInfo.h"

namespace kv {

QString SupportMailBody() {
  return QStringLiteral(
             "Morvane Professional Edition サポート依頼\n"
             "---- 以下の依頼主情報を記載してください ----\n"
             "お名前：\n"
             "法人名：\n"
             "連絡先電話番号：\n"
             "連絡先メールアドレス：\n"
             "---- 以下の記載内容は変更しないでください ----\n") +
         QStringLiteral(" OS:") + GetOsName() + QLatin1Char('\n') + QStringLiteral("VER:") +
         GetFileVersionText() + QLatin1Char('\n') + ReadSessionLog();
}

}  // namespace kv

bool ComposeSupportMail(QWidget* owner) {
  // The warning may be shown after this function has returned, when the owner could be gone; the
  // QPointer then gives null instead of a dangling pointer.
  const QPointer<QWidget> window(owner);
  const auto failed = [window] {
    ShowWarningMessage(window.data(),
                       "Morvane Professional Edition サポート依頼メールの作成に失敗しました。\n"
                       "お手数ですがFerrowynホームページ(%s)よりお問合せください。",
                       kv::kMakerHomePage);
  };
  // The callback serves failures reported later; a false result is answered by the direct call
  // below.
  if (SendMailMessage(QString::fromLatin1(kv::kSupportMailAddress), QString::fromLatin1(kv::kMakerName),
                      QStringLiteral("Morvane Professional Edition サポート依頼"), kv::SupportMailBody(), failed))
    return true;
  failed();
  return false;
}
