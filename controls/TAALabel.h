#pragma once

// TAALabel: a label painted through a picture of its own, which is put on
// the screen either copied or faded over black.
//
// Painting: the label's area is made black; the picture is filled with
// Color, gets a one-pixel frame in BorderColor when BorderStyle is not
// bsNone (the caption then keeps 2 pixels inside), and the caption at its
// aligned position shifted by (dX, dY). Without AlphaBlend the picture holds
// the caption on a Color background and is copied. With AlphaBlend the
// picture is drawn at AlphaBlendValue / 255 over the black: with
// StrAlphaBlend the caption is inside the picture and fades with it,
// without it the caption is drawn afterwards on top, unfaded and without a
// background. The frame is drawn once more on top. The windows slide
// titles into place by stepping dY.

#include <QImage>
#include <QWidget>

#include "Graphics.h"
#include "LabelEvents.h"
#include "LabelTypes.h"

namespace kv {
class Canvas;
}

class TAALabel : public QWidget, public kv::LabelEvents {
  Q_OBJECT
 public:
  explicit TAALabel(QWidget* parent = nullptr);

  bool GetAlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool value);
  int GetAlphaBlendValue() const { return alphaBlendValue_; }
  // 0 (black) to 255 (the picture as it is); other values are ignored.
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
  void DrawFrame(kv::Canvas& canvas) const;

  bool alphaBlend_ = false;
  int alphaBlendValue_ = 0;
  bool strAlphaBlend_ = false;
  int dX_ = 0;
  int dY_ = 0;
  TFormBorderStyle borderStyle_ = bsNone;
  TColor borderColor_ = clBlack;
  QString caption_;
  kv::VclFont font_;
  TColor color_ = clBtnFace;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  QImage offscreen_;
};
