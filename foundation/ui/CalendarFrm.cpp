/*
 * Shows a month calendar with OK and cancel buttons, and writes the picked date into controls the
 * opener owns. The base constructor builds the widgets; each derived constructor then calls
 * FinishStyle and WatchKeys. Key presses on the child widgets pass through eventFilter to the
 * derived KeyPreview, and OK reaches the derived OKBtnClick, which writes the date and sets the
 * modal result.
 */
#include "CalendarFrm.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>

#include "BlankTrim.h"
#include "BitBtn2.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "TextHelpers.h"

namespace {

// The text of a date box (a line edit or any control with a "text" property).
QString TextOf(QObject* box) {
  // Null is fine here: qobject_cast gives null for it, and the text is then empty.
  if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
  return box ? box->property("text").toString() : QString();
}

void SetTextOf(QObject* box, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(text);
  else if (box) box->setProperty("text", text);
}

}  // namespace

namespace kv {

CalendarDialogBase::CalendarDialogBase(QWidget* parent) : ModalDialog(parent) {
  setWindowTitle(QStringLiteral("日付の設定"));
  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(QStringLiteral("MonthCalendar"));
  calendar_->setGridVisible(false);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setGeometry(12, 12, 260, 190);
  calendar_->setSelectedDate(QDate::currentDate());

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OKBtn"));
  okBtn_->SetCaption(QStringLiteral("OK"));
  okBtn_->setGeometry(104, 212, 80, 26);
  okBtn_->SetOnClick([this](QObject*) { OKBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetModalResult(mrCancel);
  cancelBtn_->setGeometry(192, 212, 80, 26);
}

// Called from the derived constructors, once the object name and, in TCalendarForm, the cancel
// role are set.
void CalendarDialogBase::FinishStyle() {
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(okBtn_);
  StyleButton(cancelBtn_);
  StyleForm(this);
}

QDate CalendarDialogBase::SelectedDate() const { return calendar_->selectedDate(); }

// Covers just the descendants that exist at the call, so the controls must be created first. It is
// called from the derived constructors because KeyPreview is pure virtual until the base
// constructor has finished.
void CalendarDialogBase::WatchKeys() {
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool CalendarDialogBase::eventFilter(QObject* watched, QEvent* event) {
  // Returning true stops the event here, so the calendar's own key handling does not move the date
  // a second time.
  if (event->type() == QEvent::KeyPress && KeyPreview(static_cast<QKeyEvent*>(event)->key())) return true;
  return ModalDialog::eventFilter(watched, event);
}

}  // namespace kv

TCalendarForm::TCalendarForm(QWidget* parent) : kv::CalendarDialogBase(parent) {
  setObjectName(QStringLiteral("CalendarForm"));
  CancelBtn()->SetCancel(true);
  FinishStyle();
  WatchKeys();
}

void TCalendarForm::showEvent(QShowEvent* event) {
  kv::CalendarDialogBase::showEvent(event);
  const QString text = kv::TrimBlanks(TextOf(target_));
  int year = 0, month = 0, day = 0;
  // Today stands unless the text passes both the format check and QDate's own validity check.
  QDate date = QDate::currentDate();
  if (!text.isEmpty() && IsValidDateText(text) && ParseDateText(text, year, month, day)) {
    const QDate parsed(year, month, day);
    if (parsed.isValid()) date = parsed;
  }
  MonthCalendar()->setSelectedDate(date);
}

// Page Up on 2024/03/31 gives 2024/02/29; Page Down from there gives 2024/03/29, as the original
// day is not remembered.
bool TCalendarForm::KeyPreview(int key) {
  const QDate current = SelectedDate();
  QDate next;
  switch (key) {
    case Qt::Key_Left: next = current.addDays(-1); break;
    case Qt::Key_Right: next = current.addDays(1); break;
    case Qt::Key_Up: next = current.addDays(-7); break;
    case Qt::Key_Down: next = current.addDays(7); break;
    // QDate::addMonths keeps the day, or takes the month's last day.
    case Qt::Key_PageUp: next = current.addMonths(-1); break;
    case Qt::Key_PageDown: next = current.addMonths(1); break;
    default: return false;
  }
  // Date arithmetic that leaves QDate's range gives an invalid date; the selection then stays, but
  // the key still counts as taken.
  if (next.isValid()) MonthCalendar()->setSelectedDate(next);
  return true;
}

void TCalendarForm::OKBtnClick() {
  // target_ is a QPointer, so a box destroyed meanwhile reads as null and SetTextOf writes
  // nothing.
  SetTextOf(target_, SelectedDate().toString(QStringLiteral("yyyy/MM/dd")));
  SetModalResult(kv::mrOk);
}

TCalendarDocForm::TCalendarDocForm(QWidget* parent) : kv::CalendarDialogBase(parent) {
  setObjectName(QStringLiteral("CalendarDocForm"));
  FinishStyle();
  WatchKeys();
}

bool TCalendarDocForm::KeyPreview(int key) {
  // Escape does not close this window.
  return key == Qt::Key_Escape;
}

void TCalendarDocForm::keyPressEvent(QKeyEvent* event) {
  // The filter sits on the child widgets, not on the window itself. Escape sent straight to the
  // window arrives here, where QDialog would otherwise reject and close.
  if (event->key() == Qt::Key_Escape) return;
  kv::CalendarDialogBase::keyPressEvent(event);
}

void TCalendarDocForm::SetDateTargets(QWidget* year, QWidget* month, QWidget* day) {
  year_ = year;
  month_ = month;
  day_ = day;
}

void TCalendarDocForm::OKBtnClick() {
  const QDate date = SelectedDate();
  SetTextOf(year_, date.toString(QStringLiteral("yyyy")));
  SetTextOf(month_, date.toString(QStringLiteral("M")));
  SetTextOf(day_, date.toString(QStringLiteral("d")));
  SetModalResult(kv::mrCancel);
}
