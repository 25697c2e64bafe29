#pragma once

// TDelivShipmentNameMasterForm: the window that keeps the master of shipment destinations
// (see NameMasterFrm.h), opened by its dialog opener.

#include "NameMasterFrm.h"

class TDelivShipmentNameMasterForm : public kv::NameMasterWindow {
  Q_OBJECT

 public:
  explicit TDelivShipmentNameMasterForm(QWidget* parent = nullptr);
};
