/*
 * Builds the SQL text that picks and orders items of 在庫データ from the chosen folder and the global
 * search condition SrchCond. BuildStockListRowsQuery gathers one condition for each search field
 * in use, joins them with AND and then adds subqueries on the sales and receiving tables.
 * BuildStockListQuery calls it and appends an ORDER BY made from the global sort settings. Column
 * names are looked up by id in the item default tables, and texts searched with LIKE go through
 * kv::SqlQuote. GoodsTurnExists is the one function that runs its statement itself.
 */
#include "StockListQuery.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "Kvsetsdef.h"
#include "ProjectSettings.h"
#include "SortSettings.h"
#include "SqlQuote.h"
#include "Srchconddef.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace {

// Stock and sales columns are found by id through Key and ShipKey; the folder column and the two
// columns of the receiving history are named directly here.
const QString kStockTable = QStringLiteral("在庫データ");
const QString kSalesTable = QStringLiteral("販売データ");
const QString kReceiptTable = QStringLiteral("入庫履歴");
const QString kFolderId = QStringLiteral("フォルダＩＤ");
const QString kReceiptSupplier = QStringLiteral("入庫先");
const QString kReceiptDate = QStringLiteral("日付");

// Stock-list column ids.
enum StockColumn : int {
  // The values serve as positions in StockListItemDefaults, so changing one makes Key return
  // another column's name.
  scStockTaking = 1,
  scGoodsTurn = 2,
  scGoodsId = 3,
  scStoragePlace = 4,
  scChargePerson = 6,
  scGoodsName = 7,
  scDescription = 8,
  scUrl = 9,
  scRemarks = 10,
  scPurchaseCount = 11,
  scReorderPoint = 12,
  scOrderQuantity = 13,
  scStock = 14,
  scUnit = 15,
  scShipped = 16,
  scPurchase = 17,
  scPurchaseTax = 18,
  scExpense1 = 19,
  scExpense2 = 20,
  scCost = 21,
  scStockValue = 22,
  scPlannedPrice = 23,
  scFirstPurchaseDate = 25,
  scSellingPrice = 26,
  scTransferColumn = 27,  // 手数料: holds the items' transfer totals
  scFeeColumn = 28,       // 振込金額: holds the items' fee totals
  scShippingExpense = 29,
  scGrossProfit = 30,
  scShippedAmount = 31,  // shown only, computed from the row
  scProfitRate = 32,     // shown only, computed from the row
  scExtra1 = 33,
  scSerial = 0,
};

// In/out-list column ids.
constexpr int kShipDestination = 3;
constexpr int kShipSalesDate = 17;

// The id is the index itself, so it must be a valid position in the table.
QString Key(int id) { return StockListItemDefaults[static_cast<std::size_t>(id)].key; }
QString ShipKey(int id) { return ShipmentListItemDefaults[static_cast<std::size_t>(id)].key; }

// The columns the free word is looked for in: every text and number column
// but the serial number, the stock-taking mark, the two computed columns
// and the pictures.
QStringList FreeWordColumns() {
  QStringList keys;
  // Ids 5 and 24 have no name in the enum but are searched too. Ids 31 and 32 are skipped because
  // their values are computed from the row and not stored.
  for (int id = 2; id <= 30; ++id) keys.append(Key(id));
  for (int id = 33; id <= 36; ++id) keys.append(Key(id));
  return keys;
}

QString Like(const QString& column, const QString& pattern) {
  return column + QStringLiteral(" LIKE ") + kv::SqlQuote(pattern);
}

// The asterisks match any run of characters, so the text ab becomes the pattern *ab* and is found
// anywhere in the column.
QString Contains(const QString& column, const QString& text) {
  return Like(column, QLatin1Char('*') + text + QLatin1Char('*'));
}

QString FolderEquals(std::int32_t id) { return kFolderId + QLatin1Char('=') + QString::number(id); }

