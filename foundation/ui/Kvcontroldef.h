#pragma once

// House style of forms, panels and input boxes, and the routines that move
// the input focus, lock, unlock, empty and enable the input controls of a
// window. They act by the class of each control (kv::ControlClass, see
// ControlClasses.h for the Qt class standing for each): "exact" below means
// that very class, "kind" the class or one derived from it.
//
// Every styling routine returns true; a null target is left alone.

#include "Graphics.h"

#include <QPointer>
#include <QString>

class QObject;
class QWidget;
class TBaseEdit;
class TComboBox2;
class TDateEdit;
class XyxSrchItemEdit;

// Form and panel face 0xFEFEFE.
bool StyleForm(QWidget* Form);
bool StylePanel(QWidget* Panel);
// Font "ＭＳ Ｐゴシック" 10 pt black, enter 0xAAFFFF, exit 0xFFFFFF,
// read-only 0xEBEBEB, border 0x808080, text centred vertically.
bool StyleBaseEdit(TBaseEdit* Edit);
// StyleBaseEdit without font name and size.
bool StyleBaseEditColors(TBaseEdit* Edit);
// The one rule of every number box (a quantity, an amount, a rate, a count):
// full-width figures typed or pasted go in as ASCII ('１２３' as 123, '－',
// '，' and '．' as '-', ',' and '.'), letters and whatever else the box
// cannot read are refused with a tip at the box (TBaseEdit's number boxes).
// A box that keeps to figures already (key filter Number: digits and '.';
// RealNumber) keeps its filter; any other takes RealNumber (digits, '.' and
// '-'), as the goods master's amounts do. What the box then holds is read by
// its window's own rule.
bool StyleNumberEdit(TBaseEdit* Edit);
// Whether the box keeps to figures (key filter Number or RealNumber).
bool IsNumberEdit(const TBaseEdit* Edit);
// StyleBaseEdit on every direct child of the panel of kind TBaseEdit.
bool StylePanelEdits(QWidget* Panel);
// The base-edit style plus list 0xF0FBFF, selected entry 0xA56110, list font
// "ＭＳ ゴシック" 9 pt black.
bool StyleSearchEdit(XyxSrchItemEdit* Edit);
// The base-edit style plus error 0xD5D5FF, the calendar button, input
// method off and no frame of the line edit underneath.
bool StyleDateEdit(TDateEdit* Edit);
// Font 9 pt (name kept) black, item height 17, white boxes and lists, the
// selected entry white on 0xA56110.
bool StyleComboBox(TComboBox2* Box);

// The input-focus routines of the windows' Enter-key walk and of their
// enter and exit handlers. One instance serves the program
// (kv::ControlDef()).
class kvControlDef {
 public:
  virtual ~kvControlDef() = default;

  // Makes the control the current input target, by exact class:
  //  Edit: editable - a right-aligned text is rewritten as a plain integer,
  //        focus, colour 0x80FFFF, all selected; true (also read-only);
  //  BaseEdit: read-only - false; editable - focus, true;
  //  BaseMemo: editable - EnterColor 0xAAFFFF; true;
  //  Memo: editable - colour 0xAAFFFF and, with Tag 0, the plain-integer
  //        rewrite; all selected; true;
  //  DateEdit: all selected, focus; true;
  //  RichEdit, SrchItemEdit: editable - (colour and) focus; true;
  //  ComboBox2: EnableColor 0x80FFFF; true;
  //  BitBtn2: focus when it can take it; true.
  // Anything else: false.
  bool EnterControl(QWidget* Control);
  // Edit, Memo, RichEdit: editable - colour 0xFFFFFF; BaseEdit, BaseMemo:
  // editable - ExitColor 0xFFFFFF; SrchItemEdit: true (its own state colours
  // take over); ComboBox2: EnableColor 0xFFFFFF; true. Anything else: false.
  bool LeaveControl(QWidget* Control);
  // Focuses the control when it can take the focus. False for no control or
  // a failure, else true (also when it cannot take the focus).
  bool TrySetFocus(QWidget* Control);
};

namespace kv {

kvControlDef& ControlDef();

// The editing form of a number shown with thousands separators: commas
// dropped, a '-' only as the first character, any other character gives "";
// read as a 32-bit integer with wrap-around (a lone "-" is 0) and written
// back plain. An empty text or one of more than 32 characters gives "", and
// so does the unset integer marker.
QString PlainIntegerText(const QString& text);

}  // namespace kv

// Shows, enables and opens one input control for editing; with Clear also
// empties it. A TComboBox2 is always emptied and an image always loses its
// picture. A date edit is only made editable.
void UnlockInputControl(QObject* Component, bool Clear);
// UnlockInputControl for every control of the form, in order.
void UnlockFormInputs(QWidget* Form, bool Clear);
// Makes one input control read-only (search, plain and date edits, memos:
// read-only and out of the Tab order; a base edit only read-only; a
// TComboBox2 disabled; speed buttons and up-downs hidden). True, also for a
// class it leaves alone; false for no component or a failure.
bool LockInputControl(QObject* Component);
// LockInputControl for every control of the form.
void LockFormInputs(QWidget* Form);
// Empties every direct child of the panel that is a text box. False for no
// panel or a failure.
bool ClearPanelEdits(QWidget* Panel);
// Sets Enabled of every control of the form of kind Label, RadioButton,
// RadioGroup, ComboBox2, BaseEdit, Edit, BitBtn, ListView, GroupBox2 or
// BitBtn2; others (date and search edits, memos, grids, speed buttons, spin
// boxes) keep their state. False only for no form.
bool SetFormControlsEnabled(QWidget* Form, bool Enabled);

// Sets the form's input controls to Enabled for the lifetime of the scope
// and to the opposite when it ends, also by an exception; nothing when the
// form was destroyed meanwhile.
class clsControlEnabled {
 public:
  clsControlEnabled(QWidget* Form, bool Enabled);
  ~clsControlEnabled();
  clsControlEnabled(const clsControlEnabled&) = delete;
  clsControlEnabled& operator=(const clsControlEnabled&) = delete;

 private:
  QPointer<QWidget> form_;
  bool enabled_;
};
