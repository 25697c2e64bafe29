#pragma once

// TEditAlignment: a plain one-line edit with a flat frame. Its Alignment can
// change while the box is shown; with BorderStyle bsSingle a one-pixel frame
// in BorderColor stands at the outer edge, with bsNone the box is flat.

#include "ControlTypes.h"
#include "Graphics.h"

#include <QLineEdit>

class TEditAlignment : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEditAlignment(QWidget* parent = nullptr);

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TAlignment alignment_ = taLeftJustify;
  TColor borderColor_ = 0x808080;
  TBorderStyle borderStyle_ = bsSingle;
  TColor color_ = clWhite;
};
