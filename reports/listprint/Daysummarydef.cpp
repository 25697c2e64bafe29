/*
 * Passes kDaySummaryPrintSet to the shared load and save routines; both must name the same set for
 * stored choices to return.
 */
#include "Daysummarydef.h"

#include "SummaryPrintSettings.h"

bool LoadDaySummaryPrintSettings(QStringList& lines, ListPrintSettings& settings) {
  return kv::LoadSummaryPrintSettings(kv::kDaySummaryPrintSet, lines, settings);
}

bool SaveDaySummaryPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings) {
  return kv::SaveSummaryPrintSettings(kv::kDaySummaryPrintSet, items, settings);
}
