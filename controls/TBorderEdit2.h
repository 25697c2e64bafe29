#pragma once

// TBorderEdit2: an editable combo box drawn as a flat framed box: its Color
// inside a one-pixel frame in BorderColor, no drop button. With
// DispSrchIcon, an empty box without the focus shows Bitmap at its right end
// (1 pixel from the edge, vertically centred, the picture's bottom-left
// colour transparent).

#include "Component.h"
#include "ControlTypes.h"
#include "Graphics.h"

#include <QComboBox>
#include <QImage>

class TBorderEdit2 : public QComboBox {
  Q_OBJECT
 public:
  explicit TBorderEdit2(QWidget* parent = nullptr);

  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  bool GetDispSrchIcon() const { return dispSrchIcon_; }
  void SetDispSrchIcon(bool value);
  const QImage& GetBitmap() const { return bitmap_; }
  void SetBitmap(const QImage& value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);

  const TMouseMoveEvent& GetOnMouseMove() const { return onMouseMove_; }
  void SetOnMouseMove(TMouseMoveEvent handler) { onMouseMove_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TColor borderColor_ = 0x808080;
  bool dispSrchIcon_ = false;
  QImage bitmap_;
  TColor color_ = clWhite;
  TMouseMoveEvent onMouseMove_;
};
