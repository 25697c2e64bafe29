#pragma once

// yxResizeCtrl: lets the user move and resize one control with the mouse.
//
// Attached to a control (SetControl), the frame shows as a band of 7 pixels
// around it in the control's parent, with eight square handles
// (TResizeGrip, 7 x 7, black with a white outline) at the band's corners
// and edge centres. Dragging a handle with the left button resizes the
// control from that side or corner; dragging the band moves the control.
// The control never leaves its parent completely: at least 4 pixels of it
// stay inside on every side, and it keeps a width and height of at least
// one pixel. While the button is down a tooltip shows "X: %d, Y: %d" (band)
// or "W: %d, H: %d" (handle), 9 pixels right of and above the pointer.
//
// The band is Tag 8, handle i is Tag i: 0 top left, 1 top centre, 2 top
// right, 3 right centre, 4 bottom right, 5 bottom centre, 6 bottom left,
// 7 left centre. The grip events are told of every press, move and release
// on a handle or the band before the frame acts on them.

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>

#include "ButtonEvents.h"
#include "Graphics.h"

class QLabel;
class yxResizeCtrl;

class TResizeGrip : public QWidget {
  Q_OBJECT
 public:
  TResizeGrip(yxResizeCtrl* frame, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPointer<yxResizeCtrl> frame_;
};

class yxResizeCtrl : public QWidget {
  Q_OBJECT
 public:
  // Hidden and detached until SetControl.
  explicit yxResizeCtrl(QWidget* owner = nullptr);
  ~yxResizeCtrl() override;

  QWidget* GetControl() const { return control_; }
  // Attaches the frame to a control that has a parent and shows it;
  // null (or a control without a parent) detaches and hides it.
  virtual void SetControl(QWidget* control);
  // Moves the frame to another parent; a frame placed this way lets go of
  // its control.
  void SetParent(QWidget* parent);
  // Hides the band and the handles; the control stays attached.
  void HideFrame();
  // From now on every handle moves the control and none resizes it.
  void SetMoveOnly();
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool value) { showHint_ = value; }

  // Press, move and release on a handle or the band; X and Y are in the
  // sender's client coordinates.
  virtual void GripMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                             int X, int Y);
  virtual void GripMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  virtual void GripMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                           int X, int Y);

  const kv::MouseEvent& GetOnGripMouseDown() const { return onGripMouseDown_; }
  void SetOnGripMouseDown(kv::MouseEvent handler) { onGripMouseDown_ = std::move(handler); }
  const kv::MouseMoveEvent& GetOnGripMouseMove() const { return onGripMouseMove_; }
  void SetOnGripMouseMove(kv::MouseMoveEvent handler) { onGripMouseMove_ = std::move(handler); }
  const kv::MouseEvent& GetOnGripMouseUp() const { return onGripMouseUp_; }
  void SetOnGripMouseUp(kv::MouseEvent handler) { onGripMouseUp_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  struct Factors {
    int left, top, width, height;
  };

  void ShowGrips();
  void HideGrips();
  void PlaceGrips();
  void FitBandToControl();
  void DragTo(QObject* sender, int x, int y);

  std::array<Factors, 9> factors_;
  QPointer<QWidget> control_;
  TColor frameColor_ = clBtnFace;
  bool dragging_ = false;
  bool busy_ = true;
  bool showHint_ = true;
  QLabel* hint_ = nullptr;
  std::array<QPointer<TResizeGrip>, 8> grips_;
  int gripOffset_ = 7;
  int margin_ = 7;
  int gripSize_ = 7;
  QPoint dragStart_;
  kv::MouseEvent onGripMouseDown_, onGripMouseUp_;
  kv::MouseMoveEvent onGripMouseMove_;
};
