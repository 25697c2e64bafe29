#pragma once

// One row of the in/out list: a receiving-history row (Side 0) or a
// shipment row (Side 1) of one item, with the running stock balance after
// it. Rows are plain values; the form parameters carry them by name.

#include <QString>
#include <cstdint>
#include <map>

#include "NumberFormat.h"
#include "UnsetMarkers.h"

// The movement kinds by number: 0 入庫, 1 取戻, 2 出庫, 3 返品, 4 棚卸, 5 合成,
// 6 分解, 7 部品, 8 還元.
const std::map<std::int32_t, QString>& MovementKindNames();

struct MovementRow {
  // The kind names, the same table in every row.
  const std::map<std::int32_t, QString>* KindNames = &MovementKindNames();
  std::int32_t Side = 0;  // 0 receiving history, 1 shipment
  std::int32_t 種別 = 0;
  QString 品番;
  QString ID;  // the source row's identity
  std::int32_t 通し番号 = kv::kUnsetInt;
  QString 商品ID;
  QString 担当者;
  QString 保管場所;
  QString 商品名;
  double 原価 = kv::kUnsetDouble;
  double 出庫数 = kv::kUnsetDouble;
  QString 仕入先;
  double 入庫数 = kv::kUnsetDouble;
  double 在庫数 = kv::kUnsetDouble;  // the running balance
  double 出庫経費 = kv::kUnsetDouble;
  double 販売価格 = kv::kUnsetDouble;
  double 手数料 = kv::kUnsetDouble;
  double 振込金額 = kv::kUnsetDouble;
  QString 日付;  // movement date "yyyy/mm/dd"
  double 粗利 = kv::kUnsetDouble;
  QString 出庫先;
  QString 出庫先詳細;
  QString 郵便番号;
  QString 住所;
  QString 住所２;
  QString 電話番号;
  QString FAX番号;
  QString メール;
  QString 備考;
  QString 時刻;  // "hhnnss"
  QString 追加１;
  QString 追加２;
  // Of a take-back tied to its shipment: its share of the shipment's
  // 出庫金額 (kv::TakeBackShare::cost), given by the row builder; unset for
  // every other row.
  double 出庫金額 = kv::kUnsetDouble;

  bool operator==(const MovementRow&) const = default;
};

// Texts empty, numbers unset, Side and 種別 0.
void MovementRowInit(MovementRow& row);
// A fresh row whose ID is the key: the search key of a grid row.
void MovementRowInitKey(MovementRow& row, const QString& key);
// Equal IDs, exactly.
bool MovementRowSameId(const MovementRow& row, const MovementRow& other);
// The order of the in/out list: by 品番, then 日付, then within one day
// receipts without a time, then rows with a time (by time), then shipments
// without a time, then take-backs without a time (kv::MovementDayGroup).
// Texts compare code unit by code unit. A strict weak
// order: rows equal in all of it keep their places under a stable sort.
bool MovementRowSortsBefore(const MovementRow& row, const MovementRow& other);
// `row` comes after `other` in that order.
bool MovementRowIsLater(const MovementRow& row, const MovementRow& other);
// Both ID and 品番 set: a real row, not a marker of one not found.
bool MovementRowHasKeys(const MovementRow& row);
// Empties ID and 品番. True.
bool MovementRowClearKeys(MovementRow& row);
// The parts of 日付; false when it is no date.
bool MovementRowDateParts(const MovementRow& row, int& year, int& month, int& day);
// The text of in/out column 0-27 into `text`, the one text of each column
// that the in/out grids, the list print (paper and PDF) and every export
// show: the other side's columns blank, figures as kv::MovementColumnFigure
// gives them. Any other column gives "". True.
bool MovementRowColumnText(const MovementRow& row, int column, QString& text);

namespace kv {

// The decimals an in/out figure shows: all a stored figure holds, so that a
// price of 1.125 shows as stored, not as 1.12.
inline constexpr int kMovementFigureDecimals = 4;
// A figure of the in/out list as text (its rows and its totals): the
// amount as the currency holds it (MoneyRounded, four decimals), trailing
// zeros stripped, with separators; unset: empty.
QString MovementFigureText(double value);
// The same figure without separators, as a number text; the value must be
// set.
NumberText MovementFigureNumber(double value);
// The in/out columns that show a figure: 出庫数 .. 出庫経費 (6-15) and 粗利
// (18).
bool IsMovementFigureColumn(int column);
// The figure an in/out row shows in a figure column, as its text shows it
// (the amount as the currency holds it); unset for a blank cell and for
// other columns. A shipment shows its own figures. A take-back returns sold
// pieces: 出庫数 −v, 出庫金額 less its share of its shipment's (tied to none,
// −v × 原価), 振込金額 what it paid back and 粗利 its share of the profit; no
// 入庫数 or 入庫金額 (it is no purchase) and no unit 販売価格, 手数料 or
// 出庫経費 (those are its shipment's). A stock-taking shows its count in
// 在庫数 only. 入庫金額 and 出庫金額 are kv::MoneyProduct of 原価 and the
// pieces, an unset factor counting 0. So every column adds up to what its
// rows show, and a shipment taken back whole leaves none of its 出庫金額.
double MovementColumnFigure(const MovementRow& row, int column);
// A take-back: a receiving-side row of kind 取戻.
bool IsTakeBackRow(const MovementRow& row);
// The pieces that went out with a row: a shipment's 出庫数, the negative
// of the pieces a take-back returns; unset for any other row.
double MovementPiecesOut(const MovementRow& row);

// The same order for two rows taken as rows of one item: 日付, then the day
// group, then 時刻.
bool MovementRowDayOrderBefore(const MovementRow& row, const MovementRow& other);

}  // namespace kv
