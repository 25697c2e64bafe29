// Qt's own dialogs as the program shows them: with the catalogues installed
// at start-up they read Japanese, as the program's own windows do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ModalTestSupport.h"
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

// Every text of the window a user reads, whether it is in view now or on
// another tab: title, labels, buttons, group titles, tabs, tool tips and
// header captions (lists of paper sizes and file names are data).
QStringList TextsInView(QWidget& window);
QStringList AllTexts(QWidget& window) {
  QStringList texts = TextsInView(window);
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      texts << TextsInView(window);
    }
    tabs->setCurrentIndex(current);
  }
  texts.removeDuplicates();
  return texts;
}

QStringList TextsInView(QWidget& window) {
  QStringList texts{window.windowTitle()};
  auto add = [&texts](const QString& text) {
    if (!text.isEmpty()) texts << text;
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
    if (auto* tabs = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
      for (int i = 0; i < header->count(); ++i) add(header->model()->headerData(i, header->orientation()).toString());
    add(w->toolTip());
  }
  return texts;
}

// Texts with an English word in them. Units, "PDF" and "OK" are read as
// they are in Japanese too.
QStringList English(const QStringList& texts) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  static const QStringList kept = {QStringLiteral("PDF"), QStringLiteral("OK"), QStringLiteral("mm"),
                                   QStringLiteral("in"),  QStringLiteral("pt"), QStringLiteral("pc"),
                                   QStringLiteral("DD"),  QStringLiteral("CC")};
  QStringList found;
  for (const QString& text : texts) {
    auto words = word.globalMatch(text);
    while (words.hasNext())
      if (!kept.contains(words.next().captured())) {
        found << text;
        break;
      }
  }
  return found;
}

// The print dialog with its options, the printer properties, the page
// set-up and the file dialog's list: the texts Qt's catalogue lacks read
// Japanese, and no English is left.
TEST(QtDialogsLanguage, PrintPageSetupPropertiesAndFileDialogsLeaveNoEnglish) {
  const kv::QtTranslations translations = kv::InstallQtTranslations();
  ASSERT_EQ(translations.Installed(), 2) << "Qt's Japanese catalogues (qt6-translations-l10n) are missing";
  QPrinter printer;

  {
    SCOPED_TRACE("print");
    QPrintDialog dialog(&printer);
    dialog.show();
    QApplication::processEvents();
    // The options are folded in at first: "オプション(&O) >>" unfolds them.
    QAbstractButton* options = nullptr;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
      if (b->text().endsWith(QStringLiteral(">>"))) options = b;
    ASSERT_NE(options, nullptr);
    options->click();
    QApplication::processEvents();
    const QStringList texts = AllTexts(dialog);
    for (const char* text : {"ページ指定", "両面印刷", "しない", "長辺綴じ", "短辺綴じ"})
      EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(English(texts), QStringList());

    auto* properties = dialog.findChild<QAbstractButton*>(QStringLiteral("properties"));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isEnabled());
    EXPECT_TRUE(kvtest::WhileModal([&] { properties->click(); }, [](QDialog& window) {
      const QStringList texts = AllTexts(window);
      EXPECT_TRUE(texts.contains(QStringLiteral("詳細設定"))) << texts.join(u'|').toStdString();
      EXPECT_EQ(English(texts), QStringList());
    }));
    dialog.hide();
  }
  {
    SCOPED_TRACE("page setup");
    QPageSetupDialog dialog(&printer);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(English(AllTexts(dialog)), QStringList());
    dialog.hide();
  }
  {
    SCOPED_TRACE("file");
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("在庫")));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(dir.path());
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The folder is read by a thread of the model: its answer is awaited.
    const QModelIndex root = model->index(dir.path());
    for (int i = 0; i < 200000 && model->rowCount(root) == 0; ++i) QApplication::processEvents();
    ASSERT_EQ(model->rowCount(root), 1);
    const QModelIndex folder = model->index(0, 0, root);
    EXPECT_EQ(folder.data().toString(), QStringLiteral("在庫"));
    EXPECT_EQ(model->index(0, 2, root).data().toString(), QStringLiteral("フォルダ"));
    EXPECT_EQ(English(AllTexts(dialog)), QStringList());
    dialog.hide();
  }
}

}  // namespace
