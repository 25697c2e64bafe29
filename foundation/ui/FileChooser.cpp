/*
 * Answers requests for a file or folder path, either through a replaceable function or through
 * Qt's own dialogs. The three public calls differ only in the FileChoice they give to Choose,
 * which hands the request to the installed function when there is one and otherwise to
 * ShowDesktopDialog. That function is a single process-wide value without a lock, so installing
 * and choosing belong on the GUI thread.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace kv {

namespace {

FileChooser& Current() {
  static FileChooser chooser;
  return chooser;
}

QString ShowDesktopDialog(FileChoice choice, const FileRequest& request) {
  if (choice == FileChoice::Folder) {
    // A folder request uses only parent, caption and directory; selectedFilter stays untouched.
    return QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory,
                                             QFileDialog::ShowDirsOnly);
  }
  QFileDialog dialog(request.parent, request.caption, request.directory, request.filter);
  if (choice == FileChoice::SaveFile) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted) return QString();
  if (request.selectedFilter) *request.selectedFilter = dialog.selectedNameFilter();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

QString Choose(FileChoice choice, const FileRequest& request) {
  if (Current()) {
    // The copy keeps the running function alive if it calls SetFileChooser itself.
    const FileChooser chooser = Current();
    return chooser(choice, request);
  }
  return ShowDesktopDialog(choice, request);
}

}  // namespace

FileChooser SetFileChooser(FileChooser chooser) {
  FileChooser previous = std::move(Current());
  // Must follow at once: a moved-from std::function holds an unspecified value.
  Current() = std::move(chooser);
  return previous;
}

QString ChooseOpenFile(const FileRequest& request) { return Choose(FileChoice::OpenFile, request); }
QString ChooseSaveFile(const FileRequest& request) { return Choose(FileChoice::SaveFile, request); }
QString ChooseFolder(const FileRequest& request) { return Choose(FileChoice::Folder, request); }

}  // namespace kv
