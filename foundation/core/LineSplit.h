#pragma once

// Splitting of one line of comma- or tab-separated text into its fields.
//
// Rules (the same for every form):
//  * an empty line gives no field at all;
//  * a double quote opens the quoted state wherever it stands in a field and
//    is not part of the field;
//  * inside quotes, a quote directly followed by the separator ends the
//    field, a doubled quote stands for one quote, and any other quote is
//    dropped while the quoted state stays open (an unterminated quote runs to
//    the end of the line);
//  * separators inside quotes are data;
//  * nothing is trimmed: blanks and a trailing CR stay in the field;
//  * the field count is one more than the number of separators that ended a
//    field, so a trailing separator gives a trailing empty field.
//
// Fields have no length limit and a line has no field limit.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// Byte forms, for file lines in CP932 or UTF-8: no trailing byte of a
// multi-byte character in either encoding is a comma, a tab or a quote, so the
// bytes can be scanned one by one. `fields` is emptied first; the result is
// the number of fields.
int SplitCsvLineA(std::string_view line, std::vector<std::string>& fields);
int SplitTsvLineA(std::string_view line, std::vector<std::string>& fields);
// The same with any separator, also telling where the quotes are broken:
// `brokenQuoteField` is the index of the first field in which a quote
// inside the quoted state is followed by anything but the separator or a
// quote, or in which the line ends inside quotes (the quotes there are
// dropped, and the separators after them are data); -1 when none.
int SplitLineA(std::string_view line, char sep, std::vector<std::string>& fields, int& brokenQuoteField);

// Unicode forms. They split the text itself, so every character of the line
// survives (pasted text is never squeezed through a code page). `fields` is
// emptied first; the result is the number of fields.
int SplitCsvLine(QStringView line, QStringList& fields);
int SplitTsvLine(QStringView line, QStringList& fields);

// The list forms used by the import of CSV files and of pasted tab text;
// the same result as the forms above, with the list first.
int SplitCsvLineToList(QStringList& list, QStringView line);
int SplitTsvLineToList(QStringList& list, QStringView line);
