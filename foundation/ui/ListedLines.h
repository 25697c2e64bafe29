#pragma once

// The things a question on several names, one line each.

#include <QString>

#include <functional>

namespace kv {

// One line each after a line break: the first ten given by `line(i)`, then
// "ほか3件" for the rest (more would make the question taller than the
// screen).
QString ListedLines(qsizetype count, const std::function<QString(qsizetype)>& line);

}  // namespace kv
