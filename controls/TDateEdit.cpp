/*
 * A line edit for dates with a calendar button at its right end. ParseDate is the one reader of
 * the text: GetStateColor uses it to pick the colour, and CheckDate uses it to fill year_, month_
 * and day_, which ExitText then writes back through FormatDayPattern. The button's visibility and
 * position feed ComputeEditRect, so changes to the button go through PlaceButton before
 * UpdateEditRect. The number reader and the day formatter are free functions in kv.
 */
#include "TDateEdit.h"

#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStringList>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

// The calendar button: any mouse button pressed on it counts.
class CalendarButton : public QToolButton {
 public:
  CalendarButton(QWidget* parent, std::function<void()> pressed) : QToolButton(parent), pressed_(std::move(pressed)) {}

 protected:
  // The base class is not called, so the button raises no clicked signal; accepting the event
  // keeps the press from going on to the edit below.
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (pressed_) pressed_();
  }

 private:
  std::function<void()> pressed_;
};

bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.mid(first, last - first);
}

// Pieces before each separator as they stand, empty ones too; the rest
// after the last separator trimmed and kept only when not empty.
QStringList SplitDateText(const QString& text, QChar separator) {
  // split returns at least one piece, so takeLast has something to take. "2024/1/5/" gives 2024, 1
  // and 5, because the empty rest is dropped.
  QStringList pieces = text.split(separator);
  const QString rest = TrimBlanks(pieces.takeLast());
  if (!rest.isEmpty()) pieces.append(rest);
  return pieces;
}

// Reads a date text; the fields get what was read (-1 where nothing was).
bool ParseDate(const QString& text, int& year, int& month, int& day) {
  year = month = day = -1;
  const QString t = TrimBlanks(text);
  // A blank text passes as valid with all fields at -1, so callers that need a real date must test
  // for blank themselves.
  if (t.isEmpty()) return true;
  const int number = kv::StrToIntDef(text, -1);
  if (number > 0) {
    // Digits alone are cut by position: "20240131" is 2024, 1, 31 and "240131" is 2024, 1, 31 as
    // well. Any other length leaves the fields at -1, which the range check at the end refuses.
    if (t.size() == 8) {
      year = kv::StrToIntDef(t.mid(0, 4), -1);
      month = kv::StrToIntDef(t.mid(4, 2), -1);
      day = kv::StrToIntDef(t.mid(6, 2), -1);
    } else if (t.size() == 6) {
      year = kv::StrToIntDef(t.mid(0, 2), -1) + 2000;
      month = kv::StrToIntDef(t.mid(2, 2), -1);
      day = kv::StrToIntDef(t.mid(4, 2), -1);
    }
  } else {
    QChar separator;
    // A slash wins over a hyphen, so "2024-1/5" is split at the slash only and fails for having
    // two pieces.
    if (t.contains(QChar(u'/')))
      separator = QChar(u'/');
    else if (t.contains(QChar(u'-')))
      separator = QChar(u'-');
    else
      return false;
    const QStringList pieces = SplitDateText(t, separator);
    if (pieces.size() != 3) return false;
    if (pieces[0].size() == 4) {
      year = kv::StrToIntDef(pieces[0], -1);
    } else if (pieces[0].size() == 2) {
      const int y = kv::StrToIntDef(pieces[0], -1);
      // Without this test an unreadable year would become -1 + 2000 = 1999 and could pass as a
      // date.
      if (y < 0) return false;
      year = y + 2000;
    } else {
      return false;
    }
    if (pieces[1].size() < 1 || pieces[1].size() > 2) return false;
    month = kv::StrToIntDef(pieces[1], -1);
    if (pieces[2].size() < 1 || pieces[2].size() > 2) return false;
    day = kv::StrToIntDef(pieces[2], -1);
  }
  // As 16-bit unsigned values, negative fields turn large (-1 becomes 65535) and fail the check.
  // The caller's fields keep what was read even when the result is false.
  const int y = static_cast<std::uint16_t>(year);
  const int m = static_cast<std::uint16_t>(month);
  const int d = static_cast<std::uint16_t>(day);
  return y >= 1 && y <= 9999 && QDate::isValid(y, m, d);
}

}  // namespace

