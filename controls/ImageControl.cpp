/*
 * Displays an optional picture over a filled background, with zoom or shrinking, centring and a
 * frame all decided inside the paint handler. The loading, assigning and clearing calls keep the
 * picture and its file name in step, then repaint. Mouse releases and double clicks are turned
 * into the two notification handlers.
 */
#include "ImageControl.h"

#include <QMouseEvent>
#include <QPainter>

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

TImageControl::~TImageControl() = default;

void TImageControl::SetBorderDraw(bool value) {
  borderDraw_ = value;
  repaint();
}

void TImageControl::SetPen(const kv::Pen& pen) {
  pen_ = pen;
  repaint();
}

void TImageControl::SetProportional(bool value) {
  proportional_ = value;
  repaint();
}

void TImageControl::SetCenter(bool value) {
  center_ = value;
  repaint();
}

void TImageControl::SetZoom(int value) {
  if (value >= 1 && value <= 999) zoom_ = value;
  repaint();
}

void TImageControl::SetColor(TColor value) {
  color_ = value;
  repaint();
}

kv::Picture& TImageControl::OwnedPicture() {
  // The picture object is made on first need, since a null pointer stands for no picture. Clearing
  // or a failed load destroys it, so a pointer from GetPicture must not be kept across those
  // calls.
  if (!picture_) picture_ = std::make_unique<kv::Picture>();
  return *picture_;
}

void TImageControl::SetPicture(const kv::Picture& picture) {
  OwnedPicture().Assign(picture);
  update();
}

bool TImageControl::LoadFromFile(const QString& fileName) {
  // Loads into a temporary because a failed Picture load keeps its old content, whereas this
  // control must end up with none.
  kv::Picture loaded;
  if (!loaded.LoadFromFile(fileName)) {
    picture_.reset();
    fileName_.clear();
    repaint();
    return false;
  }
  OwnedPicture().Assign(loaded);
  fileName_ = fileName;
  repaint();
  return true;
}

bool TImageControl::AssignPicture(const kv::Picture& source) {
  // The source may be the control's own picture, obtained through GetPicture; then only the file
  // name has to go.
  if (&source == picture_.get()) {
    fileName_.clear();
    repaint();
    return true;
  }
  OwnedPicture().Assign(source);
  fileName_.clear();
  repaint();
  return true;
}

bool TImageControl::AssignPicture(const QImage& graphic, kv::GraphicKind kind) {
  OwnedPicture().SetImage(graphic, kind);
  fileName_.clear();
  repaint();
  return true;
}

bool TImageControl::ClearPicture() {
  picture_.reset();
  fileName_.clear();
  repaint();
  return true;
}

void TImageControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  kv::Canvas canvas(painter);
  const int w = width(), h = height();
  canvas.brush.color = color_;
  canvas.FillRect(rect());

  if (picture_ && !picture_->IsEmpty()) {
    const int pw = picture_->Width(), ph = picture_->Height();
    int dw = pw, dh = ph;
    bool stretched = false;
    if (zoom_ != 100) {
      // Integer division drops fractions: a width of 5 at zoom 50 becomes 2.
      dw = pw * zoom_ / 100;
      dh = ph * zoom_ / 100;
      stretched = true;
    } else if (proportional_ && (w < pw || h < ph)) {
      stretched = true;
      // Compares w/pw with h/ph by cross multiplication, in 64 bits so the products cannot
      // overflow. A 400x200 picture in a 100x100 control gives 20000 < 40000, so width limits and
      // the result is 100x50.
      if (static_cast<long long>(w) * ph < static_cast<long long>(h) * pw) {
        dw = w;
        dh = int(static_cast<long long>(w) * ph / pw);
      } else {
        dw = int(static_cast<long long>(h) * pw / ph);
        dh = h;
      }
    }
    int x = 0, y = 0;
    if (center_) {
      // An axis on which the picture is as large or larger stays at 0, keeping its left or top
      // edge in view.
      if (dw < w) x = (w - dw) / 2;
      if (dh < h) y = (h - dh) / 2;
    }
    if (stretched)
      canvas.StretchDraw(QRect(x, y, dw, dh), picture_->Image());
    else
      canvas.Draw(x, y, picture_->Image());
  }

  if (borderDraw_) {
    canvas.pen = pen_;
    canvas.brush.color = color_;
    canvas.brush.style = bsClear;
    canvas.Rectangle(0, 0, w, h);
  }
}

void TImageControl::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) kv::Raise(onClick_, this);
}

void TImageControl::mouseDoubleClickEvent(QMouseEvent* e) {
  QWidget::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton) kv::Raise(onDblClick_, this);
}
