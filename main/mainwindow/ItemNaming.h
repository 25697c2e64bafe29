#pragma once

// How the windows name one stock item to the user, so that a question or a
// window title says which item it acts on.

#include <QString>
#include <QStringList>

namespace kv {

// "品番[C5-FEE] 商品名[紙袋]", each column by its display name; the name part
// is left out when the item has none.
QString NamedItem(const QString& goodsTurn, const QString& goodsName);

// The items a command on several takes, one line each after a line break:
// "品番[A-1]" for the first ten, then "ほか3件" for the rest.
QString ListedItems(const QStringList& goodsTurns);

}  // namespace kv