// The folder condition of a folder that is not virtual.
QString RealFolderCondition(const StockFolderRecord& folder) {
  // With the sub-folder option off, only items lying directly in the folder are listed.
  if (!ColorSettings.STOCKGRID_WIDTHCHILDFOLDER) return FolderEquals(folder.folderId);
  std::vector<std::int32_t> ids;
  StockFolders.CollectSubtree(folder.folderId, ids);
  if (ids.size() == 1) return FolderEquals(ids.front());
  QStringList alternatives;
  for (std::int32_t id : ids) {
    StockFolderRecord found;
    // Sub-folders that are no longer found, the trash and virtual folders add no alternative.
    if (!StockFolders.FindById(id, found) || id == TRASH_FOLDER_ID ||
        StockFolderRecordIsVirtual(found))
      continue;
    alternatives.append(FolderEquals(id));
  }
  // The brackets keep the ORs together, because the caller joins this condition to others with
  // AND, which binds tighter.
  return QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void AddNumberRange(QStringList& c, int id, std::int32_t lower, std::int32_t upper) {
  QString text;
  // Nothing is appended when the builder returns false, so that range puts no term into the AND
  // chain. The two helpers below work the same way.
  if (BuildNumberRangeCondition(text, Key(id), lower, upper)) c.append(text);
}

void AddRealRange(QStringList& c, int id, double lower, double upper) {
  QString text;
  if (BuildRealRangeCondition(text, Key(id), lower, upper)) c.append(text);
}

void AddTextRange(QStringList& c, const QString& column, const QString& lower,
                  const QString& upper) {
  QString text;
  if (BuildTextRangeCondition(text, column, lower, upper)) c.append(text);
}

// The entries of a history condition, each in brackets, joined by AND.
QString JoinHistory(const QStringList& entries) {
  // Entries x and y give "( x ) AND ( y )". No entries give an empty string, which the caller
  // takes as no condition on that history.
  QString out;
  for (int i = 0; i < entries.size(); ++i) {
    if (i > 0) out += QStringLiteral("AND ");
    out += QStringLiteral("( ") + entries[i] + QStringLiteral(") ");
  }
  return out.trimmed();
}

// The item-number column must have the same name in the history table as in 在庫データ, since one name
// is used on both sides.
QString InHistory(const QString& goodsTurn, const QString& table, const QString& where) {
  return goodsTurn + QStringLiteral(" IN (SELECT ") + goodsTurn + QStringLiteral(" FROM ") + table +
         QStringLiteral(" WHERE ") + where + QLatin1Char(')');
}

}  // namespace

QString kv::OrderTerm(const SortKey& key) {
  // Only direction 1 sorts upwards; every other value gives DESC.
  return key.direction == 1 ? key.columnName : key.columnName + QStringLiteral(" DESC");
}

bool kv::IsStockSortColumn(const QString& name) {
  // Compares the whole name with the known column keys, so a name from the settings that is not
  // among them never reaches the SQL. The two computed columns are known but refused, as 在庫データ
  // does not store them.
  for (const ItemDef& item : StockListItemDefaults)
    if (item.key == name) return item.id != scShippedAmount && item.id != scProfitRate;
  return false;
}

QString kv::OrderByClause(const QStringList& terms) {
  if (terms.isEmpty()) return QString();
  QString clause = QStringLiteral("ORDER BY ");
  for (int i = 0; i < terms.size(); ++i) {
    if (i > 0) clause += QStringLiteral(", ");
    // The terms "a" and "b DESC" give "ORDER BY a , b DESC ", each term being followed by a space.
    clause += terms[i] + QLatin1Char(' ');
  }
  return clause;
}

QString kv::WholeStockListQuery() { return QStringLiteral("SELECT * FROM ") + kStockTable; }

QString kv::StockItemsHoldingQuery(StockTextColumn column, const QString& text) {
  const QString name = column == StockTextColumn::GoodsName ? QStringLiteral("商品名") : QStringLiteral("品番");
  // The three values are filled in by one arg call, so a %1 or %2 typed into the search text stays
  // as it is. Chained arg calls would replace it.
  return QStringLiteral("SELECT * FROM %1 WHERE %2 LIKE %3 ORDER BY 品番")
      .arg(kStockTable, name, kv::SqlQuote(QLatin1Char('*') + text + QLatin1Char('*')));
}

