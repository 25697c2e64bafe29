/*
 * Gives input controls their house colours and fonts, recolours them as the focus comes and goes,
 * and switches them between locked and unlocked. The focus and locking routines choose a branch by
 * the control's exact class and then static_cast to it, so the test and the cast in a branch must
 * name matching classes. Locking a whole form and unlocking it walk the same kv::FormControls list
 * and treat one control at a time. No earlier state is recorded: unlocking and leaving write fixed
 * values, so a property changed on one side needs its counterpart on the other.
 */
#include "Kvcontroldef.h"

#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "ComboBox2.h"
#include "Component.h"
#include "ControlClasses.h"
#include "ImageBase.h"
#include "SpeedButton2.h"
#include "SpeedButtonBase.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TGroupBox2.h"
#include "TRadioGroup2.h"
#include "UnsetMarkers.h"
#include "XyxSrchItemEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextOption>
#include <cstdint>

using kv::ControlClass;
using kv::IsExactly;
using kv::IsKindOf;

namespace {

constexpr TColor kFormColor = 0xFEFEFE;
constexpr TColor kEnterColor = 0xAAFFFF;
constexpr TColor kFocusColor = 0x80FFFF;
constexpr TColor kExitColor = 0xFFFFFF;
constexpr TColor kReadOnlyColor = 0xEBEBEB;
constexpr TColor kBorderColor = 0x808080;
constexpr TColor kSelectColor = 0xA56110;

const QString& EditFontName() {
  static const QString name = QStringLiteral("ＭＳ Ｐゴシック");
  return name;
}

// The colours and layout every one-line box of the house style shares.
void StyleLineColors(kv::StateLineEdit* edit) {
  edit->SetEnterColor(kEnterColor);
  edit->SetExitColor(kExitColor);
  edit->SetReadOnlyColor(kReadOnlyColor);
  edit->SetBorderColor(kBorderColor);
  edit->SetLayout(tlCenter);
}

// The font is read, changed and written back, so attributes not named here keep the box's own
// values. With nameAndSize false only the colour changes.
void StyleLineFont(kv::StateLineEdit* edit, bool nameAndSize) {
  kv::VclFont font = edit->GetFont();
  if (nameAndSize) {
    font.name = EditFontName();
    font.SetSize(10);
  }
  font.color = clBlack;
  edit->SetFont(font);
}

// QPlainTextEdit has no alignment setter of its own, so the alignment goes through the document's
// default text option. Starting from the current option keeps its other settings, such as the wrap
// mode.
void SetMemoAlignment(QPlainTextEdit* memo, Qt::Alignment alignment) {
  QTextOption option = memo->document()->defaultTextOption();
  option.setAlignment(alignment);
  memo->document()->setDefaultTextOption(option);
}

// isVisible() is also false when a parent is hidden, so a control on a page that is not showing
// does not count as focusable.
bool CanFocus(const QWidget* w) { return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus; }

}  // namespace

bool StyleForm(QWidget* Form) {
  kv::SetControlColor(Form, kFormColor);
  return true;
}

bool StylePanel(QWidget* Panel) {
  kv::SetControlColor(Panel, kFormColor);
  return true;
}

bool StyleBaseEdit(TBaseEdit* Edit) {
  // Null counts as done and gives true, as in the other Style routines that take an edit or a
  // combo box.
  if (!Edit) return true;
  StyleLineFont(Edit, true);
  StyleLineColors(Edit);
  return true;
}

// Differs from StyleBaseEdit in keeping the box's font name and size, for boxes whose text is set
// differently on purpose.
bool StyleBaseEditColors(TBaseEdit* Edit) {
  if (!Edit) return true;
  StyleLineFont(Edit, false);
  StyleLineColors(Edit);
  return true;
}

bool IsNumberEdit(const TBaseEdit* Edit) { return Edit && Edit->IsNumberBox(); }

bool StyleNumberEdit(TBaseEdit* Edit) {
  // A box that already is a number box keeps the key filter it has; only other boxes are given
  // RealNumber.
  if (!Edit || IsNumberEdit(Edit)) return true;
  Edit->SetKeyFilter(TEditKeyFilter::RealNumber);
  return true;
}

bool StylePanelEdits(QWidget* Panel) {
  if (!Panel) return true;
  // Only direct children are visited: a box inside a panel nested in this one is not styled.
  for (QObject* child : Panel->children())
    if (IsKindOf(child, ControlClass::BaseEdit)) StyleBaseEdit(static_cast<TBaseEdit*>(child));
  return true;
}

