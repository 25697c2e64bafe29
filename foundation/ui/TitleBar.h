#pragma once

// kv::TitleBar: the title bar the program draws itself on a frameless
// window, in place of the window manager's decorations: the caption and the
// minimise, maximise and close buttons in the house colours, Height pixels
// high across the top of the window.
//
// Install makes the window frameless and moves its controls (and the top of
// its contents margins, for a window with a layout) down by the bar's
// height, growing the window by as much, so the client area keeps its size
// below the bar; a change of Height moves them again by the difference.
// Install it after the window's controls are placed.
//
// Dragging the bar moves the window through the window system
// (QWindow::startSystemMove), or by following the mouse where the window
// system does not offer that; a double click maximises or restores (with a
// maximise button). A resizable window is resized from the bar's top edge
// and from the window's other edges (QWindow::startSystemResize).
//
// Buttons: by the window's flags (a window without button hints has all
// three, a dialog only the close button); a window of fixed size has no
// maximise button, and a double click on its bar does nothing. Background BackgroundColor /
// ButtonBackgroundColor while the window is active, InactiveBackgroundColor /
// ButtonInactiveBackgroundColor otherwise; a button under the mouse
// ButtonHoverBackgroundColor; button glyphs in ButtonForegroundColor; caption
// in ForegroundColor, InactiveForegroundColor while inactive.
//
// Where a window manager does not get along with frameless windows, the
// window manager's own decorations are kept instead (SetUseNative, or the
// environment variable MORVANE_NATIVE_TITLEBAR=1): Install then does
// nothing and returns null.

#include "Graphics.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace kv {

class TitleBar : public QWidget {
  Q_OBJECT
 public:
  enum Button { NoButton, MinimizeButton, MaximizeButton, CloseButton };

  // The bar of the window, created when it has none; null with native
  // decorations or for a null window.
  static TitleBar* Install(QWidget* form);
  // The bar of the window, or null.
  static TitleBar* Find(const QWidget* form);
  static bool UseNative();
  static void SetUseNative(bool value);

  bool GetSystemButtons() const { return systemButtons_; }
  void SetSystemButtons(bool value) { systemButtons_ = value; }
  bool GetSystemColors() const { return systemColors_; }
  void SetSystemColors(bool value) { systemColors_ = value; }
  bool GetSystemHeight() const { return systemHeight_; }
  void SetSystemHeight(bool value) { systemHeight_ = value; }
  int GetHeight() const { return barHeight_; }
  void SetHeight(int value);

  TColor GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor value);
  TColor GetForegroundColor() const { return foregroundColor_; }
  void SetForegroundColor(TColor value);
  TColor GetInactiveBackgroundColor() const { return inactiveBackgroundColor_; }
  void SetInactiveBackgroundColor(TColor value);
  TColor GetInactiveForegroundColor() const { return inactiveForegroundColor_; }
  void SetInactiveForegroundColor(TColor value);
  TColor GetButtonBackgroundColor() const { return buttonBackgroundColor_; }
  void SetButtonBackgroundColor(TColor value);
  TColor GetButtonForegroundColor() const { return buttonForegroundColor_; }
  void SetButtonForegroundColor(TColor value);
  TColor GetButtonHoverBackgroundColor() const { return buttonHoverBackgroundColor_; }
  void SetButtonHoverBackgroundColor(TColor value);
  TColor GetButtonInactiveBackgroundColor() const { return buttonInactiveBackgroundColor_; }
  void SetButtonInactiveBackgroundColor(TColor value);

  // The rectangle of a button in bar coordinates (empty when the window has
  // no such button).
  QRect ButtonRect(Button button) const;
  Button ButtonAt(QPoint pos) const;
  Button HoverButton() const { return hover_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  explicit TitleBar(QWidget* form, Qt::WindowFlags buttonsOf);
  bool Resizable() const;
  bool CanMaximize() const;
  Qt::Edges EdgesAt(QPoint formPos, bool withTop) const;
  void StartResize(Qt::Edges edges);
  void ToggleMaximized();
  void Changed() { update(); }

  QPointer<QWidget> form_;
  bool hasMinimize_ = true;
  bool hasMaximize_ = true;
  bool systemButtons_ = true;
  bool systemColors_ = true;
  bool systemHeight_ = true;
  int barHeight_ = 0;
  TColor backgroundColor_ = clActiveCaption;
  TColor foregroundColor_ = clCaptionText;
  TColor inactiveBackgroundColor_ = clInactiveCaption;
  TColor inactiveForegroundColor_ = clInactiveCaptionText;
  TColor buttonBackgroundColor_ = clActiveCaption;
  TColor buttonForegroundColor_ = clCaptionText;
  TColor buttonHoverBackgroundColor_ = clBtnFace;
  TColor buttonInactiveBackgroundColor_ = clInactiveCaption;
  Button hover_ = NoButton;
  Button pressed_ = NoButton;
  // Moving by following the mouse, where the window system cannot move.
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace kv
