#pragma once

// One stock item in memory: the stored columns of its row of 在庫データ, the
// totals derived from its shipment and receiving rows, and its set
// composition when it is a set of other items. Records are plain values,
// copied whole (set parts included) wherever they go.
//
// Unset numbers are the shared markers of UnsetMarkers.h; a missing text is
// empty. A record whose 品番 is empty stands for an item that was not found.
//
// 在庫データ keeps its two transfer totals crossed: the column 手数料 holds
// the item's total transfer amount and the column 振込金額 its total fee.
// The record holds each under its own name; reading a row crosses them back.

#include <QString>
#include <cstdint>
#include <vector>

#include "RowStatementPlan.h"
#include "UnsetMarkers.h"

class TSLtabCL;
namespace kv {
class RowCells;
}  // namespace kv

// One component of a set item.
struct StockSetPart {
  QString 親品番;         // the set's item number
  QString 子品番;         // the component's item number
  QString componentName;  // the component's 商品名, looked up when read, never stored
  double 個数 = 0;        // quantity of the component in one set
  std::int32_t 順位 = 0;  // position in the set

  bool operator==(const StockSetPart&) const = default;
};

struct StockRecord {
  std::int32_t 通し番号 = kv::kUnsetInt;
  QString 商品ID;
  QString 品番;
  QString 商品名;
  QString 商品説明;  // may hold line breaks (CR LF)
  double 仕入 = kv::kUnsetDouble;
  double 仕入税 = kv::kUnsetDouble;
  double 経費１ = kv::kUnsetDouble;
  double 経費２ = kv::kUnsetDouble;
  double 原価 = kv::kUnsetDouble;
  double 仕入個数 = kv::kUnsetDouble;  // as stored in the row
  double 発注点 = kv::kUnsetDouble;
  double 発注量 = kv::kUnsetDouble;
  double 在庫数 = kv::kUnsetDouble;
  QString 単位;
  QString 仕入日;  // "yyyy/mm/dd"
  QString 初回仕入日;
  QString 写真１;  // picture names relative to the project's picture folder
  QString 写真２;
  QString 写真３;
  QString 備考;
  std::int32_t 棚卸 = kv::kUnsetInt;  // 1 marked for stock-taking
  std::int32_t フォルダＩＤ = kv::kUnsetInt;
  QString URL;
  double 粗利 = kv::kUnsetDouble;  // shipment totals, derived
  double 販売価格 = kv::kUnsetDouble;
  double 手数料 = kv::kUnsetDouble;
  double 振込金額 = kv::kUnsetDouble;
  double 予定価格 = kv::kUnsetDouble;  // stored
  double 出庫経費 = kv::kUnsetDouble;
  QString 追加１;
  QString 追加２;
  QString 追加３;
  QString 追加４;
  QString 保管場所;
  QString 担当者;
  double 出庫数 = kv::kUnsetDouble;  // total shipped, with the decimals of its rows
  // Total received quantity from the receiving history; the list shows it
  // under 仕入個数.
  double receivedTotal = kv::kUnsetDouble;
  bool isSet = false;  // column 群体
  QString 仕入先;
  std::int32_t loadOrder = 0;  // 1-based row of the query the record was read from
  std::vector<StockSetPart> setParts;
  // setParts hold the item's composition: read from 群体マスタ, edited or
  // given for a new item. An update rewrites the stored composition only
  // then; a record read from its row alone leaves 群体マスタ as it is.
  bool setPartsKnown = false;
  bool loaded = false;  // re-read from the database by its item number

  bool operator==(const StockRecord&) const = default;
};

// Texts empty, numbers unset, no set, load order 0, not loaded, no parts.
void StockRecordInit(StockRecord& record);
// As StockRecordInit, then the item number.
void StockRecordInitGoodsTurn(StockRecord& record, const QString& goodsTurn);
// Both item numbers equal, exactly.
bool StockRecordSameGoodsTurn(const StockRecord& a, const StockRecord& b);
bool StockRecordHasGoodsTurn(const StockRecord& record);
// Empties the item number: the mark of a record that was not found. True.
bool StockRecordClearGoodsTurn(StockRecord& record);

// The record's row of the 32 stored columns of 在庫データ.
kv::RecordRow StockRecordRow(const StockRecord& record);
// Names those columns as columns 1 to 32 of the table and puts the record's
// values into data row 1. False when the table cannot hold them.
bool WriteStockRecordFields(const StockRecord& record, TSLtabCL& table);
// Fills the record from data row `row` of a loaded table; a missing column
// reads as empty or unset. Set parts and the loaded flag stay as they were.
// True.
bool ReadStockRow(const TSLtabCL& table, int row, StockRecord& record);
// The same from a row handed over as the engine delivers it; the record's
// load order becomes `row`.
bool ReadStockRow(const kv::RowCells& cells, int row, StockRecord& record);

// Stock figure and shipment totals of this one item straight from
// 販売データ; 販売価格 and 手数料 are amounts, Σ 出庫数 × the row's unit
// value. False, the record unchanged, when the query fails.
bool SumSalesOfItem(StockRecord& record);

// The display text of stock-list column `index` (the id of the stock column
// table) into `text`; any other index leaves `text` as it is. Returns
// `text`.
const QString& StockFieldText(const StockRecord& record, QString& text, int index);
// The figure a number column of the stock list shows (仕入個数, 発注点 to
// 在庫数, 出庫数 to 予定価格, 販売価格 to 利益率(%)), as the value before its
// text is formatted (the text cuts it to two decimals); a cost the project
// options multiply by 仕入個数 is the exact product of the two
// (kv::MoneyProduct). Unset for an empty cell and for any other column.
double StockFieldValue(const StockRecord& record, int index);
// The same figure as its cell shows it (ShownValue of the text's cut: two
// decimals for the amounts and quantities, one rounded half up for
// 利益率(%)), so that a total of the shown figures is what the user adds up.
double StockFieldShownValue(const StockRecord& record, int index);

// 原価 × 在庫数 (kv::MoneyProduct); unset when either is unset.
double StockRecordStockAmount(const StockRecord& record);
// 原価 × 出庫数 (kv::MoneyProduct); unset when either is unset.
double StockRecordShippedAmount(const StockRecord& record);
// 100 × 粗利 / 振込金額; unset when either is unset or 振込金額 is 0.
double StockRecordProfitRate(const StockRecord& record);
