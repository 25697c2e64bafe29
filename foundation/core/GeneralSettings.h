#pragma once

// General settings of section STANDARD, the on-screen keyboard and the
// half-width conversion of texts.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// INI_ERROR_END: 1 from the opening of a project until the main window
// closes normally; found set at start, the last run did not end normally.
bool GetAbnormalEndFlag();
bool SetAbnormalEndFlag(bool flag);  // always true

// MINIMIZE_RUN: minimise once the main window has been shown.
bool GetMinimizeRun();
void SetMinimizeRun(bool flag);

// MINIMIZE_TRAY_ICON: show a notification-area icon while minimised.
bool GetMinimizeTrayIcon();
void SetMinimizeTrayIcon(bool flag);

// INTERVALOFBACKUP: 1 at most one backup a day, 0 a backup at every open.
int GetBackupInterval();
void SetBackupInterval(int interval);

// IMGEDIT_NAME and IMGEDIT_PATH: the external picture editor.
void LoadImageEditorSetting(QString& name, QString& path);
void SaveImageEditorSetting(const QString& name, const QString& path);

// Starts the on-screen keyboard program (STANDARD OSK_PATH, "onboard" when
// absent) as a process of its own that outlives this program. When a process
// of that program already runs (shown, or closed by its own button and
// hidden), the program is started once more on the message bus that process
// uses: a keyboard that keeps one instance (onboard does) shows the running
// one and ends. Without a desktop message bus a new keyboard runs under a bus
// of its own (dbus-run-session) that ends with it. Returns at once: false
// when the program cannot be found or started; a keyboard just started that
// ends within its first seconds calls `endedAtOnce` later, from the event
// loop.
bool StartOnScreenKeyboard(QWidget* owner, std::function<void()> endedAtOnce = {});

// Full-width letters, digits and signs, the ideographic space, full-width
// katakana and the Japanese punctuation marks turned into their half-width
// forms; a voiced katakana becomes two characters (ガ -> ｶﾞ). Hiragana and
// kanji stay as they are.
QString ToHalfWidth(const QString& text);

namespace kv {

// The program the on-screen keyboard setting names.
QString OnScreenKeyboardProgram();

// Ids of the running processes whose program has the given file name
// (executable, process name or first argument, as /proc shows them).
QList<qint64> RunningProcessIds(const QString& programName);

}  // namespace kv
