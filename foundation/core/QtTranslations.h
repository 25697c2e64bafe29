#pragma once

// Qt's own texts in Japanese: the file, folder, colour, font and print
// dialogs, the standard buttons of Qt's message boxes and the media errors
// read "ファイル名", "キャンセル", ... as the program's own windows do. The
// catalogues come from Qt's translations folder (Debian package
// qt6-translations-l10n); a missing one leaves those texts in English.

#include <QTranslator>

#include <memory>
#include <vector>

namespace kv {

// The catalogues the program loads, in the order they are installed.
inline constexpr const char* kQtCatalogues[] = {"qtbase", "qtmultimedia"};

// The installed translators; destroying the object takes them out again.
class QtTranslations {
 public:
  // How many catalogues were found and installed.
  int Installed() const { return static_cast<int>(translators_.size()); }

 private:
  friend QtTranslations InstallQtTranslations();
  std::vector<std::unique_ptr<QTranslator>> translators_;
};

// Loads the Japanese catalogues from Qt's translations folder and installs
// them in the application. Needs a QCoreApplication; keep the result alive
// for the whole run.
QtTranslations InstallQtTranslations();

}  // namespace kv
