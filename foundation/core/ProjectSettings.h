#pragma once

// The option values of the project in use, read when a project is opened and
// written back by the windows that change them. They live in the project's
// section below "Items" of the settings file; in memory they are the two
// global records ProjectSettings and ColorSettings, which windows read and
// change field by field.
//
// Fields are named after their settings keys. Texts are QString, integers
// 32-bit, colours 0x00BBGGRR numbers (the controls' TColor), flags bool and
// the tax ratio a double (kv::kUnsetDouble when empty).

#include "GridColorTarget.h"
#include "UnsetMarkers.h"

#include <QString>

#include <cstdint>
#include <functional>

struct ProjectSettingsRecord {
  QString RATE01;                 // stocking-tax rate in percent, as typed
  std::int32_t RATETYP01 = 0;     // its rounding choice: 0 cut, 1 up, 2 half
  std::int32_t RATEACCURACY01 = 0;
  QString RATE02;                 // fee rate in percent, as typed
  std::int32_t RATETYP02 = 0;
  std::int32_t RATEACCURACY02 = 0;
  bool ISPAYMENTMONEYCALC = false;
  std::int32_t ACCURACY = 0;      // decimals of the cost
  bool EXPENSE1 = false;
  bool EXPENSE2 = false;
  bool PAYMENTMONEY = false;
  // Only for the rest of the run: never read, always stored as "0".
  bool DEFAULTPAYMENTMONEY = false;
  // Goods-master fields copied into stock rows.
  bool GMREFLECT_TRADENAME = false;
  bool GMREFLECT_PRDEXPLAN = false;
  bool GMREFLECT_URL = false;
  bool GMREFLECT_NOTE = false;
  bool GMREFLECT_STOCKINGFEE = false;
  bool GMREFLECT_STOCKINGTAX = false;
  bool GMREFLECT_PLANNEDPRICE = false;
  bool GMREFLECT_COST1 = false;
  bool GMREFLECT_COST2 = false;
  bool GMREFLECT_PHOTO = false;
  bool GMREFLECT_PHOTO2 = false;
  bool GMREFLECT_PHOTO3 = false;
  bool GMREFLECT_EXSTR1 = false;
  bool GMREFLECT_EXSTR2 = false;
  bool GMREFLECT_EXSTR3 = false;
  bool GMREFLECT_EXSTR4 = false;
  bool GMREFLECT_STOCKPLACE = false;
  bool GMREFLECT_CHARGEPERSON = false;
  bool GMREFLECT_SUPPLIERNAME = false;
  bool GMREFLECT_UNIT = false;
  bool ISUPDATEGOODSMASTER = false;
  bool ISSTOCKPLACESETTING = false;
  bool ISSUPPLIERMASTERSETTING = false;
  QString WEBPAGE_RECENTFILE;
  QString WEBPAGE_SAVEFOLDER;
  bool MOUSEWHEEL = false;        // false moves the selected row, true scrolls
  // The text of LAST_BKTIME as last loaded. The project record owns the
  // value and writes it; a settings save leaves it alone.
  QString LAST_BKTIME;
  bool STOCKINGFEESTOCKINGNUM = false;
  bool STOCKINGTAXSTOCKINGNUM = false;
  bool PROCESSCOSTSTOCKINGNUM = false;
  bool DISCRIMDOCSTOCKINGNUM = false;  // key "DISCRIMDOCSTOCKINGNUM " (with the blank)
  bool COSTSTOCKINGNUM = false;
  QString COMPANY_COMPANYNAME;
  QString COMPANY_REPRESENT;
  QString COMPANY_ZIPNUMBER;
  QString COMPANY_ADDRESS1;
  QString COMPANY_ADDRESS2;
  QString COMPANY_TELEPHONE;
  QString COMPANY_FAXNUMBER;
  QString COMPANY_TRANSFER1;
  QString COMPANY_TRANSFER2;
  double COMPANY_TAXRATIO = kv::kUnsetDouble;
  std::int32_t LV_SORT_VECT = 0;  // 0 none, 1 ascending, -1 descending
  bool MODE_ISFOLDERDISP = false;
  bool MODE_ISSRCHDISP = false;
  bool MODE_CONTINUOUSCAPTURE = false;
  bool MODE_ISBARCODEUSE = false;
  std::int32_t MODE_BARMODE = 0;
  std::int32_t MODE_BARSRCHKEY = 0;
  QString STOCKCSVPATTERN;
  QString DELIVCSVPATTERN;
  QString GMASTCSVPATTERN;
  bool STOCKREMAINFIXED = false;
  QString SRCHBUTTON;
  bool IS_USE_GPU = false;
};

struct ColorSettingsRecord {
  std::uint32_t COLOR_GRIDCOLOR = 0;
  // A grid styled before any project was opened shows the program's light
  // green selection rather than black.
  std::uint32_t COLOR_GRIDSELROWCOLOR = 12910532;
  std::uint32_t COLOR_SHIPMENTNONECOLOR = 0;
  std::uint32_t COLOR_SHIPMENTCOLOR = 0;
  std::uint32_t COLOR_SHIPMENTALLCOLOR = 0;
  std::uint32_t COLOR_MINUSREMAINCOLOR = 0;
  std::uint32_t COLOR_NECESSARYCOLOR = 0;
  std::uint32_t COLOR_UNNECESSARYCOLOR = 0;
  bool COLOR_USEOPCOLOR = false;
  std::int32_t STOCKGRID_ROW_HEIGHT = 0;
  std::int32_t STOCKGRID_PHOTO_ROW_HEIGHT = 0;
  std::int32_t STOCKGRID_TITLE_ROW_HEIGHT = 0;
  bool STOCKGRID_WIDTHCHILDFOLDER = false;
  bool SHIPMENTLIST_CURRENTTOPAST = false;
};

extern ProjectSettingsRecord ProjectSettings;
extern ColorSettingsRecord ColorSettings;

// Reads every value of the project in use into the two records (a missing
// value takes its default) and gives the grids their colours. False when no
// project is in use, when the settings file cannot be read (fields read
// before the failure keep their new values), or when the main stock grid does
// not exist (all values read, no colour applied).
bool LoadProjectSettings();

// Writes every value of the two records into the project's section in one
// replace of the settings file. False, with the file unchanged, when no
// project is in use or the file cannot be written.
bool SaveProjectSettings();

namespace kv {

// The rounding type of FormatNumber/RoundByType for a stored rounding choice
// (RATETYP01, RATETYP02): 0 "切捨て" cuts (type 1), 1 "切り上げ" rounds up
// (type 0), anything else rounds half (type 2).
int RoundingTypeOfChoice(int choice);

// COMPANY_TAXRATIO as stored -> value: an empty text or one of 65 characters
// or more is unset; otherwise every ',' is removed and the longest number at
// the start (after blanks) is taken, 0.0 when there is none. Independent of
// the process locale.
double ParseTaxRatio(const QString& text);

// The value -> COMPANY_TAXRATIO text: two decimals cut, trailing zeros
// stripped ("10", "8.5"); the unset value gives "".
QString FormatTaxRatio(double value);

// The three grids that take the project's colours; null where the window or
// grid does not exist.
struct ProjectGrids {
  GridColorTarget* stockGrid = nullptr;      // the main window's StockGrid
  GridColorTarget* receivingGrid = nullptr;  // ShipmentGrid of the receiving window
  GridColorTarget* shippingGrid = nullptr;   // ShipmentGrid of the shipping window
};

// Registered at start-up by the library that owns the main window; without
// one there is no main stock grid.
void SetProjectGridsLocator(std::function<ProjectGrids()> locator);

}  // namespace kv