bool StyleSearchEdit(XyxSrchItemEdit* Edit) {
  if (!Edit) return true;
  StyleLineFont(Edit, true);
  StyleLineColors(Edit);
  Edit->SetListColor(0xF0FBFF);
  Edit->SetSelectListColor(kSelectColor);
  kv::VclFont listFont = Edit->GetListFont();
  listFont.name = QStringLiteral("ＭＳ ゴシック");
  listFont.SetSize(9);
  Edit->SetListFont(listFont);
  Edit->SetListFontColor(clBlack);
  return true;
}

bool StyleDateEdit(TDateEdit* Edit) {
  if (!Edit) return true;
  StyleLineFont(Edit, true);
  StyleLineColors(Edit);
  Edit->SetErrorColor(0xD5D5FF);
  Edit->SetButtonUse(true);
  Edit->SetImeMode(imDisable);
  Edit->setFrame(false);
  return true;
}

// The font name is left as it is; only size and colour are replaced. The edit part and the list
// have separate colours, each with a selected variant, so a change of look has to be made in both
// groups.
bool StyleComboBox(TComboBox2* Box) {
  if (!Box) return true;
  kv::VclFont font = Box->GetFont();
  font.SetSize(9);
  font.color = clBlack;
  Box->SetFont(font);
  Box->SetItemHeight(17);
  Box->SetEnableColor(0xFFFFFF);
  Box->SetEditBoxColor(0xFFFFFF);
  Box->SetSelectedEditBoxColor(kSelectColor);
  Box->SetEditBoxFontColor(clBlack);
  Box->SetSelectedEditBoxFontColor(0xFFFFFF);
  Box->SetListColor(0xFFFFFF);
  Box->SetListFontColor(clBlack);
  Box->SetSelectedListColor(kSelectColor);
  Box->SetSelectedListFontColor(0xFFFFFF);
  return true;
}

// --- focus -------------------------------------------------------------------

bool kvControlDef::EnterControl(QWidget* Control) {
  if (!Control) return false;
  if (IsExactly(Control, ControlClass::Edit)) {
    auto* e = static_cast<QLineEdit*>(Control);
    if (!e->isReadOnly()) {
      // Right alignment marks a box as holding a whole number. Its separators are taken out for
      // editing, so "1,234" becomes "1234"; text that is not a whole number, such as "12.5",
      // leaves the box empty.
      if (e->alignment() & Qt::AlignRight) e->setText(kv::PlainIntegerText(e->text()));
      e->setFocus();
      kv::SetControlColor(e, kFocusColor);
      // Selection comes last because setText drops it; the next typed character then replaces the
      // whole value.
      e->selectAll();
    }
    return true;
  }
  if (IsExactly(Control, ControlClass::BaseEdit)) {
    auto* e = static_cast<TBaseEdit*>(Control);
    if (e->GetReadOnly()) return false;
    e->setFocus();
    return true;
  }
  if (IsExactly(Control, ControlClass::BaseMemo)) {
    auto* m = static_cast<TBaseMemo*>(Control);
    if (!m->GetReadOnly()) m->SetEnterColor(kEnterColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::Memo)) {
    auto* m = static_cast<QPlainTextEdit*>(Control);
    if (!m->isReadOnly()) {
      kv::SetControlColor(m, kEnterColor);
      // Tag 0 marks a memo as numeric, as it does in LockInputControl: "1,200" becomes "1200", and
      // text with letters or a line break becomes empty. Any other tag leaves the text alone.
      if (kv::GetTag(m) == 0) m->setPlainText(kv::PlainIntegerText(m->toPlainText()));
    }
    m->selectAll();
    return true;
  }
  if (IsExactly(Control, ControlClass::DateEdit)) {
    auto* d = static_cast<TDateEdit*>(Control);
    d->selectAll();
    d->setFocus();
    return true;
  }
  if (IsExactly(Control, ControlClass::RichEdit)) {
    auto* r = static_cast<QTextEdit*>(Control);
    if (!r->isReadOnly()) {
      kv::SetControlColor(r, kEnterColor);
      r->setFocus();
    }
    return true;
  }
  if (IsExactly(Control, ControlClass::SrchItemEdit)) {
    // The box shows its EnterColor once it has the focus.
    auto* s = static_cast<XyxSrchItemEdit*>(Control);
    if (!s->GetReadOnly()) s->setFocus();
    return true;
  }
  if (IsExactly(Control, ControlClass::ComboBox2)) {
    // Only the colour changes here; LeaveControl sets it back to kExitColor.
    static_cast<TComboBox2*>(Control)->SetEnableColor(kFocusColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::BitBtn2)) {
    if (CanFocus(Control)) Control->setFocus();
    return true;
  }
  return false;
}

