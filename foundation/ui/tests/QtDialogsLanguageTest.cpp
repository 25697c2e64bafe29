// Qt's own dialogs as the program shows them: with the catalogues installed
// at start-up they read Japanese, as the program's own windows do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

#include <functional>
#include <memory>

#include "QtTranslations.h"

namespace {

// The texts a user reads on the dialog: its title, labels and buttons.
QStringList ShownTexts(QDialog& dialog) {
  QStringList texts{dialog.windowTitle()};
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty()) texts << button->text();
  return texts;
}

TEST(QtDialogsLanguage, FileFolderColourAndPrintDialogsReadJapanese) {
  const kv::QtTranslations translations = kv::InstallQtTranslations();
  ASSERT_EQ(translations.Installed(), 2) << "Qt's Japanese catalogues (qt6-translations-l10n) are missing";

  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    QStringList japanese;  // texts that must be shown
    QStringList english;   // texts that must not
  };
  const Case cases[] = {
      {"save file",
       [] {
         auto d = std::make_unique<QFileDialog>();
         d->setOption(QFileDialog::DontUseNativeDialog);
         d->setAcceptMode(QFileDialog::AcceptSave);
         return d;
       },
       {QStringLiteral("キャンセル")},
       {QStringLiteral("Cancel"), QStringLiteral("&Save"), QStringLiteral("File &name:"), QStringLiteral("Look in:")}},
      {"folder",
       [] {
         auto d = std::make_unique<QFileDialog>();
         d->setOption(QFileDialog::DontUseNativeDialog);
         d->setFileMode(QFileDialog::Directory);
         return d;
       },
       {QStringLiteral("キャンセル")},
       {QStringLiteral("Cancel"), QStringLiteral("&Choose"), QStringLiteral("Directory:")}},
      {"colour",
       [] {
         auto d = std::make_unique<QColorDialog>();
         d->setOption(QColorDialog::DontUseNativeDialog);
         return d;
       },
       {QStringLiteral("キャンセル")},
       {QStringLiteral("Cancel"), QStringLiteral("&Basic colors"), QStringLiteral("&Red:")}},
      {"print",
       [] {
         static QPrinter printer;
         return std::make_unique<QPrintDialog>(&printer);
       },
       {QStringLiteral("キャンセル")},
       {QStringLiteral("Cancel"), QStringLiteral("&Print"), QStringLiteral("Printer")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    QApplication::processEvents();
    const QStringList shown = ShownTexts(*dialog);
    for (const QString& text : c.japanese) EXPECT_TRUE(shown.contains(text)) << shown.join(u'|').toStdString();
    for (const QString& text : c.english) EXPECT_FALSE(shown.contains(text)) << text.toStdString();
    dialog->hide();
  }
}

}  // namespace
