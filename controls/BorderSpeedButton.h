#pragma once

// TBorderSpeedButton: a flat speed button whose face, border and caption
// colours change while it is latched Down (in a group; with GroupIndex 0 it
// always shows the up face), with a long press: a press held strictly longer
// than LongMouseUpTime milliseconds fires OnLongMouseUp on its release
// (any mouse button, wherever released), before OnClick.
//
// Only the first image of a Glyph of NumGlyphs images is shown; glyph and
// caption are centred as a pair (or start at Margin when it is not -1),
// Spacing apart. With DefaultPaint the default speed-button face is drawn.

#include "SpeedButtonBase.h"

class TBorderSpeedButton : public kv::SpeedButton {
  Q_OBJECT
 public:
  explicit TBorderSpeedButton(QWidget* parent = nullptr);

  bool GetDefaultPaint() const { return defaultPaint_; }
  void SetDefaultPaint(bool value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  TColor GetDownBorderColor() const { return downBorderColor_; }
  void SetDownBorderColor(TColor value);
  TColor GetDownColor() const { return downColor_; }
  void SetDownColor(TColor value);
  TColor GetDownFontColor() const { return downFontColor_; }
  void SetDownFontColor(TColor value);
  std::uint32_t GetLongMouseUpTime() const { return longPress_.limit; }
  void SetLongMouseUpTime(std::uint32_t value) { longPress_.limit = value; }
  const kv::MouseEvent& GetOnLongMouseUp() const { return longPress_.handler; }
  void SetOnLongMouseUp(kv::MouseEvent handler) { longPress_.handler = std::move(handler); }

 protected:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void Paint(QPainter& painter) override;

 private:
  bool defaultPaint_ = false;
  TColor borderColor_ = clBtnFace;
  TColor downBorderColor_ = clBtnFace;
  TColor downColor_ = clBtnFace;
  TColor downFontColor_ = clBlack;
  kv::LongPress longPress_;
};
