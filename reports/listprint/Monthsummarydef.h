#pragma once

// Print settings of the monthly summary table: prefix MONTHSUMMARY_ (see SummaryPrintSettings.h).

#include <QStringList>

#include <vector>

#include "Kvprintdef.h"

bool LoadMonthSummaryPrintSettings(QStringList& lines, ListPrintSettings& settings);
bool SaveMonthSummaryPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings);
