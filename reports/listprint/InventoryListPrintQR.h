#pragma once

// The report form of the stock-taking support list: title "棚卸支援表",
// print job "Morvane(棚卸支援表)", rows of the main stock grid. Created once at
// start-up (InventoryQRListForm() finds it).

#include "ListReportForm.h"

class TInventoryQRListForm : public kv::ListReportForm {
  Q_OBJECT
 public:
  explicit TInventoryQRListForm(QWidget* parent = nullptr);
};

// The long-lived form, or null before it was created.
TInventoryQRListForm* InventoryQRListForm();
