/*
 * Builds the controls of the print dialogs so that they share one font and are positioned the same
 * way. Each maker creates the control under the given parent, which owns it from then on, and most
 * pass it through Placed before setting what is particular to that control.
 */
#include "PrintDialogControls.h"

#include <QLabel>
#include <QRadioButton>

#include "BitBtn2.h"
#include "TRadioGroup2.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"

namespace kv {

namespace {
// Returns the control with its own type, so a maker can go on with calls such as SetCaption. A
// null name leaves the object name unset, as MakeLabel does.
template <class Control>
Control* Placed(Control* control, const char* name, const QRect& geometry) {
  if (name) control->setObjectName(QString::fromLatin1(name));
  ApplyVclFont(control, PrintDialogFont());
  control->setGeometry(geometry);
  return control;
}
}  // namespace

const VclFont& PrintDialogFont() {
  static const VclFont font{QStringLiteral("メイリオ"), 12, 0, clBlack};
  return font;
}

TRadioGroup2* MakeRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                             int columns, const QRect& geometry) {
  auto* group = Placed(new TRadioGroup2(parent), name, geometry);
  group->SetCaption(caption);
  group->SetColumns(columns);
  group->SetItems(items);
  return group;
}

TGroupBox2* MakeGroupBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* box = Placed(new TGroupBox2(parent), name, geometry);
  box->SetCaption(caption);
  return box;
}

// Qt makes radio buttons under one parent exclude each other, so the parent decides which buttons
// form a choice.
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  return Placed(new QRadioButton(caption, parent), name, geometry);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry) {
  return Placed(new QLabel(text, parent), nullptr, geometry);
}

TBaseEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, const QRect& geometry) {
  auto* edit = Placed(new TBaseEdit(parent), name, geometry);
  edit->SetMaxLength(maxLength);
  return edit;
}

// Does not go through Placed, because that would put the dialog font over the button's own.
TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->SetCaption(caption);
  button->setGeometry(geometry);
  return button;
}

}  // namespace kv
