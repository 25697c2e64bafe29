#pragma once

#include <QString>
#include <QStringView>

namespace kv {

// The text without the blanks and control characters (up to U+0020) around
// it. Unlike QString::trimmed, an ideographic blank (U+3000) is kept.
inline QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first).unicode() <= 0x20) ++first;
  while (last > first && text.at(last - 1).unicode() <= 0x20) --last;
  return text.mid(first, last - first);
}

// The same, as a view into the text.
inline QStringView TrimBlanks(QStringView text) {
  while (!text.isEmpty() && text.front().unicode() <= 0x20) text = text.mid(1);
  while (!text.isEmpty() && text.back().unicode() <= 0x20) text.chop(1);
  return text;
}

}  // namespace kv
