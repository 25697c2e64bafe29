/*
 * Keeps the layout and texts of the item tags in the current project's section of the settings
 * store and judges whether the resulting grid of labels fits the paper. Loading starts from the
 * default set and replaces what the store holds; saving writes the whole set in one batch, so both
 * sides must agree on a value's key and form. Lengths travel as text, and text that is no number
 * comes back as 0. The bar-type table ties a box entry's position to the number that is stored.
 */
#include "Itemdisplaysettingdef.h"

#include <cmath>

#include "BlankTrim.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

namespace {

// Stored projects are read by these exact strings: after renaming one, the load no longer finds
// the old value and falls back to its default.
const QString kPrintRange = QStringLiteral("ITEMDISPLAY_PRINTRANGE");
const QString kPrintNumType = QStringLiteral("ITEMDISPLAY_PRINTNUMTYPE");
const QString kRowNum = QStringLiteral("ITEMDISPLAY_ROWNUM");
const QString kColNum = QStringLiteral("ITEMDISPLAY_COLNUM");
const QString kTopMargin = QStringLiteral("ITEMDISPLAY_TOPMARGIN");
const QString kLeftMargin = QStringLiteral("ITEMDISPLAY_LEFTMARGIN");
const QString kLabelWidth = QStringLiteral("ITEMDISPLAY_LABELWIDTH");
const QString kLabelHeight = QStringLiteral("ITEMDISPLAY_LABELHEIGHT");
const QString kGapAcross = QStringLiteral("ITEMDISPLAY_LABELTOLABELWIDTH");
const QString kGapDown = QStringLiteral("ITEMDISPLAY_LABELTOLABELHEIGHT");
const QString kBarType = QStringLiteral("ITEMDISPLAY_BARTYPE");
const QString kTitle1 = QStringLiteral("ITEMDISPLAY_LABEL_TITLE");
const QString kTitle2 = QStringLiteral("ITEMDISPLAY_LABEL_ROW2_TITLE");
const QString kTitle3 = QStringLiteral("ITEMDISPLAY_LABEL_ROW3_TITLE");
const QString kRow3Data = QStringLiteral("ITEMDISPLAY_LABEL_ROW3_DATA");
const QString kTitle4 = QStringLiteral("ITEMDISPLAY_LABEL_ROW4_TITLE");
const QString kRow4Data = QStringLiteral("ITEMDISPLAY_LABEL_ROW4_DATA");
const QString kTitle5 = QStringLiteral("ITEMDISPLAY_LABEL_ROW5_TITLE");
const QString kTitle6 = QStringLiteral("ITEMDISPLAY_LABEL_ROW6_TITLE");

constexpr double kSheetWidth = 210.0;
constexpr double kSheetLength = 297.0;
// Slack for the rounding to six stored decimals. Thirteen rows filling 297 mm are stored as
// 22.846154 mm each and add up to 297.000002 mm, which a strict comparison would refuse.
constexpr double kSheetTolerance = 0.01;

}  // namespace

// Reordering the entries only moves them in the box, but changing a number gives settings already
// stored another bar type.
const std::array<kv::ItemTagBarTypeEntry, 10> kv::kItemTagBarTypes = {{
    {u"CODE-128", 10},
    {u"CODE-39", 2},
    {u"CODE-93", 11},
    {u"CTF", 5},
    {u"IATA", 6},
    {u"ITF", 4},
    {u"JAN(EAN)/短縮", 0},
    {u"MATRIX", 7},
    {u"NW-7", 3},
    {u"UPC", 1},
}};

int kv::ItemTagBarTypeOfIndex(int index) {
  if (index < 0 || index >= static_cast<int>(kItemTagBarTypes.size())) return 10;
  return kItemTagBarTypes[static_cast<std::size_t>(index)].barType;
}

// Searches the table for the stored number: 0 is found at index 6, 10 at index 0. A -1 fed back
// through ItemTagBarTypeOfIndex becomes 10, so a bar type without an entry, such as 8, does not
// survive the round trip.
int kv::ItemTagIndexOfBarType(int barType) {
  for (std::size_t i = 0; i < kItemTagBarTypes.size(); ++i)
    if (kItemTagBarTypes[i].barType == barType) return static_cast<int>(i);
  return -1;
}

ItemTagSettings kv::DefaultItemTagSettings() {
  ItemTagSettings s;
  s.SelectionOnly = false;
  s.OneTagPerItem = true;
  s.RowsPerSheet = 6;
  s.ColumnsPerSheet = 2;
  s.TopMargin = 22.5;
  s.LeftMargin = 19.0;
  s.LabelWidth = 84.0;
  // Six rows of 42 mm labels fill the sheet between the two 22.5 mm margins.
  s.LabelHeight = 42.0;
  s.GapAcross = 4.0;
  s.GapDown = 0;
  s.BarType = 0;
  s.Title1 = QStringLiteral("現品票");
  s.Title2 = QStringLiteral("商品名");
  s.Title3 = QStringLiteral("形式");
  s.Row3Data = 0;
  s.Title4 = QStringLiteral("商品コード");
  s.Row4Data = 0;
  s.Title5 = QStringLiteral("入庫日");
  s.Title6 = QStringLiteral("○●株式会社△▲課");
  return s;
}

QString kv::ItemTagLengthText(double mm) { return QString::number(mm, 'f', 6); }

