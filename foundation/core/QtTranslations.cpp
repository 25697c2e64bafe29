#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace kv {

// Found by walking the print, page-setup, printer-properties and file
// dialogs of Qt 6 with qtbase_ja installed; each English text was still
// shown (or would be, in a message the dialog asks).
const std::vector<QtDialogText> kQtDialogTexts = {
    // Print dialog, options: the page range and double-sided printing.
    {"QPrintSettingsOutput", "Pages", "ページ指定"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "印刷するページまたは範囲をカンマで区切って指定します。範囲は二つのページ番号をハイフンでつなぎます。"
     "例: 3,5-7,9 は 3、5、6、7、9 ページを印刷します。"},
    {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
    {"QPrintSettingsOutput", "Off", "しない"},
    {"QPrintSettingsOutput", "Long side binding", "長辺綴じ"},
    {"QPrintSettingsOutput", "Short side binding", "短辺綴じ"},
    // Print dialog, the questions of its OK button.
    {"QPrintDialog", "Invalid Pages Definition", "ページ指定の誤り"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges "
     "and make sure ranges do not intersect with each other.",
     "%1 はページ指定の書き方に合っていません。ページと範囲は「,」で区切り、範囲は「-」で指定して、"
     "範囲が重ならないようにしてください。"},
    {"QPrintDialog", "Duplex Settings Conflicts", "両面印刷の設定の矛盾"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "両面印刷の設定に矛盾があります。修正しますか？"},
    // Printer properties.
    {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "一部の設定に矛盾があります。修正してください。"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "ページ設定の矛盾"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "ページ設定に矛盾があります。修正しますか？"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "詳細設定の矛盾"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "詳細設定の一部に矛盾があります。修正しますか？"},
    // File dialog: the type column of folders, drives and links.
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
};

QString QtDialogTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
  if (!context || !sourceText) return QString();
  for (const QtDialogText& t : kQtDialogTexts)
    if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
      return QString::fromUtf8(t.japanese);
  return QString();
}

QtTranslations InstallQtTranslations() {
  QtTranslations result;
  // The program speaks Japanese whatever the process locale says.
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : kQtCatalogues) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(japanese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) continue;
    if (!QCoreApplication::installTranslator(translator.get())) continue;
    result.translators_.push_back(std::move(translator));
    ++result.qtCatalogues_;
  }
  // Installed last, asked first: it only holds texts the catalogues lack.
  auto own = std::make_unique<QtDialogTranslator>();
  if (QCoreApplication::installTranslator(own.get())) result.translators_.push_back(std::move(own));
  return result;
}

}  // namespace kv