// Takes back the colour given on entry. The read-only tests matter because a locked Edit, Memo or
// RichEdit carries kReadOnlyColor, which would otherwise turn white. DateEdit and BitBtn2 have no
// branch here and give false, although EnterControl deals with both.
bool kvControlDef::LeaveControl(QWidget* Control) {
  if (!Control) return false;
  if (IsExactly(Control, ControlClass::Edit)) {
    if (!static_cast<QLineEdit*>(Control)->isReadOnly()) kv::SetControlColor(Control, kExitColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::Memo)) {
    if (!static_cast<QPlainTextEdit*>(Control)->isReadOnly()) kv::SetControlColor(Control, kExitColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::RichEdit)) {
    if (!static_cast<QTextEdit*>(Control)->isReadOnly()) kv::SetControlColor(Control, kExitColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::SrchItemEdit)) return true;  // its ExitColor follows the focus
  if (IsExactly(Control, ControlClass::BaseEdit)) {
    auto* e = static_cast<TBaseEdit*>(Control);
    if (!e->GetReadOnly()) e->SetExitColor(kExitColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::BaseMemo)) {
    auto* m = static_cast<TBaseMemo*>(Control);
    if (!m->GetReadOnly()) m->SetExitColor(kExitColor);
    return true;
  }
  if (IsExactly(Control, ControlClass::ComboBox2)) {
    static_cast<TComboBox2*>(Control)->SetEnableColor(kExitColor);
    return true;
  }
  return false;
}

// True does not prove that the control has the focus: a disabled, hidden or unfocusable one is
// skipped and still gives true. False means null or an exception that was passed to
// kv::HandleAppException.
bool kvControlDef::TrySetFocus(QWidget* Control) {
  if (!Control) return false;
  try {
    if (CanFocus(Control)) Control->setFocus();
  } catch (...) {
    kv::HandleAppException();
    return false;
  }
  return true;
}

namespace kv {

// Built on the first call and shared by all callers from then on.
kvControlDef& ControlDef() {
  static kvControlDef instance;
  return instance;
}

// Rewrites a whole number without separators or leading zeros: "1,234" gives "1234" and "-0,050"
// gives "-50". Empty text, more than 32 characters, or any character other than digits, commas and
// a leading minus gives an empty text.
QString PlainIntegerText(const QString& text) {
  if (text.isEmpty() || text.size() > 32) return QString();
  QString copied;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u',') continue;
    // The minus is checked against its place in the source text, not in the copy, so ",-5" is
    // refused.
    if ((c >= u'0' && c <= u'9') || (c == u'-' && i == 0))
      copied += c;
    else
      return QString();
  }
  const bool negative = copied.startsWith(u'-');
  std::uint32_t value = 0;
  // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined. Long input
  // therefore still yields a number: "4294967301" gives 5.
  for (qsizetype i = negative ? 1 : 0; i < copied.size(); ++i)
    value = value * 10u + std::uint32_t(copied[i].unicode() - u'0');
  // Negation wraps as well: 5 becomes 4294967291, which the cast below turns into -5.
  if (negative) value = 0u - value;
  const auto result = static_cast<std::int32_t>(value);
  // A number equal to an unset marker is shown as empty text. The test sees the wrapped 32-bit
  // value, not the digits as typed.
  if (IsUnsetInt(result)) return QString();
  return QString::number(result);
}

}  // namespace kv

// --- locking -----------------------------------------------------------------