double kv::ReadItemTagLength(const QString& text) {
  // QString::toDouble reads the C locale's form only: '.' as the point.
  bool ok = false;
  const double value = kv::TrimBlanks(text).toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

bool LoadItemTagSettings(ItemTagSettings& settings) {
  const ItemTagSettings d = kv::DefaultItemTagSettings();
  // The defaults go in first, so a caller with no project in use still gets a complete set along
  // with the true.
  settings = d;
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return true;
  const KVRegItems reg;
  auto length = [&](const QString& name, double def) {
    // Tells a missing length from an unreadable one. A missing label width gives 84, a stored
    // "abc" gives 0, which CheckItemTagSheet refuses for a label's width or height but accepts for
    // a margin or gap.
    if (!reg.ValueExists(project, name)) return def;
    return kv::ReadItemTagLength(reg.ReadString(project, name, QString()));
  };
  settings.SelectionOnly = reg.ReadBool(project, kPrintRange, d.SelectionOnly);
  settings.OneTagPerItem = reg.ReadBool(project, kPrintNumType, d.OneTagPerItem);
  settings.RowsPerSheet = reg.ReadInteger(project, kRowNum, d.RowsPerSheet);
  settings.ColumnsPerSheet = reg.ReadInteger(project, kColNum, d.ColumnsPerSheet);
  settings.TopMargin = length(kTopMargin, d.TopMargin);
  settings.LeftMargin = length(kLeftMargin, d.LeftMargin);
  settings.LabelWidth = length(kLabelWidth, d.LabelWidth);
  settings.LabelHeight = length(kLabelHeight, d.LabelHeight);
  settings.GapAcross = length(kGapAcross, d.GapAcross);
  settings.GapDown = length(kGapDown, d.GapDown);
  settings.BarType = static_cast<std::uint8_t>(reg.ReadInteger(project, kBarType, d.BarType));
  settings.Title1 = reg.ReadString(project, kTitle1, d.Title1);
  settings.Title2 = reg.ReadString(project, kTitle2, d.Title2);
  settings.Title3 = reg.ReadString(project, kTitle3, d.Title3);
  settings.Row3Data = reg.ReadInteger(project, kRow3Data, d.Row3Data);
  settings.Title4 = reg.ReadString(project, kTitle4, d.Title4);
  settings.Row4Data = reg.ReadInteger(project, kRow4Data, d.Row4Data);
  settings.Title5 = reg.ReadString(project, kTitle5, d.Title5);
  settings.Title6 = reg.ReadString(project, kTitle6, d.Title6);
  return true;
}

bool SaveItemTagSettings(const ItemTagSettings& s) {
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  try {
    // A SettingsError thrown by a write jumps past Commit to the handler, so the batch ends
    // uncommitted. Commit therefore has to stay the last step.
    kv::SettingsBatch batch;
    KVRegItems reg;
    reg.WriteBool(project, kPrintRange, s.SelectionOnly);
    reg.WriteBool(project, kPrintNumType, s.OneTagPerItem);
    reg.WriteInteger(project, kRowNum, s.RowsPerSheet);
    reg.WriteInteger(project, kColNum, s.ColumnsPerSheet);
    reg.WriteString(project, kTopMargin, kv::ItemTagLengthText(s.TopMargin));
    reg.WriteString(project, kLeftMargin, kv::ItemTagLengthText(s.LeftMargin));
    reg.WriteString(project, kLabelWidth, kv::ItemTagLengthText(s.LabelWidth));
    reg.WriteString(project, kLabelHeight, kv::ItemTagLengthText(s.LabelHeight));
    reg.WriteString(project, kGapAcross, kv::ItemTagLengthText(s.GapAcross));
    reg.WriteString(project, kGapDown, kv::ItemTagLengthText(s.GapDown));
    reg.WriteInteger(project, kBarType, s.BarType);
    reg.WriteString(project, kTitle1, s.Title1);
    reg.WriteString(project, kTitle2, s.Title2);
    reg.WriteString(project, kTitle3, s.Title3);
    reg.WriteInteger(project, kRow3Data, s.Row3Data);
    reg.WriteString(project, kTitle4, s.Title4);
    reg.WriteInteger(project, kRow4Data, s.Row4Data);
    reg.WriteString(project, kTitle5, s.Title5);
    reg.WriteString(project, kTitle6, s.Title6);
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}

// Adds up the leading margin, the labels and the gaps between them, one gap fewer than labels; no
// right or bottom margin is demanded. The defaults need 19 + 2 * 84 + 1 * 4 = 191 mm across and
// 22.5 + 6 * 42 + 5 * 0 = 274.5 mm down, so they fit.
kv::ItemTagSheetCheck kv::CheckItemTagSheet(const ItemTagSettings& s) {
  if (s.RowsPerSheet < 1 || s.ColumnsPerSheet < 1) return ItemTagSheetCheck::NoRowsOrColumns;
  const double a = s.TopMargin, b = s.LeftMargin, c = s.LabelWidth, d = s.LabelHeight;
  const double e = s.GapAcross, f = s.GapDown;
  // NaN compares false with everything, so it would pass the range and sum tests below and come
  // out as Fits. It has to be caught first.
  for (double length : {a, b, c, d, e, f})
    if (!std::isfinite(length)) return ItemTagSheetCheck::DoesNotFit;
  if (a < 0 || b < 0 || e < 0 || f < 0 || c <= 0 || d <= 0) return ItemTagSheetCheck::DoesNotFit;
  const double columns = s.ColumnsPerSheet;
  const double rows = s.RowsPerSheet;
  if (b + columns * c + (columns - 1) * e > kSheetWidth + kSheetTolerance) return ItemTagSheetCheck::DoesNotFit;
  if (a + rows * d + (rows - 1) * f > kSheetLength + kSheetTolerance) return ItemTagSheetCheck::DoesNotFit;
  return ItemTagSheetCheck::Fits;
}
