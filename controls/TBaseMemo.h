#pragma once

// TBaseMemo: the multi-line text box with the colour states of the input
// controls. It draws its own one-pixel frame, takes its background from the
// state (read-only, focused, not focused) and keeps the text inset by its
// margins (3 pixels on each side). The text alignment switches between an
// editable and a read-only setting.
//
// Use SetReadOnly (not QPlainTextEdit::setReadOnly) so that colour and
// alignment follow the state. Pastes go through kv::PlainTextMemo's one
// paste: the clipboard read once, its text inserted as plain text.

#include "Component.h"
#include "Graphics.h"

#include "PlainTextMemo.h"

#include <QMargins>

class TBaseMemo : public kv::PlainTextMemo {
  Q_OBJECT
 public:
  explicit TBaseMemo(QWidget* parent = nullptr);

  bool GetBeBorder() const { return beBorder_; }
  void SetBeBorder(bool value);
  bool GetReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value);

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
  // Kept for the house style; the memo's painting does not use it.
  TColor GetDisableFontColor() const { return disableFontColor_; }
  void SetDisableFontColor(TColor value);

  TAlignment GetAlignmentEdit() const { return alignmentEdit_; }
  void SetAlignmentEdit(TAlignment value);
  TAlignment GetAlignmentReadOnly() const { return alignmentReadOnly_; }
  // Only stored: takes effect at the next SetReadOnly or SetAlignmentEdit.
  void SetAlignmentReadOnly(TAlignment value);
  // The alignment the text has now.
  TAlignment GetAlignment() const { return alignment_; }

  // The control colour: the last state colour applied.
  TColor GetColor() const { return color_; }

  QMargins GetMargins() const { return margins_; }
  void SetMargins(const QMargins& margins);

  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& font);

  // ReadOnlyColor when read-only, else EnterColor with the focus, else ExitColor.
  virtual TColor GetStateColor() const;
  // Places the text area inside the margins.
  virtual void UpdateEditRect();

  const TNotifyEvent& GetOnEnter() const { return onEnter_; }
  void SetOnEnter(TNotifyEvent handler) { onEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnExit() const { return onExit_; }
  void SetOnExit(TNotifyEvent handler) { onExit_ = std::move(handler); }
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  TColor FrameColor() const;
  void ApplyState();
  void Repaint();

  bool beBorder_ = true;
  TColor borderColor_ = 0x808080;
  TColor enterColor_ = 0xFFFFFF;
  TColor exitColor_ = 0xFFFFFF;
  TColor readOnlyColor_ = 0xC0C0C0;
  TColor readOnlyBorderColor_ = 0x808080;
  TColor disableBorderColor_ = 0x000000;
  TColor disableFontColor_ = 0x808080;
  TAlignment alignmentEdit_ = taLeftJustify;
  TAlignment alignmentReadOnly_ = taLeftJustify;
  TAlignment alignment_ = taLeftJustify;
  TColor color_ = 0xFFFFFF;
  QMargins margins_{3, 3, 3, 3};
  kv::VclFont font_;
  TNotifyEvent onEnter_, onExit_, onChange_;
};
