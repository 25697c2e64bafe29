/*
 * Holds the one SummaryOptions record and moves it between memory and the current project's
 * settings section. Loading and saving go through the same key constants, so a new field needs its
 * key, a read with a default and a write. Both look up the section name when called: if the
 * current project changes between them, the choices loaded from one project are saved into the
 * other's section. A replaceable clock supplies the date behind the year and month defaults.
 */
#include "Summaryoptiondef.h"

#include "MovementScope.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

SummaryOptionRecord SummaryOptions;

bool SummaryOptionRecord::WshWholeProject() const { return kv::InOutScopeWholeProject(); }

// The value lives outside the record, so assigning a fresh SummaryOptionRecord to SummaryOptions
// does not reset it.
void SummaryOptionRecord::SetWshWholeProject(bool wholeProject) {
  kv::SetInOutScopeWholeProject(wholeProject);
}

namespace {

// The static is built on the first call, so it is ready whenever it is first needed; the reference
// lets SetSummaryOptionsClock replace it in place.
std::function<QDate()>& Clock() {
  static std::function<QDate()> clock;
  return clock;
}

// An empty std::function tests false and would throw if called, hence the test before the call.
QDate Today() { return Clock() ? Clock()() : QDate::currentDate(); }

// These texts are the names the values are stored under: after a change to one, the value saved
// under the old name is no longer found.
const QString kSummaryKind = QStringLiteral("SUMMARYOPT_SUMMARYKIND");
const QString kAbcItem = QStringLiteral("SUMMARYOPT_ABCITEM");
const QString kAbcFolder = QStringLiteral("SUMMARYOPT_ABCFOLDER");
const QString kIsAbcDayRange = QStringLiteral("SUMMARYOPT_ISABCDAYRANGE");
const QString kAbcStartDay = QStringLiteral("SUMMARYOPT_ABCSTARTDAY");
const QString kAbcEndDay = QStringLiteral("SUMMARYOPT_ABCENDDAY");
const QString kAGroupRatio = QStringLiteral("SUMMARYOPT_A_GROUPRATIO");
const QString kBGroupRatio = QStringLiteral("SUMMARYOPT_B_GROUPRATIO");
const QString kWshFolder = QStringLiteral("SUMMARYOPT_WSHFOLDER");
const QString kWshDataType = QStringLiteral("SUMMARYOPT_WSHDATATYPE");
const QString kIsWshDayRange = QStringLiteral("SUMMARYOPT_ISWSHDAYRANGE");
const QString kWshStartDay = QStringLiteral("SUMMARYOPT_WSHSTARTDAY");
const QString kWshEndDay = QStringLiteral("SUMMARYOPT_WSHENDDAY");
const QString kWshGoodsTurn = QStringLiteral("SUMMARYOPT_WSHGOODSTURN");
const QString kWshTradeName = QStringLiteral("SUMMARYOPT_WSHTRADENAME");
const QString kWshSupplierName = QStringLiteral("SUMMARYOPT_WSHSUPPLIERNAME");
const QString kWshShipmentName = QStringLiteral("SUMMARYOPT_WSHSHIPMENTNAME");
const QString kMonthSummaryYear = QStringLiteral("SUMMARYOPT_MONTHSUMMARYYEAR");
const QString kMonthSummaryMonth = QStringLiteral("SUMMARYOPT_MONTHSUMMARYMONTH");
const QString kCutoffDate = QStringLiteral("SUMMARYOPT_CUTOFFDATE");
const QString kMonthSummaryFolder = QStringLiteral("SUMMARYOPT_MONTHSUMMARYFOLDER");
const QString kDaySummaryYear = QStringLiteral("SUMMARYOPT_DAYSUMMARYYEAR");
const QString kDaySummaryMonth = QStringLiteral("SUMMARYOPT_DAYSUMMARYMONTH");
const QString kDaySummaryFolder = QStringLiteral("SUMMARYOPT_DAYSUMMARYFOLDER");

// The unset marker never reaches the settings. An unset limit saved this way loads as 0, neither
// as unset nor as the default of 80 or 90, because the key then exists.
std::int32_t LimitToStore(std::int32_t limit) { return kv::IsUnsetInt(limit) ? 0 : limit; }

}  // namespace

namespace kv {

void SetSummaryOptionsClock(std::function<QDate()> clock) { Clock() = std::move(clock); }

QDate SummaryOptionsToday() { return Today(); }

}  // namespace kv

