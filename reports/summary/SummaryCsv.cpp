/*
 * Turns the grid into rows of cells, the rows into quoted text, and finished bytes into a file, as
 * three separate steps, so the caller can look at the rows and settle the encoding before anything
 * is written.
 */
#include "SummaryCsv.h"

#include <QSaveFile>

#include "XyxGrid.h"

std::vector<QStringList> kv::SummaryCsvRows(XyxGrid& grid) {
  std::vector<QStringList> rows;
  const QChar up(u'△'), down(u'▽');
  for (int r = 0; r < grid.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c) {
      QString cell = grid.GetStr(r, c);
      if (r == 0 && !cell.isEmpty() && (cell.front() == up || cell.front() == down)) cell.remove(0, 1);
      cells << cell;
    }
    rows.push_back(cells);
  }
  return rows;
}

QString kv::SummaryCsvText(const std::vector<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    for (qsizetype c = 0; c < row.size(); ++c) {
      if (c > 0) text += QLatin1Char(',');
      // replace changes the string it is called on, so it works on a copy and the caller's rows
      // stay as they were: 5" comes out as "5""".
      text += QLatin1Char('"') + QString(row[c]).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    text += QStringLiteral("\r\n");
  }
  return text;
}

bool kv::WriteSummaryCsvFile(const QString& path, const std::string& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
