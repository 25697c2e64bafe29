#pragma once

// What the program tells about the system it runs on and about itself: the
// name of the operating system, the version text of the program, the memory
// load, the session log (the statements of the stock-list searches of this
// project session, for the support mail) and the hand-over of a mail to the
// user's mail program.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The operating system's product name followed by " (Build:" + the kernel
// version + ")"; the empty text when the system names no product.
QString GetOsName();

// "Version " + everything before the last '.' of the program's version +
// " Build(" + what follows it + ")"; "Version 1.0" when the version holds no
// '.' or either part is empty.
QString GetFileVersionText();

// The path of the session log of the project in use; empty until the first
// CreateSessionLogPath.
extern QString SessionLogPath;

// Creates a new, empty session log in the temporary folder (a fresh name,
// created exclusively, readable by the user alone) and makes it the one in
// use. False, with SessionLogPath empty, when it cannot be created.
bool CreateSessionLogPath();

// How many session logs of earlier runs stay in the temporary folder.
inline constexpr int kKeptSessionLogs = 10;

// Removes the session logs ("MorvaneSession-*.log") that runs ending
// abnormally left in the temporary folder, all but the `keep` newest by
// modification time. Only the user's own regular files are removed, never a
// link, and never the log in use. Called at start, while no other copy of
// the program runs.
void RemoveOldSessionLogs(int keep = kKeptSessionLogs);

// Appends the text and a line break to the session log (UTF-8). The project
// database password, should the text hold it, is written masked. False when
// no log is in use or the file cannot be written; the entry is then lost.
bool AppendSessionLog(const QString& text);

// The whole session log, each of its lines followed by one empty line
// ("a\n\nb\n\n"); empty when there is no log or it cannot be read. Lines of
// any length come back whole.
QString ReadSessionLog();

// Deletes the session log; false when it does not exist.
bool DeleteSessionLog();

// Hands a new mail with the recipient, subject and body to the user's mail
// program (SendMailTo); true when it was handed over, `refused` (when given)
// called later when the desktop then says that no program took it.
bool SendMailMessage(const QString& recipientAddress, const QString& recipientName,
                     const QString& subject, const QString& body, std::function<void()> refused = {});

namespace kv {

// The version text of GetFileVersionText for a version "a.b.c.d".
QString VersionTextOf(const QString& fileVersion);

// The version the build gives the program ("1.0.0").
QString ProgramVersion();

// The memory in use in percent ((MemTotal - MemAvailable) / MemTotal,
// rounded) from the text of /proc/meminfo; nothing when either value is
// missing or the total is 0.
std::optional<int> MemoryLoadFromMemInfo(const QByteArray& memInfo);

// The memory load of the machine now; 0 when it cannot be read.
int GetMemoryLoad();

}  // namespace kv