namespace kv {

// Accepts leading spaces, a sign and a $ or 0x prefix, then digits up to the very end; anything
// left over, or no digit at all, gives the fallback.
int StrToIntDef(const QString& text, int fallback) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QChar(u' ')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QChar(u'+') || text[i] == QChar(u'-'))) negative = text[i++] == QChar(u'-');
  int base = 10;
  if (i < text.size() && text[i] == QChar(u'$')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == QChar(u'0') && (text[i + 1] == QChar(u'x') || text[i + 1] == QChar(u'X'))) {
    base = 16;
    i += 2;
  }
  const qsizetype firstDigit = i;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = QStringView(u"0123456789abcdef").indexOf(text[i].toLower());
    if (digit < 0 || digit >= base) break;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Checked after each digit, so value stays far below the 64-bit limit however long the text
    // is.
    if (value > 0xFFFFFFFFull) return fallback;
  }
  if (i == firstDigit || i != text.size()) return fallback;
  if (base == 16) {
    // Hexadecimal fills the 32 bits: $FFFFFFFF is -1.
    const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // Negating in unsigned arithmetic wraps without overflow: -$FFFFFFFF gives 1.
    return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(bits)) : bits;
  }
  // Decimal numbers must fit a signed 32-bit int: -2147483648 is read, 2147483648 gives the
  // fallback.
  const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  if (signedValue > std::numeric_limits<std::int32_t>::max() || signedValue < std::numeric_limits<std::int32_t>::min())
    return fallback;
  return static_cast<int>(signedValue);
}

QString FormatDayPattern(const QString& pattern, int year, int month, int day) {
  QString out;
  qsizetype i = 0;
  // Works on runs of the same letter, ignoring case. For 5 January 2024, "yyyy/mm/dd" gives
  // "2024/01/05" and "yy/m/d" gives "24/1/5". Other characters are copied, and there is no
  // quoting, so a y, m or d is always replaced.
  while (i < pattern.size()) {
    const QChar c = pattern[i].toLower();
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run].toLower() == c) ++run;
    if (c == QChar(u'y')) {
      out += run <= 2 ? QStringLiteral("%1").arg(year % 100, 2, 10, QChar(u'0'))
                      : QStringLiteral("%1").arg(year, 4, 10, QChar(u'0'));
    } else if (c == QChar(u'm')) {
      out += run == 1 ? QString::number(month) : QStringLiteral("%1").arg(month, 2, 10, QChar(u'0'));
    } else if (c == QChar(u'd')) {
      out += run == 1 ? QString::number(day) : QStringLiteral("%1").arg(day, 2, 10, QChar(u'0'));
    } else {
      out += pattern.mid(i, run);
    }
    i += run;
  }
  return out;
}

}  // namespace kv

TDateEdit::TDateEdit(QWidget* parent) : kv::StateLineEdit(parent) {
  button_ = new CalendarButton(this, [this] { ButtonPressed(); });
  button_->setText(QString(QChar(0x25C7)));
  kv::VclFont buttonFont;
  buttonFont.SetSize(6);
  button_->setFont(kv::toQFont(buttonFont));
  button_->setCursor(Qt::ArrowCursor);
  // Pressing the button must not take the focus by itself; ButtonPressed sets it on the edit.
  button_->setFocusPolicy(Qt::NoFocus);
  button_->resize(16, height() - 2);
  button_->hide();
  // Room for the longest usual form, four digits, two separators and twice two digits.
  SetMaxLength(10);
  SetImeMode(imDisable);
  SetLayout(tlTop);
  UpdateButton();
}

void TDateEdit::SetAlignment(TAlignment value) {
  SetEditAlignment(value);
  ApplyAlignment(value);
  UpdateEditRect();
}

void TDateEdit::SetErrorColor(TColor value) {
  errorColor_ = value;
  Repaint();
}

TColor TDateEdit::GetStateColor() const {
  if (isReadOnly()) return GetReadOnlyColor();
  if (hasFocus()) return GetEnterColor();
  // Locals, so that working out a colour leaves year_, month_ and day_ alone. The error colour can
  // show only without the focus, and not for a blank text, which ParseDate accepts.
  int y, m, d;
  if (ParseDate(text(), y, m, d)) return GetExitColor();
  return errorColor_;
}

