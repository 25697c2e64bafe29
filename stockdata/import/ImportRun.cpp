/*
 * Gives the importers a row-by-row view of the decoded source, names linked columns for the
 * findings, and words the closing counts. Row indexes are shifted by `first` on their way to the
 * table, while findings keep the unshifted index. CheckFields adds to the same ImportCheck that
 * ImportDoneCounts later reads.
 */
#include "ImportRun.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BlankTrim.h"
#include "yxDAODataBase.h"

namespace kv {

QString ImportRows::Cell(int row, int column) const {
  // Guards against links to columns outside the preview; the row itself is not checked here.
  if (column < 0 || column >= columnCount) return {};
  return table.Field(first + row, column);
}

bool ImportRows::IsBlank(int row) const {
  for (int c = 0; c < columnCount; ++c)
    if (!TrimBlanks(Cell(row, c)).isEmpty()) return false;
  return true;
}

void ImportRows::CheckFields(int row, const ImportLinks& links, ImportCheck& check) const {
  const int fields = table.FieldCount(first + row);
  const SourceTable::BrokenQuotes broken = table.BrokenQuotesOf(first + row);
  if (broken.field >= 0) {
    const QString cell = table.Field(first + row, broken.field);
    const QString column = broken.field < columnCount ? links.NameOfColumn(broken.field) : QString();
    if (broken.separatorInField) {
      // The other count of fields follows from this; it is not told twice.
      check.Convert(row, LineOf(row), column, cell, ReasonOpenQuote(), ResultOneField());
      return;
    }
    // No return here: the count of fields is still compared, so such a row can get two findings.
    check.Convert(row, LineOf(row), column, cell, ReasonQuoteDropped(), ResultQuotesLeftOut());
  }
  if (fields != columnCount)
    check.Convert(row, LineOf(row), QString(), QString(), ReasonFieldCount(fields, columnCount),
                  ResultFieldCount(fields, columnCount));
}

QString ImportLinks::NameOf(const QString& key) const {
  const auto it = names.find(key);
  return it == names.end() || it->second.isEmpty() ? key : it->second;
}

QString ImportLinks::NameOfColumn(int column) const {
  // When several targets share a column, the first in key order gives the name.
  for (const auto& [target, linked] : columns)
    if (linked == column) return NameOf(target);
  return QString();
}

QString ImportDoneCounts(const ImportRows& rows, const ImportCheck& check, const ImportOutcome& outcome) {
  int read = 0;
  for (int r = 0; r < rows.Count(); ++r)
    if (!rows.IsBlank(r)) ++read;
  // The two counts do not overlap, because `leftOut` holds rows the check let through. The
  // subtraction also relies on blank rows never being refused, as `read` skips them.
  const int notImported = check.RefusedRows() + outcome.leftOut;
  QString text = QStringLiteral("取り込んだ行：") + QString::number(read - notImported) + QStringLiteral("行");
  if (notImported > 0) text += QStringLiteral("\n取り込まなかった行：") + QString::number(notImported) + QStringLiteral("行");
  if (const int converted = check.ConvertedCells(); converted > 0)
    text += QStringLiteral("\n変換して取り込んだ値：") + QString::number(converted) + QStringLiteral("件");
  return text;
}

}  // namespace kv
