#include "GoodsMasterInportFrm.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProgressBar>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterRecord.h"
#include "GoodsPictures.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "StockMovementScope.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "UnsetMarkers.h"
#include "XyxGrid.h"

namespace fp = kv::FormParamName;

namespace {

const QString kKey = QStringLiteral("商品ID");

double* MoneyField(GoodsMasterRecord& r, const QString& key) {
  if (key == u"仕入") return &r.仕入;
  if (key == u"仕入税") return &r.仕入税;
  if (key == u"予定価格") return &r.予定価格;
  if (key == u"経費１") return &r.経費１;
  if (key == u"経費２") return &r.経費２;
  return nullptr;
}

QString* PictureField(GoodsMasterRecord& r, const QString& key) {
  if (key == u"写真１") return &r.写真１;
  if (key == u"写真２") return &r.写真２;
  if (key == u"写真３") return &r.写真３;
  return nullptr;
}

QString* TextField(GoodsMasterRecord& r, const QString& key) {
  if (key == u"商品ID") return &r.商品ID;
  if (key == u"商品名") return &r.商品名;
  if (key == u"商品説明") return &r.商品説明;
  if (key == u"URL") return &r.URL;
  if (key == u"備考") return &r.備考;
  if (key == u"追加１") return &r.追加１;
  if (key == u"追加２") return &r.追加２;
  if (key == u"追加３") return &r.追加３;
  if (key == u"追加４") return &r.追加４;
  if (key == u"保管場所") return &r.保管場所;
  if (key == u"仕入先") return &r.仕入先;
  if (key == u"担当者") return &r.担当者;
  if (key == u"単位") return &r.単位;
  return nullptr;
}

// The Qt format name of a picture kind the import takes, or an empty one.
QByteArray PictureFormatName(const QString& ext) {
  switch (PictureFormatOfExt(ext)) {
    case 2: return "BMP";
    case 3: return "JPEG";
    case 4: return "PNG";
    default: return {};
  }
}

}  // namespace

TGoodsMasterInportForm::TGoodsMasterInportForm(QWidget* parent)
    : kv::ImportWindowBase(parent, QStringLiteral("GoodsMasterInportForm"),
                           QStringLiteral("商品マスタデータ取り込み"), 2,
                           QStringLiteral("GoodsMasterInportForm"),
                           {QStringLiteral("→ セット"), QStringLiteral("←  解除")}, false) {
  SettingPanel->setObjectName(QStringLiteral("GroupBox1"));
  BottomPanel->setObjectName(QStringLiteral("GroupBox2"));
}

QString& TGoodsMasterInportForm::LastPatternSetting() { return ProjectSettings.GMASTCSVPATTERN; }

void TGoodsMasterInportForm::FillTargets() {
  RightDataLV->clear();
  for (const ItemDef& def : GoodsMasterListItems) ImportPatternStore::AddTargetItem(RightDataLV, def);
}

bool TGoodsMasterInportForm::PrepareShow() {
  csvPath_.clear();
  FormParams::GetString(fp::CSVFilePath, csvPath_);
  csvDir_ = csvPath_.isEmpty() ? QString() : QFileInfo(csvPath_).absolutePath();
  ProgressBar->hide();
  const kv::SourceReadResult read = engine_.LoadCsvFile(csvPath_);
  if (read.status == kv::SourceStatus::CannotOpen) {
    closeResult_ = 3;
    return false;
  }
  if (RefusedSource(read, kv::mrCancel)) return false;
  ShowPatterns();
  return true;
}

void TGoodsMasterInportForm::OkBtnClick() {
  if (importing_) return;
  RunImport();
}

void TGoodsMasterInportForm::CheckRows(const std::map<QString, int>& links, kv::ImportCheck& check) {
  const int keyColumn = links.at(kKey);
  GoodsMasterRecord probe;
  for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
    if (RowIsBlank(r)) continue;
    const int line = SourceLineOf(r);
    const QString id = Cell(r, keyColumn);
    if (kv::TrimBlanks(id).isEmpty()) {
      check.Refuse(r, line, TargetName(kKey), id, kv::ReasonEmpty());
      continue;
    }
    for (const auto& [target, column] : links) {
      const QString cell = Cell(r, column);
      const QString name = TargetName(target);
      if (MoneyField(probe, target)) {
        const kv::ImportNumber n = kv::ReadImportNumber(cell);
        if (n.outOfRange)
          check.Refuse(r, line, name, cell, kv::ReasonOutOfRange());
        else if (n.converted)
          check.Convert(line, name, cell, kv::ReasonNotNumber());
      } else if (PictureField(probe, target)) {
        const QString trimmed = kv::TrimBlanks(cell);
        if (trimmed.isEmpty()) continue;
        const QString path = kv::ImportPicturePath(csvDir_, trimmed);
        const QByteArray format = PictureFormatName(kv::ExtOfPath(trimmed).trimmed());
        if (format.isEmpty())
          check.Convert(line, name, cell, kv::ReasonNotImportedKind());
        else if (!QFileInfo(path).isFile())
          check.Convert(line, name, cell, kv::ReasonNoFile());
        else if (QImageReader reader(path, format); !reader.canRead() || !reader.size().isValid())
          check.Refuse(r, line, name, cell, kv::ReasonUnreadablePicture());
      } else {
        const int limit = kv::ImportColumnLimit(kv::ImportTable::GoodsMaster, target);
        const QString stored = target == kKey ? kv::TrimBlanks(cell) : cell;
        if (limit > 0 && stored.size() > limit) check.Refuse(r, line, name, cell, kv::ReasonTooLong(limit));
      }
    }
    CheckFieldCount(r, check);
  }
}