void TDateEdit::SetReadOnly(bool value) {
  setReadOnly(value);
  SetImeMode(GetImeMode());
  SetControlColor(value ? GetReadOnlyColor() : GetExitColor());
  UpdateButton();
  Repaint();
}

void TDateEdit::SetButtonUse(bool value) {
  buttonUse_ = value;
  UpdateButton();
}

int TDateEdit::GetButtonWidth() const { return button_->width(); }

void TDateEdit::SetButtonWidth(int value) {
  // The width is kept even while the button is hidden; PlaceButton then does nothing, and
  // UpdateButton uses the width once the button is shown.
  button_->resize(value, button_->height());
  PlaceButton();
  UpdateEditRect();
}

void TDateEdit::SetDayFormat(const QString& value) {
  dayFormat_ = value;
  Repaint();
}

void TDateEdit::SetExitAutoFormat(bool value) {
  exitAutoFormat_ = value;
  Repaint();
}

// Overwrites the three fields on every call, also when it returns false, and sets them to -1 for a
// blank text.
bool TDateEdit::CheckDate() { return ParseDate(text(), year_, month_, day_); }

void TDateEdit::UpdateButton() {
  // Visibility comes first, since PlaceButton skips a hidden button, and the edit rectangle comes
  // last, since it depends on both.
  button_->setVisible(buttonUse_ && !isReadOnly());
  PlaceButton();
  UpdateEditRect();
}

void TDateEdit::PlaceButton() {
  if (!button_ || button_->isHidden()) return;
  const int w = button_->width();
  // One pixel stays free at the top, right and bottom: in an edit 100 wide, a 16-pixel button
  // covers columns 83 to 98.
  button_->setGeometry(width() - w - 1, 1, w, height() - 2);
}

void TDateEdit::ButtonPressed() {
  kv::Raise(onButtonClick_, this);
  // The focus is set after the handler has returned, so it ends up on the edit whatever the
  // handler did with it.
  setFocus(Qt::OtherFocusReason);
}

QRect TDateEdit::ComputeEditRect() const {
  const QMargins m = GetMargins();
  const int w = width();
  const int h = height();
  const int left = m.left();
  int right = w - m.right();
  // The text must end the right margin's width before the button: with the button at 83 and a
  // margin of 2, right is 81 and the last text column 80.
  if (button_ && !button_->isHidden()) right = std::min(right, button_->x() - m.right());
  int top = m.top() - 2;
  int bottom = h - (m.bottom() - 2);
  // The centred and bottom layouts measure a line of the default font.
  const int lineHeight = QFontMetrics(kv::toQFont(kv::VclFont())).height();
  if (GetLayout() == tlCenter) {
    top = std::max(h / 2 - lineHeight / 2, m.top() - 2);
  } else if (GetLayout() == tlBottom) {
    top = h - lineHeight - m.bottom();
    bottom = h - m.bottom();
  }
  // right and bottom are exclusive up to here, while QRect takes inclusive corners.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool TDateEdit::IsKeyAccepted(QChar c) const {
  if (!kv::StateLineEdit::IsKeyAccepted(c)) return false;
  // Control characters pass, so keys such as Backspace still work. A hyphen is refused here
  // although ParseDate reads it as a separator.
  return c.unicode() < 0x20 || c == QChar(u'/') || (c >= QChar(u'0') && c <= QChar(u'9'));
}

void TDateEdit::ExitText() {
  // An all-blank text counts as empty: there is no date to write.
  if (!exitAutoFormat_ || IsEmpty() || !CheckDate()) return;
  // CheckDate in the test above has just filled the fields, so "240105" with the pattern
  // "yyyy/mm/dd" becomes "2024/01/05".
  RewriteText(kv::FormatDayPattern(dayFormat_, year_, month_, day_));
}

void TDateEdit::resizeEvent(QResizeEvent* e) {
  // ComputeEditRect reads the button's x, so the button moves before the base class handles the
  // resize.
  PlaceButton();
  kv::StateLineEdit::resizeEvent(e);
}

bool TDateEdit::event(QEvent* e) {
  // The handler sees each event before the edit does, but cannot stop it here: the base class is
  // called regardless, and its result is returned.
  kv::Raise(onWndProc_, this, e);
  return kv::StateLineEdit::event(e);
}
