/*
 * Checks the routines that treat a window's controls by their class: entering and leaving a
 * control, locking and unlocking a whole window, emptying a panel, and enabling or disabling
 * chosen kinds. Most tests build a fresh Form, a shown and active window with one control of each
 * class, call one routine and then compare both the controls it should change and those it should
 * leave alone. The class tests are the common ground, because some routines act on an exact class
 * and others on derived classes too. The integer conversion tested first reappears in
 * EnterControl, which rewrites number boxes with it.
 */
#include "BitBtn2.h"
#include "ComboBox2.h"
#include "Component.h"
#include "ControlClasses.h"
#include "ImageBase.h"
#include "Kvcontroldef.h"
#include "SpeedButton2.h"
#include "SpeedButtonBase.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"
#include "DerivedControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <stdexcept>

namespace {

// The palette's Base role is the background of a text box, which is where the plain Qt boxes show
// their enter, leave and lock colours.
QColor Base(const QWidget* w) { return w->palette().color(QPalette::Base); }

// Separators are dropped and a minus is accepted only as the first character, so "1-2" and ",-1"
// give an empty text, as does any other character. The length limit lies between the two long
// cases: 32 characters pass, 33 do not. Values wrap to 32 bits instead of being refused:
// 2147483648 - 4294967296 = -2147483648, and 4294967297 - 4294967296 = 1. A lone "-" counts as
// zero.
TEST(PlainInteger, ANumberWithSeparatorsBecomesItsEditingForm) {
  const std::pair<QString, QString> cases[] = {
      {"1,234", "1234"},
      {"-12", "-12"},
      {"-1,234,567", "-1234567"},
      {"1-2", ""},
      {",-1", ""},
      {"12.5", ""},
      {"12a", ""},
      {" 12", ""},
      {"", ""},
      {QString(33, u'1'), ""},
      {QString(30, u'0') + "12", "12"},
      {"-", "0"},
      {"2147483647", "2147483647"},
      {"2147483648", "-2147483648"},
      {"4294967297", "1"},
      {"-2147483648", "-2147483648"},
      {"-2147483647", ""},  // the unset marker
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(kv::PlainIntegerText(in), out) << in.toStdString();
}

// One window holding every control class of the tables.
struct Form {
  // Declared first because the initialisers below take its address as parent. As parent it also
  // owns the controls and deletes them with itself, so the raw pointers need no cleanup.
  QWidget window;
  QLineEdit* edit = new QLineEdit(&window);
  DerivedLineEdit* derivedEdit = new DerivedLineEdit(&window);
  QPlainTextEdit* memo = new QPlainTextEdit(&window);
  QTextEdit* rich = new QTextEdit(&window);
  QLabel* label = new QLabel(QStringLiteral("名称"), &window);
  kv::ImageBase* image = new kv::ImageBase(&window);
  kv::SpeedButton* speed = new kv::SpeedButton(&window);
  TSpeedButton2* speed2 = new TSpeedButton2(&window);
  QPushButton* bitBtn = new QPushButton(&window);
  TBitBtn2* bitBtn2 = new TBitBtn2(&window);
  TUpDown* upDown = new TUpDown(&window);
  TBaseEdit* baseEdit = new TBaseEdit(&window);
  DerivedBaseEdit* derivedBase = new DerivedBaseEdit(&window);
  TBaseMemo* baseMemo = new TBaseMemo(&window);
  TDateEdit* date = new TDateEdit(&window);
  XyxSrchItemEdit* search = new XyxSrchItemEdit(&window);
  TComboBox2* combo = new TComboBox2(&window);
  QComboBox* plainCombo = new QComboBox(&window);
  QSpinBox* spin = new QSpinBox(&window);
  XyxGrid* grid = new XyxGrid(&window);

  // Stacks the widgets in rows 24 pixels apart (y = 0, 24, 48 and so on), so the twenty controls
  // above take 480 of the 600 pixels. children() also returns objects that are not widgets, hence
  // the cast. The contents set afterwards are the starting values that the tests look for or
  // expect to be gone.
  Form() {
    window.resize(400, 600);
    int y = 0;
    for (QObject* o : window.children())
      if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setGeometry(0, y, 200, 22);
        y += 24;
      }
    edit->setText(QStringLiteral("1,234"));
    derivedEdit->setText(QStringLiteral("1,234"));
    baseEdit->setText(QStringLiteral("abc"));
    derivedBase->setText(QStringLiteral("abc"));
    memo->setPlainText(QStringLiteral("memo"));
    rich->setPlainText(QStringLiteral("rich"));
    baseMemo->setPlainText(QStringLiteral("base memo"));
    date->setText(QStringLiteral("2024/01/02"));
    search->SetText(QStringLiteral("検索"));
    combo->addItems({QStringLiteral("一"), QStringLiteral("二")});
    combo->SetItemIndex(1);
    // Only an editable combo box has a line edit; without this, lineEdit() would be null in the
    // tests of inner widgets.
    plainCombo->setEditable(true);
    plainCombo->setEditText(QStringLiteral("inner"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image->GetPicture().SetImage(picture);
    window.show();
    // A widget reports hasFocus only while its window is active, so the focus checks depend on
    // this and on the events being processed.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
};

// The class tables are not the C++ inheritance. TBaseEdit, TDateEdit and XyxSrchItemEdit all
// convert to QLineEdit*, yet none of them is a kind of Edit here, and the date and search edits
// are no kind of BaseEdit either. A new control class therefore needs its place in the tables
// checked, not only its base class.
TEST(ControlClassTable, ExactAndKindTestsFollowTheDesignedClassTree) {
  Form f;
  using kv::ControlClass;
  EXPECT_TRUE(kv::IsExactly(f.edit, ControlClass::Edit));
  EXPECT_FALSE(kv::IsExactly(f.derivedEdit, ControlClass::Edit));
  EXPECT_TRUE(kv::IsKindOf(f.derivedEdit, ControlClass::Edit));
  for (QWidget* own : std::initializer_list<QWidget*>{f.baseEdit, f.date, f.search})
    EXPECT_FALSE(kv::IsKindOf(own, ControlClass::Edit)) << own->metaObject()->className();
  EXPECT_TRUE(kv::IsKindOf(f.derivedBase, ControlClass::BaseEdit));
  EXPECT_FALSE(kv::IsKindOf(f.date, ControlClass::BaseEdit));
  EXPECT_FALSE(kv::IsKindOf(f.search, ControlClass::BaseEdit));
  EXPECT_TRUE(kv::IsKindOf(f.bitBtn, ControlClass::BitBtn));
  EXPECT_FALSE(kv::IsKindOf(f.bitBtn2, ControlClass::BitBtn));
  EXPECT_TRUE(kv::IsExactly(f.upDown, ControlClass::UpDown));

  // Inner widgets of combo boxes, spin boxes and views are not controls of the window.
  const auto controls = kv::FormControls(&f.window);
  for (QWidget* inner : std::initializer_list<QWidget*>{f.plainCombo->lineEdit(), f.combo->lineEdit(),
                                                        f.spin->findChild<QLineEdit*>(), f.memo->viewport()}) {
    // A null pointer would also be counted 0 times, so the check below would pass without testing
    // anything.
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(std::count(controls.begin(), controls.end(), inner), 0) << inner->metaObject()->className();
  }
  EXPECT_EQ(std::count(controls.begin(), controls.end(), f.spin), 1);
}

TEST(EnterControl, ActsByExactClass) {
  Form f;
  kvControlDef& def = kv::ControlDef();

  // A right-aligned plain edit gets its plain number, the focus, the yellow and a full selection.
  f.edit->setAlignment(Qt::AlignRight);
  EXPECT_TRUE(def.EnterControl(f.edit));
  EXPECT_EQ(f.edit->text(), QStringLiteral("1234"));
  EXPECT_TRUE(f.edit->hasFocus());
  // A TColor keeps blue in its high byte: 0x80FFFF is blue 0x80, green 0xFF and red 0xFF, a light
  // yellow, and toQColor puts the parts in Qt's order.
  EXPECT_EQ(Base(f.edit), kv::toQColor(0x80FFFF));
  EXPECT_EQ(f.edit->selectedText(), QStringLiteral("1234"));

  // Classes derived from the plain or the base edit are not entered: the walk goes on.
  f.derivedEdit->setAlignment(Qt::AlignRight);
  EXPECT_FALSE(def.EnterControl(f.derivedEdit));
  // The separator is still there although the box is right-aligned like the plain edit above, so a
  // refused control is not rewritten.
  EXPECT_EQ(f.derivedEdit->text(), QStringLiteral("1,234"));
  EXPECT_FALSE(def.EnterControl(f.derivedBase));
  EXPECT_FALSE(f.derivedBase->hasFocus());

  EXPECT_TRUE(def.EnterControl(f.baseEdit));
  EXPECT_TRUE(f.baseEdit->hasFocus());
  f.baseEdit->SetReadOnly(true);
  // Moves the focus away from the base edit, which took it above; otherwise the check after the
  // refused call could not tell a kept focus from a new one.
  f.date->setFocus();
  EXPECT_FALSE(def.EnterControl(f.baseEdit));
  EXPECT_FALSE(f.baseEdit->hasFocus());

  // A read-only plain edit counts as entered without changing anything.
  f.edit->setReadOnly(true);
  f.edit->setText(QStringLiteral("9,999"));
  EXPECT_TRUE(def.EnterControl(f.edit));
  EXPECT_EQ(f.edit->text(), QStringLiteral("9,999"));

  EXPECT_TRUE(def.EnterControl(f.baseMemo));
  // The base memo keeps its enter colour as a property of its own, so that is read here in place
  // of the palette.
  EXPECT_EQ(f.baseMemo->GetEnterColor(), 0xAAFFFFu);

  // A memo with Tag 0 gets the plain-integer rewrite, one with another Tag keeps its text.
  f.memo->setPlainText(QStringLiteral("12.5"));
  kv::SetTag(f.memo, 1);
  EXPECT_TRUE(def.EnterControl(f.memo));
  EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("12.5"));
  EXPECT_EQ(Base(f.memo), kv::toQColor(0xAAFFFF));
  kv::SetTag(f.memo, 0);
  EXPECT_TRUE(def.EnterControl(f.memo));
  // "12.5" is no plain integer, so its editing form is the empty text, as in the PlainInteger
  // cases. The same text survived above because of Tag 1.
  EXPECT_EQ(f.memo->toPlainText(), QString());

  for (QWidget* w : std::initializer_list<QWidget*>{f.date, f.rich, f.search, f.bitBtn2}) {
    // Parks the focus elsewhere before each call, so that hasFocus below can only come from that
    // call.
    f.spin->setFocus();
    EXPECT_TRUE(def.EnterControl(w)) << w->metaObject()->className();
    EXPECT_TRUE(w->hasFocus()) << w->metaObject()->className();
  }
  EXPECT_EQ(Base(f.rich), kv::toQColor(0xAAFFFF));

  EXPECT_TRUE(def.EnterControl(f.combo));
  EXPECT_EQ(f.combo->GetEnableColor(), 0x80FFFFu);

  // These classes are refused, and so is null; false tells the caller that nothing was entered.
  for (QWidget* w : std::initializer_list<QWidget*>{f.label, f.bitBtn, f.grid, f.plainCombo, f.spin})
    EXPECT_FALSE(def.EnterControl(w)) << w->metaObject()->className();
  EXPECT_FALSE(def.EnterControl(nullptr));
}

TEST(LeaveControl, ActsByExactClass) {
  Form f;
  kvControlDef& def = kv::ControlDef();
  // Gives the boxes a colour other than white first, so that the white found after leaving is the
  // work of LeaveControl.
  kv::SetControlColor(f.edit, 0x80FFFF);
  f.baseEdit->SetExitColor(0x123456);
  f.combo->SetEnableColor(0x80FFFF);
  for (QWidget* w : std::initializer_list<QWidget*>{f.edit, f.memo, f.rich, f.search, f.baseEdit, f.baseMemo, f.combo})
    EXPECT_TRUE(def.LeaveControl(w)) << w->metaObject()->className();
  EXPECT_EQ(Base(f.edit), kv::toQColor(0xFFFFFF));
  EXPECT_EQ(f.baseEdit->GetExitColor(), 0xFFFFFFu);
  EXPECT_EQ(f.combo->GetEnableColor(), 0xFFFFFFu);

  // Read-only boxes keep their colours.
  f.baseEdit->SetExitColor(0x123456);
  f.baseEdit->SetReadOnly(true);
  // True here means the class was recognised, not that a colour changed.
  EXPECT_TRUE(def.LeaveControl(f.baseEdit));
  EXPECT_EQ(f.baseEdit->GetExitColor(), 0x123456u);

  // The list differs from that of EnterControl: the date edit and TBitBtn2 can be entered, but
  // leaving them is not handled and returns false.
  for (QWidget* w : std::initializer_list<QWidget*>{f.date, f.derivedBase, f.derivedEdit, f.bitBtn2, f.label})
    EXPECT_FALSE(def.LeaveControl(w)) << w->metaObject()->className();
}

TEST(TrySetFocus, FocusesWhatCanTakeIt) {
  Form f;
  kvControlDef& def = kv::ControlDef();
  EXPECT_FALSE(def.TrySetFocus(nullptr));
  EXPECT_TRUE(def.TrySetFocus(f.baseEdit));
  EXPECT_TRUE(f.baseEdit->hasFocus());
  f.edit->setEnabled(false);
  // The result does not report whether the focus moved; a caller that needs to know has to ask
  // hasFocus.
  EXPECT_TRUE(def.TrySetFocus(f.edit));  // cannot take it: still true, focus stays
  EXPECT_TRUE(f.baseEdit->hasFocus());
}

// How a control is closed depends on its class: text boxes become read-only, the combo box is
// disabled, and speed buttons and the up-down are hidden. The two memos start from known settings,
// Tag 0 for the plain one and right alignment for the base one, because locking also changes
// alignment.
TEST(LockFormInputs, MakesTheListedClassesReadOnlyAndLeavesTheRest) {
  Form f;
  kv::SetTag(f.memo, 0);
  f.baseMemo->SetAlignmentReadOnly(taRightJustify);
  LockFormInputs(&f.window);

  EXPECT_TRUE(f.edit->isReadOnly());
  EXPECT_EQ(Base(f.edit), kv::toQColor(0xEBEBEB));
  EXPECT_FALSE(kv::GetTabStop(f.edit));
  EXPECT_TRUE(f.baseEdit->GetReadOnly());
  EXPECT_TRUE(kv::GetTabStop(f.baseEdit));  // a base edit keeps its tab stop
  EXPECT_TRUE(f.date->GetReadOnly());
  EXPECT_FALSE(kv::GetTabStop(f.date));
  EXPECT_TRUE(f.search->GetReadOnly());
  EXPECT_FALSE(kv::GetTabStop(f.search));
  // The search edit also loses its list and its button, which would otherwise remain a way to pick
  // a value.
  EXPECT_FALSE(f.search->GetShowList());
  EXPECT_FALSE(f.search->GetButtonDisp());
  EXPECT_FALSE(f.search->GetButtonUse());
  EXPECT_TRUE(f.baseMemo->GetReadOnly());
  EXPECT_EQ(f.baseMemo->GetReadOnlyColor(), 0xEBEBEBu);
  // It was right-aligned before the call, so locking has set it to the left; the plain memo with
  // Tag 0 goes the other way, to the right.
  EXPECT_EQ(f.baseMemo->GetAlignment(), taLeftJustify);
  EXPECT_FALSE(kv::GetTabStop(f.baseMemo));
  EXPECT_TRUE(f.memo->isReadOnly());
  EXPECT_EQ(f.memo->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_TRUE(f.rich->isReadOnly());
  EXPECT_EQ(Base(f.rich), kv::toQColor(0xEBEBEB));
  EXPECT_FALSE(f.combo->isEnabled());
  EXPECT_TRUE(f.speed->isHidden());
  EXPECT_TRUE(f.speed2->isHidden());
  EXPECT_TRUE(f.upDown->isHidden());

  // Untouched: derived classes, push buttons, and the inner boxes of combo and spin boxes.
  EXPECT_FALSE(f.derivedBase->GetReadOnly());
  // Locking goes by exact class, so a box derived from a listed class stays open.
  EXPECT_FALSE(f.derivedEdit->isReadOnly());
  EXPECT_TRUE(f.bitBtn->isVisible() && f.bitBtn->isEnabled());
  EXPECT_TRUE(f.bitBtn2->isVisible() && f.bitBtn2->GetEnabled());
  EXPECT_FALSE(f.plainCombo->lineEdit()->isReadOnly());
  EXPECT_FALSE(f.spin->findChild<QLineEdit*>()->isReadOnly());

  // Null gives false, while a label, which has no input to close, still gives true.
  EXPECT_FALSE(LockInputControl(nullptr));
  EXPECT_TRUE(LockInputControl(f.label));
}

TEST(UnlockFormInputs, OpensEveryInputAgainAndEmptiesOnlyWhenAsked) {
  Form f;
  LockFormInputs(&f.window);
  // These three changes are made after the lock, and unlocking undoes them as well: it does not
  // remember earlier states but enables, shows and unflattens whatever it finds.
  f.bitBtn2->SetEnabled(false);
  f.speed->SetFlat(true);
  f.label->hide();
  UnlockFormInputs(&f.window, false);

  EXPECT_FALSE(f.edit->isReadOnly());
  // The colour becomes the system's window colour, not a saved earlier one.
  EXPECT_EQ(Base(f.edit), kv::toQColor(clWindow));
  EXPECT_TRUE(kv::GetTabStop(f.edit));
  EXPECT_FALSE(f.baseEdit->GetReadOnly());
  EXPECT_FALSE(f.date->GetReadOnly());
  EXPECT_TRUE(kv::GetTabStop(f.date));
  EXPECT_FALSE(f.search->GetReadOnly());
  EXPECT_TRUE(f.search->GetShowList() && f.search->GetButtonDisp() && f.search->GetButtonUse());
  EXPECT_FALSE(f.baseMemo->GetReadOnly());
  EXPECT_FALSE(f.memo->isReadOnly());
  EXPECT_FALSE(f.rich->isReadOnly());
  EXPECT_TRUE(f.combo->isEnabled());
  EXPECT_TRUE(f.speed->isVisible());
  EXPECT_FALSE(f.speed->GetFlat());
  EXPECT_TRUE(f.speed2->isVisible() && f.upDown->isVisible() && f.label->isVisible());
  EXPECT_TRUE(f.bitBtn2->GetEnabled());

  // Texts stay, except the combo box's, and the picture goes, whatever Clear says.
  EXPECT_EQ(f.edit->text(), QStringLiteral("1,234"));
  EXPECT_EQ(f.baseEdit->text(), QStringLiteral("abc"));
  EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("memo"));
  // The form selected entry 1; after unlocking nothing is selected, even though emptying was not
  // asked for.
  EXPECT_EQ(f.combo->GetItemIndex(), -1);
  EXPECT_EQ(f.combo->GetText(), QString());
  EXPECT_TRUE(f.image->GetPicture().IsEmpty());

  // The second call works on a window that is already open, so the only difference it can show is
  // the emptying.
  UnlockFormInputs(&f.window, true);
  for (QString text : {f.edit->text(), f.baseEdit->text(), f.search->GetText(), f.memo->toPlainText(),
                       f.rich->toPlainText(), f.baseMemo->toPlainText()})
    EXPECT_EQ(text, QString());
  EXPECT_EQ(f.date->text(), QStringLiteral("2024/01/02"));  // a date edit is never emptied
  // The derived base edit and the editable combo box's inner text are passed over by the emptying
  // too.
  EXPECT_EQ(f.derivedBase->text(), QStringLiteral("abc"));
  EXPECT_EQ(f.plainCombo->currentText(), QStringLiteral("inner"));
}

// Looks only at the direct children of the panel, so the edit inside the nested widget keeps its
// "1". Unlike UnlockFormInputs, it does empty a date edit.
TEST(ClearPanelEdits, EmptiesTheDirectTextBoxesOnly) {
  QWidget panel;
  auto* base = new TBaseEdit(&panel);
  auto* date = new TDateEdit(&panel);
  auto* memo = new TBaseMemo(&panel);
  auto* search = new XyxSrchItemEdit(&panel);
  auto* label = new QLabel(QStringLiteral("見出し"), &panel);
  auto* nested = new QWidget(&panel);
  auto* inner = new TBaseEdit(nested);
  for (QLineEdit* e : std::initializer_list<QLineEdit*>{base, date, search, inner}) e->setText(QStringLiteral("1"));
  memo->setPlainText(QStringLiteral("m"));
  EXPECT_TRUE(ClearPanelEdits(&panel));
  // The joined text is empty only if each of the four boxes is, so one comparison covers them all.
  EXPECT_EQ(base->text() + date->text() + search->text() + memo->toPlainText(), QString());
  EXPECT_EQ(inner->text(), QStringLiteral("1"));
  EXPECT_EQ(label->text(), QStringLiteral("見出し"));
  EXPECT_FALSE(ClearPanelEdits(nullptr));
}

TEST(SetFormControlsEnabled, ChangesOnlyTheListedKinds) {
  Form f;
  auto* radio = new QRadioButton(&f.window);
  auto* radioGroup = new TRadioGroup2(&f.window);
  radioGroup->SetItems({QStringLiteral("甲"), QStringLiteral("乙")});
  auto* list = new TListView2(&f.window);
  auto* group = new TGroupBox2(&f.window);
  auto* inGroup = new QLineEdit(group);
  for (QWidget* w : std::initializer_list<QWidget*>{radio, radioGroup, list, group}) w->show();

  // Derived edits are in this list, in contrast to locking, which goes by exact class. The edit
  // inside the group box is here as well, while date, search and memo boxes are among the kept
  // ones.
  const std::vector<QWidget*> changed = {f.label, radio,     radioGroup, f.combo, f.baseEdit, f.derivedBase,
                                         f.edit,  f.derivedEdit, f.bitBtn, list,    group,      inGroup,
                                         f.bitBtn2};
  const std::vector<QWidget*> kept = {f.date, f.search, f.memo,   f.baseMemo, f.rich,      f.grid,
                                      f.spin, f.speed,  f.speed2, f.image,    f.plainCombo, f.upDown};
  {
    // The guard disables the controls when constructed and enables them again at the end of the
    // block, so the checks of the disabled state have to stand inside it.
    clsControlEnabled guard(&f.window, false);
    for (QWidget* w : changed) EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : kept) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    // TBitBtn2 has an enabled state of its own that has to agree with the widget's.
    EXPECT_FALSE(f.bitBtn2->GetEnabled());
    // Inner widgets are never changed on their own.
    EXPECT_FALSE(f.plainCombo->lineEdit()->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_FALSE(f.spin->findChild<QLineEdit*>()->testAttribute(Qt::WA_ForceDisabled));
    // A child of a disabled group reports isEnabled false in any case. WA_ForceDisabled marks a
    // widget that was disabled by its own setEnabled call, so it tells the two apart.
    EXPECT_FALSE(radioGroup->Button(0)->testAttribute(Qt::WA_ForceDisabled));
  }
  for (QWidget* w : changed) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();

  // The guard restores when the scope is left by an exception.
  try {
    clsControlEnabled guard(&f.window, false);
    EXPECT_FALSE(f.edit->isEnabled());
    // Unwinding destroys the guard before the handler runs, so the controls are usable again by
    // the time the error is handled.
    throw std::runtime_error("印刷に失敗しました");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(f.edit->isEnabled());
  EXPECT_TRUE(f.bitBtn2->GetEnabled());
  EXPECT_FALSE(SetFormControlsEnabled(nullptr, true));
}

// The window is deleted while the guard still lives, and the guard's destructor runs only at the
// end of the test. There is no EXPECT because the point is that this destructor leaves the deleted
// window alone; touching it would be undefined behaviour.
TEST(SetFormControlsEnabled, TheGuardOutlivingItsWindowDoesNothing) {
  auto* window = new QWidget;
  new QLineEdit(window);
  clsControlEnabled guard(window, false);
  delete window;
}

}  // namespace
