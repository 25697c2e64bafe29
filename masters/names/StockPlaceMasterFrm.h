#pragma once

// TStockPlaceMasterForm: the window that keeps the master of storage places
// (see NameMasterFrm.h), opened by its dialog opener.

#include "NameMasterFrm.h"

class TStockPlaceMasterForm : public kv::NameMasterWindow {
  Q_OBJECT

 public:
  explicit TStockPlaceMasterForm(QWidget* parent = nullptr);
};
