/*
 * Loads and saves the options of the project in use by walking one table, kKeys, that ties a
 * settings key to a record field, its default and any special handling. LoadProjectSettings passes
 * each row to ReadKey, which fills ProjectSettings or ColorSettings, and then hands the grid
 * colours to the grids. SaveProjectSettings passes the same rows, rearranged by WriteOrder, to
 * WriteKey inside one SettingsBatch. Both take their section name from CurrentProject, so a
 * project must be chosen first. The tax ratio has its own text conversion, ParseTaxRatio and
 * FormatTaxRatio.
 */
#include "ProjectSettings.h"

#include "NumberFormat.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// Until the first load these hold the initial values of the structs, not the defaults of kKeys:
// STOCKGRID_ROW_HEIGHT, for one, is 0 before a load and 17 after loading a section without that
// value.
ProjectSettingsRecord ProjectSettings;
ColorSettingsRecord ColorSettings;

namespace kv {
namespace {

using P = ProjectSettingsRecord;
using C = ColorSettingsRecord;

// Where a key's value lives in the two records.
using Field = std::variant<QString P::*, std::int32_t P::*, bool P::*, double P::*, std::uint32_t C::*,
                           std::int32_t C::*, bool C::*>;

// How a key is handled beside its plain read and write.
enum class Special {
  None,
  Documents,    // the default is the user's Documents folder
  NeverRead,    // DEFAULTPAYMENTMONEY: reset on load, stored as "0"
  NotWritten,   // LAST_BKTIME: carried, the project record writes it
  TaxRatio,     // stored as decimal text
};

// The member type held in field picks both the conversion and the default: text and double fields
// take textDefault, all others numberDefault.
struct Key {
  const char* name;
  // A pointer to member rather than to a value, so the table stays constant while the records
  // change; P or C in its type tells which global record is meant.
  Field field;
  // The tax ratio uses this one too: its "10" goes through ParseTaxRatio and becomes 10.0.
  const char* textDefault;  // text keys
  // 64 bits hold signed integers and unsigned 32-bit colours alike; ReadKey narrows the number to
  // the field's type, and for a flag any non-zero number means true.
  std::int64_t numberDefault;  // integer, colour and flag keys
  Special special = Special::None;
};

// Every key in the order it is read.
const std::array kKeys = {
    Key{"RATE01", &P::RATE01, "10", 0},
    Key{"RATETYP01", &P::RATETYP01, nullptr, 0},
    Key{"RATEACCURACY01", &P::RATEACCURACY01, nullptr, 2},
    Key{"RATE02", &P::RATE02, "10", 0},
    Key{"RATETYP02", &P::RATETYP02, nullptr, 0},
    Key{"RATEACCURACY02", &P::RATEACCURACY02, nullptr, 2},
    Key{"ACCURACY", &P::ACCURACY, nullptr, 2},
    Key{"ISPAYMENTMONEYCALC", &P::ISPAYMENTMONEYCALC, nullptr, 0},
    Key{"EXPENSE1", &P::EXPENSE1, nullptr, 1},
    Key{"EXPENSE2", &P::EXPENSE2, nullptr, 1},
    Key{"DEFAULTPAYMENTMONEY", &P::DEFAULTPAYMENTMONEY, nullptr, 0, Special::NeverRead},
    Key{"PAYMENTMONEY", &P::PAYMENTMONEY, nullptr, 0},
    Key{"GMREFLECT_TRADENAME", &P::GMREFLECT_TRADENAME, nullptr, 1},
    Key{"GMREFLECT_PRDEXPLAN", &P::GMREFLECT_PRDEXPLAN, nullptr, 1},
    Key{"GMREFLECT_URL", &P::GMREFLECT_URL, nullptr, 1},
    Key{"GMREFLECT_NOTE", &P::GMREFLECT_NOTE, nullptr, 1},
    Key{"GMREFLECT_STOCKINGFEE", &P::GMREFLECT_STOCKINGFEE, nullptr, 1},
    Key{"GMREFLECT_STOCKINGTAX", &P::GMREFLECT_STOCKINGTAX, nullptr, 1},
    Key{"GMREFLECT_PLANNEDPRICE", &P::GMREFLECT_PLANNEDPRICE, nullptr, 1},
    Key{"GMREFLECT_COST1", &P::GMREFLECT_COST1, nullptr, 1},
    Key{"GMREFLECT_COST2", &P::GMREFLECT_COST2, nullptr, 1},
    Key{"GMREFLECT_PHOTO", &P::GMREFLECT_PHOTO, nullptr, 1},
    Key{"GMREFLECT_PHOTO2", &P::GMREFLECT_PHOTO2, nullptr, 1},
    Key{"GMREFLECT_PHOTO3", &P::GMREFLECT_PHOTO3, nullptr, 1},
    Key{"GMREFLECT_EXSTR1", &P::GMREFLECT_EXSTR1, nullptr, 1},
    Key{"GMREFLECT_EXSTR2", &P::GMREFLECT_EXSTR2, nullptr, 1},
    Key{"GMREFLECT_EXSTR3", &P::GMREFLECT_EXSTR3, nullptr, 1},
    Key{"GMREFLECT_EXSTR4", &P::GMREFLECT_EXSTR4, nullptr, 1},
    Key{"GMREFLECT_STOCKPLACE", &P::GMREFLECT_STOCKPLACE, nullptr, 1},
    Key{"GMREFLECT_CHARGEPERSON", &P::GMREFLECT_CHARGEPERSON, nullptr, 1},
    Key{"GMREFLECT_SUPPLIERNAME", &P::GMREFLECT_SUPPLIERNAME, nullptr, 1},
    Key{"GMREFLECT_UNIT", &P::GMREFLECT_UNIT, nullptr, 1},
    Key{"ISUPDATEGOODSMASTER", &P::ISUPDATEGOODSMASTER, nullptr, 1},
    Key{"ISSTOCKPLACESETTING", &P::ISSTOCKPLACESETTING, nullptr, 0},
    Key{"ISSUPPLIERMASTERSETTING", &P::ISSUPPLIERMASTERSETTING, nullptr, 0},
    Key{"MOUSEWHEEL", &P::MOUSEWHEEL, nullptr, 0},
    Key{"COLOR_GRIDCOLOR", &C::COLOR_GRIDCOLOR, nullptr, 0xFFFFFF},
    Key{"COLOR_GRIDSELROWCOLOR", &C::COLOR_GRIDSELROWCOLOR, nullptr, 12910532},
    Key{"COLOR_SHIPMENTNONECOLOR", &C::COLOR_SHIPMENTNONECOLOR, nullptr, 0xFF0000},
    Key{"COLOR_SHIPMENTCOLOR", &C::COLOR_SHIPMENTCOLOR, nullptr, 0x00FFFF},
    Key{"COLOR_SHIPMENTALLCOLOR", &C::COLOR_SHIPMENTALLCOLOR, nullptr, 255},
    Key{"COLOR_MINUSREMAINCOLOR", &C::COLOR_MINUSREMAINCOLOR, nullptr, 255},
    Key{"COLOR_NECESSARYCOLOR", &C::COLOR_NECESSARYCOLOR, nullptr, 255},
    Key{"COLOR_UNNECESSARYCOLOR", &C::COLOR_UNNECESSARYCOLOR, nullptr, 0xFF0000},
    Key{"COLOR_USEOPCOLOR", &C::COLOR_USEOPCOLOR, nullptr, 1},
    Key{"STOCKGRID_ROW_HEIGHT", &C::STOCKGRID_ROW_HEIGHT, nullptr, 17},
    Key{"STOCKGRID_PHOTO_ROW_HEIGHT", &C::STOCKGRID_PHOTO_ROW_HEIGHT, nullptr, 60},
    Key{"STOCKGRID_TITLE_ROW_HEIGHT", &C::STOCKGRID_TITLE_ROW_HEIGHT, nullptr, 17},
    Key{"STOCKGRID_WIDTHCHILDFOLDER", &C::STOCKGRID_WIDTHCHILDFOLDER, nullptr, 0},
    Key{"SHIPMENTLIST_CURRENTTOPAST", &C::SHIPMENTLIST_CURRENTTOPAST, nullptr, 0},
    Key{"WEBPAGE_RECENTFILE", &P::WEBPAGE_RECENTFILE, "", 0},
    Key{"WEBPAGE_SAVEFOLDER", &P::WEBPAGE_SAVEFOLDER, nullptr, 0, Special::Documents},
    Key{"LAST_BKTIME", &P::LAST_BKTIME, "", 0, Special::NotWritten},
    Key{"STOCKINGFEESTOCKINGNUM", &P::STOCKINGFEESTOCKINGNUM, nullptr, 0},
    Key{"STOCKINGTAXSTOCKINGNUM", &P::STOCKINGTAXSTOCKINGNUM, nullptr, 0},
    Key{"PROCESSCOSTSTOCKINGNUM", &P::PROCESSCOSTSTOCKINGNUM, nullptr, 0},
    Key{"DISCRIMDOCSTOCKINGNUM ", &P::DISCRIMDOCSTOCKINGNUM, nullptr, 0},
    Key{"COSTSTOCKINGNUM", &P::COSTSTOCKINGNUM, nullptr, 0},
    Key{"COMPANY_COMPANYNAME", &P::COMPANY_COMPANYNAME, "", 0},
    Key{"COMPANY_REPRESENT", &P::COMPANY_REPRESENT, "", 0},
    Key{"COMPANY_ZIPNUMBER", &P::COMPANY_ZIPNUMBER, "", 0},
    Key{"COMPANY_ADDRESS1", &P::COMPANY_ADDRESS1, "", 0},
    Key{"COMPANY_ADDRESS2", &P::COMPANY_ADDRESS2, "", 0},
    Key{"COMPANY_TELEPHONE", &P::COMPANY_TELEPHONE, "", 0},
    Key{"COMPANY_FAXNUMBER", &P::COMPANY_FAXNUMBER, "", 0},
    Key{"COMPANY_TRANSFER1", &P::COMPANY_TRANSFER1, "", 0},
    Key{"COMPANY_TRANSFER2", &P::COMPANY_TRANSFER2, "", 0},
    Key{"COMPANY_TAXRATIO", &P::COMPANY_TAXRATIO, "10", 0, Special::TaxRatio},
    Key{"LV_SORT_VECT", &P::LV_SORT_VECT, nullptr, 0},
    Key{"MODE_ISFOLDERDISP", &P::MODE_ISFOLDERDISP, nullptr, 1},
    Key{"MODE_ISSRCHDISP", &P::MODE_ISSRCHDISP, nullptr, 0},
    Key{"MODE_CONTINUOUSCAPTURE", &P::MODE_CONTINUOUSCAPTURE, nullptr, 0},
    Key{"MODE_ISBARCODEUSE", &P::MODE_ISBARCODEUSE, nullptr, 0},
    Key{"MODE_BARMODE", &P::MODE_BARMODE, nullptr, 0},
    Key{"MODE_BARSRCHKEY", &P::MODE_BARSRCHKEY, nullptr, 0},
    Key{"STOCKCSVPATTERN", &P::STOCKCSVPATTERN, "", 0},
    Key{"DELIVCSVPATTERN", &P::DELIVCSVPATTERN, "", 0},
    Key{"GMASTCSVPATTERN", &P::GMASTCSVPATTERN, "", 0},
    Key{"STOCKREMAINFIXED", &P::STOCKREMAINFIXED, nullptr, 0},
    Key{"SRCHBUTTON", &P::SRCHBUTTON, "SrchClearBtn", 0},
    Key{"IS_USE_GPU", &P::IS_USE_GPU, nullptr, 0},
};
// Adding or removing a row stops the build until this count is changed too.
static_assert(kKeys.size() == 81);

// The write order: the read order, except that the three master flags
// ISUPDATEGOODSMASTER, ISSTOCKPLACESETTING and ISSUPPLIERMASTERSETTING come
// right after GMREFLECT_PHOTO3. Only a fresh section shows it: a value
// written again keeps its place.
std::vector<const Key*> WriteOrder() {
  // The pointers lead into kKeys, which lives as long as the program, so the finished list can be
  // kept.
  std::vector<const Key*> order;
  std::vector<const Key*> masterFlags;
  for (const Key& key : kKeys) {
    // A string_view makes == compare the characters; comparing the plain pointers would compare
    // addresses.
    const std::string_view name = key.name;
    if (name == "ISUPDATEGOODSMASTER" || name == "ISSTOCKPLACESETTING" || name == "ISSUPPLIERMASTERSETTING")
      continue;
    order.push_back(&key);
  }
  for (const Key& key : kKeys) {
    const std::string_view name = key.name;
    if (name == "ISUPDATEGOODSMASTER" || name == "ISSTOCKPLACESETTING" || name == "ISSUPPLIERMASTERSETTING")
      masterFlags.push_back(&key);
  }
  // GMREFLECT_PHOTO3 must stay in kKeys and out of the flags skipped above: otherwise the search
  // ends at end(), and at + 1 is no valid position.
  const auto at = std::find_if(order.begin(), order.end(),
                               [](const Key* k) { return std::string_view(k->name) == "GMREFLECT_PHOTO3"; });
  // The three flags keep their table order and land between GMREFLECT_PHOTO3 and GMREFLECT_EXSTR1.
  order.insert(at + 1, masterFlags.begin(), masterFlags.end());
  return order;
}

// Colours are stored as unsigned numbers (system colours 0xFF0000nn as
// 4278190080 and up); a negative number reads as the same 32 bits.
std::uint32_t ReadColor(const KVRegItems& reg, const QString& section, const QString& name, std::uint32_t def) {
  // A missing value arrives as empty text, which fails both conversions below and so ends in def.
  const QString text = reg.ReadString(section, name, QString()).trimmed();
  bool ok = false;
  // Unsigned comes first because system colours such as 4278190080 do not fit a signed int.
  const std::uint32_t unsignedValue = text.toUInt(&ok, 10);
  if (ok) return unsignedValue;
  // Reached for negative text: "-16777201" becomes 0xFF00000F, the same colour as "4278190095".
  const int signedValue = text.toInt(&ok, 10);
  return ok ? std::uint32_t(signedValue) : def;
}

// std::visit calls the lambda with the member pointer the row holds, and if constexpr compiles
// just the branch that fits its type. A SettingsError is not caught here; it ends the loop in
// LoadProjectSettings.
void ReadKey(const KVRegItems& reg, const QString& section, const Key& key, const QString& documents) {
  const QString name = QString::fromLatin1(key.name);
  std::visit(
      [&](auto member) {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, QString P::*>) {
          // The Documents folder is known only at run time, so it comes in as a parameter instead
          // of standing in the table.
          const QString def = key.special == Special::Documents ? documents : QString::fromLatin1(key.textDefault);
          ProjectSettings.*member = reg.ReadString(section, name, def);
        } else if constexpr (std::is_same_v<M, bool P::*>) {
          // A NeverRead flag goes back to false on every load, even when the file holds "1".
          ProjectSettings.*member =
              key.special == Special::NeverRead ? false : reg.ReadBool(section, name, key.numberDefault != 0);
        } else if constexpr (std::is_same_v<M, std::int32_t P::*>) {
          ProjectSettings.*member = reg.ReadInteger(section, name, int(key.numberDefault));
        } else if constexpr (std::is_same_v<M, double P::*>) {
          // A stored empty text is returned as it is and parses to the unset value; only a missing
          // value falls back to "10".
          ProjectSettings.*member =
              ParseTaxRatio(reg.ReadString(section, name, QString::fromLatin1(key.textDefault)));
        } else if constexpr (std::is_same_v<M, std::uint32_t C::*>) {
          ColorSettings.*member = ReadColor(reg, section, name, std::uint32_t(key.numberDefault));
        } else if constexpr (std::is_same_v<M, std::int32_t C::*>) {
          ColorSettings.*member = reg.ReadInteger(section, name, int(key.numberDefault));
        } else {
          // A new member type added to Field fails to compile here until it gets a branch of its
          // own; WriteKey has the same guard.
          static_assert(std::is_same_v<M, bool C::*>);
          ColorSettings.*member = reg.ReadBool(section, name, key.numberDefault != 0);
        }
      },
      key.field);
}

// The counterpart of ReadKey: each type must be written in a form that its read branch
// understands.
void WriteKey(KVRegItems& reg, const QString& section, const Key& key) {
  // The record holds just the text from the last load, so writing it could put an older backup
  // time over a newer one.
  if (key.special == Special::NotWritten) return;
  const QString name = QString::fromLatin1(key.name);
  std::visit(
      [&](auto member) {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, QString P::*>) {
          reg.WriteString(section, name, ProjectSettings.*member);
        } else if constexpr (std::is_same_v<M, bool P::*>) {
          // Whatever the flag was set to during the run, the file gets "0".
          reg.WriteBool(section, name, key.special == Special::NeverRead ? false : ProjectSettings.*member);
        } else if constexpr (std::is_same_v<M, std::int32_t P::*>) {
          reg.WriteInteger(section, name, ProjectSettings.*member);
        } else if constexpr (std::is_same_v<M, double P::*>) {
          // An unset ratio is written as empty text, which ParseTaxRatio turns back into unset, so
          // the state survives a save and a load.
          reg.WriteString(section, name, FormatTaxRatio(ProjectSettings.*member));
        } else if constexpr (std::is_same_v<M, std::uint32_t C::*>) {
          // Written as unsigned text because WriteInteger takes an int, in which colours from
          // 0x80000000 up would turn negative.
          reg.WriteString(section, name, QString::number(ColorSettings.*member));
        } else if constexpr (std::is_same_v<M, std::int32_t C::*>) {
          reg.WriteInteger(section, name, ColorSettings.*member);
        } else {
          static_assert(std::is_same_v<M, bool C::*>);
          reg.WriteBool(section, name, ColorSettings.*member);
        }
      },
      key.field);
}

