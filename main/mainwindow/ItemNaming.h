#pragma once

// How the windows name one stock item to the user, so that a question or a
// window title says which item it acts on.

#include <QString>
#include <QStringList>

struct MovementRow;

namespace kv {

// "品番[C5-FEE] 商品名[紙袋]", each column by its display name; the name part
// is left out when the item has none.
QString NamedItem(const QString& goodsTurn, const QString& goodsName);

// The item's 商品名 as the loaded stock list holds it, else as 在庫データ
// holds it; empty for an item found in neither.
QString ItemNameOf(const QString& goodsTurn);

// One movement of an item's history as a question names it, each column by
// its in/out display name and each figure as the in/out list shows it:
// "販売日[2026/12/08] 出庫数[5] 販売価格[300]" for a shipment row,
// "仕入日[2026/12/01] 入庫数[10] 原価[120]" for a receiving row. A figure the
// row does not hold (a stock-taking's 原価) is left out.
QString NamedMovement(const MovementRow& row);

// The lines a question before a change or a deletion ends with, so that it
// names what it acts on: a line break and the item (NamedItem), then, with
// a movement, a line break and the movement (NamedMovement).
QString NamingLines(const QString& goodsTurn, const QString& goodsName, const MovementRow* row = nullptr);
// The same for a row of an item's history: the row's item by its 品番 and
// ItemNameOf, then the row.
QString NamingLines(const MovementRow& row);

// The items a command on several takes, one line each after a line break:
// "品番[A-1]" for the first ten, then "ほか3件" for the rest.
QString ListedItems(const QStringList& goodsTurns);

}  // namespace kv
