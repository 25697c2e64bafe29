#pragma once

// kv::StateLineEdit: the common base of the library's one-line boxes (the
// base edit, the date edit, the incremental search edit). QLineEdit is only
// the machinery underneath; the box itself is not of the plain edit kind.
//
// What it gives every box:
//
// Colour states. Background: ReadOnlyColor when read-only, else EnterColor
//   with the focus, else ExitColor (GetStateColor, virtual). Frame:
//   DisableBorderColor when disabled, else ReadOnlyBorderColor when
//   read-only, else BorderColor. Text drawn by the box itself: DisableFontColor
//   when disabled (unless the box turns that off), else the font colour.
//
// Text rectangle. ComputeEditRect (virtual) gives the rectangle in client
//   pixels that the text line occupies; UpdateEditRect applies it and
//   repaints. It runs on every resize, font change, layout change and on
//   entering. EditRectByLayout is the rule the boxes share: left and right
//   inside the margins, top and bottom by Layout.
//
// Painting. Every paint draws the one-pixel frame and the state background.
//   While the box has the focus, QLineEdit paints text, caret and selection
//   on a transparent base, placed through text margins so that its text
//   stands where the box's own painting puts it. Without the focus the box
//   draws the text itself (PaintText): aligned inside the text rectangle,
//   moved by dx and dy, the password character repeated in place of the
//   text, a text wider than its room ended with "…" (a box of figures draws
//   it smaller or as "#" instead, SetFitsFigures); an empty box calls
//   PaintEmpty instead (the base edit's search icon).
//
// Key rule. Every typed character (keyboard and input-method commits) and
//   every pasted character is first put in the form the box takes it in
//   (InputChar, virtual: the number boxes' ASCII figures), then goes through
//   IsKeyAccepted (virtual); a refused character or paste is reported to
//   InputRefused (virtual). Control characters pass unless the box refuses
//   them (Enter while BlockReturnKey is set). OnKeyDown sees every key
//   first; OnKeyPress sees only accepted characters and may change or
//   discard them.
//
// Paste. Every way of pasting (the shortcut, the context menu, the middle
//   button, a program calling paste()) reads the clipboard text once, keeps
//   its first line, puts its characters in the box's form (InputChar) and
//   inserts it only when every character passes the key rule; a read-only
//   box ignores it. Dropping text on the box is off.
//   AfterPaste (virtual) follows an accepted paste.
//
// MaxLength limits typing and pasting only: texts the program writes
//   (setText, the number display of the base edit) are never cut. Use the
//   box's SetMaxLength, not QLineEdit::setMaxLength. Input beyond the room
//   the limit leaves (InputRoom, virtual) is cut to it, unless the box takes
//   input whole (TakesInputWhole, virtual): then all of it is refused and
//   reported to InputTooLong (virtual), and the text stays as it was.
//
// Entering and leaving. DoEnter and DoExit run when the focus moves between
//   controls (not when a menu pops up or the window loses activation): they
//   set the control colour, call EnterText/ExitText (virtual; the base edit's
//   number display), select the text (AutoSelect) and raise OnEnter/OnExit.

#include "Component.h"
#include "ControlTypes.h"
#include "Graphics.h"
#include "ImeMode.h"

#include <QLineEdit>
#include <QMargins>
#include <QRect>

class QClipboard;

namespace kv {

class Canvas;

class StateLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit StateLineEdit(QWidget* parent = nullptr);

  // --- colours ------------------------------------------------------------
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  TColor GetEnterColor() const { return enterColor_; }
  void SetEnterColor(TColor value);
  TColor GetExitColor() const { return exitColor_; }
  void SetExitColor(TColor value);
  TColor GetReadOnlyColor() const { return readOnlyColor_; }
  void SetReadOnlyColor(TColor value);
  TColor GetReadOnlyBorderColor() const { return readOnlyBorderColor_; }
  void SetReadOnlyBorderColor(TColor value);
  TColor GetDisableBorderColor() const { return disableBorderColor_; }
  void SetDisableBorderColor(TColor value);
  TColor GetDisableFontColor() const { return disableFontColor_; }
  void SetDisableFontColor(TColor value);
  // The control colour: the background chosen at the last state change.
  TColor GetColor() const { return color_; }
  // Background of the current state.
  virtual TColor GetStateColor() const;

