#pragma once

// TImageControl: a picture viewer. Without a picture until one is loaded or
// assigned. The picture is drawn at the top-left corner, unscaled, unless
//  * Zoom (per cent, 1 to 999) is not 100: then scaled by Zoom, whatever
//    Proportional says;
//  * Proportional is set and the picture is larger than the control: then
//    shrunk to fit with its aspect kept (a smaller picture is not enlarged);
// and centred where it is smaller than the control when Center is set.
// BorderDraw draws a frame with Pen around the whole control.

#include "Canvas.h"
#include "Component.h"
#include "Picture.h"

#include <QWidget>
#include <memory>

class TImageControl : public QWidget {
  Q_OBJECT
 public:
  explicit TImageControl(QWidget* parent = nullptr);
  ~TImageControl() override;

  bool GetBorderDraw() const { return borderDraw_; }
  void SetBorderDraw(bool value);
  const kv::Pen& GetPen() const { return pen_; }
  void SetPen(const kv::Pen& pen);
  bool GetProportional() const { return proportional_; }
  void SetProportional(bool value);
  bool GetCenter() const { return center_; }
  void SetCenter(bool value);
  int GetZoom() const { return zoom_; }
  // Values outside 1 to 999 are kept out; repaints in any case.
  void SetZoom(int value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);

  // The file the picture was last loaded from; empty otherwise.
  const QString& GetFileName() const { return fileName_; }
  // The picture, or null while there is none.
  const kv::Picture* GetPicture() const { return picture_.get(); }
  void SetPicture(const kv::Picture& picture);

  // Loads a picture file (its kind by the extension). On any failure there
  // is no picture afterwards, FileName is empty and the result is false.
  bool LoadFromFile(const QString& fileName);
  // Copies a picture or an image; FileName becomes empty.
  bool AssignPicture(const kv::Picture& source);
  bool AssignPicture(const QImage& graphic, kv::GraphicKind kind = kv::GraphicKind::Bitmap);
  // Drops the picture; FileName becomes empty.
  bool ClearPicture();

  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent handler) { onDblClick_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  kv::Picture& OwnedPicture();

  bool borderDraw_ = false;
  kv::Pen pen_;
  bool proportional_ = false;
  bool center_ = false;
  int zoom_ = 100;
  TColor color_ = clBtnFace;
  QString fileName_;
  std::unique_ptr<kv::Picture> picture_;
  TNotifyEvent onClick_, onDblClick_;
};
