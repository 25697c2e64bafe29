#pragma once

// The programs of other makers the windows start, and what the user is told
// when one of them cannot be found or started: the program as it was asked
// for and where to choose another.

#include <QString>

class QWidget;
struct MailRequest;

namespace kv {

enum class ExternalProgram {
  OnScreenKeyboard,   // STANDARD OSK_PATH of the settings file
  PaintProgram,       // STANDARD PAINT_PATH
  PictureEditor,      // the picture window's 画像編集ソフトの設定
  BackgroundRemover,  // STANDARD PELVANE_PATH
  HelpViewer,         // the desktop's application for CHM files
  MailProgram,        // the desktop's application for mail
};

// "<what>[<program>]を起動できません。\n<setting>で設定してください。"
void ReportProgramNotStarted(QWidget* owner, ExternalProgram which, const QString& program);

// Starts the on-screen keyboard, or shows it again (StartOnScreenKeyboard);
// tells the user when it cannot be started, or later, from the event loop,
// when it ends within its first seconds.
void OpenOnScreenKeyboard(QWidget* owner);

// A new mail in the user's mail program (SendMailTo); returns at once and
// tells the user when no program took it: at once when the desktop's
// launcher cannot be started (false), later, from the event loop, when it
// answers that no program took the mail.
bool OpenMailProgram(QWidget* owner, const MailRequest& request);

// Opens a help file with the desktop's viewer and returns at once. A missing
// file is told with its path, a viewer that cannot be started as the other
// programs are (later, from the event loop, when the launcher answers so).
void OpenHelpDocument(const QString& path);

}  // namespace kv
