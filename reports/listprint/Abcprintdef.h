#pragma once

// Print settings of the ABC analysis table: prefix ABC_, no totals-row value (see SummaryPrintSettings.h).

#include <QStringList>

#include <vector>

#include "Kvprintdef.h"

bool LoadABCPrintSettings(QStringList& lines, ListPrintSettings& settings);
bool SaveABCPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings);
