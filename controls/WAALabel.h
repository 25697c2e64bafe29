#pragma once

// TWAALabel: a label drawn smoothly through GdiCanvas, with a translucent
// background and frame and translucent text.
//
// Painting: the background is filled with Color, a one-pixel frame in
// BorderColor is drawn when BorderStyle is not bsNone (the caption then
// keeps 2 pixels inside), and the caption goes to its aligned position
// shifted by (dX, dY), in the regular style of Font's face with Font's size
// in points as pixels, in black. With AlphaBlend the background and frame
// have alpha 255 - AlphaBlendValue, with StrAlphaBlend the text has alpha
// 255 - StrAlphaBlendValue; what lies below the label shows through.
// IsQuantum, DragMove and DragWidth are kept for the windows and do not
// change the painting.

#include <QWidget>

#include "Graphics.h"
#include "LabelEvents.h"
#include "LabelTypes.h"

class TWAALabel : public QWidget, public kv::LabelEvents {
  Q_OBJECT
 public:
  explicit TWAALabel(QWidget* parent = nullptr);

  bool GetAlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool value);
  int GetAlphaBlendValue() const { return alphaBlendValue_; }
  // 0 to 255; other values are ignored.
  void SetAlphaBlendValue(int value);
  bool GetStrAlphaBlend() const { return strAlphaBlend_; }
  void SetStrAlphaBlend(bool value);
  int GetStrAlphaBlendValue() const { return strAlphaBlendValue_; }
  // 0 to 255; other values are ignored.
  void SetStrAlphaBlendValue(int value);
  int GetdX() const { return dX_; }
  void SetdX(int value);
  int GetdY() const { return dY_; }
  void SetdY(int value);
  TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  bool GetIsQuantum() const { return isQuantum_; }
  void SetIsQuantum(bool value);
  bool GetDragMove() const { return dragMove_; }
  void SetDragMove(bool value);
  bool DragWidth = false;

  const QString& GetCaption() const { return caption_; }
  void SetCaption(const QString& value);
  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout value);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 0;
  bool strAlphaBlend_ = false;
  int strAlphaBlendValue_ = 0;
  int dX_ = 0;
  int dY_ = 0;
  TFormBorderStyle borderStyle_ = bsNone;
  TColor borderColor_ = clBlack;
  bool isQuantum_ = false;
  bool dragMove_ = false;
  QString caption_;
  kv::VclFont font_;
  TColor color_ = clBtnFace;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
};