  // --- frame, text placement ----------------------------------------------
  bool GetBeBorder() const { return beBorder_; }
  void SetBeBorder(bool value);
  int Getdx() const { return dx_; }
  void Setdx(int value);
  int Getdy() const { return dy_; }
  void Setdy(int value);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout value);
  TAlignment GetAlignmentReadOnly() const { return alignmentReadOnly_; }
  // Stored and repainted; the focused text takes it at the next change of
  // ReadOnly or of the editable alignment.
  void SetAlignmentReadOnly(TAlignment value);
  // The horizontal alignment the text has now.
  TAlignment GetAlignment() const { return alignment_; }
  // The margins the text rectangle keeps from the client edges (3 each).
  QMargins GetMargins() const { return margins_; }
  void SetMargins(const QMargins& value);
  const VclFont& GetFont() const { return font_; }
  void SetFont(const VclFont& font);
  // The text rectangle in client pixels.
  QRect GetEditRect() const { return editRect_; }
  // Recomputes the text rectangle, applies it and repaints.
  void UpdateEditRect();

  // --- state ---------------------------------------------------------------
  bool GetReadOnly() const { return isReadOnly(); }
  virtual void SetReadOnly(bool value);
  bool GetBlockReturnKey() const { return blockReturnKey_; }
  void SetBlockReturnKey(bool value) { blockReturnKey_ = value; }
  // Most characters typing and pasting may leave in the box; 0 = no limit.
  int GetMaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value < 0 ? 0 : value; }
  TEditCharCase GetCharCase() const { return charCase_; }
  // Converts the present text and recomputes the text rectangle.
  void SetCharCase(TEditCharCase value);
  TImeMode GetImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode value);
  bool GetAutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  // A non-null character hides the text: the box draws it once per
  // character, and while focused the text is shown as password dots.
  QChar GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(QChar value);

  // A box of figures (an amount, a total) draws its text without the focus
  // as a figure cell does (kv::FitFigure): whole, else smaller down to 70 %
  // of its font, else "#", never cut with "…". Other boxes end a text wider
  // than their room with "…".
  bool GetFitsFigures() const { return fitsFigures_; }
  void SetFitsFigures(bool value);
  // What the box drew as its text without the focus, and at what scale of
  // its font: tests read the drawn text there.
  using TTextDrawnEvent = std::function<void(const QString& drawn, double scale)>;
  void SetOnTextDrawn(TTextDrawnEvent handler) { onTextDrawn_ = std::move(handler); }

  // The text without leading and trailing characters at or below U+0020.
  QString GetTrimText() const;
  bool IsEmpty() const { return GetTrimText().isEmpty(); }
  void ClearText() { setText(QString()); }

  // The filtered paste from the clipboard (hides QLineEdit::paste).
  void paste();

  // --- events ----------------------------------------------------------------
  const TNotifyEvent& GetOnEnter() const { return onEnter_; }
  void SetOnEnter(TNotifyEvent handler) { onEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnExit() const { return onExit_; }
  void SetOnExit(TNotifyEvent handler) { onExit_ = std::move(handler); }
  // Every change of the text, also the ones the box makes itself.
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }
  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent handler) { onDblClick_ = std::move(handler); }
  const TKeyEvent& GetOnKeyDown() const { return onKeyDown_; }
  void SetOnKeyDown(TKeyEvent handler) { onKeyDown_ = std::move(handler); }
  const TKeyEvent& GetOnKeyUp() const { return onKeyUp_; }
  void SetOnKeyUp(TKeyEvent handler) { onKeyUp_ = std::move(handler); }
  const TKeyPressEvent& GetOnKeyPress() const { return onKeyPress_; }
  void SetOnKeyPress(TKeyPressEvent handler) { onKeyPress_ = std::move(handler); }
  const TMouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(TMouseEvent handler) { onMouseDown_ = std::move(handler); }
  const TMouseEvent& GetOnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(TMouseEvent handler) { onMouseUp_ = std::move(handler); }
  const TMouseMoveEvent& GetOnMouseMove() const { return onMouseMove_; }
  void SetOnMouseMove(TMouseMoveEvent handler) { onMouseMove_ = std::move(handler); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // The text rectangle for the present size, font and layout.
  virtual QRect ComputeEditRect() const;
  // Left and right inside the margins; top and bottom by Layout (the base
  // edit's rule; `borderInset` moves a top-laid text 1 pixel in while the
  // frame is drawn).
  QRect EditRectByLayout(bool borderInset) const;
  // Height of a text line in the box's font; an empty text is measured on "剛".
  int TextLineHeight(const QString& text) const;

  // The form a typed or pasted character goes into the box in (the
  // character itself unless a box says otherwise).
  virtual QChar InputChar(QChar c) const { return c; }
  // Whether a typed or pasted character may go into the box.
  virtual bool IsKeyAccepted(QChar c) const;
  // A typed character, or a paste, that the key rule refused (nothing by
  // default).
  virtual void InputRefused() {}
  virtual void AfterPaste() {}
  // The most characters typing and pasting may leave in the box; 0 = no
  // limit (MaxLength unless a box says otherwise).
  virtual int InputLimit() const { return maxLength_; }
  // Whether a typed, committed or pasted text that does not fit the room
  // is refused whole rather than cut to it (false by default).
  virtual bool TakesInputWhole() const { return false; }
  // Input refused whole for want of room (nothing by default).
  virtual void InputTooLong() {}
  // Number display rewrites of the base edit.
  virtual void EnterText() {}
  virtual void ExitText() {}
  // Painting of an empty unfocused box (nothing by default).
  virtual void PaintEmpty(Canvas& canvas);
  // Whether a disabled box draws its text in DisableFontColor.
  virtual bool UsesDisableFontColor() const { return true; }
  // Whether a press of this button raises OnMouseDown.
  virtual bool RaisesMouseDown(Qt::MouseButton) const { return true; }

  // Sets the text as the program writes it: not cut to MaxLength, and only
  // when it differs (OnChange fires then).
  void RewriteText(const QString& text);
  // Puts the control colour and the focused text's alignment in line with
  // the read-only state.
  void ApplyReadOnlyState();
  // Sets the alignment the text has while editable.
  void SetEditAlignment(TAlignment value) { alignmentEdit_ = value; }
  // Gives the text this alignment now (own painting and focused text).
  void ApplyAlignment(TAlignment value);
  TAlignment EditAlignment() const { return alignmentEdit_; }
  void SetControlColor(TColor value) { color_ = value; }
  void Repaint() { update(); }

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  TColor FrameColor() const;
  void PaintText(Canvas& canvas);
  void ApplyTextMargins();
  void PasteFrom(int mode);
  // A typed character after the key rule, OnKeyPress and the case rule;
  // null when it is discarded.
  QChar TakeTypedChar(QChar c);
  // How many more characters typing or pasting may add.
  int Room() const;
  // `input` as far as the room holds it: cut to it, or, for a box that
  // takes input whole, emptied and reported (false) when it does not fit.
  bool FitToRoom(QString& input);
  QChar ApplyCase(QChar c) const;

  TColor borderColor_ = 0x808080;
  TColor enterColor_ = 0xFFFFFF;
  TColor exitColor_ = 0xFFFFFF;
  TColor readOnlyColor_ = 0xC0C0C0;
  TColor readOnlyBorderColor_ = clBtnShadow;
  TColor disableBorderColor_ = 0xC0C0C0;
  TColor disableFontColor_ = 0x808080;
  TColor color_ = 0xFFFFFF;
  bool beBorder_ = true;
  int dx_ = 0;
  int dy_ = 0;
  TTextLayout layout_ = tlCenter;
  TAlignment alignmentEdit_ = taLeftJustify;
  TAlignment alignmentReadOnly_ = taLeftJustify;
  TAlignment alignment_ = taLeftJustify;
  QMargins margins_{3, 3, 3, 3};
  VclFont font_;
  QRect editRect_;
  bool blockReturnKey_ = true;
  int maxLength_ = 0;
  TEditCharCase charCase_ = ecNormal;
  TImeMode imeMode_ = imDontCare;
  bool autoSelect_ = true;
  QChar passwordChar_;
  bool fitsFigures_ = false;
  TTextDrawnEvent onTextDrawn_;
  bool leftPressed_ = false;
  // Entered and not yet left (the focus may be away at a menu or in
  // another application meanwhile).
  bool entered_ = false;

  TNotifyEvent onEnter_, onExit_, onChange_, onClick_, onDblClick_;
  TKeyEvent onKeyDown_, onKeyUp_;
  TKeyPressEvent onKeyPress_;
  TMouseEvent onMouseDown_, onMouseUp_;
  TMouseMoveEvent onMouseMove_;
};

}  // namespace kv
