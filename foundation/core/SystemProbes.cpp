#include "SystemProbes.h"

#include <QFontDatabase>

void EnumJapaneseFonts(QStringList& list, bool all) {
  list.clear();
  const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
  for (const QString& family : families) {
    if (family.startsWith(QLatin1Char('@'))) continue;
    if (!all && !QFontDatabase::isFixedPitch(family)) continue;
    list.append(family);
  }
}

