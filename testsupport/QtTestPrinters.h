#pragma once

// How GoogleTest prints Qt texts in failure messages: as UTF-8 in quotes
// instead of as raw bytes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
