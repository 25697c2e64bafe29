/*
 * Stores the print settings of the stock list and the stock-taking support list for the current
 * project. Both share ReadListPrintValues and WriteListPrintValues for the page and font values,
 * kept apart by a name prefix. Their columns differ: the stock list keeps a variable set in a
 * section of its own, the support list a fixed set as three named values per column. Without a
 * current project the loads and saves return false, and each save commits its writes as one batch.
 */
#include "Stocklistprintsettingdef.h"

#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

namespace {

const QString kStockListTitle = QStringLiteral("在庫一覧表");
const QString kInventoryTitle = QStringLiteral("棚卸支援表");
const QString kColumnSection = QStringLiteral("SPRINTITEMS");
const QString kStockPrefix = QStringLiteral("STOCKLIST_");
const QString kInventoryPrefix = QStringLiteral("INVENTORYLIST_");

}  // namespace

// The position matters: LoadInventoryListPrintSettings and SaveInventoryListPrintSettings pair
// entry i with Columns[i], and i is also the default rank. A new order here would therefore change
// default ranks and must match whatever else indexes Columns. Changing a word changes the stored
// value names, so settings saved under the old word would no longer be found.
const std::array<kv::InventoryColumnDef, 7> kv::kInventoryColumns = {{
    {2, "GOODSTURN", 85},
    {3, "GOODSID", 85},
    {4, "STOCKPLACE", 75},
    {7, "TRADENAME", 128},
    {14, "NUMBERREMAIN", 75},
    {-1, "STOCKNUM", 75},
    {-2, "CHECK", 75},
}};

// Missing values fall back to a freshly built ListPrintSettings, not to what `s` held before.
// Title is not read here; the callers set it.
void kv::ReadListPrintValues(const QString& section, const QString& prefix, ListPrintSettings& s) {
  const KVRegItems reg;
  const ListPrintSettings defaults;
  auto name = [&prefix](const char* word) { return prefix + QLatin1String(word); };
  s.PaperSize = reg.ReadInteger(section, name("PAPERSIZE"), defaults.PaperSize);
  s.PrintDir = reg.ReadInteger(section, name("PRINTDIR"), defaults.PrintDir);
  s.GridWidthMode = reg.ReadInteger(section, name("GRIDWIDTHMODE"), defaults.GridWidthMode);
  s.Centering = reg.ReadBool(section, name("CENTERING"), defaults.Centering);
  s.FolderName = reg.ReadBool(section, name("FOLDERNAME"), defaults.FolderName);
  s.DayPrint = reg.ReadBool(section, name("DAYPRINT"), defaults.DayPrint);
  s.PageNum = reg.ReadBool(section, name("PAGENUM"), defaults.PageNum);
  s.PhotoRowHeight = reg.ReadInteger(section, name("PHOTO_ROW_HEIGHT"), defaults.PhotoRowHeight);
  s.RowHeight = reg.ReadInteger(section, name("ROW_HEIGHT"), defaults.RowHeight);
  s.TitleRowHeight = reg.ReadInteger(section, name("TITLE_ROW_HEIGHT"), defaults.TitleRowHeight);
  s.FontName = reg.ReadString(section, name("FONTNAME"), defaults.FontName);
  s.FontSize = reg.ReadInteger(section, name("FONTSIZE"), defaults.FontSize);
}

// Writes the `title` argument and ignores s.Title. The names must match those in
// ReadListPrintValues, or a value would be saved but never loaded. It opens no batch itself: both
// save functions here call it inside theirs.
void kv::WriteListPrintValues(const QString& section, const QString& prefix, const ListPrintSettings& s,
                              const QString& title) {
  KVRegItems reg;
  auto name = [&prefix](const char* word) { return prefix + QLatin1String(word); };
  reg.WriteInteger(section, name("PAPERSIZE"), s.PaperSize);
  reg.WriteInteger(section, name("PRINTDIR"), s.PrintDir);
  reg.WriteInteger(section, name("GRIDWIDTHMODE"), s.GridWidthMode);
  reg.WriteBool(section, name("CENTERING"), s.Centering);
  reg.WriteBool(section, name("FOLDERNAME"), s.FolderName);
  reg.WriteBool(section, name("DAYPRINT"), s.DayPrint);
  reg.WriteBool(section, name("PAGENUM"), s.PageNum);
  reg.WriteInteger(section, name("PHOTO_ROW_HEIGHT"), s.PhotoRowHeight);
  reg.WriteInteger(section, name("ROW_HEIGHT"), s.RowHeight);
  reg.WriteInteger(section, name("TITLE_ROW_HEIGHT"), s.TitleRowHeight);
  reg.WriteString(section, name("FONTNAME"), s.FontName);
  reg.WriteInteger(section, name("FONTSIZE"), s.FontSize);
  reg.WriteString(section, name("TITLE"), title);
}

