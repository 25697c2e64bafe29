#include "SummaryCsv.h"

#include <QSaveFile>

#include "XyxGrid.h"

QString kv::SummaryCsvText(XyxGrid& grid) {
  QString text;
  const QChar up(u'△'), down(u'▽');
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) {
      QString cell = grid.GetStr(r, c);
      if (r == 0 && !cell.isEmpty() && (cell.front() == up || cell.front() == down)) cell.remove(0, 1);
      cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      if (c > 0) text += QLatin1Char(',');
      text += QLatin1Char('"') + cell + QLatin1Char('"');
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
