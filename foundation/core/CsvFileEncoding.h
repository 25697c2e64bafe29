#pragma once

// The encoding of the CSV files the program writes for other programs (the
// export windows, the summary window): CP932, what spreadsheets and shop
// programs on this market read, unless the table holds characters CP932
// cannot hold. Those are found before anything is written
// (CsvCharacterCheck), named to the user with their rows, and the user
// chooses: the file in UTF-8, which holds every character, or in CP932 with
// each such character written as '?', or no file.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

namespace kv {

enum class CsvEncoding {
  Cp932,  // every character CP932 cannot hold written as '?'
  Utf8,   // with a byte-order mark, by which spreadsheets know it
};

// A cell whose characters CP932 cannot hold.
struct UnwritableCell {
  int row = 0;         // the table's row, from 1 (row 1 is the header)
  QString column;      // the name of its column (the header's text)
  QString cell;        // the cell's text
  QString characters;  // the characters CP932 cannot hold, each once
};

// The cells of a table, as it will be written, whose characters CP932
// cannot hold.
class CsvCharacterCheck {
 public:
  // `rows`: the table as written, row 0 its header (the column names);
  // the first `columns` cells of each row are checked.
  void CheckRows(const std::vector<QStringList>& rows, int columns);
  bool Empty() const { return cells_.empty(); }
  const std::vector<UnwritableCell>& Cells() const { return cells_; }
  // The question asked before the file is written, within the message
  // limit: the cells (the first few, "ほかN件"), then what Yes, No and
  // Cancel do.
  QString Question() const;

 private:
  std::vector<UnwritableCell> cells_;
};

// The bytes of a CSV file's text in the encoding. CP932: each character it
// cannot hold becomes '?', counted in `replaced` when that is given.
std::string CsvFileBytes(const QString& text, CsvEncoding encoding, std::size_t* replaced = nullptr);

}  // namespace kv
