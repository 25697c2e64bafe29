// Link-only stand-ins for the receiving panel's movement commands and set
// division, so that the main window's commands link before the panel's own
// commits arrive. The real definitions come with those commits, and this
// file goes when they do.

#include "WarehousingFrm.h"

void TWarehousingForm::WarehousingManagementBtnClick() {}

void TWarehousingForm::AddStockBtnClick() {}

void TWarehousingForm::ChangeStockBtnClick() {}

bool TWarehousingForm::DivideSetStock(const QString&, double) { return false; }
