#pragma once

// Key filters for the key-press handlers of text boxes: each takes one typed
// character and gives it back when the box accepts it, or a null character
// when it refuses it (the handler then drops the key).
//
// Characters U+0000 to U+007F are judged by the filter's set. Control
// characters (below U+0020: Backspace, Tab, the Ctrl+letter codes) pass
// every filter; Enter (U+000D) is the exception, refused by every filter but
// FilterKeyDigitsSigns. FilterKeyNoEnter refuses Enter and nothing else.
// Blank and U+007F are refused by all but FilterKeyNoEnter. Every character
// from U+0080 up passes, whole: a full-width or kana character is never
// judged by a part of its code.
//
// The filters look at single characters, not at numbers: a second '.' or a
// '-' in the middle passes.

#include <QChar>

class QWidget;

// Everything but Enter.
QChar FilterKeyNoEnter(QChar Key);
// Digits and '.'.
QChar FilterKeyDigitsDot(QChar Key);
// The same rule as FilterKeyDigitsDot.
QChar FilterKeyDigitsDotAlt(QChar Key);
// Digits, letters, '-' and '_'.
QChar FilterKeyIdent(QChar Key);
// Digits and '/'.
QChar FilterKeyDigitsSlash(QChar Key);
// Digits, letters and % * + - . _
QChar FilterKeyAlnumSymbols(QChar Key);
// Digits and '-'.
QChar FilterKeyDigitsHyphen(QChar Key);
// Digits, ',', '-', '.', and Enter with the other control characters.
QChar FilterKeyDigitsSigns(QChar Key);

namespace kv {

using KeyFilterFunc = QChar (*)(QChar);

// Applies a filter to the characters typed into a text box (any widget that
// takes key presses): a printable character typed without Ctrl or Alt that
// the filter refuses is not inserted, and the box sees the key press without
// its character. Editing and navigation keys (Backspace, Delete, arrows,
// Home, End, Tab, Enter) and shortcuts are never judged, nor are
// input-method commits and pastes. In a number or digit-code box
// (TBaseEdit::IsNumberBox, IsDigitCodeBox) the filter judges a character in
// the form the box takes it in (TBaseEdit::InputChar: a full-width figure as
// its ASCII form), and a refusal is said as the box says its own. A second call replaces the filter; a
// null filter removes it.
void InstallKeyFilter(QWidget* box, KeyFilterFunc filter);

}  // namespace kv
