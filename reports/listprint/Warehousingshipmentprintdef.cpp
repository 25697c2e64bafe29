/*
 * Binds the in/out table's print settings to the shared load and save routines by passing one
 * fixed set, keeping no state.
 */
#include "Warehousingshipmentprintdef.h"

#include "SummaryPrintSettings.h"

bool LoadWarehousingShipmentPrintSettings(QStringList& lines, ListPrintSettings& settings) {
  return kv::LoadSummaryPrintSettings(kv::kWarehousingShipmentPrintSet, lines, settings);
}

bool SaveWarehousingShipmentPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings) {
  return kv::SaveSummaryPrintSettings(kv::kWarehousingShipmentPrintSet, items, settings);
}
