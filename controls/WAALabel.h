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

#include "AlphaLabelBase.h"

class TWAALabel : public kv::AlphaLabelBase {
  Q_OBJECT
 public:
  explicit TWAALabel(QWidget* parent = nullptr);

  int GetStrAlphaBlendValue() const { return strAlphaBlendValue_; }
  // 0 to 255; other values are ignored.
  void SetStrAlphaBlendValue(int value);
  bool GetIsQuantum() const { return isQuantum_; }
  void SetIsQuantum(bool value);
  bool GetDragMove() const { return dragMove_; }
  void SetDragMove(bool value);
  bool DragWidth = false;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int strAlphaBlendValue_ = 0;
  bool isQuantum_ = false;
  bool dragMove_ = false;
};
