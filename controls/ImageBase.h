#pragma once

// ImageBase: a picture shown in a rectangle of a widget, with the placement
// rules of the desktop image control:
//  * Stretch scales the picture to the whole client area;
//  * Proportional keeps the aspect ratio when scaling and also shrinks a
//    picture larger than the control (without Stretch it never enlarges);
//  * Center centres the resulting rectangle;
//  * AutoSize resizes the control to the picture whenever it changes.
// Painting draws the picture aliased into DestRect(); subclasses may paint
// differently through PaintPicture.

#include "Picture.h"

#include <QWidget>

namespace kv {

class ImageBase : public QWidget {
  Q_OBJECT
 public:
  explicit ImageBase(QWidget* parent = nullptr);

  Picture& GetPicture() { return picture_; }
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& picture) { picture_.Assign(picture); }

  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool value);
  bool GetProportional() const { return proportional_; }
  void SetProportional(bool value);
  bool GetCenter() const { return center_; }
  void SetCenter(bool value);

  // The rectangle the picture is drawn into, in client coordinates.
  QRect DestRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual void PaintPicture(QPainter& painter);

 private:
  void PictureChanged();

  Picture picture_;
  bool autoSize_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool center_ = false;
};

}  // namespace kv
