/*
 * Builds a new project from a free edition folder. ImportFreeEditionData saves the item-number
 * settings, runs ImportInto and writes the settings back. ImportInto registers the project, opens
 * its database, copies the pictures, then reads and writes the stock rows before the sales rows,
 * because a sale looks up its item in GlobalStockList. Once the database is open, an unreadable
 * file or a refused row removes the whole project, so no single row needs undoing. The file
 * readers fill plain row structs and touch no database.
 */
#include "FreeEditionImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTime>

#include "ClsStockDataList.h"
#include "FolderTreeOps.h"
#include "MovementKind.h"
#include "ProjectDatabaseOpen.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "ProjectStore.h"
#include "ProjectFolderBackup.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SalesDataList.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "TSLtabCL.h"
#include "WarehousingHistoryList.h"

namespace {

const QString kSymbolPart = QStringLiteral("品番_記号部");
const QString kSerialPart = QStringLiteral("品番_連番部");

// The item-number parts of SYSTEM_SETTING as the import found them.
struct ItemNumberParts {
  QString symbol;
  QString serial;
};

ItemNumberParts ReadItemNumberParts() {
  return {ReadSystemSetting(kSymbolPart, QString()), ReadSystemSetting(kSerialPart, QString())};
}

// The decimal number the text begins with (blanks and a sign allowed); 0
// when there is none or it does not fit 32 bits.
int LeadingNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
  const auto match = number.match(text);
  if (!match.hasMatch()) return 0;
  bool ok = false;
  // The conversion fails above 2147483647, so "3000000000" gives 0, while "0012B" gives 12 and
  // "B12" does not match at all.
  const int value = match.captured(1).toInt(&ok);
  return ok ? value : 0;
}

// Writes the parts back in their normal form: "00" and "0" when there was
// no symbol part, else the symbol part as it was and the serial part as a
// plain number.
void WriteBackItemNumberParts(const ItemNumberParts& parts) {
  kv::SettingsBatch batch;
  if (parts.symbol.isEmpty()) {
    WriteSystemSetting(kSymbolPart, QStringLiteral("00"));
    WriteSystemSetting(kSerialPart, QStringLiteral("0"));
  } else {
    WriteSystemSetting(kSymbolPart, parts.symbol);
    // A serial part of "0012" is stored as "12", and one that is empty or starts with a letter as
    // "0".
    WriteSystemSetting(kSerialPart, QString::number(LeadingNumber(parts.serial)));
  }
  batch.Commit();
}

QString Text(const TSLtabCL& table, int row, const QString& name) {
  return QString::fromStdString(table.GetCellByNameW(row, name));
}

// The table of the free edition's file `base` ("STOCKD", "SALESD") below
// `folder`: the .CSV file, else the .DAT file decoded into a private
// temporary file that is gone again when this returns.
bool LoadOldFile(const QString& folder, const QString& base, TSLtabCL& table) {
  const QString data = kv::FindEntryAnyCase(folder, QStringLiteral("DATA"));
  const QString csv = kv::FindEntryAnyCase(data, base + QStringLiteral(".CSV"));
  // The .CSV file wins when both exist; if it fails to load, the .DAT file is not tried.
  if (QFileInfo(csv).isFile()) return table.LoadCsvFileW(csv);

  QFile dat(kv::FindEntryAnyCase(data, base + QStringLiteral(".DAT")));
  if (!dat.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = dat.readAll();
  // readAll returns the bytes it got even when reading broke off, so the error state is what tells
  // a cut file from a whole one.
  if (dat.error() != QFileDevice::NoError) return false;
  // Inverting the bits gives 255 - b: a stored 190 becomes 65, the letter A.
  for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));

  QTemporaryFile decoded(QDir(QDir::tempPath()).filePath(QStringLiteral("KVXXXXXX.csv")));
  if (!decoded.open()) return false;
  // The size test catches a short write, and the flush gets the bytes out before the table reads
  // the file by name.
  const bool written = decoded.write(bytes) == bytes.size() && decoded.flush();
  // Closing keeps the file on disk for the load below; the destructor of `decoded` deletes it.
  decoded.close();
  return written && table.LoadCsvFileW(decoded.fileName());
}

// Replaces the whole four-character sequence; a backslash-n without the backslash-r before it
// stays as written.
QString RestoreLineBreaks(QString text) {
  return text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
}

QString NowTime() { return QTime::currentTime().toString(QStringLiteral("hhmmss")); }