bool LoadStockListPrintSettings(QStringList& columnList, ListPrintSettings& settings) {
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  // Collected in a local list, so a SettingsError midway leaves the caller's list and settings as
  // they were.
  QStringList lines;
  try {
    const KVRegAnken reg(project);
    QStringList names;
    reg.ReadSection(kColumnSection, names);
    for (const QString& name : names)
      lines.append(name + QLatin1Char('=') + reg.ReadString(kColumnSection, name, QString()));
  } catch (const SettingsError&) {
    return false;
  }
  columnList = lines;
  kv::ReadListPrintValues(project, kStockPrefix, settings);
  settings.Title = kStockListTitle;
  return true;
}

bool SaveStockListPrintSettings(const std::vector<PrintItem>& items, const ListPrintSettings& settings) {
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  try {
    // Opened before the first write, so that the erase and all writes belong to it. An exception
    // skips Commit below, and the function returns false.
    kv::SettingsBatch batch;
    KVRegAnken reg(project);
    // Erasing first removes columns that are no longer among the items and lets the new entries
    // follow the items' order. It also means that `items` must be the complete list.
    reg.EraseSection(kColumnSection);
    // A printed item of width 85 is stored as "1,85", an unprinted one as "0,85"; the stock-list
    // dialog splits the value at the comma when it loads.
    for (const PrintItem& item : items)
      reg.WriteString(kColumnSection, item.Name,
                      QStringLiteral("%1,%2").arg(QString::number(item.Printed ? 1 : 0), QString::number(item.Width)));
    kv::WriteListPrintValues(project, kStockPrefix, settings, kStockListTitle);
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}

bool LoadInventoryListPrintSettings(InventoryListSettings& settings) {
  // The defaults go in before the project check, so a false return still leaves a usable set: all
  // columns printed, at their default widths, ranked 0 to 6.
  settings = InventoryListSettings();
  for (std::size_t i = 0; i < settings.Columns.size(); ++i) {
    settings.Columns[i].Width = kv::kInventoryColumns[i].defaultWidth;
    settings.Columns[i].Rank = static_cast<int>(i);
  }
  settings.Page.Title = kInventoryTitle;
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  kv::ReadListPrintValues(project, kInventoryPrefix, settings.Page);
  settings.Page.Title = kInventoryTitle;
  const KVRegItems reg;
  for (std::size_t i = 0; i < settings.Columns.size(); ++i) {
    // The parts are joined without a separator: prefix, "GOODSID" and "WIDTH" give
    // INVENTORYLIST_GOODSIDWIDTH. The save below builds its names the same way, and the two must
    // stay alike.
    const QString word = kInventoryPrefix + QLatin1String(kv::kInventoryColumns[i].word);
    InventoryListColumnSetting& c = settings.Columns[i];
    c.Print = reg.ReadBool(project, word + QStringLiteral("PRINT"), true);
    c.Width = reg.ReadInteger(project, word + QStringLiteral("WIDTH"), kv::kInventoryColumns[i].defaultWidth);
    c.Rank = reg.ReadInteger(project, word + QStringLiteral("RANK"), static_cast<int>(i));
  }
  return true;
}

bool SaveInventoryListPrintSettings(const InventoryListSettings& settings) {
  const QString project = kv::CurrentProjectKeyName();
  if (project.isEmpty()) return false;
  try {
    kv::SettingsBatch batch;
    kv::WriteListPrintValues(project, kInventoryPrefix, settings.Page, kInventoryTitle);
    KVRegItems reg;
    for (std::size_t i = 0; i < settings.Columns.size(); ++i) {
      const QString word = kInventoryPrefix + QLatin1String(kv::kInventoryColumns[i].word);
      const InventoryListColumnSetting& c = settings.Columns[i];
      reg.WriteBool(project, word + QStringLiteral("PRINT"), c.Print);
      reg.WriteInteger(project, word + QStringLiteral("WIDTH"), c.Width);
      reg.WriteInteger(project, word + QStringLiteral("RANK"), c.Rank);
    }
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}
