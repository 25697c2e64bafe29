#pragma once

// Stored settings of the summary-table prints, one set per table and
// project. Every set has a prefix ("ABC_", "MONTHSUMMARY_", "DAYSUMMARY_",
// "WAREHOUSING_SHIPMENT_"): its columns live in the project's item-list key,
// section prefix + "PRINTITEMS" (value name the column's caption, value
// "%d,%d" of the printed flag and the width), its page values in the
// project's section as prefix + TITLE, PAPERSIZE, PRINTDIR, GRIDWIDTHMODE,
// CENTERING, ROW_HEIGHT, TITLE_ROW_HEIGHT, FONTNAME, FONTSIZE and, for every
// table but the ABC analysis, ISSUMMARYROW.
//
// The four tables' own load and save routines are in Abcprintdef.h,
// Monthsummarydef.h, Daysummarydef.h and Warehousingshipmentprintdef.h.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "Kvprintdef.h"

namespace kv {

struct SummaryPrintSet {
  const char* prefix;
  const char* defaultTitle;  // UTF-8
  bool storesSummaryRow;
};

extern const SummaryPrintSet kAbcPrintSet;
extern const SummaryPrintSet kMonthSummaryPrintSet;
extern const SummaryPrintSet kDaySummaryPrintSet;
extern const SummaryPrintSet kWarehousingShipmentPrintSet;

// The defaults of a set: its title, A4 landscape, shrink to the page,
// centred, heights 20 and 20, "ＭＳ ゴシック" 9, no totals row.
ListPrintSettings SummaryPrintDefaults(const SummaryPrintSet& set);

// Reads the column section as "caption=value" lines in stored order into
// `lines`, then the page values (each with its default) into `settings`; a
// set without the totals-row value leaves IsSummaryRow as it was. False,
// `lines` empty and `settings` untouched, when no project is in use or the
// settings cannot be read.
bool LoadSummaryPrintSettings(const SummaryPrintSet& set, QStringList& lines, ListPrintSettings& settings);

// Rewrites the column section whole from `items` in their order (name =
// the item's Name), then the page values, in one step. False, nothing
// written, when no project is in use or the file cannot be written.
bool SaveSummaryPrintSettings(const SummaryPrintSet& set, const std::vector<PrintItem>& items,
                              const ListPrintSettings& settings);

// A loaded "caption=value" line split at its last '=': a caption may hold
// '=' itself, a stored value never does. A line without '=' is all caption
// with an empty value.
std::pair<QString, QString> SplitSummaryItemLine(const QString& line);

}  // namespace kv
