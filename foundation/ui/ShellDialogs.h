#pragma once

// The folder browser and the help file.

#include <QString>

class QWidget;

// Lets the user pick a folder, starting in initialFolder. True and the
// chosen folder in path; false, and path untouched, when the user cancels or
// the choice is no existing folder. The owner is the window the browser
// opens above; the new-style flag is kept for the callers and changes
// nothing (the desktop's folder dialog is always the new kind).
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder, QString& path,
                     bool newStyle);

// Opens "KVPro.chm" of the program's folder with the desktop's viewer for
// it (kv::OpenHelpDocument); tells the user, naming the file or the viewer,
// when that fails.
void OpenHelpFile();
