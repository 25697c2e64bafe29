#pragma once

// The two month calendars of the windows.
//
// TCalendarForm (ShowCalendarDialog) picks a date for a date box: it opens
// on the box's date (its text without surrounding blanks, when that is a
// date), else on today, and OK writes the date "yyyy/mm/dd" into the box.
// The window takes the arrow and page keys whatever has the focus: Left and
// Right one day back and forth, Up and Down one week, Page Up and Page Down
// the same day of the month before or after (the month's last day when the
// month is shorter).
//
// TCalendarDocForm (ShowCalendarDocDialog) writes the picked date into the
// year, month and day boxes its opener hands in (those of the document
// window) as "2024", "1", "5", and closes. It ends with Cancel (2) either
// way; Escape does not close it.

#include <QDate>
#include <QPointer>

#include "DialogFields.h"
#include "ModalDialog.h"

class QCalendarWidget;
class TBitBtn2;

namespace kv {

// The calendar and its two buttons, common to both windows.
class CalendarDialogBase : public ModalDialog {
  Q_OBJECT

 public:
  explicit CalendarDialogBase(QWidget* parent);

  QCalendarWidget* MonthCalendar() const { return calendar_; }
  TBitBtn2* OKBtn() const { return okBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }
  QDate SelectedDate() const;

 protected:
  // Passes every key of the window's controls through KeyPreview first.
  void WatchKeys();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // True when the window took the key.
  virtual bool KeyPreview(int key) = 0;
  virtual void OKBtnClick() = 0;
  void FinishStyle();

 private:
  QCalendarWidget* calendar_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

}  // namespace kv

class TCalendarForm : public kv::CalendarDialogBase, public kv::CalendarTargetField {
  Q_OBJECT

 public:
  explicit TCalendarForm(QWidget* parent = nullptr);

  void SetTargetControl(QWidget* target) override { target_ = target; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool KeyPreview(int key) override;
  void OKBtnClick() override;

 private:
  QPointer<QWidget> target_;
};

class TCalendarDocForm : public kv::CalendarDialogBase, public kv::CalendarDateFields {
  Q_OBJECT

 public:
  explicit TCalendarDocForm(QWidget* parent = nullptr);

  void SetDateTargets(QWidget* year, QWidget* month, QWidget* day) override;

 protected:
  bool KeyPreview(int key) override;
  void OKBtnClick() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<QWidget> year_, month_, day_;
};
