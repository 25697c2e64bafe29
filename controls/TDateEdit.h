#pragma once

// TDateEdit: the one-line date field (search ranges, movement and summary
// windows). At most ten characters; only digits and '/' can be typed or
// pasted. CheckDate reads the text in several written forms; a text that is
// no date shows ErrorColor once the focus has left it, and a valid date is
// rewritten in DayFormat on leaving. An optional calendar button at the
// right edge raises OnButtonClick; the box opens no calendar itself.

#include "StateLineEdit.h"

class QToolButton;

class TDateEdit : public kv::StateLineEdit {
  Q_OBJECT
 public:
  explicit TDateEdit(QWidget* parent = nullptr);

  // Horizontal text position while editable (read-only uses
  // AlignmentReadOnly in the box's own painting).
  TAlignment GetAlignment() const { return EditAlignment(); }
  void SetAlignment(TAlignment value);

  TColor GetErrorColor() const { return errorColor_; }
  void SetErrorColor(TColor value);
  // Background: ReadOnlyColor, else EnterColor with the focus, else
  // ExitColor for an empty text or a date, else ErrorColor.
  TColor GetStateColor() const override;

  void SetReadOnly(bool value) override;

  bool GetButtonUse() const { return buttonUse_; }
  // The button shows while ButtonUse is set and the box is not read-only.
  void SetButtonUse(bool value);
  int GetButtonWidth() const;
  void SetButtonWidth(int value);
  // The calendar button (for tests and for windows that style it).
  QToolButton* GetButton() const { return button_; }

  // Pattern of the date written on leaving: yyyy, yy, mm, m, dd, d; other
  // characters are copied. Default "yyyy/mm/dd".
  const QString& GetDayFormat() const { return dayFormat_; }
  void SetDayFormat(const QString& value);
  bool GetExitAutoFormat() const { return exitAutoFormat_; }
  void SetExitAutoFormat(bool value);

  // Reads the text into year, month and day and tells whether it is empty
  // or a real date (years 1-9999). Accepted forms: yyyymmdd, yymmdd
  // (year + 2000), y/m/d and y-m-d with a 4- or 2-digit year and a month
  // and day of 1 or 2 digits. The values read stay available through
  // GetYear/GetMonth/GetDay (-1 when not read).
  bool CheckDate();
  int GetYear() const { return year_; }
  int GetMonth() const { return month_; }
  int GetDay() const { return day_; }

  // Sees every event the box receives, before the box handles it.
  const kv::TWndProcEvent& GetOnWndProc() const { return onWndProc_; }
  void SetOnWndProc(kv::TWndProcEvent handler) { onWndProc_ = std::move(handler); }
  // Any mouse button pressed on the calendar button.
  const TNotifyEvent& GetOnButtonClick() const { return onButtonClick_; }
  void SetOnButtonClick(TNotifyEvent handler) { onButtonClick_ = std::move(handler); }

 protected:
  bool event(QEvent* e) override;
  QRect ComputeEditRect() const override;
  bool IsKeyAccepted(QChar c) const override;
  void ExitText() override;
  bool UsesDisableFontColor() const override { return false; }
  bool RaisesMouseDown(Qt::MouseButton button) const override { return button == Qt::LeftButton; }
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Calendar button: visible by ButtonUse and ReadOnly, placed at the right
  // edge, then the text rectangle again.
  void UpdateButton();
  void PlaceButton();
  void ButtonPressed();

  TColor errorColor_ = 0xFFFFFF;
  bool buttonUse_ = false;
  QString dayFormat_ = QStringLiteral("yyyy/mm/dd");
  bool exitAutoFormat_ = true;
  int year_ = -1;
  int month_ = -1;
  int day_ = -1;
  QToolButton* button_ = nullptr;
  kv::TWndProcEvent onWndProc_;
  TNotifyEvent onButtonClick_;
};

namespace kv {

// The whole number a text reads as by the run-time rules of the windows'
// date boxes: leading blanks, a sign, decimal digits or hexadecimal after
// '$' or "0x"; anything after the digits (a blank too) or a value beyond
// 32 bits gives `fallback`.
int StrToIntDef(const QString& text, int fallback);

// A date written with a day pattern (yyyy, yy, mm, m, dd, d, in any case;
// other characters copied).
QString FormatDayPattern(const QString& pattern, int year, int month, int day);

}  // namespace kv
