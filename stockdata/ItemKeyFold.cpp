/*
 * Folds letter case one code unit at a time through one shared mapping, so direct comparison and
 * folded copies agree.
 */
#include "ItemKeyFold.h"

namespace {
char16_t FoldUnit(char16_t u) {
  // Lower case lies 32 above upper in both ranges: U+0041 gives U+0061, U+FF21 gives U+FF41.
  if ((u >= u'A' && u <= u'Z') || (u >= u'Ａ' && u <= u'Ｚ')) return static_cast<char16_t>(u + 32);
  return u;
}
}  // namespace

QString kv::FoldLetterCase(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = QChar(FoldUnit(c.unicode()));
  return out;
}

bool kv::SameFoldedKey(const QString& a, const QString& b) {
  // Folding keeps the length, so unequal sizes never match; the loop also needs this to index y
  // within bounds.
  if (a.size() != b.size()) return false;
  const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
  const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
  for (qsizetype i = 0; i < a.size(); ++i)
    if (FoldUnit(x[i]) != FoldUnit(y[i])) return false;
  return true;
}
