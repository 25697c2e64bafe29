#pragma once

// Handing work to other programs: opening a document or web address,
// running a program and waiting for it, and a new mail in the user's mail
// program.

#include <QString>
#include <QStringList>
#include <functional>

// A new mail for SendMailTo. Only the recipient address, the subject and the
// body are used; the other texts and the flag are kept for the callers.
struct MailRequest {
  QString recipientName;
  QString recipientAddress;
  QString other[6];
  QString subject;
  QString body;
  int flag = 0;
};

// Opens an existing local file with its associated program, or an http,
// https or mailto address (which the caller has percent-encoded). Every other
// scheme is refused. `parameters` cannot be passed on to a document opener
// and is not used. The result code is kept for GetLastOpenError.
bool OpenDocument(const QString& file, const QString& parameters = QString());

namespace kv {
inline constexpr int kOpenErrorFileNotFound = 2;
inline constexpr int kOpenErrorRefused = 5;
inline constexpr int kOpenErrorNoOpener = 31;
}  // namespace kv

// 0 after a success; -1 when no name was given; otherwise
// kOpenErrorFileNotFound (2, the local file does not exist),
// kOpenErrorRefused (5, the address is refused) or kOpenErrorNoOpener (31,
// nothing could open it).
int GetLastOpenError();

// Starts `program` with `arguments` (each passed as one argument, blanks and
// all) and waits until it ends, letting the application process its events
// every 100 ms so that windows repaint and timers run. False when the program
// cannot be started; the exit code is not read.
bool RunAndWait(const QString& program, const QStringList& arguments);

// Opens "mailto:" + recipient + "?subject=" + subject + "&body=" + body in
// the user's mail program, subject and body encoded by PercentEncodeUtf8. The
// application's windows are disabled during the call. Returns at once: true
// when the address was handed over. When the desktop's launcher then says,
// within its first seconds, that no program took it, `refused` (when given)
// is called later, from the event loop.
bool SendMailTo(const MailRequest& request, std::function<void()> refused = {});

// The UTF-8 bytes of the text, each byte that is not an ASCII letter or digit
// written as "%XX" (upper-case hexadecimal).
QString PercentEncodeUtf8(const QString& text);

namespace kv {

// OpenDocument, returning at once as SendMailTo does: `refused` is called
// later, from the event loop, when the desktop's launcher says that no
// program took the address.
bool OpenDocumentWatched(const QString& file, std::function<void()> refused);

// Opens an address ("http...", "mailto:...", or a "file://" address of a
// local file); true when it was accepted. Replaceable for tests (a replaced
// opener answers at once and never refuses later); an empty function
// restores the desktop's opener. Returns the previous one (empty for the
// desktop's).
using AddressOpener = std::function<bool(const QString& address)>;
AddressOpener SetAddressOpener(AddressOpener opener);

// The desktop's opener hands an address to the program the desktop chose
// for its type through the launcher, "xdg-open" (found on the PATH), and
// returns once the launcher has started. The launcher's answer comes later:
// ending within a few seconds with a code other than 0 (no program for the
// type, or the one chosen cannot be started) is a refusal; a launcher still
// running after those seconds runs the program itself (as xdg-open does
// without a desktop environment): the address was taken. Without the
// launcher, Qt's own search of the desktop's tools opens it.
QString DesktopLauncher();
// Tests name another launcher; an empty text restores "xdg-open". Returns
// the previous one.
QString SetDesktopLauncher(const QString& launcher);

// Disables the application's windows and returns the function that enables
// them again. The widget layer registers it at start-up; without it nothing
// is disabled. Returns the previous one.
using WindowDisabler = std::function<std::function<void()>()>;
WindowDisabler SetWindowDisabler(WindowDisabler disabler);

// The recipient as it goes into a mailto address: '%', '?', '&', '#', blanks,
// control characters and non-ASCII characters are percent-encoded, so the
// recipient can never add a header; a plain address stays as it is.
QString EncodeMailRecipient(const QString& recipient);

}  // namespace kv