bool IsMissingOrEmptyFolder(const QString& path) {
  const QFileInfo info(path);
  // A link whose target is gone reports that it does not exist, so links are tested separately:
  // neither a dangling link nor a link to an empty folder passes. Hidden and system entries count
  // as content.
  if (!info.exists() && !info.isSymLink()) return true;
  return info.isDir() && !info.isSymLink() &&
         QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Writes one stock row: its receipt, then the item with its totals.
bool ImportStockRow(const OldStockRow& row, WarehousingHistoryList& receipts) {
  // An unset count becomes 0, so the marker value does not get into the quantities; the receipt is
  // written even then.
  const double quantity = row.仕入個数 == kv::kUnsetInt ? 0.0 : row.仕入個数;

  WarehousingHistoryRecord receipt;
  WarehousingHistoryRecordInit(receipt);
  receipt.品番 = row.品番;
  receipt.入庫数 = quantity;
  receipt.日付 = row.仕入日;
  // The old row has a date but no time of day, so the receipt carries the time of the import.
  receipt.時刻 = NowTime();
  receipt.種別 = kv::Stored(kv::MovementKind::Receipt);
  receipt.通し番号 = 0;
  if (!receipts.AddWarehousingHistory(receipt, true)) return false;

  StockRecord item;
  StockRecordInit(item);
  item.品番 = row.品番;
  item.商品名 = row.商品名;
  item.商品説明 = row.商品説明;
  item.仕入 = row.仕入;
  item.仕入税 = row.仕入税;
  // The processing cost of the old row goes into the first expense field.
  item.経費１ = row.加工費;
  item.原価 = row.原価;
  item.仕入個数 = quantity;
  item.在庫数 = quantity;
  item.仕入日 = row.仕入日;
  item.初回仕入日 = row.仕入日;
  item.写真１ = kv::FreeEditionPictureName(row.写真);
  item.備考 = row.備考;
  item.棚卸 = row.棚卸;
  item.フォルダＩＤ = 0;
  // A refusal here comes after the receipt was stored; ImportInto clears both by removing the
  // project.
  return InsertStockRecord(GlobalStockList, item, {.ownTransaction = true, .recomputeTotals = true});
}

// Writes one sales row as a shipment of 1 and recomputes the item's totals.
bool ImportSalesRow(const OldSalesRow& row, SalesDataList& shipments) {
  SalesDataRecord sale;
  SalesDataRecordInit(sale);
  sale.品番 = row.品番;
  // The old sales row has no quantity, so each row counts as one piece sold.
  sale.出庫数 = 1;
  sale.販売価格 = row.販売価格;
  sale.振込金額 = row.振込金額;
  sale.販売日 = row.販売日;
  sale.粗利 = row.粗利;
  if (!shipments.Add(sale, true)) return false;
  StockRecord item;
  // A sale whose item is not in the stock list keeps its shipment and counts as success; there are
  // just no totals to update.
  if (!FindStockInList(GlobalStockList, row.品番, item)) return true;
  return UpdateStockTotals(item, true);
}

}  // namespace

bool ReadOldStockFile(const QString& folder, std::vector<OldStockRow>& rows) {
  rows.clear();
  TSLtabCL table;
  if (!LoadOldFile(folder, QStringLiteral("STOCKD"), table)) return false;
  const int count = table.GetRowCount();
  rows.reserve(static_cast<std::size_t>(count));
  // Table rows are counted from 1, so the last data row is `count` itself.
  for (int r = 1; r <= count; ++r) {
    OldStockRow row;
    row.品番 = Text(table, r, QStringLiteral("品番"));
    row.商品名 = Text(table, r, QStringLiteral("商品名"));
    row.商品説明 = RestoreLineBreaks(Text(table, r, QStringLiteral("商品説明")));
    row.仕入 = table.GetDoubleByNameW(r, QStringLiteral("仕入"));
    row.仕入税 = table.GetDoubleByNameW(r, QStringLiteral("仕入税"));
    row.加工費 = table.GetDoubleByNameW(r, QStringLiteral("加工費"));
    row.原価 = table.GetDoubleByNameW(r, QStringLiteral("原価"));
    row.仕入個数 = table.GetIntByNameW(r, QStringLiteral("仕入個数"));
    row.仕入日 = Text(table, r, QStringLiteral("仕入日"));
    row.写真 = Text(table, r, QStringLiteral("写真"));
    row.備考 = Text(table, r, QStringLiteral("備考"));
    row.棚卸 = table.GetIntByNameW(r, QStringLiteral("棚卸"));
    rows.push_back(std::move(row));
  }
  return true;
}

bool ReadOldSalesFile(const QString& folder, std::vector<OldSalesRow>& rows) {
  rows.clear();
  TSLtabCL table;
  // `rows` is already empty here, so a failed read leaves no rows of an earlier call behind.
  if (!LoadOldFile(folder, QStringLiteral("SALESD"), table)) return false;
  const int count = table.GetRowCount();
  rows.reserve(static_cast<std::size_t>(count));
  for (int r = 1; r <= count; ++r) {
    OldSalesRow row;
    row.品番 = Text(table, r, QStringLiteral("品番"));
    row.販売価格 = table.GetDoubleByNameW(r, QStringLiteral("販売価格"));
    row.振込金額 = table.GetDoubleByNameW(r, QStringLiteral("振込金額"));
    row.販売日 = Text(table, r, QStringLiteral("販売日"));
    row.粗利 = table.GetDoubleByNameW(r, QStringLiteral("粗利"));
    rows.push_back(std::move(row));
  }
  return true;
}