void UnlockInputControl(QObject* Component, bool Clear) {
  auto* w = qobject_cast<QWidget*>(Component);
  if (!w) return;
  if (IsExactly(w, ControlClass::Edit)) {
    auto* e = static_cast<QLineEdit*>(w);
    e->show();
    e->setEnabled(true);
    e->setReadOnly(false);
    kv::SetControlColor(e, clWindow);
    kv::SetTabStop(e, true);
    e->setFrame(true);
    if (Clear) e->clear();
  } else if (IsExactly(w, ControlClass::BaseEdit)) {
    auto* e = static_cast<TBaseEdit*>(w);
    e->show();
    e->setEnabled(true);
    e->SetReadOnly(false);
    kv::SetTabStop(e, true);
    if (Clear) e->ClearText();
  } else if (IsExactly(w, ControlClass::SrchItemEdit)) {
    auto* s = static_cast<XyxSrchItemEdit*>(w);
    s->show();
    s->setEnabled(true);
    s->SetReadOnly(false);
    kv::SetTabStop(s, true);
    s->SetButtonDisp(true);
    s->SetButtonUse(true);
    if (Clear) s->SetText(QString());
    s->SetShowList(true);
  } else if (IsExactly(w, ControlClass::BitBtn2)) {
    w->show();
    // This button is switched through its own SetEnabled, which needs the cast; the classes in the
    // next branch use the plain QWidget call.
    static_cast<TBitBtn2*>(w)->SetEnabled(true);
  } else if (IsExactly(w, ControlClass::BitBtn) || IsExactly(w, ControlClass::UpDown) ||
             IsExactly(w, ControlClass::SpeedButton2)) {
    w->show();
    w->setEnabled(true);
  } else if (IsExactly(w, ControlClass::SpeedButton)) {
    auto* b = static_cast<kv::SpeedButton*>(w);
    b->show();
    b->SetFlat(false);
    b->SetEnabled(true);
  } else if (IsExactly(w, ControlClass::DateEdit)) {
    auto* d = static_cast<TDateEdit*>(w);
    d->SetReadOnly(false);
    kv::SetTabStop(d, true);
  } else if (IsExactly(w, ControlClass::BaseMemo)) {
    auto* m = static_cast<TBaseMemo*>(w);
    m->SetReadOnly(false);
    m->SetExitColor(clWindow);
    if (Clear) m->clear();
    kv::SetTabStop(m, true);
    m->setEnabled(true);
    m->show();
  } else if (IsExactly(w, ControlClass::Memo)) {
    auto* m = static_cast<QPlainTextEdit*>(w);
    m->setReadOnly(false);
    kv::SetControlColor(m, clWindow);
    if (Clear) m->clear();
    kv::SetTabStop(m, true);
    // Takes back the right alignment that locking gives a memo with tag 0. It is done without
    // looking at the tag, so every unlocked Memo ends up left-aligned.
    SetMemoAlignment(m, Qt::AlignLeft);
    m->setEnabled(true);
    m->show();
  } else if (IsExactly(w, ControlClass::RichEdit)) {
    auto* r = static_cast<QTextEdit*>(w);
    r->setReadOnly(false);
    kv::SetControlColor(r, clWindow);
    if (Clear) r->clear();
    kv::SetTabStop(r, true);
    r->setEnabled(true);
    r->show();
  } else if (IsExactly(w, ControlClass::Label)) {
    w->show();
  } else if (IsExactly(w, ControlClass::Image)) {
    auto* image = static_cast<kv::ImageBase*>(w);
    image->GetPicture().Clear();
    image->update();
  } else if (IsExactly(w, ControlClass::ComboBox2)) {
    auto* c = static_cast<TComboBox2*>(w);
    c->SetEnabled(true);
    c->show();
    c->SetEnableColor(0xFFFFFF);
    kv::SetTabStop(c, true);
    // Index -1 stands for no selected entry. An editable box also holds typed text, which is
    // emptied separately below.
    c->SetItemIndex(-1);
    if (c->isEditable()) c->setEditText(QString());
  }
}

void UnlockFormInputs(QWidget* Form, bool Clear) {
  for (QWidget* w : kv::FormControls(Form)) UnlockInputControl(w, Clear);
}

