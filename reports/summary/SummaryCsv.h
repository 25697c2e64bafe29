#pragma once

// The summary window's CSV file: every row of the grid (captions and totals
// included) and every column, each cell's stored text in double quotes, a
// quote inside a cell doubled, cells separated by ",", every row ended by
// CR LF; written in the ANSI code page, or in UTF-8 where the user chose it
// for characters the code page cannot hold (CsvFileEncoding.h).

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class XyxGrid;

namespace kv {

// The cells of the file, row by row. A leading sort marker "△" or "▽" of a
// caption (row 0) is left out.
std::vector<QStringList> SummaryCsvRows(XyxGrid& grid);
// The text of the file before its conversion, of those cells.
QString SummaryCsvText(const std::vector<QStringList>& rows);

// Writes the bytes as the whole new content of the file: a failure leaves no
// partial file and an existing file as it was. False when the file cannot be
// written.
bool WriteSummaryCsvFile(const QString& path, const std::string& bytes);

}  // namespace kv
