#pragma once

// What the two translucent labels share (TAALabel, TWAALabel): the caption,
// font, colour and alignment of a label, the translucency switches of the
// background and of the text, the text offsets dX and dY, the optional
// one-pixel frame and the mouse events. Every setter repaints the label;
// each label draws them in its own way.

#include <QWidget>

#include "Graphics.h"
#include "LabelEvents.h"
#include "LabelTypes.h"

namespace kv {

class AlphaLabelBase : public QWidget, public LabelEvents {
  Q_OBJECT
 public:
  bool GetAlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool value);
  int GetAlphaBlendValue() const { return alphaBlendValue_; }
  // 0 to 255; other values are ignored.
  void SetAlphaBlendValue(int value);
  bool GetStrAlphaBlend() const { return strAlphaBlend_; }
  void SetStrAlphaBlend(bool value);
  int GetdX() const { return dX_; }
  void SetdX(int value);
  int GetdY() const { return dY_; }
  void SetdY(int value);
  TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);

  const QString& GetCaption() const { return caption_; }
  void SetCaption(const QString& value);
  const VclFont& GetFont() const { return font_; }
  void SetFont(const VclFont& value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout value);

 protected:
  explicit AlphaLabelBase(QWidget* parent);

  bool event(QEvent* e) override;

  // Whether a frame is drawn, and the caption's room inside it (2 pixels
  // with a frame, else 0).
  bool Framed() const { return borderStyle_ != bsNone; }
  int CaptionMargin() const { return Framed() ? 2 : 0; }
  // Where a caption of this size starts: aligned within the label, then
  // shifted by (dX, dY).
  QPoint CaptionAt(int textWidth, int textHeight) const;

  // Stores a value and repaints the label.
  template <class T>
  void Store(T& field, const T& value) {
    field = value;
    update();
  }
  // Stores a value from 0 to 255 and repaints; any other value is ignored.
  void StoreByte(int& field, int value);

 private:
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 0;
  bool strAlphaBlend_ = false;
  int dX_ = 0;
  int dY_ = 0;
  TFormBorderStyle borderStyle_ = bsNone;
  TColor borderColor_ = clBlack;
  QString caption_;
  VclFont font_;
  TColor color_ = clBtnFace;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
};

}  // namespace kv
