#pragma once

// Print settings of the daily summary table: prefix DAYSUMMARY_ (see SummaryPrintSettings.h).

#include <QStringList>

#include <vector>

#include "Kvprintdef.h"

bool LoadDaySummaryPrintSettings(QStringList& lines, ListPrintSettings& settings);
bool SaveDaySummaryPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings);
