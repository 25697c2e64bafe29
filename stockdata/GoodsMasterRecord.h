#pragma once

// One goods master: a row of 商品マスタ in memory, and the operations on
// single goods masters (save, existence test, search, and the copy of its
// fields into the stock rows of the same goods ID).
//
// Money fields hold kv::kUnsetDouble when absent; they are shown and written
// as an empty text (NULL in the table). Every statement goes through the
// program's database object; every text value reaches SQL through
// kv::SqlQuote.

#include <QString>

#include <cstdint>
#include <vector>

#include "UnsetMarkers.h"

class TSLtabCL;
struct SortSetting;
struct StockRecord;

struct GoodsMasterRecord {
  QString 商品ID;  // the key; stored trimmed
  QString 商品名;
  QString 商品説明;  // may hold line breaks
  QString URL;
  QString 備考;
  double 仕入 = kv::kUnsetDouble;
  double 仕入税 = kv::kUnsetDouble;
  double 予定価格 = kv::kUnsetDouble;
  double 経費１ = kv::kUnsetDouble;
  double 経費２ = kv::kUnsetDouble;
  QString 写真１;  // stored picture names, relative to the project's picture folder
  QString 写真２;
  QString 写真３;
  QString 追加１;
  QString 追加２;
  QString 追加３;
  QString 追加４;
  QString 保管場所;
  QString 仕入先;
  QString 担当者;
  QString 単位;
  // Position (from 1) of the query row the record was read from; 0 when it
  // was not read from the table.
  std::int32_t RowNo = 0;

  // RowNo := 0.
  void ResetRow();
  // Both goods IDs equal, code unit by code unit.
  bool SameID(const GoodsMasterRecord& other) const;
  bool HasID() const;
  // Empties the goods ID only (the mark of a record that was not found). True.
  bool ClearID();
  // The text of goods-master column `index` (the id of its entry in the
  // goods-master column table): 0-4 and 10-17 the texts, 5-9 the money in
  // the plain rendering, 18-20 the stored picture names; any other index
  // gives "". Always true.
  bool ColumnText(unsigned index, QString& text) const;
  // Inserts or updates the row of the trimmed goods ID in one transaction.
  // A blank goods ID writes nothing and gives true. False, with the table
  // unchanged, when the statement fails.
  bool Save() const;
  // Writes the fields whose GMREFLECT setting is on into every stock row of
  // this goods ID, in one transaction. Pictures and the goods ID are never
  // written; unset money is skipped; a statement that reaches no row is no
  // failure. False, with no stock row changed, when the database refuses a
  // statement.
  bool ReflectToStock() const;

  bool operator==(const GoodsMasterRecord&) const = default;
};

// Texts empty, money unset, RowNo 0.
void GoodsMasterRecordInit(GoodsMasterRecord& record);
// Releases the texts (the record is as after Init).
void GoodsMasterRecordFree(GoodsMasterRecord& record);
// Copies every field, RowNo included; returns the target.
GoodsMasterRecord& GoodsMasterRecordAssign(GoodsMasterRecord& target,
                                           const GoodsMasterRecord& source);
// Init, then the goods ID.
void GoodsMasterRecordFromID(GoodsMasterRecord& record, const QString& goodsId);

// The goods master table has a row of the trimmed goods ID; false also when
// the query fails.
bool GoodsMasterExists(const QString& goodsId);

// Deletes the row of this goods ID (as given) in one transaction; false when
// no row of the trimmed ID exists or the database refuses the delete.
[[nodiscard]] bool DeleteGoodsMaster(const QString& goodsId);

// Empties `records`, then appends every goods master whose 商品ID or 商品名
// matches the LIKE pattern (the program's LIKE: * ? # [ ] are wildcards;
// "*" lists all), in query order. False for an empty pattern, no row or a
// failed query.
bool SearchGoodsMasters(const QString& pattern, std::vector<GoodsMasterRecord>& records);

// Builds a goods master from the stock item's fields of the same names and
// saves it (an existing goods master of that ID is overwritten in all
// columns).
bool StockRecordSaveToGoodsMaster(const StockRecord& stock);

namespace kv {

inline constexpr int kGoodsMasterColumnCount = 21;

// Money of a goods master as plain text: two decimals cut toward zero,
// trailing zeros and point stripped ("1234.56", "-5.5"); unset gives "".
QString GoodsMasterMoneyText(double value);
// The plain text with thousands separators ("1,234,567.89").
QString GoodsMasterGridMoneyText(double value);

// Fills `record` from data row `row` of a loaded query table: texts as
// stored, money through the double getter, RowNo := row.
void ReadGoodsMasterRow(const TSLtabCL& table, int row, GoodsMasterRecord& record);

// Runs a query on 商品マスタ and replaces `records` by its rows (as
// ReadGoodsMasterRow reads them, RowNo from 1), reading the values straight
// from the database without a query table. False, with `records` unchanged,
// when the query is refused.
bool LoadGoodsMasterRows(const QString& sql, std::vector<GoodsMasterRecord>& records);

// The query of a goods-master load for three sort keys: keys not set, and
// keys that are no goods-master column, are left out.
QString GoodsMasterLoadSql(const SortSetting& keys);

// The key of goods-master column `index` (0-20) as the built-in column
// table names it; "" for any other index.
QString GoodsMasterColumnKey(int index);

}  // namespace kv
