#pragma once

// Item numbers and goods IDs compare in memory as the database compares
// them: ASCII and full-width Latin letters without regard to case,
// everything else by code unit. A lookup in a loaded list therefore finds
// the item that a statement of the database would find.

#include <QString>

namespace kv {

// The text with A-Z and Ａ-Ｚ turned into a-z and ａ-ｚ; every other code
// unit as it stands.
QString FoldLetterCase(const QString& text);

// True when both texts fold to the same text.
bool SameFoldedKey(const QString& a, const QString& b);

}  // namespace kv
