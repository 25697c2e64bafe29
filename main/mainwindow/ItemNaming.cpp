/*
 * Builds the texts that name stock items and their movements, each value in square brackets after
 * its column's display name. NamingLines puts the item's text and the movement's text on lines of
 * their own; given only a row, it first gets the name through ItemNameOf. Display names are asked
 * for on every call, so the texts follow the names in force.
 */
#include "ItemNaming.h"

#include <algorithm>

#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "ListedLines.h"
#include "MovementKind.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "Wshistorydef.h"

namespace kv {

QString NamedItem(const QString& goodsTurn, const QString& goodsName) {
  const QString turnName = ColumnDisplayName(ColumnList::Stock, QStringLiteral("品番"));
  QString text = turnName + QLatin1Char('[') + goodsTurn + QLatin1Char(']');
  if (!goodsName.isEmpty())
    text += QLatin1Char(' ') + ColumnDisplayName(ColumnList::Stock, QStringLiteral("商品名")) + QLatin1Char('[') +
            goodsName + QLatin1Char(']');
  return text;
}

QString ItemNameOf(const QString& goodsTurn) {
  if (goodsTurn.isEmpty()) return QString();
  StockRecord item;
  if (FindStockInList(GlobalStockList, goodsTurn, item)) return item.商品名;
  // Reached only when the loaded list lacks the item; any result but Found ends in an empty name,
  // which NamedItem leaves out.
  if (RereadStockItem(goodsTurn, item) == StockReread::Found) return item.商品名;
  return QString();
}

QString NamedMovement(const MovementRow& row) {
  // The figures under the names the movement lists show them by: a
  // take-back's pieces as shipped back (出庫数 below 0), a count's under
  // 在庫数, where the lists show it.
  const bool shipment = row.Side == 1;
  // A take-back counts as out for its pieces only: date and price go by shipment, so it shows 仕入日
  // and 原価 beside 出庫数.
  const bool out = shipment || IsTakeBackRow(row);
  // A count changes the label alone; its figure still comes from 入庫数.
  const bool count = !out && IsKind(row.種別, MovementKind::StockTaking);
  const struct {
    const char16_t* column;
    QString value;
  } parts[] = {
      {shipment ? u"販売日" : u"仕入日", row.日付},
      {out ? u"出庫数" : count ? u"在庫数" : u"入庫数", MovementFigureText(out ? MovementPiecesOut(row) : row.入庫数)},
      {shipment ? u"販売価格" : u"原価", MovementFigureText(shipment ? row.販売価格 : row.原価)},
  };
  QStringList named;
  for (const auto& part : parts)
    if (!part.value.isEmpty())
      named << ColumnDisplayName(ColumnList::Shipment, QString::fromUtf16(part.column)) + QLatin1Char('[') +
                   part.value + QLatin1Char(']');
  return named.join(QLatin1Char(' '));
}

QString NamingLines(const QString& goodsTurn, const QString& goodsName, const MovementRow* row) {
  QString text = QLatin1Char('\n') + NamedItem(goodsTurn, goodsName);
  if (row) {
    const QString movement = NamedMovement(*row);
    if (!movement.isEmpty()) text += QLatin1Char('\n') + movement;
  }
  return text;
}

QString NamingLines(const MovementRow& row) { return NamingLines(row.品番, ItemNameOf(row.品番), &row); }

QString ListedItems(const QStringList& goodsTurns) {
  // The empty name keeps each line to the 品番 and spares a lookup per item.
  return ListedLines(goodsTurns.size(), [&](qsizetype i) { return NamedItem(goodsTurns[i], QString()); });
}

}  // namespace kv
