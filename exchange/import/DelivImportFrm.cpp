#include "DelivImportFrm.h"

#include <QCheckBox>
#include <QProgressBar>
#include <map>
#include <set>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ItemKeyFold.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "SalesDataList.h"
#include "DialogRegistry.h"
#include "StavrokStart.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "TListView2.h"
#include "UnsetMarkers.h"
#include "UserPassword.h"
#include "XyxGrid.h"

namespace fp = kv::FormParamName;

namespace {

const QString kKey = QStringLiteral("品番");

// In/out columns that a shipment row does not take from a source.
const std::set<QString>& SkippedColumns() {
  static const std::set<QString> keys = {
      QStringLiteral("通し番号"), QStringLiteral("種別"),     QStringLiteral("仕入先"),
      QStringLiteral("入庫数"),   QStringLiteral("在庫数"),   QStringLiteral("原価"),
      QStringLiteral("入庫金額"), QStringLiteral("出庫金額"), QStringLiteral("仕入日"),
      QStringLiteral("粗利"),
  };
  return keys;
}

double* NumberField(SalesDataRecord& r, const QString& key) {
  if (key == u"出庫数") return &r.出庫数;
  if (key == u"出庫経費") return &r.出庫経費;
  if (key == u"販売価格") return &r.販売価格;
  if (key == u"手数料") return &r.手数料;
  if (key == u"振込金額") return &r.振込金額;
  return nullptr;
}

QString* TextField(SalesDataRecord& r, const QString& key) {
  if (key == u"出庫先") return &r.出庫先;
  if (key == u"担当者") return &r.担当者;
  if (key == u"出庫先詳細") return &r.出庫情報;
  if (key == u"郵便番号") return &r.郵便番号;
  if (key == u"住所") return &r.住所;
  if (key == u"住所２") return &r.住所２;
  if (key == u"電話番号") return &r.電話番号;
  if (key == u"FAX番号") return &r.FAX番号;
  if (key == u"メール") return &r.メール;
  if (key == u"備考") return &r.備考;
  if (key == u"追加１") return &r.追加１;
  if (key == u"追加２") return &r.追加２;
  return nullptr;
}

// The stored item number a key names: the exact one when stored, else the
// one the database's letter-case folding matches; empty when none.
class StoredItemNumbers {
 public:
  explicit StoredItemNumbers(const QStringList& stored) {
    for (const QString& s : stored) {
      exact_.insert(s);
      folded_.emplace(kv::FoldLetterCase(s), s);
    }
  }
  QString Find(const QString& key) const {
    if (exact_.count(key)) return key;
    const auto found = folded_.find(kv::FoldLetterCase(key));
    return found == folded_.end() ? QString() : found->second;
  }

 private:
  std::set<QString> exact_;
  std::map<QString, QString> folded_;
};

QString SalesDateOf(const QString& cell) {
  if (cell.isEmpty()) return QString();
  const QString date = kv::ImportDateText(cell);
  return date.isEmpty() ? kv::ImportToday() : date;
}

}  // namespace

TDelivImportForm::TDelivImportForm(QWidget* parent)
    : kv::ImportWindowBase(parent, QStringLiteral("DelivImportForm"), QStringLiteral("入出庫データ取り込み"), 1,
                           QStringLiteral("DelivImportForm"),
                           {QStringLiteral("セット"), QStringLiteral("解除")}, true) {
  kv::RegisterApplicationWindow(this);
}

QString& TDelivImportForm::LastPatternSetting() { return ProjectSettings.DELIVCSVPATTERN; }

void TDelivImportForm::FillTargets() {
  RightDataLV->clear();
  for (const ItemDef& def : StockListItems) {
    if (def.key != kKey) continue;
    ItemDef first = def;
    first.order = 0;
    ImportPatternStore::AddTargetItem(RightDataLV, first);
  }
  for (const ItemDef& def : ShipmentListItems)
    if (!SkippedColumns().count(def.key)) ImportPatternStore::AddTargetItem(RightDataLV, def);
}

bool TDelivImportForm::PrepareShow() {
  csvPath_.clear();
  FormParams::GetString(fp::CSVFilePath, csvPath_);
  cancelRequested_ = false;
  OkBtn->SetEnabled(true);
  const kv::SourceReadResult read = engine_.LoadCsvFile(csvPath_);
  if (RefusedSource(read, kv::mrCancel)) return false;
  ProgressBar->hide();
  ShowPatterns();
  return true;
}

void TDelivImportForm::OkBtnClick() {
  if (importing_) return;
  OkBtn->SetEnabled(false);
  Pump();
  RunImport();
  OkBtn->SetEnabled(true);
  Pump();
}

