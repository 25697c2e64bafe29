#pragma once

// TSupplierMasterForm: the window that keeps the master of suppliers
// (see NameMasterFrm.h), opened by its dialog opener.

#include "NameMasterFrm.h"

class TSupplierMasterForm : public kv::NameMasterWindow {
  Q_OBJECT

 public:
  explicit TSupplierMasterForm(QWidget* parent = nullptr);
};
