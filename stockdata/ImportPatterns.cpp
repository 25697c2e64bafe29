/*
 * Loads, saves and deletes import patterns, each a row in one table with its field links in a
 * second table under the same ID. Reading fetches the patterns of a form first and then the links
 * of each. Saving replaces the whole set of links, so a caller must pass the complete pattern and
 * not just its changes. Both writing functions change the two tables inside one transaction.
 */
#include "ImportPatterns.h"

#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "WriteTransaction.h"
#include "yxDAODataBase.h"

namespace {

const QString kPatternTable = QStringLiteral("取込パターンマスタ");
const QString kLinkTable = QStringLiteral("取込パターンデータ");

QString Cell(const TSLtabCL& table, int row, const char16_t* column) {
  return QString::fromStdString(table.GetCellByNameW(row, QString::fromUtf16(column)));
}

// Appends to Links without clearing, so the pattern must come in with none. The query has no ORDER
// BY; the order of the links is whatever the database returns.
bool ReadLinks(yxDAODataBase& db, ImportPattern& pattern) {
  TSLtabCL table;
  const QString sql =
      QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(kLinkTable, kv::SqlQuote(pattern.ID));
  if (!table.LoadQueryW(db, sql, true)) return false;
  for (int row = 1; row <= table.GetRowCount(); ++row) {
    ImportLink link;
    link.P_FROM = Cell(table, row, u"P_FROM");
    link.P_TO = Cell(table, row, u"P_TO");
    pattern.Links.push_back(std::move(link));
  }
  return true;
}

}  // namespace

bool ReadImportPatterns(const QString& formName, std::vector<ImportPattern>& patterns) {
  yxDAODataBase& db = kv::TheDatabase();
  // New patterns are added behind those already in the vector, and this index marks where they
  // start, so links are read for the new ones only. If a link query fails, the patterns appended
  // so far stay in the vector.
  const std::size_t first = patterns.size();
  {
    TSLtabCL table;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE FORM_NAME=%2 ORDER BY RANK")
                            .arg(kPatternTable, kv::SqlQuote(formName));
    if (!table.LoadQueryW(db, sql, true)) return false;
    for (int row = 1; row <= table.GetRowCount(); ++row) {
      ImportPattern p;
      p.ID = Cell(table, row, u"ID");
      p.FORM_NAME = Cell(table, row, u"FORM_NAME");
      p.RANK = table.GetIntByNameW(row, QStringLiteral("RANK"));
      p.NAME = Cell(table, row, u"NAME");
      p.TYPE = table.GetIntByNameW(row, QStringLiteral("TYPE"));
      p.ENCODING = Cell(table, row, u"ENCODING");
      patterns.push_back(std::move(p));
    }
  }
  for (std::size_t i = first; i < patterns.size(); ++i)
    if (!ReadLinks(db, patterns[i])) return false;
  return true;
}

bool SaveImportPattern(const ImportPattern& pattern) {
  const QString id = kv::SqlQuote(pattern.ID);
  int existing = 0;
  {
    TSLtabCL table;
    if (!table.LoadQueryW(kv::TheDatabase(),
                          QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(kPatternTable, id), true))
      return false;
    existing = table.GetRowCount();
  }
  // The numbers become text so that one arg call can take all values together. Chained arg calls
  // would replace again inside values already inserted, so a pattern name containing "%5" would be
  // corrupted.
  const QString rank = QString::number(pattern.RANK), type = QString::number(pattern.TYPE);
  const QString formName = kv::SqlQuote(pattern.FORM_NAME), name = kv::SqlQuote(pattern.NAME);
  const QString encoding = kv::SqlQuote(pattern.ENCODING);
  const QString write =
      existing == 1
          ? QStringLiteral(
                "UPDATE %1 SET FORM_NAME=%2,RANK=%3,NAME=%4,TYPE=%5,ENCODING=%6 WHERE ID=%7")
                .arg(kPatternTable, formName, rank, name, type, encoding, id)
          : QStringLiteral(
                "INSERT INTO %1 (ID,FORM_NAME,RANK,NAME,TYPE,ENCODING) VALUES(%2,%3,%4,%5,%6,%7)")
                .arg(kPatternTable, id, formName, rank, name, type, encoding);
  // A false from the lambda reports the failure to the transaction. The pattern row is written
  // first, then the old links are removed and the new ones inserted.
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    if (!db.Execute(write)) return false;
    // The old links go first; a refused delete would mix them with the new.
    if (!db.ExecuteAccepted(QStringLiteral("DELETE FROM %1 WHERE ID=%2").arg(kLinkTable, id)))
      return false;
    // A pattern without links skips the loop, which leaves it with none in the table.
    for (const ImportLink& link : pattern.Links) {
      const QString insert =
          QStringLiteral("INSERT INTO %1 (ID,P_FROM,P_TO) VALUES(%2,%3,%4)")
              .arg(kLinkTable, id, kv::SqlQuote(link.P_FROM), kv::SqlQuote(link.P_TO));
      if (!db.Execute(insert)) return false;
    }
    return true;
  });
}

bool DeleteImportPattern(const QString& id) {
  const QString quoted = kv::SqlQuote(id);
  // The && stops at the first failure, so the links are not touched when deleting the pattern row
  // fails.
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    // A pattern without links has none to delete; a refused delete keeps
    // the pattern.
    return db.Execute(QStringLiteral("DELETE FROM %1 WHERE ID=%2").arg(kPatternTable, quoted)) &&
           db.ExecuteAccepted(QStringLiteral("DELETE FROM %1 WHERE ID=%2").arg(kLinkTable, quoted));
  });
}
