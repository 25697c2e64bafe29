#include "InportFrm.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <set>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsPictures.h"
#include "ItemKeyFold.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "TListView2.h"
#include "UnsetMarkers.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "XyxGrid.h"

namespace fp = kv::FormParamName;

namespace {

// Stock columns the program computes or assigns itself: never import targets.
const std::set<QString>& ComputedStockColumns() {
  static const std::set<QString> keys = {
      QStringLiteral("通し番号"), QStringLiteral("在庫数"),   QStringLiteral("出庫数"),
      QStringLiteral("原価"),     QStringLiteral("在庫金額"), QStringLiteral("販売価格"),
      QStringLiteral("手数料"),   QStringLiteral("振込金額"), QStringLiteral("出庫経費"),
      QStringLiteral("粗利"),     QStringLiteral("出庫金額"), QStringLiteral("利益率(%)"),
  };
  return keys;
}

const QStringList& NumberColumns() {
  static const QStringList keys = {QStringLiteral("仕入個数"), QStringLiteral("発注点"),
                                   QStringLiteral("発注量"),   QStringLiteral("仕入"),
                                   QStringLiteral("仕入税"),   QStringLiteral("経費１"),
                                   QStringLiteral("経費２"),   QStringLiteral("予定価格")};
  return keys;
}

const QStringList& PictureColumns() {
  static const QStringList keys = {QStringLiteral("写真１"), QStringLiteral("写真２"),
                                   QStringLiteral("写真３")};
  return keys;
}

double* NumberField(StockRecord& r, const QString& key) {
  if (key == u"仕入個数") return &r.仕入個数;
  if (key == u"発注点") return &r.発注点;
  if (key == u"発注量") return &r.発注量;
  if (key == u"仕入") return &r.仕入;
  if (key == u"仕入税") return &r.仕入税;
  if (key == u"経費１") return &r.経費１;
  if (key == u"経費２") return &r.経費２;
  if (key == u"予定価格") return &r.予定価格;
  return nullptr;
}

QString* TextField(StockRecord& r, const QString& key) {
  if (key == u"保管場所") return &r.保管場所;
  if (key == u"仕入先") return &r.仕入先;
  if (key == u"担当者") return &r.担当者;
  if (key == u"商品名") return &r.商品名;
  if (key == u"商品説明") return &r.商品説明;
  if (key == u"URL") return &r.URL;
  if (key == u"備考") return &r.備考;
  if (key == u"単位") return &r.単位;
  if (key == u"初回仕入日") return &r.初回仕入日;
  if (key == u"追加１") return &r.追加１;
  if (key == u"追加２") return &r.追加２;
  if (key == u"追加３") return &r.追加３;
  if (key == u"追加４") return &r.追加４;
  if (key == u"写真１") return &r.写真１;
  if (key == u"写真２") return &r.写真２;
  if (key == u"写真３") return &r.写真３;
  return nullptr;
}

double ValueOr0(double v) { return kv::IsUnsetDouble(v) ? 0.0 : v; }

QString PurchaseDateText(const QString& trimmed) {
  QString text = trimmed;
  text.replace(u'-', u'/');
  return text;
}

const QString kKey = QStringLiteral("品番");

}  // namespace

TInportForm::TInportForm(QWidget* parent)
    : kv::ImportWindowBase(parent, QStringLiteral("InportForm"), QStringLiteral("在庫データ取り込み"), 0,
                           QStringLiteral("InportForm"),
                           {QStringLiteral("セット"), QStringLiteral("解除")}, true) {}

QString& TInportForm::LastPatternSetting() { return ProjectSettings.STOCKCSVPATTERN; }

void TInportForm::FillTargets() {
  RightDataLV->clear();
  for (const ItemDef& def : StockListItems)
    if (!ComputedStockColumns().count(def.key)) ImportPatternStore::AddTargetItem(RightDataLV, def);
}

bool TInportForm::PrepareShow() {
  clipboard_ = false;
  FormParams::GetBool(fp::import_type, clipboard_);
  clipboardText_.clear();
  csvPath_.clear();
  csvDir_.clear();
  FormParams::GetString(fp::ClipBoardStr, clipboardText_);
  FormParams::GetString(fp::CSVFilePath, csvPath_);
  FormParams::GetString(fp::CSVFileDir, csvDir_);
  if (clipboard_) csvDir_.clear();
  OkBtn->SetEnabled(true);
  cancelRequested_ = false;
  const kv::SourceReadResult read =
      clipboard_ ? engine_.SplitTabText(clipboardText_) : engine_.LoadCsvFile(csvPath_);
  if (RefusedSource(read, kv::mrCancel)) return false;
  ProgressBar->hide();
  ShowPatterns();
  setWindowTitle(clipboard_ ? QStringLiteral("Excelから貼り付け") : QStringLiteral("在庫データ取り込み"));
  return true;
}

void TInportForm::OkBtnClick() {
  if (importing_) return;
  OkBtn->SetEnabled(false);
  Pump();
  RunImport();
  OkBtn->SetEnabled(true);
  Pump();
}

