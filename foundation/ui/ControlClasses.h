#pragma once

// The one table of control classes that the focus, locking, enabling and
// styling routines tell apart, and the walk over the controls of a window.
//
// Each entry names a class of the windows' design and the Qt class that
// stands for it:
//
// | class            | Qt class                                   |
// |------------------|--------------------------------------------|
// | Edit             | QLineEdit                                  |
// | Memo             | QPlainTextEdit                             |
// | RichEdit         | QTextEdit                                  |
// | Label            | QLabel                                     |
// | Image            | kv::ImageBase (the library's picture base) |
// | SpeedButton      | kv::SpeedButton                            |
// | SpeedButton2     | TSpeedButton2                              |
// | BitBtn           | QPushButton                                |
// | BitBtn2          | TBitBtn2                                   |
// | UpDown           | a class named TUpDown (none in the library)|
// | RadioButton      | QRadioButton                               |
// | RadioGroup       | TRadioGroup2                               |
// | GroupBox2        | TGroupBox2                                 |
// | ListView         | QTreeWidget (TListView2 is one)            |
// | BaseEdit         | TBaseEdit                                  |
// | BaseMemo         | TBaseMemo                                  |
// | DateEdit         | TDateEdit                                  |
// | SrchItemEdit     | XyxSrchItemEdit                            |
// | ComboBox2        | TComboBox2                                 |
// | Grid             | XyxGrid                                    |
//
// Exact: the object's class is that very class (a class derived from it
// does not match). Kind: the class or one derived from it, following the
// class tree of the design rather than Qt's: the library's own one-line
// boxes (TBaseEdit, TDateEdit, XyxSrchItemEdit) are no kind of Edit, the
// library's own push buttons (TBitBtn2, TButtonEx) no kind of BitBtn, and
// TDateEdit and XyxSrchItemEdit no kind of BaseEdit.
//
// The controls of a window are its descendant widgets in child order, but a
// control the table or Qt knows as one control is a leaf: the walk never
// enters it, so the line edit inside a combo or spin box, a grid's in-place
// editor, a view's viewport or the buttons of a radio group are never
// handled on their own. Containers (plain widgets, frames, group boxes,
// tab and stacked pages, scroll areas) are entered. Child windows are not.

#include "Graphics.h"

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace kv {

enum class ControlClass {
  Edit,
  Memo,
  RichEdit,
  Label,
  Image,
  SpeedButton,
  SpeedButton2,
  BitBtn,
  BitBtn2,
  UpDown,
  RadioButton,
  RadioGroup,
  GroupBox2,
  ListView,
  BaseEdit,
  BaseMemo,
  DateEdit,
  SrchItemEdit,
  ComboBox2,
  Grid,
};

// Whether the object's class is exactly that class.
bool IsExactly(const QObject* obj, ControlClass cls);
// Whether the object is of that kind (see above).
bool IsKindOf(const QObject* obj, ControlClass cls);
// Edit-box kind: every one-line or multi-line text box (plain and library).
bool IsEditBoxKind(const QObject* obj);

// Whether the walk over a window stops at this widget.
bool IsLeafControl(const QWidget* widget);
// The controls of a window (see above), in order; the window itself is not
// among them.
std::vector<QWidget*> FormControls(QWidget* form);

// The colour of a control as the windows set it: the background of a text
// box, the face of a form, panel or label.
void SetControlColor(QWidget* widget, TColor color);
TColor GetControlColor(const QWidget* widget);

// Whether Tab reaches the control.
void SetTabStop(QWidget* widget, bool value);
bool GetTabStop(const QWidget* widget);

}  // namespace kv
