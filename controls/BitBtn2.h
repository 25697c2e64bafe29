#pragma once

// TBitBtn2: the push button of the windows, painted entirely by itself.
//
// Face: Color normally, MouseEnterColor while the mouse is over it, and
// DownColor while the left button is held on it with the mouse over it
// (moving off shows the normal face, coming back the hover face). Hiding
// the button (its window closed) ends both: it shows again with the normal
// face until the mouse comes over it. A
// one-pixel border in BorderColor; while focused, a dotted frame in
// BorderColor two pixels inside the border.
//
// Glyph: Bitmap left of the caption (bb2Left) or above it (bb2Top), Spacing
// pixels apart, the pair centred; with an empty caption the glyph alone is
// centred. Every pixel of the glyph's bottom-left colour shows the face.
// While disabled, DisableBitmap is drawn instead when it is not empty, at
// the place Bitmap would take. The caption is drawn as it stands (an '&' is
// shown, it marks no accelerator), in DisableFontColor while disabled.
//
// Caption: one text, the button's text(). SetCaption and setText (also
// through a QAbstractButton pointer) set it alike; both draw it, and neither
// makes an '&' in it a shortcut.
//
// Enabled is the button's own flag (Get/SetEnabled): setting it enables or
// disables the widget, fires OnUpdateEnable (also when the value does not
// change) and repaints. The button is drawn disabled whenever it cannot be
// pressed: its own flag off, or the widget disabled (setEnabled, or a
// disabled window or panel around it).
//
// Default and Cancel: an Enter or Escape that reaches the button's window
// unhandled (the focused control and the window's own key handlers did not
// use it) clicks the Default or Cancel button, when it is visible and
// enabled. A focused button is clicked by Space or Enter. After OnClick, a
// button whose ModalResult is not 0 closes its dialog with that result
// (QDialog::done).

#include "ButtonEvents.h"
#include "Component.h"
#include "Graphics.h"

#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>

enum TBBLayout2 { bb2Left, bb2Top };

namespace kv {
// The transparent colour of a button glyph: its bottom-left pixel.
TColor GlyphKeyColor(const QImage& glyph);
// Whether key is the shortcut Qt makes of an '&' in the caption.
bool IsCaptionMnemonic(const QKeySequence& key, const QString& caption);
}  // namespace kv

class TBitBtn2 : public QPushButton {
  Q_OBJECT
 public:
  using TUpdateEnable = std::function<void(QObject* Sender, bool isEnable)>;

  explicit TBitBtn2(QWidget* parent = nullptr);
  ~TBitBtn2() override;

  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int value);
  const QImage& GetBitmap() const { return bitmap_; }
  void SetBitmap(const QImage& value);
  const QImage& GetDisableBitmap() const { return disableBitmap_; }
  void SetDisableBitmap(const QImage& value);
  TColor GetDisableFontColor() const { return disableFontColor_; }
  void SetDisableFontColor(TColor value);
  TBBLayout2 GetLayout() const { return layout_; }
  void SetLayout(TBBLayout2 value);
  TColor GetMouseEnterColor() const { return mouseEnterColor_; }
  void SetMouseEnterColor(TColor value);
  TColor GetDownColor() const { return downColor_; }
  void SetDownColor(TColor value);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool value);
  QString GetCaption() const { return text(); }
  void SetCaption(const QString& value);
  // Hides QAbstractButton::setText so that a window's setText is SetCaption.
  void setText(const QString& value) { SetCaption(value); }
  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);

  bool GetDefault() const { return default_; }
  void SetDefault(bool value);
  bool GetCancel() const { return cancel_; }
  void SetCancel(bool value);
  int GetModalResult() const { return modalResult_; }
  void SetModalResult(int value) { modalResult_ = value; }

  // What the caption and the glyph need, laid out as painted, with the
  // border and two pixels of face around them: layouts never squeeze the
  // button below it. The size hint is 75 pixels wide or that, whichever is
  // wider; the button's width policy is Preferred, so a tight row narrows
  // it down to its caption.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  // Clicks the button as the user would (OnClick, then ModalResult).
  void Click() { click(); }

  const TUpdateEnable& GetOnUpdateEnable() const { return onUpdateEnable_; }
  void SetOnUpdateEnable(TUpdateEnable handler) { onUpdateEnable_ = std::move(handler); }
  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  const kv::MouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(kv::MouseEvent handler) { onMouseDown_ = std::move(handler); }
  const kv::MouseEvent& GetOnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(kv::MouseEvent handler) { onMouseUp_ = std::move(handler); }
  const TNotifyEvent& GetOnMouseEnter() const { return onMouseEnter_; }
  void SetOnMouseEnter(TNotifyEvent handler) { onMouseEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnMouseLeave() const { return onMouseLeave_; }
  void SetOnMouseLeave(TNotifyEvent handler) { onMouseLeave_ = std::move(handler); }
  const kv::KeyEvent& GetOnKeyDown() const { return onKeyDown_; }
  void SetOnKeyDown(kv::KeyEvent handler) { onKeyDown_ = std::move(handler); }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void MouseEntered();
  void MouseLeft();
  void Clicked();
  void WatchWindow();
  void Changed() { update(); }

  TColor color_ = 0xFFFFFF;
  TColor borderColor_ = 0x808080;
  int spacing_ = 4;
  QImage bitmap_;
  QImage disableBitmap_;
  TColor disableFontColor_ = 0x808080;
  TBBLayout2 layout_ = bb2Left;
  TColor mouseEnterColor_ = 0xF7E7C6;
  TColor downColor_ = clBtnFace;
  bool enabled_ = true;
  kv::VclFont font_;
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;

  bool mouseOver_ = false;
  bool pressed_ = false;
  // The last paint cut the caption to the button's width (ended with "…"):
  // without a tooltip of its own, the button shows the caption whole in one.
  bool captionCut_ = false;
  QPointer<QWidget> watchedWindow_;

  TUpdateEnable onUpdateEnable_;
  TNotifyEvent onClick_, onMouseEnter_, onMouseLeave_;
  kv::MouseEvent onMouseDown_, onMouseUp_;
  kv::KeyEvent onKeyDown_;
};
