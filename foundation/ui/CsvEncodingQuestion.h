#pragma once

// The question every CSV export asks before it writes a table that holds
// characters CP932 cannot hold (CsvFileEncoding.h): the cells and their
// characters are named, and the user chooses UTF-8, CP932 with '?', or no
// file. Nothing is asked for a table CP932 holds whole. And what every CSV
// export says once it has written the file, or could not.

#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

#include "CsvFileEncoding.h"

namespace kv {

// The encoding to write the table in (row 0 its header, the first
// `columns` cells of each row written); nothing when the user cancels.
std::optional<CsvEncoding> AskCsvEncoding(const std::vector<QStringList>& rows, int columns);

// The file is written: "<subject>のCSVファイルへの出力が完了しました。"
// ("CSVファイルへ…" without a subject), with a line saying it is UTF-8, or
// how many characters were written as '?' (a warning then).
void TellCsvWritten(const QString& subject, CsvEncoding encoding, std::size_t replaced);

enum class CsvFailure { Open, Write };
// The file at `path` could not be opened (or made), or not written whole.
void TellCsvNotWritten(const QString& path, CsvFailure failure);

}  // namespace kv
