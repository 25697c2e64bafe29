#include "ItemSumList.h"

#include "SqlQuote.h"
#include "yxDAODataBase.h"

namespace kv {

bool ReadGroupedItemSums(const QString& select, const QString& goodsTurn,
                         const std::function<void(const RowCells&)>& take) {
  QString sql = select;
  if (!goodsTurn.isEmpty()) sql += QStringLiteral(" AND 在庫データ.品番=") + SqlQuote(goodsTurn);
  sql += QStringLiteral(" GROUP BY 在庫データ.品番");
  return ReadQueryRows(TheDatabase(), sql, take);
}

}  // namespace kv
