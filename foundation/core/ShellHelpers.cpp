/*
 * Turns a document name, web address or mail request into one address for the desktop to open, and
 * runs other programs to their end. Document and mail calls meet in OpenAddress, which prefers a
 * replaced opener, then the launcher, and falls back on Qt's own search when the launcher is not
 * found. The replaceable parts sit in function-local statics, so they exist from their first use
 * on. Nothing here is locked: setters and openers belong on one thread.
 */
#include "ShellHelpers.h"

#include "ProcessWatch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {

// How long the desktop's launcher may take to say whether a program took
// the address.
constexpr qint64 kLauncherAnswerMs = 3000;

// Set on every way out of OpenDocumentWatched. SendMailTo and RunAndWait leave it alone, so it
// speaks only of the last document call.
int g_lastOpenError = 0;

QString& LauncherSetting() {
  static QString launcher;
  return launcher;
}

bool DesktopOpener(const QString& address, std::function<void()> refused) {
  const QString launcher = kv::DesktopLauncher();
  // A launcher holding a '/' is taken as a path as it stands and is not looked up.
  const QString program =
      launcher.contains(u'/') ? launcher : QStandardPaths::findExecutable(launcher);
  // On this way `refused` is dropped: the result of openUrl is the whole answer. fromEncoded reads
  // the %XX already in the address as escapes instead of encoding them again.
  if (program.isEmpty())
    return QDesktopServices::openUrl(QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode));
  return kv::StartWatched(program, {address}, kLauncherAnswerMs, std::move(refused));
}

// The opener a test put in place of the desktop's; empty: the desktop's.
kv::AddressOpener& ReplacedOpener() {
  static kv::AddressOpener opener;
  return opener;
}

bool OpenAddress(const QString& address, std::function<void()> refused) {
  if (ReplacedOpener()) return ReplacedOpener()(address);
  return DesktopOpener(address, std::move(refused));
}

kv::WindowDisabler& Disabler() {
  static kv::WindowDisabler disabler;
  return disabler;
}

// Works on UTF-8 bytes, not characters: "é" is the bytes C3 A9 and becomes "%C3%A9". `keep` may
// accept ASCII bytes only, since a kept byte is appended as one Latin-1 character.
QString PercentEncodeBytes(const QString& text, bool (*keep)(unsigned char)) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    // char may be signed; without the cast a byte from 0x80 up would give a negative index into
    // `hex`.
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

// '%' counts as not plain, so text that looks like an escape stays text: "a%26b" goes out as
// "a%2526b" and decodes to "a%26b", not to "a&b".
bool IsPlainRecipientByte(unsigned char b) {
  if (b <= 0x20 || b >= 0x7F) return false;  // controls, blank, DEL, non-ASCII
  return b != '%' && b != '?' && b != '&' && b != '#';
}

}  // namespace

namespace kv {

QString DesktopLauncher() {
  return LauncherSetting().isEmpty() ? QStringLiteral("xdg-open") : LauncherSetting();
}

QString SetDesktopLauncher(const QString& launcher) {
  QString previous = LauncherSetting();
  LauncherSetting() = launcher;
  return previous;
}

AddressOpener SetAddressOpener(AddressOpener opener) {
  AddressOpener previous = std::move(ReplacedOpener());
  ReplacedOpener() = std::move(opener);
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

bool OpenDocument(const QString& file, const QString& /*parameters*/) { return kv::OpenDocumentWatched(file, {}); }

bool kv::OpenDocumentWatched(const QString& file, std::function<void()> refused) {
  if (file.isEmpty()) {
    g_lastOpenError = -1;
    return false;
  }
  QString address;
  static const QRegularExpression schemeRx(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
  const QRegularExpressionMatch m = schemeRx.match(file);
  const QFileInfo info(file);
  // An existing file wins over the reading as an address: a file named "a:b" is opened as a file
  // although "a:" matches as a scheme.
  if (m.hasMatch() && !info.exists()) {
    const QString scheme = m.captured(1).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("mailto")) {
      g_lastOpenError = kv::kOpenErrorRefused;
      return false;
    }
    address = file;
  } else {
    if (!info.exists()) {
      g_lastOpenError = kv::kOpenErrorFileNotFound;
      return false;
    }
    // A relative name is completed from the working directory. Full encoding escapes '#' and '?'
    // in a file name, which would otherwise start a fragment or a query.
    address = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
  }
  const bool ok = OpenAddress(address, std::move(refused));
  // 0 means handed over; a later call of `refused` does not change the code.
  g_lastOpenError = ok ? 0 : kv::kOpenErrorNoOpener;
  return ok;
}

int GetLastOpenError() { return g_lastOpenError; }

bool RunAndWait(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // A program that reads its input gets end of file at once instead of waiting for text that never
  // comes.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return false;
  kv::WaitWhileRunning(process, -1);
  return true;
}

bool SendMailTo(const MailRequest& request, std::function<void()> refused) {
  // Enable the windows again however the call ends.
  struct Reenable {
    // What the registered disabler returned; empty when none is registered, hence the test in the
    // destructor.
    std::function<void()> enable;
    ~Reenable() {
      if (enable) enable();
    }
  } guard{Disabler() ? Disabler()() : std::function<void()>()};
  // Encoding keeps '&' and '=' in the texts from starting another field: the subject "A & B"
  // becomes "A%20%26%20B".
  const QString address = QStringLiteral("mailto:") +
                          kv::EncodeMailRecipient(request.recipientAddress) +
                          QStringLiteral("?subject=") + PercentEncodeUtf8(request.subject) +
                          QStringLiteral("&body=") + PercentEncodeUtf8(request.body);
  return OpenAddress(address, std::move(refused));
}

QString PercentEncodeUtf8(const QString& text) { return PercentEncodeBytes(text, IsAsciiAlnum); }
