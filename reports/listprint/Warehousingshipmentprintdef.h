#pragma once

// Print settings of the in/out table: prefix WAREHOUSING_SHIPMENT_ (see SummaryPrintSettings.h).

#include <QStringList>

#include <vector>

#include "Kvprintdef.h"

bool LoadWarehousingShipmentPrintSettings(QStringList& lines, ListPrintSettings& settings);
bool SaveWarehousingShipmentPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings);
