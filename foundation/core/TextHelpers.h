#pragma once

// Small stateless helpers shared by windows of several parts of the program:
// date texts, splitting of texts, re-formatting of number texts and reading
// a CP932 text file.
//
// Date texts are "yyyy/mm/dd" whatever the user's locale: a four-digit year,
// a month and a day of one or two digits, separated by '/'. A month and a
// day alone ("3/15") mean that day of the current year. Two-digit years are
// refused, as are blanks inside the date; blanks around it are ignored.

#include <QString>
#include <QStringList>

// True for the empty text and for every text that reads as a date.
bool IsValidDateText(const QString& text);

// Splits a date text into its parts. False for the empty text and for a
// text that is no date (the outputs are then left as they were).
bool ParseDateText(const QString& text, int& year, int& month, int& day);

// The date text moved by `days` and written with `format`, whose tokens are
// yyyy (four-digit year), yy (two-digit year), mm/dd (two digits), m/d (no
// leading zero), in any case; every other character is copied. An empty date
// text gives "" and true; a text that is no date, or a date moved outside the
// years 1 to 9999, gives "" and false.
bool ShiftDateText(QString& result, const QString& dateText, const QString& format, int days);

// Cuts the text at every occurrence of the separator (exact, case-sensitive).
// Each piece before a separator is kept as it stands, empty pieces too; what
// follows the last separator is trimmed of blanks and control characters and
// kept only when something remains. False (pieces empty) when the text or the
// separator is empty.
bool SplitText(QStringList& pieces, const QString& text, const QString& separator);

// An integer text re-written with thousands separators ("1234567" ->
// "1,234,567"; commas already there are ignored). "" when the text is empty,
// longer than 32 characters, or holds anything but digits and a leading '-'.
// Values beyond 32 bits are held at the nearest 32-bit value.
QString ReformatIntText(const QString& text);

// A decimal text re-written with at most two decimals (the rest is cut),
// trailing zeros removed and thousands separators ("1234.567" -> "1,234.56").
// The number is read from the start of the text after removing every ','; a
// text without a number gives "0". "" when the text is empty, longer than 64
// characters, or its number is beyond the range of a double.
QString ReformatDecimalText(const QString& text);

// Reads a whole CP932 text file (up to a zero byte, should the file hold
// one). False, and `content` untouched, when the file cannot be opened or
// read.
bool ReadTextFileAnsi(const QString& path, QString& content);
