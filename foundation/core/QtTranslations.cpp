#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace kv {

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
  }
  return result;
}

}  // namespace kv