QString BuildStockListQuery(const StockFolderRecord& folder) {
  const QString sql = BuildStockListRowsQuery(folder);
  // This statement selects the item number that no item carries, so there is nothing to sort.
  if (StockFolderRecordIsVirtual(folder) && IsSrchCondEmpty(SrchCond)) return sql;
  // Sort keys come from the settings file: only stock columns are taken.
  const auto usable = [](const SortKey& key) {
    return SortKeyIsSet(key) && kv::IsStockSortColumn(key.columnName);
  };
  QStringList order;
  QString header;
  // The clicked header column comes first and so outranks the margin and the saved keys.
  if (usable(StockGridSortColumn)) {
    header = StockGridSortColumn.columnName;
    order.append(kv::OrderTerm(StockGridSortColumn));
  }
  // The margin is stock minus reorder point. Sorted upwards, an item with stock 3 and reorder
  // point 10 (-7) stands before one with stock 12 and reorder point 10 (2).
  const QString margin = kStockTable + QStringLiteral(".") + Key(scStock) + QStringLiteral("-") +
                         kStockTable + QStringLiteral(".") + Key(scReorderPoint);
  if (ProjectSettings.LV_SORT_VECT > 0) order.append(margin);
  if (ProjectSettings.LV_SORT_VECT < 0) order.append(margin + QStringLiteral(" DESC"));
  // A saved key on the header's column is dropped, since that column already leads the order.
  for (const SortKey& key : StockSortKeys.keys)
    if (usable(key) && key.columnName != header) order.append(kv::OrderTerm(key));
  return sql + kv::OrderByClause(order);
}