// The function's static is built at the first call, so a locator can be registered even while
// other units' globals are still being initialised.
std::function<ProjectGrids()>& GridsLocator() {
  static std::function<ProjectGrids()> locator;
  return locator;
}

// Returns true once the stock grid has its colours; the receiving and shipping grids are optional
// and do not affect the result.
bool ApplyGridColors() {
  const auto& locator = GridsLocator();
  // Calling an empty std::function would throw std::bad_function_call.
  if (!locator) return false;
  // The grids are asked for anew at each call and not kept, since windows can come and go between
  // loads.
  const ProjectGrids grids = locator();
  // Without the stock grid the other two are left alone as well, even if they exist.
  if (!grids.stockGrid) return false;
  const std::uint32_t back = ColorSettings.COLOR_GRIDCOLOR;
  const std::uint32_t selected = ColorSettings.COLOR_GRIDSELROWCOLOR;
  grids.stockGrid->SetDefaultCellBackColor(back);
  if (grids.receivingGrid) grids.receivingGrid->SetDefaultCellBackColor(back);
  if (grids.shippingGrid) grids.shippingGrid->SetDefaultCellBackColor(back);
  grids.stockGrid->SetActiveCellColor(selected);
  grids.stockGrid->SetSelectCellColor(selected);
  // The receiving grid takes only the background colour; the selection colours go to the stock and
  // shipping grids.
  if (grids.shippingGrid) {
    grids.shippingGrid->SetActiveCellColor(selected);
    grids.shippingGrid->SetSelectCellColor(selected);
  }
  return true;
}

