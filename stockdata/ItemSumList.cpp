#include "ItemSumList.h"

#include "SqlQuote.h"
#include "yxDAODataBase.h"

namespace kv {

bool LoadGroupedItemSums(TSLtabCL& table, const QString& select, const QString& goodsTurn) {
  QString sql = select;
  if (!goodsTurn.isEmpty()) sql += QStringLiteral(" AND 在庫データ.品番=") + SqlQuote(goodsTurn);
  sql += QStringLiteral(" GROUP BY 在庫データ.品番");
  return table.LoadQueryW(TheDatabase(), sql, true);
}

}  // namespace kv