void TInportForm::CheckRows(const std::map<QString, int>& links, kv::ImportCheck& check) {
  QStringList stored;
  LoadStockFieldValues(stored);
  std::set<QString> known;
  for (const QString& s : stored) known.insert(kv::FoldLetterCase(s));
  const bool virtualFolder = StockFolderRecordIsVirtual(CurrentFolder);
  const int keyColumn = links.at(kKey);
  for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
    if (RowIsBlank(r)) continue;
    const int line = SourceLineOf(r);
    const QString keyCell = Cell(r, keyColumn);
    const QString key = kv::ImportStockKey(keyCell);
    if (key.isEmpty()) {
      check.Refuse(r, line, TargetName(kKey), keyCell, kv::ReasonEmpty());
      continue;
    }
    if (key.size() > kv::ImportColumnLimit(kv::ImportTable::Stock, kKey)) {
      check.Refuse(r, line, TargetName(kKey), keyCell,
                   kv::ReasonTooLong(kv::ImportColumnLimit(kv::ImportTable::Stock, kKey)));
      continue;
    }
    const QString folded = kv::FoldLetterCase(key);
    if (!known.count(folded)) {
      if (virtualFolder) {
        check.Refuse(r, line, TargetName(kKey), keyCell, kv::ReasonVirtualFolder());
        continue;
      }
      known.insert(folded);
    }
    for (const auto& [target, column] : links) {
      if (target == kKey || target == u"棚卸") continue;
      const QString cell = kv::TrimBlanks(Cell(r, column));
      const QString name = TargetName(target);
      if (NumberColumns().contains(target)) {
        const kv::ImportNumber n = kv::ReadImportNumber(cell);
        if (n.outOfRange)
          check.Refuse(r, line, name, cell, kv::ReasonOutOfRange());
        else if (n.converted)
          check.Convert(line, name, cell, kv::ReasonNotNumber());
        continue;
      }
      if (target == u"仕入日") {
        const QString text = PurchaseDateText(cell);
        if (!text.isEmpty() && kv::ImportDateText(text).isEmpty())
          check.Convert(line, name, cell, kv::ReasonNoDate());
        continue;
      }
      const int limit = kv::ImportColumnLimit(kv::ImportTable::Stock, target);
      const QString stored = target == u"商品ID" ? cell.toUpper() : cell;
      if (PictureColumns().contains(target) && !cell.isEmpty() && !csvDir_.isEmpty()) {
        const QFileInfo file(kv::ImportPicturePath(csvDir_, cell));
        if (!file.isFile())
          check.Convert(line, name, cell, kv::ReasonNoFile());
        else if (MediaKindOfExt(kv::ExtOfPath(file.filePath())) == 0)
          check.Convert(line, name, cell, kv::ReasonNotImportedKind());
        else
          continue;  // copied under a stored name
      }
      if (limit > 0 && stored.size() > limit) check.Refuse(r, line, name, cell, kv::ReasonTooLong(limit));
    }
    CheckFieldCount(r, check);
  }
}

QString TInportForm::ImportPicture(const QString& cell) {
  if (cell.isEmpty() || csvDir_.isEmpty()) return cell;
  const QString source = kv::ImportPicturePath(csvDir_, cell);
  const QFileInfo file(source);
  const QString ext = kv::ExtOfPath(source);
  if (!file.isFile() || MediaKindOfExt(ext) == 0) return cell;
  const QString name = StoreProjectPicture(ext);
  if (name.isEmpty()) {
    pictureMessages_ << QStringLiteral("画像/動画を保存するフォルダが見つかりません");
    return cell;
  }
  const QString destination = ProjectImagePath(name);
  if (destination.isEmpty() || QFileInfo::exists(destination) || !QFile::copy(source, destination)) {
    pictureMessages_ << QStringLiteral("画像/動画ファイル[%1]の取り込み失敗しました。").arg(source);
    return cell;
  }
  writtenFiles_ << destination;
  return name;
}

void TInportForm::ConvertRow(StockRecord& record, int gridRow, const std::map<QString, int>& links,
                             bool isNew) {
  record.仕入個数 = kv::kUnsetDouble;
  for (const auto& [target, column] : links) {
    const QString cell = kv::TrimBlanks(Cell(gridRow, column));
    if (target == kKey) {
      if (isNew) record.品番 = kv::ImportStockKey(cell);
    } else if (target == u"商品ID") {
      record.商品ID = cell.toUpper();
    } else if (double* number = NumberField(record, target)) {
      *number = kv::ReadImportNumber(cell).value;
    } else if (target == u"仕入日") {
      const QString text = PurchaseDateText(cell);
      record.仕入日 = text.isEmpty() ? kv::ImportToday() : kv::ImportDateText(text);
    } else if (PictureColumns().contains(target)) {
      *TextField(record, target) = ImportPicture(cell);
    } else if (QString* text = TextField(record, target)) {
      *text = cell;
    }
    // 棚卸 stores nothing.
  }
  if (!kv::IsUnsetDouble(record.仕入個数) && record.仕入日.isEmpty()) record.仕入日 = kv::ImportToday();
  if (isNew) {
    if (record.初回仕入日.isEmpty()) record.初回仕入日 = record.仕入日;
    record.フォルダＩＤ = CurrentFolder.folderId;
  }
}

