/*
 * Builds the key of a history movement, checks it against the stored rows through FindHistoryRow,
 * and words the refusal for a movement whose key names no row alone.
 */
#include "MovementKeys.h"

#include "ColumnNames.h"
#include "Wshistorydef.h"

namespace kv {

namespace {

QString Named(ColumnList list, const char16_t* key, const QString& value) {
  return ColumnDisplayName(list, QString::fromUtf16(key)) + QLatin1Char('[') + value + QLatin1Char(']');
}

}  // namespace

MovementKey KeyOf(const MovementRow& row) { return MovementKey(row.ID, row.通し番号); }

bool IsUnkeyed(const MovementRow& row) {
  std::int64_t rowId = 0;
  const QString table = row.Side == 1 ? QStringLiteral("販売データ") : QStringLiteral("入庫履歴");
  // True for RowMatch::Unkeyed alone: every other result gives false, and the row id found is
  // dropped, so false must not be read as a lookup of the row.
  return FindHistoryRow(table, row.品番, KeyOf(row), rowId) == RowMatch::Unkeyed;
}

QString UnkeyedMovementMessage(const MovementRow& row) {
  QStringList named{Named(ColumnList::Stock, u"品番", row.品番)};
  if (!IsUnsetInt(row.通し番号)) named << Named(ColumnList::Shipment, u"通し番号", QString::number(row.通し番号));
  named << Named(ColumnList::Shipment, row.Side == 1 ? u"販売日" : u"仕入日", row.日付);
  return QStringLiteral("選択された履歴は他の履歴と区別できないため、処理を行うことは出来ません。\n") +
         named.join(QLatin1Char(' '));
}

}  // namespace kv
