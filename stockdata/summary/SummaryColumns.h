#pragma once

// Database names the summary statements are composed of. The column names
// come from the built-in column tables (their keys are the database column
// names); the table names are fixed.

#include <QString>

namespace kv::summary {

inline const QString kStockTable = QStringLiteral("在庫データ");
inline const QString kSalesTable = QStringLiteral("販売データ");
inline const QString kReceiptTable = QStringLiteral("入庫履歴");
inline const QString kReceiptDate = QStringLiteral("日付");
inline const QString kReceivedQuantity = QStringLiteral("入庫数");
// A take-back's 仕入: what it paid back of its shipment's 振込金額.
inline const QString kPaidBack = QStringLiteral("仕入");
inline const QString kFolderId = QStringLiteral("フォルダＩＤ");

QString GoodsTurnColumn();       // 品番
QString GoodsNameColumn();       // 商品名
QString StockQuantityColumn();   // 在庫数
QString CostColumn();            // 原価
QString StockAmountColumn();     // 在庫金額
QString ShippedQuantityColumn(); // 出庫数
QString TransferAmountColumn();  // 振込金額
QString SalesDateColumn();       // 販売日
QString ProfitColumn();          // 粗利

// The folder the selected-folder scope covers, written as a number.
QString ScopeFolderText();

}  // namespace kv::summary