void TDelivImportForm::CheckRows(const std::map<QString, int>& links, kv::ImportCheck& check) {
  QStringList stored;
  LoadStockFieldValues(stored);
  const StoredItemNumbers items(stored);
  const int keyColumn = links.at(kKey);
  for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
    if (RowIsBlank(r)) continue;
    const int line = SourceLineOf(r);
    const QString key = Cell(r, keyColumn);
    if (key.isEmpty()) {
      check.Refuse(r, line, TargetName(kKey), key, kv::ReasonEmpty());
      continue;
    }
    if (items.Find(key).isEmpty()) {
      check.Refuse(r, line, TargetName(kKey), key, kv::ReasonUnknownItem());
      continue;
    }
    SalesDataRecord probe;
    for (const auto& [target, column] : links) {
      if (target == kKey) continue;
      const QString cell = Cell(r, column);
      const QString name = TargetName(target);
      if (NumberField(probe, target)) {
        const kv::ImportNumber n = kv::ReadImportNumber(cell);
        if (n.outOfRange)
          check.Refuse(r, line, name, cell, kv::ReasonOutOfRange());
        else if (n.converted)
          check.Convert(line, name, cell, kv::ReasonNotNumber());
      } else if (target == u"販売日") {
        if (!cell.isEmpty() && kv::ImportDateText(cell).isEmpty())
          check.Convert(line, name, cell, kv::ReasonNoDate());
      } else {
        const int limit = kv::ImportColumnLimit(kv::ImportTable::Sales, target);
        if (limit > 0 && cell.size() > limit) check.Refuse(r, line, name, cell, kv::ReasonTooLong(limit));
      }
    }
    CheckFieldCount(r, check);
  }
}

TDelivImportForm::Outcome TDelivImportForm::WriteRows(const std::map<QString, int>& links,
                                                      const kv::ImportCheck& check, int& failedRow,
                                                      QString& failedKey, int& leftOut) {
  kv::StockMovementScope scope;
  if (!scope.Begun()) return Outcome::Busy;
  QStringList stored;
  if (!LoadStockFieldValues(stored)) return Outcome::Failed;
  const StoredItemNumbers items(stored);
  const int keyColumn = links.at(kKey);
  const int rowCount = Grid->RowCount();
  for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
    if (cancelRequested_) return Outcome::Cancelled;
    SetProgress(10 + (80 * r) / std::max(rowCount, 1));
    Pump(r);
    if (cancelRequested_) return Outcome::Cancelled;
    if (RowIsBlank(r) || check.IsRefused(r)) continue;
    const QString key = Cell(r, keyColumn);
    const QString goodsTurn = items.Find(key);
    if (goodsTurn.isEmpty()) {
      ++leftOut;  // gone since the check
      continue;
    }
    failedRow = SourceLineOf(r);
    failedKey = key;
    SalesDataRecord record;
    SalesDataRecordInit(record);
    record.品番 = goodsTurn;
    record.種別 = 2;
    for (const auto& [target, column] : links) {
      if (target == kKey) continue;
      const QString cell = Cell(r, column);
      if (double* number = NumberField(record, target))
        *number = kv::ReadImportNumber(cell).value;
      else if (target == u"販売日")
        record.販売日 = SalesDateOf(cell);
      else if (QString* text = TextField(record, target))
        *text = cell;
    }
    record.通し番号 = NextSerialNumber();
    if (record.通し番号 < 0) return Outcome::RowFailed;
    touchedItems_ << goodsTurn;
    if (!GlobalSalesDataList.Add(record, false)) return Outcome::RowFailed;
  }
  failedRow = 0;
  failedKey.clear();
  touchedItems_.removeDuplicates();
  if (!UpdateStockTotalsOfItems(touchedItems_, false)) return Outcome::Failed;
  return scope.Commit() ? Outcome::Done : Outcome::Failed;
}

void TDelivImportForm::RunImport() {
  const std::map<QString, int> links = LinkedColumns();
  kv::ImportCheck check;
  if (!StartImport(links, {kKey, QStringLiteral("出庫数"), QStringLiteral("販売日")}, QStringLiteral("出庫データ"), check))
    return;
  touchedItems_.clear();
  const std::vector<SalesDataRecord> salesBefore = GlobalSalesDataList.Records();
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
  if (outcome != Outcome::Done) {
    GlobalSalesDataList.SetRecords(salesBefore);
    kv::ReloadAfterRollback(GlobalStockList, touchedItems_);
    MainRefreshStockList(true, false);
    ProgressBar->hide();
  }
  if (ReportImportFailure(outcome, failedRow, failedKey, QStringLiteral("出庫"))) return;
  // Items of the main list show their new totals.
  for (const QString& goodsTurn : touchedItems_)
    if (GlobalStockList.FindItem(goodsTurn)) {
      StockRecord record;
      kv::RereadStockItem(GlobalStockList, goodsTurn, record);
    }
  MainRefreshStockList(false, false);
  SetProgress(100);
  const int notImported = check.RefusedRows() + leftOut;
  ShowInfoMessage(this, "CSVファイルから出庫データの取り込みが終了しました。%s",
                  notImported > 0 ? QStringLiteral("\n取り込まなかった行：%1行").arg(notImported) : QString());
  SetModalResult(kv::mrOk);
}

void kv::RegisterDelivImportForm() {
  kv::RegisterLongLivedWindow(QStringLiteral("TDelivImportForm"),
                              [] { return std::unique_ptr<QWidget>(new TDelivImportForm()); });
}