// The blank and U+0009 to U+000D, the set that isspace accepts in the "C" locale.
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

// The stored choice and the rounding type number 0 and 1 the other way round, so passing a choice
// on unconverted would swap cutting and rounding up.
int RoundingTypeOfChoice(int choice) {
  switch (choice) {
    case 0:
      return 1;
    case 1:
      return 0;
    default:
      return 2;
  }
}

// Works on a cleaned ASCII copy of the text: " 1,0.5%" loses its leading blank and the comma, and
// the number ends at '%', giving 10.5.
double ParseTaxRatio(const QString& text) {
  // Unset is kept apart from 0.0, which stands for text without a usable number; 64 characters are
  // still parsed.
  if (text.isEmpty() || text.size() >= 65) return kUnsetDouble;
  std::string ascii;
  // std::from_chars skips no blanks itself. Text made only of blanks leaves ascii empty and gives
  // 0.0, not unset.
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text.at(i).unicode())) ++i;
  for (; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // Commas are dropped wherever they stand, without checking the grouping: "1,000" and "10,00"
    // both read as 1000.
    if (c == u',') continue;
    if (c >= 0x80) break;  // no number goes on past a non-ASCII character
    ascii += char(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // A leading '+' is accepted as the C library accepts it.
  if (first != last && *first == '+') {
    // std::from_chars takes no '+', so it is stepped over. The next check is then needed, or "+-5"
    // would read as -5.
    ++first;
    if (first != last && *first == '-') return 0.0;
  }
  double value = 0.0;
  // The general format takes "10.5" as well as "1e1", but no hexadecimal numbers.
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // std::from_chars also accepts "inf" and "nan", which the isfinite test turns into 0.0; a number
  // too large for a double sets ec and ends the same way.
  if (ec != std::errc() || end == first || !std::isfinite(value)) return 0.0;
  return value;
}

QString FormatTaxRatio(double value) {
  // Must come before the formatting, or the marker for unset would be written out as if it were a
  // rate.
  if (IsUnsetDouble(value)) return QString();
  // Rounding type 1 cuts, so a ratio of 8.259 is stored as "8.25" and comes back as 8.25 at the
  // next load.
  return FormatNumber(value, 2, 1, true).toQString();
}

// There is one slot: a later call replaces the earlier locator, and an empty function takes it out
// again.
void SetProjectGridsLocator(std::function<ProjectGrids()> locator) { GridsLocator() = std::move(locator); }

}  // namespace kv

bool LoadProjectSettings() {
  using namespace kv;
  const QString section = CurrentProjectKeyName();
  // An empty section name would make SectionPath point at "Items" itself, so the options would be
  // read from there.
  if (section.isEmpty()) return false;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  try {
    const KVRegItems reg;
    for (const Key& key : kKeys) ReadKey(reg, section, key, documents);
  } catch (const SettingsError&) {
    return false;
  }
  // By now all fields hold the new values; false from here says only that no colours were applied.
  return ApplyGridColors();
}

bool SaveProjectSettings() {
  using namespace kv;
  const QString section = CurrentProjectKeyName();
  if (section.isEmpty()) return false;
  // Built at the first save and reused, as the order does not depend on the project.
  static const std::vector<const Key*> order = WriteOrder();
  try {
    // Opened before reg, so that creating the "Items" key and all the writes fall within the
    // batch.
    SettingsBatch batch;
    KVRegItems reg;
    for (const Key* key : order) WriteKey(reg, section, *key);
    // A SettingsError from any write jumps past this line, so a partly written section is not
    // committed.
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}
