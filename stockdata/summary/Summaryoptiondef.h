#pragma once

// The summary window's choices, one record for the whole run, kept per
// project in the project's section of the settings (KVRegItems, section
// kv::CurrentProjectKeyName()). The window loads them when it is shown,
// copies its controls into them before each computation and saves them
// when it closes; the summary computations read them.
//
// The in/out list's scope is not stored in the record: it is the scope
// value the shipment and receiving-history queries read
// (kv::InOutScopeWholeProject), so those queries always see the choice the
// window shows. It is false until the first load.

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "UnsetMarkers.h"

// The kinds of summary.
enum SummaryKind : std::int32_t {
  skAbcAnalysis = 0,
  skMonthSummary = 1,
  skDaySummary = 2,
  skInOutList = 3,
};

struct SummaryOptionRecord {
  std::int32_t summaryKind = 0;         // SUMMARYOPT_SUMMARYKIND (SummaryKind)
  std::int32_t abcItem = 0;             // SUMMARYOPT_ABCITEM: measure 0 to 6
  bool abcWholeProject = false;         // SUMMARYOPT_ABCFOLDER
  bool abcDayRange = false;             // SUMMARYOPT_ISABCDAYRANGE
  QString abcStartDay;                  // SUMMARYOPT_ABCSTARTDAY
  QString abcEndDay;                    // SUMMARYOPT_ABCENDDAY
  std::int32_t aGroupRatio = kv::kUnsetInt;  // SUMMARYOPT_A_GROUPRATIO
  std::int32_t bGroupRatio = kv::kUnsetInt;  // SUMMARYOPT_B_GROUPRATIO
  // SUMMARYOPT_WSHFOLDER: the in/out list over the whole project.
  bool WshWholeProject() const;
  void SetWshWholeProject(bool wholeProject);
  std::int32_t wshDataType = 0;         // SUMMARYOPT_WSHDATATYPE
  bool wshDayRange = false;             // SUMMARYOPT_ISWSHDAYRANGE
  QString wshStartDay;                  // SUMMARYOPT_WSHSTARTDAY
  QString wshEndDay;                    // SUMMARYOPT_WSHENDDAY
  QString wshGoodsTurn;                 // SUMMARYOPT_WSHGOODSTURN
  QString wshTradeName;                 // SUMMARYOPT_WSHTRADENAME
  QString wshSupplierName;              // SUMMARYOPT_WSHSUPPLIERNAME
  QString wshShipmentName;              // SUMMARYOPT_WSHSHIPMENTNAME
  std::int32_t monthSummaryYear = 0;    // SUMMARYOPT_MONTHSUMMARYYEAR
  std::int32_t monthSummaryMonth = 0;   // SUMMARYOPT_MONTHSUMMARYMONTH: 0 January .. 11
  std::int32_t cutoffDate = 0;          // SUMMARYOPT_CUTOFFDATE: 0 month end, k day k + 1
  bool monthSummaryWholeProject = false;  // SUMMARYOPT_MONTHSUMMARYFOLDER
  std::int32_t daySummaryYear = 0;      // SUMMARYOPT_DAYSUMMARYYEAR
  std::int32_t daySummaryMonth = 0;     // SUMMARYOPT_DAYSUMMARYMONTH: 1 to 12
  bool daySummaryWholeProject = false;  // SUMMARYOPT_DAYSUMMARYFOLDER
};

extern SummaryOptionRecord SummaryOptions;

// Reads every field from the current project's section, each with its
// default; the year and month defaults come from today's date. True.
bool LoadSummaryOptions();
// Writes every field into the current project's section in one write; an
// unset group limit is written as 0. False when no project is in use or the
// settings file cannot be written (nothing is then changed).
bool SaveSummaryOptions();

namespace kv {

// The date the option defaults take as today; an empty function puts back
// the system clock. For tests.
void SetSummaryOptionsClock(std::function<QDate()> clock);
// Today by that clock (the system date without one).
QDate SummaryOptionsToday();

}  // namespace kv
