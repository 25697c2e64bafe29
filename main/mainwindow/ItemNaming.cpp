#include "ItemNaming.h"

#include <algorithm>

#include "ColumnNames.h"

namespace kv {

QString NamedItem(const QString& goodsTurn, const QString& goodsName) {
  const QString turnName = ColumnDisplayName(ColumnList::Stock, QStringLiteral("品番"));
  QString text = turnName + QLatin1Char('[') + goodsTurn + QLatin1Char(']');
  if (!goodsName.isEmpty())
    text += QLatin1Char(' ') + ColumnDisplayName(ColumnList::Stock, QStringLiteral("商品名")) + QLatin1Char('[') +
            goodsName + QLatin1Char(']');
  return text;
}

QString ListedItems(const QStringList& goodsTurns) {
  // More would make a question taller than the screen.
  constexpr qsizetype kListed = 10;
  const qsizetype listed = std::min(goodsTurns.size(), kListed);
  QString text;
  for (qsizetype i = 0; i < listed; ++i) text += QLatin1Char('\n') + NamedItem(goodsTurns[i], QString());
  if (goodsTurns.size() > listed)
    text += QStringLiteral("\nほか") + QString::number(goodsTurns.size() - listed) + QStringLiteral("件");
  return text;
}

}  // namespace kv
