/*
 * Loads and saves the print settings of the summary tables with one pair of routines, driven by a
 * SummaryPrintSet that gives the name prefix, the default title and whether a summary-row flag is
 * stored. Page values go into the project's section and the items into a section named after the
 * prefix. A load hands over its results only after all reads have succeeded, and a save commits
 * all its writes together.
 */
#include "SummaryPrintSettings.h"

#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

// The prefixes are part of the stored names, so changing one cuts the table off from its saved
// settings. The last field is false for the ABC table, whose summary-row flag is therefore neither
// read nor written.
const kv::SummaryPrintSet kv::kAbcPrintSet{"ABC_", "ABC分析表", false};
const kv::SummaryPrintSet kv::kMonthSummaryPrintSet{"MONTHSUMMARY_", "月別集計表", true};
const kv::SummaryPrintSet kv::kDaySummaryPrintSet{"DAYSUMMARY_", "日別集計表", true};
const kv::SummaryPrintSet kv::kWarehousingShipmentPrintSet{"WAREHOUSING_SHIPMENT_", "入出庫表", true};

namespace {

QString ValueName(const kv::SummaryPrintSet& set, const char* word) {
  return QString::fromLatin1(set.prefix) + QLatin1String(word);
}

// For the monthly table this gives "MONTHSUMMARY_PRINTITEMS".
QString ItemSection(const kv::SummaryPrintSet& set) { return ValueName(set, "PRINTITEMS"); }

}  // namespace

ListPrintSettings kv::SummaryPrintDefaults(const SummaryPrintSet& set) {
  ListPrintSettings s;
  // The title holds Japanese text and needs UTF-8 decoding; the prefixes are plain ASCII, for
  // which Latin-1 is enough.
  s.Title = QString::fromUtf8(set.defaultTitle);
  s.PaperSize = 1;
  s.PrintDir = 1;
  s.GridWidthMode = 1;
  s.Centering = true;
  s.RowHeight = 20;
  s.TitleRowHeight = 20;
  s.FontName = QStringLiteral("ＭＳ ゴシック");
  s.FontSize = 9;
  s.IsSummaryRow = false;
  return s;
}

// On failure `lines` is left empty and `settings` unchanged, so the caller can keep its own
// values.
bool kv::LoadSummaryPrintSettings(const SummaryPrintSet& set, QStringList& lines, ListPrintSettings& settings) {
  lines.clear();
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  const ListPrintSettings d = SummaryPrintDefaults(set);
  // Starts from the caller's settings because not every field is stored for summaries: FolderName,
  // DayPrint, PageNum and PhotoRowHeight, for instance, pass through unchanged.
  ListPrintSettings s = settings;
  QStringList read;
  try {
    const KVRegAnken anken(project);
    const QString section = ItemSection(set);
    QStringList names;
    anken.ReadSection(section, names);
    for (const QString& name : names) read.append(name + QLatin1Char('=') + anken.ReadString(section, name, QString()));

    const KVRegItems reg;
    s.Title = reg.ReadString(project, ValueName(set, "TITLE"), d.Title);
    s.PaperSize = reg.ReadInteger(project, ValueName(set, "PAPERSIZE"), d.PaperSize);
    s.PrintDir = reg.ReadInteger(project, ValueName(set, "PRINTDIR"), d.PrintDir);
    s.GridWidthMode = reg.ReadInteger(project, ValueName(set, "GRIDWIDTHMODE"), d.GridWidthMode);
    s.Centering = reg.ReadBool(project, ValueName(set, "CENTERING"), d.Centering);
    s.RowHeight = reg.ReadInteger(project, ValueName(set, "ROW_HEIGHT"), d.RowHeight);
    s.TitleRowHeight = reg.ReadInteger(project, ValueName(set, "TITLE_ROW_HEIGHT"), d.TitleRowHeight);
    s.FontName = reg.ReadString(project, ValueName(set, "FONTNAME"), d.FontName);
    s.FontSize = reg.ReadInteger(project, ValueName(set, "FONTSIZE"), d.FontSize);
    if (set.storesSummaryRow) s.IsSummaryRow = reg.ReadBool(project, ValueName(set, "ISSUMMARYROW"), d.IsSummaryRow);
  } catch (const SettingsError&) {
    return false;
  }
  lines = read;
  settings = s;
  return true;
}

bool kv::SaveSummaryPrintSettings(const SummaryPrintSet& set, const std::vector<PrintItem>& items,
                                  const ListPrintSettings& s) {
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  try {
    kv::SettingsBatch batch;
    KVRegAnken anken(project);
    const QString section = ItemSection(set);
    // The section is rebuilt from `items`, so an item missing from the list is dropped from the
    // store as well.
    anken.EraseSection(section);
    for (const PrintItem& item : items)
      anken.WriteString(section, item.Name, QStringLiteral("%1,%2").arg(QString::number(item.Printed ? 1 : 0), QString::number(item.Width)));

    KVRegItems reg;
    // Unlike the stock list with its fixed title, the title in the settings is stored here and
    // comes back at the next load.
    reg.WriteString(project, ValueName(set, "TITLE"), s.Title);
    reg.WriteInteger(project, ValueName(set, "PAPERSIZE"), s.PaperSize);
    reg.WriteInteger(project, ValueName(set, "PRINTDIR"), s.PrintDir);
    reg.WriteInteger(project, ValueName(set, "GRIDWIDTHMODE"), s.GridWidthMode);
    reg.WriteBool(project, ValueName(set, "CENTERING"), s.Centering);
    reg.WriteInteger(project, ValueName(set, "ROW_HEIGHT"), s.RowHeight);
    reg.WriteInteger(project, ValueName(set, "TITLE_ROW_HEIGHT"), s.TitleRowHeight);
    reg.WriteString(project, ValueName(set, "FONTNAME"), s.FontName);
    reg.WriteInteger(project, ValueName(set, "FONTSIZE"), s.FontSize);
    if (set.storesSummaryRow) reg.WriteBool(project, ValueName(set, "ISSUMMARYROW"), s.IsSummaryRow);
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}

// Splits at the last equals sign, because an item name may contain one while the stored
// "flag,width" value does not: "A=B=1,80" gives "A=B" and "1,80". A line without the sign comes
// back whole as the name, with an empty value.
std::pair<QString, QString> kv::SplitSummaryItemLine(const QString& line) {
  const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
  if (eq < 0) return {line, QString()};
  return {line.left(eq), line.mid(eq + 1)};
}
