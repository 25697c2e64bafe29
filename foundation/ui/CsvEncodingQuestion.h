#pragma once

// The question every CSV export asks before it writes a table that holds
// characters CP932 cannot hold (CsvFileEncoding.h): the cells and their
// characters are named, and the user chooses UTF-8, CP932 with '?', or no
// file. Nothing is asked for a table CP932 holds whole.

#include <QStringList>

#include <optional>
#include <vector>

#include "CsvFileEncoding.h"

namespace kv {

// The encoding to write the table in (row 0 its header, the first
// `columns` cells of each row written); nothing when the user cancels.
std::optional<CsvEncoding> AskCsvEncoding(const std::vector<QStringList>& rows, int columns);

}  // namespace kv