// The folder condition always goes in first, so the list is never empty when WHERE is written. A
// real folder is filtered by SrchCond as well.
QString BuildStockListRowsQuery(const StockFolderRecord& folder) {
  const SrchCondRecord& s = SrchCond;
  QString sql = QStringLiteral("SELECT * FROM ") + kStockTable;
  QStringList c;

  if (!StockFolderRecordIsVirtual(folder)) {
    c.append(RealFolderCondition(folder));
  } else {
    if (IsSrchCondEmpty(s))
      return sql + QStringLiteral(" WHERE ") + Key(scGoodsTurn) + QStringLiteral(" = ") +
             kv::SqlQuote(QString::fromLatin1(kNoItemGoodsTurn));
    // A virtual folder searches across all folders except the trash.
    c.append(kFolderId + QStringLiteral("<>") + QString::number(TRASH_FOLDER_ID));
  }

  // An unset field adds no condition. Rows whose mark is null count as not taken, so they are
  // found together with those holding 0.
  if (!kv::IsUnsetInt(s.stockTaking)) {
    const QString col = Key(scStockTaking);
    c.append(s.stockTaking == 1 ? col + QStringLiteral(" = 1")
                                : QStringLiteral("(") + col + QStringLiteral(" = 0 or ") + col +
                                      QStringLiteral(" is null)"));
  }

  // The columns are joined into one text with a space between them, so a word cannot match across
  // a border by accident: 12 and 34 become "12 34", in which 23 is not found.
  if (!s.freeWord.isEmpty())
    c.append(Contains(
        QLatin1Char('(') + FreeWordColumns().join(QStringLiteral(" & ' ' & ")) + QLatin1Char(')'),
        s.freeWord));

  if (!s.goodsTurn.isEmpty()) c.append(Contains(Key(scGoodsTurn), s.goodsTurn));
  AddNumberRange(c, scSerial, s.serialFrom, s.serialTo);
  // The item id is matched from its beginning only, unlike the fields below, which match anywhere.
  if (!s.goodsId.isEmpty()) c.append(Like(Key(scGoodsId), s.goodsId + QLatin1Char('*')));
  const std::pair<int, const QString*> contains[] = {{scGoodsName, &s.goodsName},
                                                     {scDescription, &s.description},
                                                     {scUrl, &s.url},
                                                     {scRemarks, &s.remarks},
                                                     {scExtra1, &s.extra1},
                                                     {scExtra1 + 1, &s.extra2},
                                                     {scExtra1 + 2, &s.extra3},
                                                     {scExtra1 + 3, &s.extra4},
                                                     {scStoragePlace, &s.storagePlace},
                                                     {scChargePerson, &s.chargePerson}};
  for (const auto& [id, text] : contains)
    if (!text->isEmpty()) c.append(Contains(Key(id), *text));
  // No asterisks are added, so the unit must match as a whole.
  if (!s.unit.isEmpty()) c.append(Like(Key(scUnit), s.unit));

  AddNumberRange(c, scPurchaseCount, s.purchaseCountFrom, s.purchaseCountTo);
  AddNumberRange(c, scReorderPoint, s.reorderPointFrom, s.reorderPointTo);
  // Value 1 selects items at or below their reorder point: stock 10 with reorder point 10 is
  // included. Any other set value selects those above it.
  if (!kv::IsUnsetInt(s.reorderCheck))
    c.append(Key(scStock) + (s.reorderCheck == 1 ? QStringLiteral(" <= ") : QStringLiteral(" > ")) +
             Key(scReorderPoint));
  AddNumberRange(c, scOrderQuantity, s.orderQuantityFrom, s.orderQuantityTo);
  AddRealRange(c, scPurchaseTax, s.purchaseTaxFrom, s.purchaseTaxTo);
  AddRealRange(c, scExpense1, s.expense1From, s.expense1To);
  AddRealRange(c, scExpense2, s.expense2From, s.expense2To);
  AddRealRange(c, scPurchase, s.purchaseFrom, s.purchaseTo);
  AddRealRange(c, scPlannedPrice, s.plannedPriceFrom, s.plannedPriceTo);
  AddRealRange(c, scCost, s.costFrom, s.costTo);
  AddTextRange(c, Key(scFirstPurchaseDate), s.firstPurchaseDateFrom, s.firstPurchaseDateTo);
  AddNumberRange(c, scStock, s.stockFrom, s.stockTo);
  AddNumberRange(c, scShipped, s.shippedFrom, s.shippedTo);
  AddRealRange(c, scStockValue, s.stockValueFrom, s.stockValueTo);
  AddRealRange(c, scSellingPrice, s.sellingPriceFrom, s.sellingPriceTo);
  // The two totals are kept crossed in 在庫データ.
  AddRealRange(c, scFeeColumn, s.feeFrom, s.feeTo);
  AddRealRange(c, scTransferColumn, s.transferFrom, s.transferTo);
  AddRealRange(c, scGrossProfit, s.grossProfitFrom, s.grossProfitTo);
  AddRealRange(c, scShippingExpense, s.shippingExpenseFrom, s.shippingExpenseTo);

  sql += QStringLiteral(" WHERE ");
  for (int i = 0; i < c.size(); ++i) {
    if (i > 0) sql += QStringLiteral("AND ");
    sql += c[i] + QLatin1Char(' ');
  }

  // Items with matching sales rows or receiving rows.
  QStringList sales;
  // All sales conditions go into one subquery, so a single sales row must meet both the date range
  // and the destination. The receiving conditions work likewise.
  AddTextRange(sales, ShipKey(kShipSalesDate), s.salesDateFrom, s.salesDateTo);
  if (!s.destination.isEmpty()) sales.append(Contains(ShipKey(kShipDestination), s.destination));
  QStringList receipts;
  if (!s.supplier.isEmpty()) receipts.append(Contains(kReceiptSupplier, s.supplier));
  AddTextRange(receipts, kReceiptDate, s.purchaseDateFrom, s.purchaseDateTo);
  const QString w1 = JoinHistory(sales);
  const QString w2 = JoinHistory(receipts);
  const QString goodsTurn = Key(scGoodsTurn);
  // With conditions on both histories an item needs a match in only one of them. The outer
  // brackets keep this OR from loosening the conditions before it.
  if (!w1.isEmpty() && !w2.isEmpty())
    sql += QStringLiteral(" AND (( ") + InHistory(goodsTurn, kSalesTable, w1) +
           QStringLiteral(") OR ( ") + InHistory(goodsTurn, kReceiptTable, w2) +
           QStringLiteral(")) ");
  else if (!w1.isEmpty())
    sql += QStringLiteral(" AND ") + InHistory(goodsTurn, kSalesTable, w1) + QLatin1Char(' ');
  else if (!w2.isEmpty())
    sql += QStringLiteral(" AND ") + InHistory(goodsTurn, kReceiptTable, w2) + QLatin1Char(' ');
  return sql;
}

// Compares with = and not LIKE, so wildcard characters in the number have no special meaning. The
// row count is read only after the query has succeeded.
bool GoodsTurnExists(const QString& goodsTurn) {
  TSLtabCL table;
  return table.LoadQueryW(kv::TheDatabase(),
                          QStringLiteral("SELECT * FROM ") + kStockTable +
                              QStringLiteral(" WHERE ") + Key(scGoodsTurn) + QStringLiteral("=") +
                              kv::SqlQuote(goodsTurn),
                          true) &&
         table.GetRowCount() > 0;
}
