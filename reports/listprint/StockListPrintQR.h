#pragma once

// The report form of the stock-list print: title "在庫一覧表", print job
// "Morvane(在庫一覧表)", rows of the main stock grid. Created once at start-up
// (StockListQRListForm() finds it).

#include "ListReportForm.h"

class TStockListQRListForm : public kv::ListReportForm {
  Q_OBJECT
 public:
  explicit TStockListQRListForm(QWidget* parent = nullptr);
};

// The long-lived form, or null before it was created.
TStockListQRListForm* StockListQRListForm();
