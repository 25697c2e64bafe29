#pragma once

// TyxPaintBox: shows a bitmap picture centred in the control, rotated
// clockwise by Angle degrees, scaled by Scale and drawn with the opacity
// Alpha (0 invisible, 1 as stored), over whatever lies below the control.
// Only a bitmap-kind picture is drawn. Optionally a frame and a centre cross.

#include "Graphics.h"
#include "Picture.h"

#include <QWidget>

class TyxPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TyxPaintBox(QWidget* parent = nullptr);

  const kv::Picture& GetPicture() const { return picture_; }
  // Copies the picture and repaints.
  void SetPicture(const kv::Picture& picture);

  float GetScale() const { return scale_; }
  void SetScale(float value);
  float GetAngle() const { return angle_; }
  void SetAngle(float value);
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float value);
  bool GetFrame() const { return frame_; }
  void SetFrame(bool value);
  TColor GetFrameColor() const { return frameColor_; }
  void SetFrameColor(TColor value);
  bool GetCenterLine() const { return centerLine_; }
  void SetCenterLine(bool value);
  TColor GetCenterLineColor() const { return centerLineColor_; }
  void SetCenterLineColor(TColor value);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  kv::Picture picture_;
  float scale_ = 1.0f;
  float angle_ = 0.0f;
  float alpha_ = 1.0f;
  bool frame_ = false;
  TColor frameColor_ = clWhite;
  bool centerLine_ = false;
  TColor centerLineColor_ = clWhite;
};
