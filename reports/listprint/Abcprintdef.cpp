/*
 * Binds loading and saving to the same set, kAbcPrintSet, so that a load reads back what a save
 * stored.
 */
#include "Abcprintdef.h"

#include "SummaryPrintSettings.h"

bool LoadABCPrintSettings(QStringList& lines, ListPrintSettings& settings) {
  return kv::LoadSummaryPrintSettings(kv::kAbcPrintSet, lines, settings);
}

bool SaveABCPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings) {
  return kv::SaveSummaryPrintSettings(kv::kAbcPrintSet, items, settings);
}
