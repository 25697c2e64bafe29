/*
 * Joins up to ten caller-supplied lines, each after a line break; with 13 entries a last line
 * counts the remaining 3.
 */
#include "ListedLines.h"

#include <algorithm>

namespace kv {

QString ListedLines(qsizetype count, const std::function<QString(qsizetype)>& line) {
  constexpr qsizetype kListed = 10;
  const qsizetype listed = std::min(count, kListed);
  QString text;
  for (qsizetype i = 0; i < listed; ++i) text += QLatin1Char('\n') + line(i);
  if (count > listed) text += QStringLiteral("\nほか") + QString::number(count - listed) + QStringLiteral("件");
  return text;
}

}  // namespace kv
