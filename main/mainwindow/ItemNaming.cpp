#include "ItemNaming.h"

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

}  // namespace kv