TInportForm::Outcome TInportForm::WriteRows(const std::map<QString, int>& links,
                                            const kv::ImportCheck& check, int& failedRow,
                                            QString& failedKey, int& leftOut) {
  kv::StockMovementScope scope;
  if (!scope.Begun()) return Outcome::Busy;
  // The snapshot is read under the write lock, so no other running copy
  // changes the items between the lookup and the writes.
  ClsStockDataList snapshot;
  LoadAllStock(snapshot);
  const bool virtualFolder = StockFolderRecordIsVirtual(CurrentFolder);
  const int keyColumn = links.at(kKey);
  QStringList moved;  // items that received a receiving-history row
  WarehousingHistoryList histories;
  const int rowCount = Grid->RowCount();
  for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
    if (cancelRequested_) return Outcome::Cancelled;
    SetProgress(10 + (70 * r) / std::max(rowCount, 1));
    Pump(r);
    if (cancelRequested_) return Outcome::Cancelled;
    if (RowIsBlank(r) || check.IsRefused(r)) continue;
    const QString key = kv::ImportStockKey(Cell(r, keyColumn));
    failedRow = SourceLineOf(r);
    failedKey = key;
    StockRecord record;
    const bool found = FindStockInList(snapshot, key, record);
    if (!found && virtualFolder) {
      ++leftOut;
      continue;
    }
    if (!found) StockRecordInit(record);
    const double storedCount = record.仕入個数;
    ConvertRow(record, r, links, !found);
    const double imported = record.仕入個数;
    if (!found) {
      record.通し番号 = NextSerialNumber();
      if (record.通し番号 < 0) return Outcome::RowFailed;
    }
    touchedItems_ << record.品番;
    if (!kv::IsUnsetDouble(imported)) {
      WarehousingHistoryRecord row;
      WarehousingHistoryRecordInit(row);
      row.品番 = record.品番;
      row.通し番号 = NextSerialNumber();
      row.入庫数 = imported;
      row.日付 = record.仕入日;
      row.時刻 = kv::ImportTimeOfDay();
      row.担当者 = record.担当者;
      row.種別 = 0;
      if (row.通し番号 < 0 || !histories.AddWarehousingHistory(row, false)) return Outcome::RowFailed;
      moved << record.品番;
    }
    if (!found) {
      record.在庫数 = imported;
      if (kv::IsUnsetDouble(record.原価))
        record.原価 = ValueOr0(record.仕入) + ValueOr0(record.仕入税) + ValueOr0(record.経費１) +
                      ValueOr0(record.経費２);
      if (!InsertStockRecord(GlobalStockList, record, false, false, false)) return Outcome::RowFailed;
    } else {
      record.仕入個数 = kv::IsUnsetDouble(imported) ? storedCount : ValueOr0(storedCount) + imported;
      if (!UpdateStockRecord(GlobalStockList, record, false, false, true)) return Outcome::RowFailed;
    }
    // A later row of the same item number updates this item.
    snapshot.SetItem(record);
  }
  failedRow = 0;
  failedKey.clear();
  SetProgress(90);
  Pump();
  moved.removeDuplicates();
  if (!UpdateStockTotalsOfItems(moved, false)) return Outcome::Failed;
  return scope.Commit() ? Outcome::Done : Outcome::Failed;
}

void TInportForm::RunImport() {
  const std::map<QString, int> links = LinkedColumns();
  kv::ImportCheck check;
  if (!StartImport(links, {kKey}, QStringLiteral("在庫情報"), check)) return;
  pictureMessages_.clear();
  writtenFiles_.clear();
  touchedItems_.clear();
  int failedRow = 0, leftOut = 0;
  QString failedKey;
  SetImporting(true);
  Outcome outcome = Outcome::Failed;
  try {
    outcome = WriteRows(links, check, failedRow, failedKey, leftOut);
  } catch (const std::exception&) {
    outcome = failedRow > 0 ? Outcome::RowFailed : Outcome::Failed;
  }
  SetImporting(false);
  // The transaction has ended: now the messages.
  if (outcome != Outcome::Done) {
    for (const QString& file : writtenFiles_) QFile::remove(file);
    touchedItems_.removeDuplicates();
    kv::ReloadAfterRollback(GlobalStockList, touchedItems_);
    MainRefreshStockList(true, false);
    ProgressBar->hide();
  }
  if (!pictureMessages_.isEmpty() && outcome == Outcome::Done)
    ShowErrorMessage(this, "%s", pictureMessages_.mid(0, 5).join(u'\n'));
  if (ReportImportFailure(outcome, failedRow, failedKey, QStringLiteral("在庫"))) return;
  MainRefreshStockList(true, false);
  SetProgress(100);
  Pump();
  MainRefreshStockList(false, false);
  const int notImported = check.RefusedRows() + leftOut;
  ShowInfoMessage(this, "CSVファイルから在庫データの取り込みが終了しました。%s",
                  notImported > 0 ? QStringLiteral("\n取り込まなかった行：%1行").arg(notImported) : QString());
  SetModalResult(kv::mrOk);
}
