#include "ShellHelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorRefused = 5;
constexpr int kErrorNoOpener = 31;

int g_lastOpenError = 0;

bool DesktopOpener(const QString& address) {
  return QDesktopServices::openUrl(QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode));
}

kv::AddressOpener& Opener() {
  static kv::AddressOpener opener = DesktopOpener;
  return opener;
}

kv::WindowDisabler& Disabler() {
  static kv::WindowDisabler disabler;
  return disabler;
}

QString PercentEncodeBytes(const QString& text, bool (*keep)(unsigned char)) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    if (keep(b)) {
      out.append(QLatin1Char(static_cast<char>(b)));
    } else {
      out.append(u'%');
      out.append(QLatin1Char(hex[b >> 4]));
      out.append(QLatin1Char(hex[b & 0x0F]));
    }
  }
  return out;
}

bool IsAsciiAlnum(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
}

bool IsPlainRecipientByte(unsigned char b) {
  if (b <= 0x20 || b >= 0x7F) return false;  // controls, blank, DEL, non-ASCII
  return b != '%' && b != '?' && b != '&' && b != '#';
}

}  // namespace

namespace kv {

AddressOpener SetAddressOpener(AddressOpener opener) {
  AddressOpener previous = std::move(Opener());
  Opener() = opener ? std::move(opener) : AddressOpener(DesktopOpener);
  return previous;
}

WindowDisabler SetWindowDisabler(WindowDisabler disabler) {
  WindowDisabler previous = std::move(Disabler());
  Disabler() = std::move(disabler);
  return previous;
}

QString EncodeMailRecipient(const QString& recipient) {
  return PercentEncodeBytes(recipient, IsPlainRecipientByte);
}

}  // namespace kv

bool OpenDocument(const QString& file, const QString& /*parameters*/) {
  if (file.isEmpty()) {
    g_lastOpenError = -1;
    return false;
  }
  QString address;
  static const QRegularExpression schemeRx(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
  const QRegularExpressionMatch m = schemeRx.match(file);
  const QFileInfo info(file);
  if (m.hasMatch() && !info.exists()) {
    const QString scheme = m.captured(1).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("mailto")) {
      g_lastOpenError = kErrorRefused;
      return false;
    }
    address = file;
  } else {
    if (!info.exists()) {
      g_lastOpenError = kErrorFileNotFound;
      return false;
    }
    address = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
  }
  const bool ok = Opener()(address);
  g_lastOpenError = ok ? 0 : kErrorNoOpener;
  return ok;
}

int GetLastOpenError() { return g_lastOpenError; }

bool RunAndWait(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return false;
  while (!process.waitForFinished(100)) {
    if (process.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

bool SendMailTo(const MailRequest& request) {
  // Enable the windows again however the call ends.
  struct Reenable {
    std::function<void()> enable;
    ~Reenable() {
      if (enable) enable();
    }
  } guard{Disabler() ? Disabler()() : std::function<void()>()};
  const QString address = QStringLiteral("mailto:") +
                          kv::EncodeMailRecipient(request.recipientAddress) +
                          QStringLiteral("?subject=") + PercentEncodeUtf8(request.subject) +
                          QStringLiteral("&body=") + PercentEncodeUtf8(request.body);
  return Opener()(address);
}

QString PercentEncodeUtf8(const QString& text) { return PercentEncodeBytes(text, IsAsciiAlnum); }
