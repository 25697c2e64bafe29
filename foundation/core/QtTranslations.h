#pragma once

// Qt's own texts in Japanese: the file, folder, colour, font and print
// dialogs, the standard buttons of Qt's message boxes and the media errors
// read "ファイル名", "キャンセル", ... as the program's own windows do. The
// catalogues come from Qt's translations folder (Debian package
// qt6-translations-l10n); a missing one leaves those texts in English.
// The few texts those catalogues lack (the print dialog's duplex and page
// choices, the printer properties' "Advanced" tab, the file dialog's
// "Folder" type, ...) come from a small table of our own, kQtDialogTexts,
// installed after them.

#include <QTranslator>

#include <memory>
#include <vector>

namespace kv {

// The catalogues the program loads, in the order they are installed.
inline constexpr const char* kQtCatalogues[] = {"qtbase", "qtmultimedia"};

// A text of Qt's dialogs that Qt's Japanese catalogue lacks: the class
// (translation context) that shows it, the English source and its Japanese.
struct QtDialogText {
  const char* context;
  const char* source;
  const char* japanese;
};
extern const std::vector<QtDialogText> kQtDialogTexts;

// Translates kQtDialogTexts by context and source text (whatever their
// disambiguation); every other text is left to the next translator.
class QtDialogTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }
};

// The installed translators; destroying the object takes them out again.
class QtTranslations {
 public:
  // How many of Qt's catalogues were found and installed (the table of our
  // own is installed whatever this says).
  int Installed() const { return qtCatalogues_; }

 private:
  friend QtTranslations InstallQtTranslations();
  std::vector<std::unique_ptr<QTranslator>> translators_;
  int qtCatalogues_ = 0;
};

// Loads the Japanese catalogues from Qt's translations folder and installs
// them in the application, then the table of our own. Needs a
// QCoreApplication; keep the result alive for the whole run.
QtTranslations InstallQtTranslations();

}  // namespace kv
