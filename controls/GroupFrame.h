#pragma once

// kv::GroupFrame: the flat look shared by TGroupBox2 and TRadioGroup2.
// The control is filled with Color; a one-pixel frame in BorderColor (or
// DisableBorderColor while disabled) starts H/2 + 2 pixels below the top,
// H being the caption's text height; the caption is drawn at
// (6, frame top - H/2) on a Color background, so it interrupts the frame's
// top line, in the font colour (or DisableFontColor while disabled).

#include "Graphics.h"

#include <QGroupBox>

namespace kv {

class GroupFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupFrame(QWidget* parent = nullptr);

  bool GetEnabled() const { return isEnabled(); }
  void SetEnabled(bool value);

  QString GetCaption() const { return title(); }
  void SetCaption(const QString& caption);

  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  TColor GetDisableBorderColor() const { return disableBorderColor_; }
  void SetDisableBorderColor(TColor value);
  TColor GetDisableFontColor() const { return disableFontColor_; }
  void SetDisableFontColor(TColor value);

  const VclFont& GetFont() const { return font_; }
  void SetFont(const VclFont& font);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  virtual void FontChanged() {}
  // The caption's text height with the control's font.
  int CaptionHeight() const;

 private:
  TColor color_ = clBtnFace;
  TColor borderColor_ = clSilver;
  TColor disableBorderColor_ = clSilver;
  TColor disableFontColor_ = clGray;
  VclFont font_;
};

}  // namespace kv
