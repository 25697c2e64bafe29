/*
 * Reads and stores the monthly summary table's print settings by handing its fixed print set to
 * the shared summary routines.
 */
#include "Monthsummarydef.h"

#include "SummaryPrintSettings.h"

bool LoadMonthSummaryPrintSettings(QStringList& lines, ListPrintSettings& settings) {
  return kv::LoadSummaryPrintSettings(kv::kMonthSummaryPrintSet, lines, settings);
}

bool SaveMonthSummaryPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings) {
  return kv::SaveSummaryPrintSettings(kv::kMonthSummaryPrintSet, items, settings);
}
