/*
 * Tells controls apart by walking their Qt meta object chains against one table, and builds on
 * that a walk over a window's controls. IsExactly looks at the object's own class, while IsKindOf
 * climbs to its base classes and then takes out the library's own variants. FormControls descends
 * through containers and stops wherever IsLeafControl says so. The colour and tab stop helpers
 * hide which palette role or focus policy bits a widget uses.
 */
#include "ControlClasses.h"

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "ButtonEx.h"
#include "ImageBase.h"
#include "SpeedButton2.h"
#include "SpeedButtonBase.h"
#include "StateLineEdit.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TBorderEdit.h"
#include "TDateEdit.h"
#include "TGroupBox2.h"
#include "TRadioGroup2.h"
#include "TitleBar.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstring>

namespace kv {

namespace {

// One entry of the table: the Qt class by its meta object, or by its name
// for a class the library does not hold (yet).
struct ClassEntry {
  ControlClass cls;
  // When set, classes are compared by meta object address and name is not read; name serves just
  // the entries where this is null.
  const QMetaObject* meta;
  const char* name;
};

// Found by cls, not by position, so the order need not follow the enum. The first row matters
// though: EntryOf falls back to it.
const ClassEntry kClasses[] = {
    {ControlClass::Edit, &QLineEdit::staticMetaObject, nullptr},
    {ControlClass::Memo, &QPlainTextEdit::staticMetaObject, nullptr},
    {ControlClass::RichEdit, &QTextEdit::staticMetaObject, nullptr},
    {ControlClass::Label, &QLabel::staticMetaObject, nullptr},
    {ControlClass::Image, &ImageBase::staticMetaObject, nullptr},
    {ControlClass::SpeedButton, &SpeedButton::staticMetaObject, nullptr},
    {ControlClass::SpeedButton2, &TSpeedButton2::staticMetaObject, nullptr},
    {ControlClass::BitBtn, &QPushButton::staticMetaObject, nullptr},
    {ControlClass::BitBtn2, &TBitBtn2::staticMetaObject, nullptr},
    {ControlClass::UpDown, nullptr, "TUpDown"},
    {ControlClass::RadioButton, &QRadioButton::staticMetaObject, nullptr},
    {ControlClass::RadioGroup, &TRadioGroup2::staticMetaObject, nullptr},
    {ControlClass::GroupBox2, &TGroupBox2::staticMetaObject, nullptr},
    {ControlClass::ListView, &QTreeWidget::staticMetaObject, nullptr},
    {ControlClass::BaseEdit, &TBaseEdit::staticMetaObject, nullptr},
    {ControlClass::BaseMemo, &TBaseMemo::staticMetaObject, nullptr},
    {ControlClass::DateEdit, &TDateEdit::staticMetaObject, nullptr},
    {ControlClass::SrchItemEdit, &XyxSrchItemEdit::staticMetaObject, nullptr},
    {ControlClass::ComboBox2, &TComboBox2::staticMetaObject, nullptr},
    {ControlClass::Grid, &XyxGrid::staticMetaObject, nullptr},
};

const ClassEntry& EntryOf(ControlClass cls) {
  for (const ClassEntry& e : kClasses)
    if (e.cls == cls) return e;
  // A ControlClass without a row in the table would be treated as Edit.
  return kClasses[0];
}

// Compares one level of the chain. A subclass declared without Q_OBJECT reports its base's meta
// object and so matches as that base.
bool Matches(const QMetaObject* m, const ClassEntry& e) {
  return e.meta ? m == e.meta : std::strcmp(m->className(), e.name) == 0;
}

bool Inherits(const QObject* obj, const QMetaObject* base) {
  for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass())
    if (m == base) return true;
  return false;
}

bool InheritsEntry(const QObject* obj, const ClassEntry& e) {
  for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass())
    if (Matches(m, e)) return true;
  return false;
}

// Classes that Qt has as one control with inner widgets of their own.
const QMetaObject* const kLeafBases[] = {
    &QLineEdit::staticMetaObject,       &QAbstractSpinBox::staticMetaObject, &QComboBox::staticMetaObject,
    &QAbstractButton::staticMetaObject, &QLabel::staticMetaObject,           &QAbstractScrollArea::staticMetaObject,
    &TBorderEdit::staticMetaObject,     &TRadioGroup2::staticMetaObject,     &ImageBase::staticMetaObject,
    &QCalendarWidget::staticMetaObject, &QTabBar::staticMetaObject,          &QMenuBar::staticMetaObject,
    &TitleBar::staticMetaObject,
};

