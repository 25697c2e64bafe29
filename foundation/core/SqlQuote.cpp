/*
 * Builds SQL literals, literal lists and LIKE patterns by rewriting single characters; LikeLiteral
 * leaves quotes alone, so its result still has to go through SqlQuote.
 */
#include "SqlQuote.h"

namespace kv {

std::string SqlQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

QString SqlQuote(const QString& text) {
  QString inner = text;
  inner.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString SqlQuoteList(const QStringList& texts) {
  QString out;
  for (const QString& text : texts) {
    // Even an empty item adds two quotes, so `out` is empty only before the first item. An empty
    // list gives the empty text.
    if (!out.isEmpty()) out += QLatin1Char(',');
    out += SqlQuote(text);
  }
  return out;
}

QString LikeLiteral(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[')) {
      out += QLatin1Char('[');
      out += c;
      out += QLatin1Char(']');
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kv
