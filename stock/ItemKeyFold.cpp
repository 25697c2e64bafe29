/*
 * Compares item keys after folding ASCII and full-width Latin capitals to small letters.
 */
#include "ItemKeyFold.h"

QString kv::FoldLetterCase(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'Ａ' && u <= u'Ｚ'))
      c = QChar(static_cast<char16_t>(u + 32));
  }
  return out;
}

bool kv::SameFoldedKey(const QString& a, const QString& b) {
  // Folding keeps the length, so unequal sizes cannot match.
  if (a.size() != b.size()) return false;
  return FoldLetterCase(a) == FoldLetterCase(b);
}
