#pragma once

// TLine: draws one line in the control's Color with a pen of width
// Thickness and style Style: a diagonal corner to corner (lmNormal, from the
// top-left to the bottom-right unless flipped), a vertical line at
// x = Thickness / 2 (lmVertical) or a horizontal line at y = Height / 2
// (lmHorizontal).

#include "Graphics.h"

#include <QWidget>

enum TLMode { lmNormal, lmVertical, lmHorizontal };

class TLine : public QWidget {
  Q_OBJECT
 public:
  explicit TLine(QWidget* parent = nullptr) : QWidget(parent) {}

  int GetThickness() const { return thickness_; }
  void SetThickness(int value);
  TPenStyle GetStyle() const { return style_; }
  void SetStyle(TPenStyle value);
  TLMode GetLineMode() const { return lineMode_; }
  void SetLineMode(TLMode value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);

  // Mirror the diagonal of lmNormal.
  bool FlipHorizontal = false;
  bool FlipVertical = false;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int thickness_ = 1;
  TPenStyle style_ = psSolid;
  TLMode lineMode_ = lmNormal;
  TColor color_ = clBlack;
};
