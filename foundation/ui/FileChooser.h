#pragma once

// The one place where windows ask the user for a file or a folder.
//
// Every window that asks for a file to open, a file to save or a folder goes
// through these routines, never through QFileDialog itself, so that tests
// can answer in place of the user (kv::ScopedFileChooser). An empty result
// means the user cancelled.

#include <QString>

#include <functional>

class QWidget;

namespace kv {

enum class FileChoice { OpenFile, SaveFile, Folder };

struct FileRequest {
  QWidget* parent = nullptr;
  QString caption;
  // The folder the dialog opens in.
  QString directory;
  // The name proposed (save) or selected (open) at first.
  QString fileName;
  // Qt name filters, e.g. "CSVファイル (*.csv);;すべてのファイル (*)".
  QString filter;
  // Added to a saved name typed without extension, e.g. "csv".
  QString defaultSuffix;
  // Save: the dialog asks before an existing file is replaced.
  bool confirmOverwrite = true;
  // When set, receives the name filter chosen in the dialog; left as it is
  // when the user cancels or a chooser does not tell.
  QString* selectedFilter = nullptr;
};

// Gives the chosen path, or an empty text when cancelled.
using FileChooser = std::function<QString(FileChoice, const FileRequest&)>;

// Replaces the chooser; an empty function restores the desktop's dialogs.
// Returns the previous one.
FileChooser SetFileChooser(FileChooser chooser);

class ScopedFileChooser {
 public:
  explicit ScopedFileChooser(FileChooser chooser) : previous_(SetFileChooser(std::move(chooser))) {}
  ~ScopedFileChooser() { SetFileChooser(std::move(previous_)); }
  ScopedFileChooser(const ScopedFileChooser&) = delete;
  ScopedFileChooser& operator=(const ScopedFileChooser&) = delete;

 private:
  FileChooser previous_;
};

// An existing file to open.
QString ChooseOpenFile(const FileRequest& request);
// A file to write; unless the request says otherwise, the dialog asks
// before an existing file is replaced.
QString ChooseSaveFile(const FileRequest& request);
// An existing folder (directories only).
QString ChooseFolder(const FileRequest& request);

}  // namespace kv