// Depth first, each parent before its children. A leaf is listed but not entered, and a child
// window is skipped together with all it holds.
void Collect(QWidget* parent, std::vector<QWidget*>& out) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    out.push_back(w);
    if (!IsLeafControl(w)) Collect(w, out);
  }
}

// Text boxes and scroll area views paint their background with the Base role; other widgets are
// handled through Window.
bool UsesBaseRole(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

}  // namespace

bool IsExactly(const QObject* obj, ControlClass cls) {
  return obj && Matches(obj->metaObject(), EntryOf(cls));
}

bool IsKindOf(const QObject* obj, ControlClass cls) {
  if (!obj || !InheritsEntry(obj, EntryOf(cls))) return false;
  switch (cls) {
    case ControlClass::Edit:
      // By Qt's tree a StateLineEdit descendant can pass the table test above; it is refused here
      // to follow the design's tree.
      return !Inherits(obj, &StateLineEdit::staticMetaObject);
    case ControlClass::BitBtn:
      // TBitBtn2 and TButtonEx objects have their own place in the design, so they are refused
      // even when they derive from QPushButton.
      return !Inherits(obj, &TBitBtn2::staticMetaObject) && !Inherits(obj, &TButtonEx::staticMetaObject);
    default:
      return true;
  }
}

// Makes no exception for StateLineEdit, so a box that IsKindOf refuses as Edit can still count
// here.
bool IsEditBoxKind(const QObject* obj) {
  return obj && (Inherits(obj, &QLineEdit::staticMetaObject) || Inherits(obj, &QPlainTextEdit::staticMetaObject) ||
                 Inherits(obj, &QTextEdit::staticMetaObject));
}

bool IsLeafControl(const QWidget* widget) {
  if (!widget) return true;
  // Must come before the loop: QScrollArea derives from QAbstractScrollArea, which is in
  // kLeafBases, and would otherwise be a leaf whose contents the walk never reaches.
  if (Inherits(widget, &QScrollArea::staticMetaObject)) return false;
  for (const QMetaObject* base : kLeafBases)
    if (Inherits(widget, base)) return true;
  // TGroupBox2 is the one table class that is a container, so a match on it does not stop the
  // walk.
  for (const ClassEntry& e : kClasses)
    if (e.cls != ControlClass::GroupBox2 && InheritsEntry(widget, e)) return true;
  return false;
}

std::vector<QWidget*> FormControls(QWidget* form) {
  std::vector<QWidget*> out;
  if (form) Collect(form, out);
  return out;
}

void SetControlColor(QWidget* widget, TColor color) {
  if (!widget) return;
  QPalette pal = widget->palette();
  const QColor c = toQColor(color);
  // Both roles get the colour, so GetControlColor reads it back whichever role it picks.
  pal.setColor(QPalette::Base, c);
  pal.setColor(QPalette::Window, c);
  widget->setPalette(pal);
  // A plain widget or label does not fill its background by itself, so the Window colour would not
  // show without this.
  if (!UsesBaseRole(widget)) widget->setAutoFillBackground(true);
}

TColor GetControlColor(const QWidget* widget) {
  if (!widget) return clNone;
  return fromQColor(widget->palette().color(UsesBaseRole(widget) ? QPalette::Base : QPalette::Window));
}

// Switching off and on again does not restore the old policy: WheelFocus becomes ClickFocus, then
// ClickFocus with TabFocus, and wheel focus is gone. NoFocus stays as it is when switched off and
// becomes StrongFocus when switched on.
void SetTabStop(QWidget* widget, bool value) {
  if (!widget) return;
  const int policy = widget->focusPolicy();
  if (value)
    widget->setFocusPolicy(Qt::FocusPolicy(policy == Qt::NoFocus ? Qt::StrongFocus : policy | Qt::TabFocus));
  else if (policy & Qt::TabFocus)
    widget->setFocusPolicy(Qt::ClickFocus);
}

bool GetTabStop(const QWidget* widget) { return widget && (widget->focusPolicy() & Qt::TabFocus); }

}  // namespace kv
