#pragma once

// The code page of the files that other programs read and write (CSV, tab
// text, PDF text, files of the free edition): CP932 (Shift_JIS with the
// vendor extensions). Everything inside the program is Unicode; these two
// routines are the only place where text crosses that boundary.

#include <QString>
#include <string>
#include <string_view>

// Unicode text to CP932 bytes. A character that CP932 cannot hold becomes
// one '?'.
std::string WideToAnsi(const QString& text);

// CP932 bytes to Unicode. A byte sequence that is not valid CP932 becomes
// one U+FFFD per offending byte.
QString AnsiToWide(std::string_view bytes);

