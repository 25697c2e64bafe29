#pragma once

// TChargePersonMasterForm: the window that keeps the master of persons in charge
// (see NameMasterFrm.h), opened by its dialog opener.

#include "NameMasterFrm.h"

class TChargePersonMasterForm : public kv::NameMasterWindow {
  Q_OBJECT

 public:
  explicit TChargePersonMasterForm(QWidget* parent = nullptr);
};
