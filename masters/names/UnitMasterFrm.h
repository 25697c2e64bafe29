#pragma once

// TUnitMasterForm: the window that keeps the master of units
// (see NameMasterFrm.h), opened by its dialog opener.

#include "NameMasterFrm.h"

class TUnitMasterForm : public kv::NameMasterWindow {
  Q_OBJECT

 public:
  explicit TUnitMasterForm(QWidget* parent = nullptr);
};
