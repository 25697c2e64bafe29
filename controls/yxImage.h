#pragma once

// yxImage: an image control that scales its picture smoothly (averaging,
// not picking pixels) into the placement rectangle of kv::ImageBase.
// OnPaint is raised after the picture was drawn.

#include "Component.h"
#include "ImageBase.h"

class yxImage : public kv::ImageBase {
  Q_OBJECT
 public:
  explicit yxImage(QWidget* parent = nullptr) : kv::ImageBase(parent) {}

  const TNotifyEvent& GetOnPaint() const { return onPaint_; }
  void SetOnPaint(TNotifyEvent handler) { onPaint_ = std::move(handler); }

 protected:
  void PaintPicture(QPainter& painter) override;

 private:
  TNotifyEvent onPaint_;
};
