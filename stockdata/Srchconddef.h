#pragma once

// The search condition of the stock list: the one global record SrchCond,
// its saved copies in the project table 検索条件マスタ (one row per search
// ID: "COMMON" for the main window's common condition, a virtual folder's
// VIRTUAL text, the saved-search buttons' IDs), and the range comparisons
// the stock-list query is made of.
//
// A field is set when a text is not empty, an integer is not kv::kUnsetInt,
// a real is not exactly kv::kUnsetDouble. Dates are texts "yyyy/mm/dd".
// In the table every column is VarChar(255); a number is kept as its
// decimal text and an unset one as NULL. A saved condition is valid only
// when exactly one row carries its ID.
//
// Every text value reaches SQL through kv::SqlQuote (or the query table's
// statements, which quote the same way). User-interface thread only.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "UnsetMarkers.h"

struct SrchCondRecord {
  QString searchId;  // ID of the condition last read or written (never read from the table)
  QString freeWord;  // quick-search word of the main window (never stored)
  std::int32_t stockTaking = kv::kUnsetInt;  // 棚卸: 1 counted, other values not counted
  std::int32_t serialFrom = kv::kUnsetInt;   // 通し番号
  std::int32_t serialTo = kv::kUnsetInt;
  QString goodsId;      // 商品ID, matched at the start
  QString goodsTurn;    // 品番
  QString goodsName;    // 商品名
  QString description;  // 商品説明
  QString url;          // URL
  QString remarks;      // 備考
  QString extra1;       // 追加１ .. 追加４
  QString extra2;
  QString extra3;
  QString extra4;
  QString storagePlace;                            // 保管場所
  QString chargePerson;                            // 担当者
  std::int32_t purchaseCountFrom = kv::kUnsetInt;  // 仕入個数
  std::int32_t purchaseCountTo = kv::kUnsetInt;
  double purchaseFrom = kv::kUnsetDouble;  // 仕入
  double purchaseTo = kv::kUnsetDouble;
  double purchaseTaxFrom = kv::kUnsetDouble;  // 仕入税
  double purchaseTaxTo = kv::kUnsetDouble;
  double expense1From = kv::kUnsetDouble;  // 経費１
  double expense1To = kv::kUnsetDouble;
  double expense2From = kv::kUnsetDouble;  // 経費２
  double expense2To = kv::kUnsetDouble;
  double costFrom = kv::kUnsetDouble;  // 原価
  double costTo = kv::kUnsetDouble;
  double plannedPriceFrom = kv::kUnsetDouble;  // 予定価格
  double plannedPriceTo = kv::kUnsetDouble;
  QString purchaseDateFrom;  // 日付 of the receiving history
  QString purchaseDateTo;
  QString firstPurchaseDateFrom;  // 初回仕入日
  QString firstPurchaseDateTo;
  std::int32_t stockFrom = kv::kUnsetInt;  // 在庫数
  std::int32_t stockTo = kv::kUnsetInt;
  std::int32_t shippedFrom = kv::kUnsetInt;  // 出庫数
  std::int32_t shippedTo = kv::kUnsetInt;
  double stockValueFrom = kv::kUnsetDouble;  // 在庫金額
  double stockValueTo = kv::kUnsetDouble;
  double transferFrom = kv::kUnsetDouble;  // transfer amount (stored in the column 手数料)
  double transferTo = kv::kUnsetDouble;
  double sellingPriceFrom = kv::kUnsetDouble;  // 販売価格
  double sellingPriceTo = kv::kUnsetDouble;
  double feeFrom = kv::kUnsetDouble;  // fee (stored in the column 振込金額)
  double feeTo = kv::kUnsetDouble;
  double grossProfitFrom = kv::kUnsetDouble;  // 粗利
  double grossProfitTo = kv::kUnsetDouble;
  double shippingExpenseFrom = kv::kUnsetDouble;  // 出庫経費
  double shippingExpenseTo = kv::kUnsetDouble;
  QString destination;    // 出庫先 of the sales rows
  QString salesDateFrom;  // 販売日 of the sales rows
  QString salesDateTo;
  QString supplier;                           // 入庫先 of the receiving history
  QString unit;                               // 単位, matched whole
  std::int32_t reorderCheck = kv::kUnsetInt;  // 1 stock at or below the reorder point, other above
  std::int32_t reorderPointFrom = kv::kUnsetInt;  // 発注点
  std::int32_t reorderPointTo = kv::kUnsetInt;
  std::int32_t orderQuantityFrom = kv::kUnsetInt;  // 発注量
  std::int32_t orderQuantityTo = kv::kUnsetInt;

  bool operator==(const SrchCondRecord&) const = default;
};

// The search condition of the stock list, for the whole run.
extern SrchCondRecord SrchCond;

// Every text empty, every number unset.
void SrchCondInit(SrchCondRecord& cond);
// Releases the texts (leaves the record as by SrchCondInit).
void SrchCondFree(SrchCondRecord& cond);

// True when nothing but the search ID is set (the free word counts).
bool IsSrchCondEmpty(const SrchCondRecord& cond = SrchCond);

// The 60 columns of 検索条件マスタ in creation order.
void SearchConditionColumns(QStringList& columns);

// "CREATE TABLE 検索条件マスタ (検索ID VarChar(255),棚卸 VarChar(255),...,単位 VarChar(255))".
QString CreateSearchConditionTable();

// Loads the row of the ID into SrchCond from its third field on. Without
// exactly one such row (or when the table cannot be read) those fields are
// cleared. The search ID and the free word are never changed. Always true.
bool ReadSearchCondition(const QString& id);

// Stores SrchCond as the row of the ID: an update when exactly one row has
// the ID (its display name stays), otherwise a new row. False, with the
// table as it was, when the statement fails.
bool WriteSearchCondition(const QString& id);

// Removes every row of the ID. False only when the deletion is refused.
bool DeleteSearchCondition(const QString& id);

// Gives the ID the display name of a saved-search button: an update of the
// name when exactly one row has the ID; otherwise the rows of the ID are
// replaced by one row that holds only the ID and the name. False, with the
// table as it was, when a statement fails.
bool RenameSearchCondition(const QString& id, const QString& name);

// The display name of the ID, trimmed; empty without exactly one row.
QString GetSearchConditionName(const QString& id);

// One column compared with optional bounds: "c BETWEEN lo AND hi",
// "c >= lo" or "c <= hi". Without a bound the text is emptied and the
// result is false. Real bounds are figures as the list shows them (two
// decimals cut): each takes in the stored values the list shows as it,
// those up to 0.0099 past it away from 0 ("<= 2000.0099", ">= -5.0099");
// text bounds are quoted. The bounds are not checked against each other.
bool BuildNumberRangeCondition(QString& out, const QString& column, std::int32_t lower,
                               std::int32_t upper);
bool BuildRealRangeCondition(QString& out, const QString& column, double lower, double upper);
bool BuildTextRangeCondition(QString& out, const QString& column, const QString& lower,
                             const QString& upper);

namespace kv {

// A stored integer cell: unset for an empty text, one longer than 32
// characters, or one with anything but digits, commas (skipped) and a '-'
// as its first character; otherwise its decimal value (a lone '-' is 0,
// values beyond 32 bits are held at the nearest 32-bit value).
std::int32_t ParseStoredInt(const QString& text);

}  // namespace kv