// Text controls become read-only rather than disabled, so their content can still be selected and
// copied. Null gives false, but an object that is not a widget gives true untouched, so false for
// a real object means that an exception was caught. BitBtn, BitBtn2, Label and Image have no
// branch and stay as they are.
bool LockInputControl(QObject* Component) {
  if (!Component) return false;
  auto* w = qobject_cast<QWidget*>(Component);
  if (!w) return true;
  try {
    if (IsExactly(w, ControlClass::SrchItemEdit)) {
      auto* s = static_cast<XyxSrchItemEdit*>(w);
      s->SetReadOnly(true);
      kv::SetTabStop(s, false);
      // The list and the button are switched off one by one, and UnlockInputControl switches each
      // on again; a switch added here needs its partner there.
      s->SetShowList(false);
      s->SetButtonDisp(false);
      s->SetButtonUse(false);
    } else if (IsExactly(w, ControlClass::Edit)) {
      auto* e = static_cast<QLineEdit*>(w);
      kv::SetControlColor(e, kReadOnlyColor);
      e->setReadOnly(true);
      // A read-only QLineEdit can still be reached with Tab, so it is taken out of the tab order
      // separately.
      kv::SetTabStop(e, false);
    } else if (IsExactly(w, ControlClass::DateEdit)) {
      auto* d = static_cast<TDateEdit*>(w);
      d->SetReadOnly(true);
      kv::SetTabStop(d, false);
    } else if (IsExactly(w, ControlClass::BaseMemo)) {
      // The read-only alignment is set first, so that it applies now.
      auto* m = static_cast<TBaseMemo*>(w);
      m->SetReadOnlyColor(kReadOnlyColor);
      m->SetAlignmentReadOnly(taLeftJustify);
      m->SetReadOnly(true);
      kv::SetTabStop(m, false);
    } else if (IsExactly(w, ControlClass::Memo)) {
      auto* m = static_cast<QPlainTextEdit*>(w);
      kv::SetControlColor(m, kReadOnlyColor);
      m->setReadOnly(true);
      kv::SetTabStop(m, false);
      // A numeric memo, known by tag 0, is right-aligned while it is only shown; unlocking aligns
      // it left for typing.
      if (kv::GetTag(m) == 0) SetMemoAlignment(m, Qt::AlignRight);
    } else if (IsExactly(w, ControlClass::RichEdit)) {
      auto* r = static_cast<QTextEdit*>(w);
      kv::SetControlColor(r, kReadOnlyColor);
      r->setReadOnly(true);
      kv::SetTabStop(r, false);
    } else if (IsExactly(w, ControlClass::ComboBox2)) {
      // Qt's combo box has no read-only state, so it is disabled instead.
      static_cast<TComboBox2*>(w)->SetEnabled(false);
    } else if (IsExactly(w, ControlClass::SpeedButton) || IsExactly(w, ControlClass::SpeedButton2) ||
               IsExactly(w, ControlClass::UpDown)) {
      // These are hidden rather than disabled; the show() in UnlockInputControl brings them back.
      w->hide();
    } else if (IsExactly(w, ControlClass::BaseEdit)) {
      static_cast<TBaseEdit*>(w)->SetReadOnly(true);
    }
  } catch (...) {
    kv::HandleAppException();
    return false;
  }
  return true;
}

void LockFormInputs(QWidget* Form) {
  // The result is ignored on purpose of completeness: after a failure on one control the remaining
  // ones are still locked.
  for (QWidget* w : kv::FormControls(Form)) LockInputControl(w);
}

// Empties the direct children only, not boxes in nested panels. qobject_cast also matches derived
// classes, unlike the exact class tests used for locking. An exception ends the loop, so the
// children after that point keep their text, and the result is false.
bool ClearPanelEdits(QWidget* Panel) {
  if (!Panel) return false;
  try {
    for (QObject* child : Panel->children()) {
      if (auto* line = qobject_cast<QLineEdit*>(child))
        line->setText(QString());
      else if (auto* plain = qobject_cast<QPlainTextEdit*>(child))
        plain->clear();
      else if (auto* rich = qobject_cast<QTextEdit*>(child))
        rich->clear();
    }
  } catch (...) {
    kv::HandleAppException();
    return false;
  }
  return true;
}

bool SetFormControlsEnabled(QWidget* Form, bool Enabled) {
  if (!Form) return false;
  // A control that is of none of these kinds keeps its enabled state.
  static const ControlClass kKinds[] = {
      ControlClass::Label,    ControlClass::RadioButton, ControlClass::RadioGroup, ControlClass::ComboBox2,
      ControlClass::BaseEdit, ControlClass::Edit,        ControlClass::BitBtn,     ControlClass::ListView,
      ControlClass::GroupBox2, ControlClass::BitBtn2,
  };
  for (QWidget* w : kv::FormControls(Form)) {
    for (ControlClass kind : kKinds) {
      if (!IsKindOf(w, kind)) continue;
      // QWidget::setEnabled is not virtual, so classes with a SetEnabled of their own must be cast
      // and called through it.
      if (kind == ControlClass::BitBtn2)
        static_cast<TBitBtn2*>(w)->SetEnabled(Enabled);
      else if (kind == ControlClass::ComboBox2)
        static_cast<TComboBox2*>(w)->SetEnabled(Enabled);
      else if (kind == ControlClass::RadioGroup || kind == ControlClass::GroupBox2)
        static_cast<kv::GroupFrame*>(w)->SetEnabled(Enabled);
      else
        w->setEnabled(Enabled);
      // The first matching kind decides and the control is switched once, so the order of kKinds
      // matters for a control that is of several kinds.
      break;
    }
  }
  return true;
}

clsControlEnabled::clsControlEnabled(QWidget* Form, bool Enabled) : form_(Form), enabled_(Enabled) {
  SetFormControlsEnabled(form_, enabled_);
}

// Writes the opposite of the constructor's value instead of the former states. After
// clsControlEnabled(form, false), a listed control that was already disabled ends up enabled, and
// an inner object of this kind enables the form while an outer one still exists.
clsControlEnabled::~clsControlEnabled() {
  if (form_) SetFormControlsEnabled(form_, !enabled_);
}
