#pragma once

// The in/out grid of one item as a user reads it: the texts drawn in a row
// under the headers asked for, joined by '|'.

#include <QString>
#include <QStringList>

#include "XyxGrid.h"

namespace kvtest {

inline QString ShownHistoryRow(XyxGrid& grid, int row, const QStringList& headers) {
  QStringList cells;
  for (const QString& header : headers) {
    QString text = QStringLiteral("<no column ") + header + QLatin1Char('>');
    for (int c = 0; c < grid.ColCount(); ++c) {
      QString caption = grid.GetDispStr(0, c);
      if (caption.startsWith(QChar(0x25BD)) || caption.startsWith(QChar(0x25B3))) caption.remove(0, 1);
      if (caption == header) {
        text = grid.GetDispStr(row, c);
        break;
      }
    }
    cells << text;
  }
  return cells.join(QLatin1Char('|'));
}

// Every row from row 1 on: the totals row, then the movements in order.
inline QStringList ShownHistoryRows(XyxGrid& grid, const QStringList& headers) {
  QStringList rows;
  for (int r = 1; r < grid.RowCount(); ++r) rows << ShownHistoryRow(grid, r, headers);
  return rows;
}

// One receipt of 10, then shipments of 1 and 1: the totals row, then the
// three movements with their running balance.
inline const QStringList& kReceiptAndTwoShipmentsHeaders() {
  static const QStringList headers{QStringLiteral("種別"), QStringLiteral("入庫数"), QStringLiteral("出庫数"),
                                   QStringLiteral("在庫数")};
  return headers;
}
inline const QStringList& kReceiptAndTwoShipmentsRows() {
  static const QStringList rows{QStringLiteral("|10|2|8"), QStringLiteral("入庫|10||10"),
                                QStringLiteral("出庫||1|9"), QStringLiteral("出庫||1|8")};
  return rows;
}

}  // namespace kvtest
