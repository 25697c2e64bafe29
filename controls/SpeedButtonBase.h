#pragma once

// kv::SpeedButton: the speed button all speed buttons of the library build
// on (and the class windows use for a plain speed button). It never takes
// the focus.
//
// Latching: with GroupIndex 0 the button only shows pressed while held.
// Buttons of one parent with the same non-zero GroupIndex form a group: a
// click puts the button Down and releases the others; clicking the Down
// button releases it only when AllowAllUp is set (the value is shared by the
// group), so without it one button always stays down. Setting Down by
// program follows the same rules (Down is always false with GroupIndex 0).
//
// Clicks: OnClick fires when a left press is released over the button,
// after OnMouseUp and after the latching.
//
// The default face (Paint) is the style's push-button panel (only while
// hovered or pressed when Flat) with the first image of Glyph and the
// caption, placed by Layout, Margin and Spacing.

#include "ButtonEvents.h"
#include "Component.h"
#include "Graphics.h"
#include "TickCount.h"

#include <QAbstractButton>
#include <QImage>

class QPainter;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

namespace kv {

// The press length test of the buttons with a long press: Down() notes the
// tick count, Up() fires the handler when the press lasted strictly longer
// than Limit milliseconds (unsigned 32-bit difference, safe across a wrap
// of the counter).
struct LongPress {
  std::uint32_t start = 0;
  std::uint32_t limit = 2000;
  MouseEvent handler;

  void Down() { start = GetTickCount32(); }
  void Up(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) const {
    if (LongPressElapsed(start, GetTickCount32(), limit) && handler) handler(sender, button, shift, x, y);
  }
};

// Copies a glyph onto the canvas at (x, y), every pixel of its bottom-left
// colour replaced by the canvas brush, with the source one pixel smaller
// than the destination as the desktop's button glyph copy does.
class Canvas;
void DrawSpeedGlyph(Canvas& canvas, int x, int y, const QImage& glyph);

class SpeedButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum State { Up, Disabled, Pressed, Exclusive };

  explicit SpeedButton(QWidget* parent = nullptr);

  // The caption is the button's text(): SetCaption and setText (also
  // through a QAbstractButton pointer) set it alike, and an '&' in it makes
  // no shortcut.
  QString GetCaption() const { return text(); }
  virtual void SetCaption(const QString& value);
  void setText(const QString& value) { SetCaption(value); }
  const VclFont& GetFont() const { return font_; }
  void SetFont(const VclFont& value);
  TColor GetColor() const { return color_; }
  virtual void SetColor(TColor value);
  bool GetEnabled() const { return isEnabled(); }
  void SetEnabled(bool value);

  bool GetDown() const { return down_; }
  void SetDown(bool value);
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool GetAllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);

  const QImage& GetGlyph() const { return glyph_; }
  void SetGlyph(const QImage& value);
  // Images side by side in Glyph (1 to 4).
  int GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  // Distance of the content from the edge; -1 centres it.
  int GetMargin() const { return margin_; }
  void SetMargin(int value);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int value);
  TButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  bool GetFlat() const { return flat_; }
  void SetFlat(bool value);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool value);

  // The first image of Glyph (empty when there is none).
  QImage FirstGlyph() const;
  // Up, Disabled, Pressed (held down, or Down with GroupIndex 0) or
  // Exclusive (latched Down in a group).
  State GetState() const;
  bool MouseInControl() const { return mouseInControl_; }

  // Clicks the button by program: latching as a user's click, then OnClick.
  void Click();

  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent handler) { onDblClick_ = std::move(handler); }
  const MouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(MouseEvent handler) { onMouseDown_ = std::move(handler); }
  const MouseEvent& GetOnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(MouseEvent handler) { onMouseUp_ = std::move(handler); }
  const MouseMoveEvent& GetOnMouseMove() const { return onMouseMove_; }
  void SetOnMouseMove(MouseMoveEvent handler) { onMouseMove_ = std::move(handler); }
  const TNotifyEvent& GetOnMouseEnter() const { return onMouseEnter_; }
  void SetOnMouseEnter(TNotifyEvent handler) { onMouseEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnMouseLeave() const { return onMouseLeave_; }
  void SetOnMouseLeave(TNotifyEvent handler) { onMouseLeave_ = std::move(handler); }

 protected:
  // The steps of the mouse handling, for the buttons built on this one.
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseEntered();
  virtual void MouseLeft();
  virtual void Paint(QPainter& painter);
  // The default face, for buttons that choose it.
  void PaintDefault(QPainter& painter);
  // The caption as it fits `room` pixels in the canvas font: whole, or its
  // start ended with "…". While it shows cut, a button without a tooltip of
  // its own shows the whole caption as its tooltip.
  QString FitCaption(Canvas& canvas, int room);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  std::vector<SpeedButton*> Group() const;

  VclFont font_;
  TColor color_ = clBtnFace;
  bool down_ = false;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  QImage glyph_;
  int numGlyphs_ = 1;
  int margin_ = -1;
  int spacing_ = 4;
  TButtonLayout layout_ = blGlyphLeft;
  bool flat_ = false;
  bool transparent_ = false;
  bool dragging_ = false;
  bool held_ = false;  // shown pressed while a left press goes on over it
  bool mouseInControl_ = false;
  bool captionCut_ = false;

  TNotifyEvent onClick_, onDblClick_, onMouseEnter_, onMouseLeave_;
  MouseEvent onMouseDown_, onMouseUp_;
  MouseMoveEvent onMouseMove_;
};

}  // namespace kv
