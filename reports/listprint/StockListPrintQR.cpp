/*
 * Sets up the stock-list report form with row source 0 and finds it again by the same object name.
 */
#include "StockListPrintQR.h"

#include "DialogRegistry.h"

TStockListQRListForm::TStockListQRListForm(QWidget* parent)
    : kv::ListReportForm(QStringLiteral("StockListQRListForm"), QStringLiteral("在庫一覧表"),
                         QStringLiteral("Morvane(在庫一覧表)"), 0, parent) {}

TStockListQRListForm* StockListQRListForm() {
  return qobject_cast<TStockListQRListForm*>(FindFormByName(QStringLiteral("StockListQRListForm")));
}