bool LoadSummaryOptions() {
  const QString s = kv::CurrentProjectKeyName();
  // Read once, so that the default years and the default month come from the same date even if
  // midnight passes during the load.
  const QDate today = Today();
  KVRegItems reg;
  SummaryOptionRecord& o = SummaryOptions;
  // A project without a stored kind opens on the in/out list, while a record that was never loaded
  // holds 0, the ABC analysis.
  o.summaryKind = reg.ReadInteger(s, kSummaryKind, skInOutList);
  o.abcItem = reg.ReadInteger(s, kAbcItem, 0);
  o.abcWholeProject = reg.ReadBool(s, kAbcFolder, false);
  o.abcDayRange = reg.ReadBool(s, kIsAbcDayRange, false);
  o.abcStartDay = reg.ReadString(s, kAbcStartDay, QString());
  o.abcEndDay = reg.ReadString(s, kAbcEndDay, QString());
  o.aGroupRatio = reg.ReadInteger(s, kAGroupRatio, 80);
  o.bGroupRatio = reg.ReadInteger(s, kBGroupRatio, 90);
  // Defaults to the whole project, unlike the other three scopes, and goes straight to the shared
  // scope value rather than into a field of the record.
  o.SetWshWholeProject(reg.ReadBool(s, kWshFolder, true));
  o.wshDataType = reg.ReadInteger(s, kWshDataType, 0);
  o.wshDayRange = reg.ReadBool(s, kIsWshDayRange, false);
  o.wshStartDay = reg.ReadString(s, kWshStartDay, QString());
  o.wshEndDay = reg.ReadString(s, kWshEndDay, QString());
  o.wshGoodsTurn = reg.ReadString(s, kWshGoodsTurn, QString());
  o.wshTradeName = reg.ReadString(s, kWshTradeName, QString());
  o.wshSupplierName = reg.ReadString(s, kWshSupplierName, QString());
  o.wshShipmentName = reg.ReadString(s, kWshShipmentName, QString());
  o.monthSummaryYear = reg.ReadInteger(s, kMonthSummaryYear, today.year());
  // Counts from 0, so the default is January and not the current month; daySummaryMonth below
  // counts from 1, and in March its default is 3. Neither is range-checked here.
  o.monthSummaryMonth = reg.ReadInteger(s, kMonthSummaryMonth, 0);
  o.cutoffDate = reg.ReadInteger(s, kCutoffDate, 0);
  o.monthSummaryWholeProject = reg.ReadBool(s, kMonthSummaryFolder, false);
  o.daySummaryYear = reg.ReadInteger(s, kDaySummaryYear, today.year());
  o.daySummaryMonth = reg.ReadInteger(s, kDaySummaryMonth, today.month());
  o.daySummaryWholeProject = reg.ReadBool(s, kDaySummaryFolder, false);
  return true;
}

bool SaveSummaryOptions() {
  const QString s = kv::CurrentProjectKeyName();
  // Leaves before the batch is opened, so that nothing is written under an empty section name.
  if (s.isEmpty()) return false;
  const SummaryOptionRecord& o = SummaryOptions;
  try {
    // Opened before the first write, so that the writes below take effect together at Commit; a
    // SettingsError on the way skips Commit and ends in the catch.
    kv::SettingsBatch batch;
    KVRegItems reg;
    reg.WriteInteger(s, kSummaryKind, o.summaryKind);
    reg.WriteInteger(s, kAbcItem, o.abcItem);
    reg.WriteBool(s, kAbcFolder, o.abcWholeProject);
    reg.WriteBool(s, kIsAbcDayRange, o.abcDayRange);
    reg.WriteString(s, kAbcStartDay, o.abcStartDay);
    reg.WriteString(s, kAbcEndDay, o.abcEndDay);
    reg.WriteInteger(s, kAGroupRatio, LimitToStore(o.aGroupRatio));
    reg.WriteInteger(s, kBGroupRatio, LimitToStore(o.bGroupRatio));
    // Asks the shared scope value, so a change made to it outside this record is saved too.
    reg.WriteBool(s, kWshFolder, o.WshWholeProject());
    reg.WriteInteger(s, kWshDataType, o.wshDataType);
    reg.WriteBool(s, kIsWshDayRange, o.wshDayRange);
    reg.WriteString(s, kWshStartDay, o.wshStartDay);
    reg.WriteString(s, kWshEndDay, o.wshEndDay);
    reg.WriteString(s, kWshGoodsTurn, o.wshGoodsTurn);
    reg.WriteString(s, kWshTradeName, o.wshTradeName);
    reg.WriteString(s, kWshSupplierName, o.wshSupplierName);
    reg.WriteString(s, kWshShipmentName, o.wshShipmentName);
    reg.WriteInteger(s, kMonthSummaryYear, o.monthSummaryYear);
    reg.WriteInteger(s, kMonthSummaryMonth, o.monthSummaryMonth);
    reg.WriteInteger(s, kCutoffDate, o.cutoffDate);
    reg.WriteBool(s, kMonthSummaryFolder, o.monthSummaryWholeProject);
    reg.WriteInteger(s, kDaySummaryYear, o.daySummaryYear);
    reg.WriteInteger(s, kDaySummaryMonth, o.daySummaryMonth);
    reg.WriteBool(s, kDaySummaryFolder, o.daySummaryWholeProject);
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}
