/*
 * Wraps the folder chooser and the opening of the help document behind two plain functions,
 * turning paths into the platform's separators on the way.
 */
#include "ShellDialogs.h"

#include <QDir>
#include <QFileInfo>

#include "ExternalPrograms.h"
#include "FileChooser.h"
#include "FolderFiles.h"

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder, QString& path,
                     bool /*newStyle*/) {
  kv::FileRequest request;
  request.parent = owner;
  request.caption = title;
  request.directory = initialFolder;
  const QString chosen = kv::ChooseFolder(request);
  // An empty choice and a path that is not an existing folder are treated alike; path is written
  // only after this test, so the caller's old value survives.
  if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return false;
  path = QDir::toNativeSeparators(chosen);
  return true;
}

void OpenHelpFile() {
  const QString path = QDir::toNativeSeparators(GetProgramFolder() + QStringLiteral("/KVPro.chm"));
  // The path goes to the desktop's opener as one local-file address.
  kv::OpenHelpDocument(path);
}
