/*
 * Turns a project symbol into a settings key name by escaping '%' and '\' in a single pass: "A\5%"
 * gives "A%5C5%25".
 */
#include "ProjectSection.h"

#include "ProjectRecord.h"

namespace kv {

QString ProjectKeyName(const QString& symbol) {
  QString name;
  name.reserve(symbol.size());
  for (const QChar ch : symbol) {
    if (ch == QLatin1Char('%'))
      name += QLatin1String("%25");
    else if (ch == QLatin1Char('\\'))
      name += QLatin1String("%5C");
    else
      name += ch;
  }
  return name;
}

QString CurrentProjectKeyName() { return ProjectKeyName(CurrentProject.Symbol); }

}  // namespace kv