bool TGoodsMasterInportForm::ConvertRow(GoodsMasterRecord& record, int gridRow,
                                        const std::map<QString, int>& links, QStringList& rowFiles) {
  GoodsMasterRecordInit(record);
  for (const auto& [target, column] : links) {
    const QString cell = Cell(gridRow, column);
    if (double* money = MoneyField(record, target)) {
      *money = kv::ReadImportNumber(cell).value;
    } else if (QString* picture = PictureField(record, target)) {
      const QString trimmed = kv::TrimBlanks(cell);
      if (trimmed.isEmpty()) continue;
      const QString source = kv::ImportPicturePath(csvDir_, trimmed);
      const QString ext = kv::ExtOfPath(trimmed).trimmed();
      const QByteArray format = PictureFormatName(ext);
      if (format.isEmpty() || !QFileInfo(source).isFile()) continue;
      const QString name = StoreProjectPicture(ext);
      if (name.isEmpty()) continue;
      const QString destination = ProjectImagePath(name);
      QImageReader reader(source, format);
      const QImage image = reader.read();
      if (image.isNull()) return false;
      if (destination.isEmpty() || QFileInfo::exists(destination)) return false;
      QImageWriter writer(destination, format);
      if (!writer.write(image)) {
        QFile::remove(destination);
        return false;
      }
      rowFiles << destination;
      *picture = name;
    } else if (QString* text = TextField(record, target)) {
      *text = cell;
      if (target == u"商品説明") text->replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
    }
  }
  return true;
}

TGoodsMasterInportForm::Outcome TGoodsMasterInportForm::WriteRows(const std::map<QString, int>& links,
                                                                  const kv::ImportCheck& check,
                                                                  int& failedRow, QString& failedKey,
                                                                  int& leftOut) {
  kv::StockMovementScope scope;
  if (!scope.Begun()) return Outcome::Busy;
  const int rowCount = Grid->RowCount();
  for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
    if (RowIsBlank(r) || check.IsRefused(r)) continue;
    GoodsMasterRecord record;
    QStringList rowFiles;
    if (!ConvertRow(record, r, links, rowFiles)) {
      for (const QString& file : rowFiles) QFile::remove(file);
      ++leftOut;
      continue;
    }
    writtenFiles_ << rowFiles;
    failedRow = SourceLineOf(r);
    failedKey = kv::TrimBlanks(record.商品ID);
    if (!record.Save()) return Outcome::RowFailed;
    SetProgress(10 + (80 * r) / std::max(rowCount, 1));
    Pump(r);
  }
  failedRow = 0;
  failedKey.clear();
  return scope.Commit() ? Outcome::Done : Outcome::Failed;
}

void TGoodsMasterInportForm::RunImport() {
  const std::map<QString, int> links = LinkedColumns();
  kv::ImportCheck check;
  if (!StartImport(links, {kKey}, QStringLiteral("商品マスタ"), check)) return;
  writtenFiles_.clear();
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
    for (const QString& file : writtenFiles_) QFile::remove(file);
    ProgressBar->hide();
  }
  switch (outcome) {
    case Outcome::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return;
    case Outcome::RowFailed:
      ShowErrorMessage(this, "%d行目（商品ID[%s]）の書き込みに失敗しました。\n商品マスタに変更はありません。",
                       failedRow, failedKey);
      return;
    case Outcome::Failed:
      ShowErrorMessage(this, "データの書き込みに失敗しました。\n商品マスタに変更はありません。");
      return;
    case Outcome::Done:
      break;
  }
  SetProgress(100);
  const int notImported = check.RefusedRows() + leftOut;
  ShowInfoMessage(this, "CSVファイルからから商品マスタデータの取り込みが終了しました。%s",
                  notImported > 0 ? QStringLiteral("\n取り込まなかった行：%1行").arg(notImported) : QString());
  SetModalResult(kv::mrOk);
}