namespace {

bool ImportInto(const QString& symbol, const QString& name, const QString& dataFolder,
                const QString& freeEditionFolder) {
  ProjectRecord project;
  ProjectRecordInit(project);
  project.Symbol = symbol;
  project.Name = name;
  project.Dir = dataFolder;
  // A failed import deletes the data folder again: it must hold nothing of
  // the user's.
  if (!IsMissingOrEmptyFolder(dataFolder) || !RegisterProject(project)) {
    ShowErrorMessage(nullptr, "在庫案件の追加に失敗しました");
    return false;
  }

  const QString database = QDir(dataFolder).filePath(QString::fromLatin1(kv::kProjectDatabaseName));
  if (!InitDatabaseEngine() || !OpenNewProjectDatabase(database)) {
    // A failed schema upgrade can leave the file open, so it is closed here. The project stays
    // registered, as removeProject is not used on this path.
    CloseProjectDatabase();
    ShowErrorMessage(nullptr, "在庫案件データベースファイル[%s]のオープンに失敗しました。", database);
    return false;
  }
  // Both lists are loaded from the newly opened database before any row is written, since the row
  // writers work on GlobalStockList.
  LoadShipmentListItems(false);
  LoadStockListItems(false);

  // The database must be closed first, because its file lies in the data folder that is deleted
  // next.
  const auto removeProject = [&] {
    CloseProjectDatabase();
    UnregisterProject(project, true);
  };

  FolderTreeOps folders;
  // The target IMAGE/000 matches the "000\" prefix that FreeEditionPictureName puts before the
  // stored names. If the copy fails, the rows still name their pictures.
  if (!folders.CopyTree(kv::FindEntryAnyCase(freeEditionFolder, QStringLiteral("PHOTO")),
                        QDir(dataFolder).filePath(QStringLiteral("IMAGE/000"))))
    ShowWarningMessage(nullptr, "画像ファイルのコピーに失敗しましたが、データの取込処理は続行します。");

  std::vector<OldStockRow> stockRows;
  if (!ReadOldStockFile(freeEditionFolder, stockRows)) {
    removeProject();
    ShowErrorMessage(nullptr, "在庫情報ファイルの読み取りに失敗しました。\n格納フォルダ[%s]", freeEditionFolder);
    return false;
  }
  WarehousingHistoryList receipts;
  for (const OldStockRow& row : stockRows) {
    if (!ImportStockRow(row, receipts)) {
      removeProject();
      ShowErrorMessage(nullptr, "在庫情報ファイルの取り込みに失敗しました。\n品番[%s]\n格納フォルダ[%s]", row.品番,
                       freeEditionFolder);
      return false;
    }
  }

  std::vector<OldSalesRow> salesRows;
  // The stock rows are already in the database here, so an unreadable sales file discards them
  // together with the project.
  if (!ReadOldSalesFile(freeEditionFolder, salesRows)) {
    removeProject();
    ShowWarningMessage(nullptr, "販売情報ファイルの読み取りに失敗しました。\n格納フォルダ[%s]", freeEditionFolder);
    return false;
  }
  SalesDataList shipments;
  for (const OldSalesRow& row : salesRows) {
    if (!ImportSalesRow(row, shipments)) {
      removeProject();
      ShowErrorMessage(nullptr, "販売情報ファイルの取り込みに失敗しました。\n品番[%s]\n格納フォルダ[%s]", row.品番,
                       freeEditionFolder);
      return false;
    }
  }

  CloseProjectDatabase();
  // Reached after every row was written; the failing paths above return without changing the
  // project in use here.
  SetProjectInUse(symbol);
  return true;
}

}  // namespace

bool ImportFreeEditionData(const QString& symbol, const QString& name, const QString& dataFolder,
                           const QString& freeEditionFolder) {
  // Read before the import and written after it, so changes made to these two settings in between
  // are overwritten.
  const ItemNumberParts parts = ReadItemNumberParts();
  const bool imported = ImportInto(symbol, name, dataFolder, freeEditionFolder);
  WriteBackItemNumberParts(parts);
  return imported;
}

QString kv::FreeEditionPictureName(const QString& photo) {
  if (photo.isEmpty()) return QString();
  if (photo.startsWith(u'/') || photo.startsWith(u'\\')) return QString();
  // A colon in second place marks a drive, which also refuses relative forms such as "C:a.jpg".
  if (photo.size() >= 2 && photo.at(1) == u':') return QString();
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  // Splitting at both kinds of slash finds ".." as a whole part: "a\..\b.jpg" is refused,
  // "a..b.jpg" passes and becomes "000\a..b.jpg".
  const QStringList parts = photo.split(separators);
  if (parts.contains(QStringLiteral(".."))) return QString();
  return QStringLiteral("000\\") + photo;
}

QString kv::FindEntryAnyCase(const QString& folder, const QString& name) {
  const QDir dir(folder);
  const QString exact = dir.filePath(name);
  // The exact spelling is tried first, so it wins where the file system holds names that differ in
  // letter case.
  if (QFileInfo::exists(exact)) return exact;
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  // The caller's own file test or open then fails on this path, so a missing entry needs no
  // separate result.
  return exact;
}
