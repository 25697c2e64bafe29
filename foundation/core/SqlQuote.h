#pragma once

// The one way a text value enters an SQL statement as a literal: between
// single quotes, every single quote inside doubled. Every statement the
// program composes from outside input quotes its text values with this
// helper (or binds them as parameters).

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace kv {

// 'text' with every ' doubled, e.g. O'Neil -> 'O''Neil'.
std::string SqlQuote(std::string_view text);
QString SqlQuote(const QString& text);
// Each text quoted, joined by commas: the inside of an IN ( ) list.
QString SqlQuoteList(const QStringList& texts);
// A LIKE pattern that matches exactly the text: the wildcards of the
// program's LIKE syntax bracketed ('*' -> "[*]", '?' -> "[?]", '#' -> "[#]",
// '[' -> "[[]"). Quoting is still SqlQuote's job.
QString LikeLiteral(const QString& text);

}  // namespace kv
