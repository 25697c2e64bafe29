/*
 * Brings CSV rows into goods-master records in two passes: a check that notes refusals and
 * conversions without writing, then a write that skips the refused rows and saves the others under
 * one StockMovementScope. Both passes sort a linked column by the same lookups, money first, then
 * picture, then text. Copied pictures are plain files that the scope does not cover, so the write
 * lists them in the ImportOutcome, and they are deleted when the result is not Done. The write
 * does not repeat the check's refusals, so it needs a check made with the same rows, links and
 * options.
 */
#include "GoodsMasterImporter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>

#include "BlankTrim.h"
#include "GoodsMasterRecord.h"
#include "GoodsPictureNames.h"
#include "StockMovementScope.h"
#include "UnsetMarkers.h"

namespace kv {

namespace {

const QString kKey = QStringLiteral("商品ID");

// Points into the record passed in, so the pointer lasts only as long as that record. Null means
// "not a money column"; the check pass uses the lookup for that answer alone.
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

// The row's cells into the record. False when a picture of the row cannot
// be read or saved (the pictures written for the row are in `rowFiles`).
bool ConvertRow(GoodsMasterRecord& record, const ImportRows& rows, int row, const ImportLinks& links,
                const GoodsMasterImportOptions& options, ImportPictureCodec& pictures, QStringList& rowFiles) {
  // Columns that are not linked keep the values set here.
  GoodsMasterRecordInit(record);
  for (const auto& [target, column] : links.columns) {
    const QString cell = rows.Cell(row, column);
    if (double* money = MoneyField(record, target)) {
      *money = ReadImportNumber(cell).value;
    } else if (QString* picture = PictureField(record, target)) {
      const QString trimmed = TrimBlanks(cell);
      if (trimmed.isEmpty()) continue;
      const QString source = ImportPicturePath(options.pictureFolder, trimmed);
      const QString ext = ExtOfPath(trimmed).trimmed();
      const QByteArray format = GoodsMasterPictureFormat(ext);
      // Matches the check pass, which reports these two cases as converted to empty: the field
      // keeps its initial value and the row is still imported.
      if (format.isEmpty() || !QFileInfo(source).isFile()) continue;
      const QString name = StoreProjectPicture(ext);
      if (name.isEmpty()) continue;
      const QString destination = ProjectImagePath(name);
      // A file already there must not enter `rowFiles`, because everything listed is deleted if
      // the row or the import fails.
      if (destination.isEmpty() || QFileInfo::exists(destination)) return false;
      if (!pictures.Copy(source, destination, format)) return false;
      rowFiles << destination;
      *picture = name;
    } else if (QString* text = TextField(record, target)) {
      *text = cell;
      // The cell spells a line break as four visible characters, which become a real CR and LF:
      // `A\r\nB` shrinks from six characters to four.
      if (target == u"商品説明") text->replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
    }
  }
  return true;
}

ImportResult WriteRows(const ImportRows& rows, const ImportLinks& links, const ImportCheck& check,
                       const GoodsMasterImportOptions& options, ImportPictureCodec& pictures,
                       const ImportProgress& progress, ImportOutcome& outcome) {
  StockMovementScope scope;
  if (!scope.Begun()) return ImportResult::Busy;
  for (int r = 0; r < rows.Count(); ++r) {
    if (rows.IsBlank(r) || check.IsRefused(r)) continue;
    GoodsMasterRecord record;
    QStringList rowFiles;
    if (!ConvertRow(record, rows, r, links, options, pictures, rowFiles)) {
      // Only this row is dropped; its earlier pictures go, and the loop carries on with the next
      // row.
      for (const QString& file : rowFiles) QFile::remove(file);
      ++outcome.leftOut;
      continue;
    }
    // Files, line and key are recorded before Save(), so they are known to the caller even if
    // Save() throws.
    outcome.picturesWritten << rowFiles;
    outcome.failedLine = rows.LineOf(r);
    outcome.failedKey = TrimBlanks(record.商品ID);
    if (!record.Save()) return ImportResult::RowFailed;
    if (progress.rowReached) progress.rowReached(r);
  }
  // Every row has been handled, so a failing commit must not be blamed on the last one.
  outcome.failedLine = 0;
  outcome.failedKey.clear();
  return scope.Commit() ? ImportResult::Done : ImportResult::Failed;
}

}  // namespace

QByteArray GoodsMasterPictureFormat(const QString& ext) {
  switch (PictureFormatOfExt(ext)) {
    case 2: return "BMP";
    case 3: return "JPEG";
    case 4: return "PNG";
    default: return {};
  }
}

void CheckGoodsMasterImport(const ImportRows& rows, const ImportLinks& links,
                            const GoodsMasterImportOptions& options, ImportPictureCodec& pictures,
                            ImportCheck& check) {
  // at() throws if 商品ID is not linked, and nothing here catches it.
  const int keyColumn = links.columns.at(kKey);
  // Never filled; it only lends its fields to the lookups that tell a column's kind.
  GoodsMasterRecord probe;
  for (int r = 0; r < rows.Count(); ++r) {
    if (rows.IsBlank(r)) continue;
    const int line = rows.LineOf(r);
    const QString id = rows.Cell(r, keyColumn);
    // Without an ID the row is refused at once, and its other cells are not examined.
    if (TrimBlanks(id).isEmpty()) {
      check.Refuse(r, line, links.NameOf(kKey), id, ReasonEmpty());
      continue;
    }
    for (const auto& [target, column] : links.columns) {
      const QString cell = rows.Cell(r, column);
      const QString name = links.NameOf(target);
      if (MoneyField(probe, target)) {
        check.CheckNumber(r, line, name, cell);
      } else if (PictureField(probe, target)) {
        const QString trimmed = TrimBlanks(cell);
        if (trimmed.isEmpty()) continue;
        const QString path = ImportPicturePath(options.pictureFolder, trimmed);
        const QByteArray format = GoodsMasterPictureFormat(ExtOfPath(trimmed).trimmed());
        if (format.isEmpty())
          check.Convert(r, line, name, cell, ReasonNotImportedKind(), ResultEmpty());
        else if (!QFileInfo(path).isFile())
          check.Convert(r, line, name, cell, ReasonNoFile(), ResultEmpty());
        else if (!pictures.CanRead(path, format))
          check.Refuse(r, line, name, cell, ReasonUnreadablePicture());
      } else {
        // The key is measured without its surrounding blanks, other text as it stands. A limit of
        // 0 or less means no limit.
        const int limit = ImportColumnLimit(ImportTable::GoodsMaster, target);
        const QString stored = target == kKey ? TrimBlanks(cell) : cell;
        if (limit > 0 && stored.size() > limit) check.Refuse(r, line, name, cell, ReasonTooLong(limit));
      }
    }
    rows.CheckFields(r, links, check);
  }
}

ImportOutcome ImportGoodsMasterRows(const ImportRows& rows, const ImportLinks& links, const ImportCheck& check,
                                    const GoodsMasterImportOptions& options, ImportPictureCodec& pictures,
                                    const ImportProgress& progress) {
  ImportOutcome outcome;
  try {
    outcome.result = WriteRows(rows, links, check, options, pictures, progress, outcome);
  } catch (const std::exception&) {
    // WriteRows resets failedLine before Commit(), so an exception from the commit gives Failed,
    // while one from Save() gives RowFailed.
    outcome.result = outcome.failedLine > 0 ? ImportResult::RowFailed : ImportResult::Failed;
  }
  // The scope inside WriteRows has already ended here, whether by return or by exception.
  if (outcome.result != ImportResult::Done)
    for (const QString& file : outcome.picturesWritten) QFile::remove(file);
  return outcome;
}

}  // namespace kv
