#pragma once

// TSpeedButtonEx: the default speed button with a long press (as
// TBorderSpeedButton) and enter and leave events that carry the held
// modifiers and the mouse position. With UseMouseColor, Color becomes
// MouseEnterColor and MouseLeaveColor as the mouse comes and goes (while
// enabled). Color, DownColor and DownFontColor are kept for the windows; the
// face does not use them.

#include "SpeedButtonBase.h"

class TSpeedButtonEx : public kv::SpeedButton {
  Q_OBJECT
 public:
  explicit TSpeedButtonEx(QWidget* parent = nullptr);

  TColor GetDownColor() const { return downColor_; }
  void SetDownColor(TColor value);
  TColor GetDownFontColor() const { return downFontColor_; }
  void SetDownFontColor(TColor value);
  bool GetUseMouseColor() const { return useMouseColor_; }
  void SetUseMouseColor(bool value) { useMouseColor_ = value; }
  TColor GetMouseEnterColor() const { return mouseEnterColor_; }
  void SetMouseEnterColor(TColor value) { mouseEnterColor_ = value; }
  TColor GetMouseLeaveColor() const { return mouseLeaveColor_; }
  void SetMouseLeaveColor(TColor value) { mouseLeaveColor_ = value; }
  std::uint32_t GetLongMouseUpTime() const { return longPress_.limit; }
  void SetLongMouseUpTime(std::uint32_t value) { longPress_.limit = value; }
  const kv::MouseEvent& GetOnLongMouseUp() const { return longPress_.handler; }
  void SetOnLongMouseUp(kv::MouseEvent handler) { longPress_.handler = std::move(handler); }
  const kv::MouseMoveEvent& GetOnMouseEnterAt() const { return onMouseEnterAt_; }
  void SetOnMouseEnterAt(kv::MouseMoveEvent handler) { onMouseEnterAt_ = std::move(handler); }
  const kv::MouseMoveEvent& GetOnMouseLeaveAt() const { return onMouseLeaveAt_; }
  void SetOnMouseLeaveAt(kv::MouseMoveEvent handler) { onMouseLeaveAt_ = std::move(handler); }

 protected:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseEntered() override;
  void MouseLeft() override;

 private:
  void RaiseAt(const kv::MouseMoveEvent& handler);

  TColor downColor_ = clBlack;
  TColor downFontColor_ = clBlack;
  bool useMouseColor_ = false;
  TColor mouseEnterColor_ = clBtnFace;
  TColor mouseLeaveColor_ = clBtnFace;
  kv::LongPress longPress_;
  kv::MouseMoveEvent onMouseEnterAt_, onMouseLeaveAt_;
};
