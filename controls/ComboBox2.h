#pragma once

// TComboBox2: the drop-down list of the windows (fonts and sizes of the
// print settings, import patterns, barcode types, year, month and cut-off
// day of the summaries, the sort keys).
//
// Every entry is owner-drawn at one fixed height (DrawItem), with its own
// colours for the edit part and for the list, for the selected and the
// other entries, and for a disabled box (the edit part only; the list keeps
// its colours). Nothing is drawn for a negative index. The text stands at
// the left margin (3) and is centred vertically on the height of "あ".
//
// Color, the box's background, follows the state: EnableColor while
// enabled, DisableColor while disabled, EnterColor when the box receives the
// focus and ExitColor when it loses it. Setting EnableColor while the box
// is disabled changes nothing visible until it is enabled again.
//
// With ExtendDraw the box paints itself whole: a frame in BorderColor, a
// drop mark (or Bitmap) at the right end, the text at x = 4.

#include "Canvas.h"
#include "ComboTypes.h"
#include "Component.h"
#include "ControlTypes.h"
#include "Graphics.h"

#include <QComboBox>
#include <QImage>
#include <functional>

namespace kv {

// The drop mark of the library's own drawn combo boxes in `border` (a
// 2-pixel V below the middle, 6 to 16 pixels from the right edge of r), or
// `bitmap` 3 pixels from the right edge, vertically centred, its
// bottom-left pixel's colour replaced by `background`.
void PaintDropMark(Canvas& canvas, const QRect& r, TColor border, const QImage& bitmap, TColor background);

}  // namespace kv

class TComboBox2 : public QComboBox {
  Q_OBJECT
 public:
  // Draws one entry instead of the box (Index, the entry's rectangle, its
  // state); the box then draws nothing itself.
  using TDrawItemEvent =
      std::function<void(QObject* Sender, kv::Canvas& Canvas, int Index, const QRect& Rect, TOwnerDrawState State)>;

  explicit TComboBox2(QWidget* parent = nullptr);

  // csDropDown: an editable text with the list; every other style: the list
  // only, with an owner-drawn edit part.
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle value);

  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);
  int GetItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);

  int GetItemIndex() const { return currentIndex(); }
  void SetItemIndex(int value);
  QString GetText() const { return currentText(); }
  // The text without leading and trailing blanks and control characters.
  QString GetTrimText() const;

  bool GetExtendDraw() const { return extendDraw_; }
  void SetExtendDraw(bool value);
  TColor GetBorderColor() const { return borderColor_; }
  void SetBorderColor(TColor value);
  const QImage& GetBitmap() const { return bitmap_; }
  void SetBitmap(const QImage& value);

  TColor GetEditBoxColor() const { return editBoxColor_; }
  void SetEditBoxColor(TColor value);
  TColor GetSelectedEditBoxColor() const { return selectedEditBoxColor_; }
  void SetSelectedEditBoxColor(TColor value);
  TColor GetEditBoxFontColor() const { return editBoxFontColor_; }
  void SetEditBoxFontColor(TColor value);
  TColor GetSelectedEditBoxFontColor() const { return selectedEditBoxFontColor_; }
  void SetSelectedEditBoxFontColor(TColor value);
  TColor GetListColor() const { return listColor_; }
  void SetListColor(TColor value);
  TColor GetSelectedListColor() const { return selectedListColor_; }
  void SetSelectedListColor(TColor value);
  TColor GetListFontColor() const { return listFontColor_; }
  void SetListFontColor(TColor value);
  TColor GetSelectedListFontColor() const { return selectedListFontColor_; }
  void SetSelectedListFontColor(TColor value);

  TColor GetEnableColor() const { return enableColor_; }
  void SetEnableColor(TColor value);
  TColor GetDisableColor() const { return disableColor_; }
  void SetDisableColor(TColor value);
  // Text of a disabled box (its edit part and its own painting).
  TColor GetDisableFontColor() const { return disableFontColor_; }
  void SetDisableFontColor(TColor value);
  TColor GetEnterColor() const { return enterColor_; }
  void SetEnterColor(TColor value) { enterColor_ = value; }
  TColor GetExitColor() const { return exitColor_; }
  void SetExitColor(TColor value) { exitColor_ = value; }

  bool GetEnabled() const { return isEnabled(); }
  void SetEnabled(bool value) { setEnabled(value); }

  TComboDataType GetDataType() const { return dataType_; }
  void SetDataType(TComboDataType value);
  TComboKeyFilter GetKeyFilter() const { return keyFilter_; }
  void SetKeyFilter(TComboKeyFilter value) { keyFilter_ = value; }

  const TDrawItemEvent& GetOnDrawItem() const { return onDrawItem_; }
  void SetOnDrawItem(TDrawItemEvent handler) { onDrawItem_ = std::move(handler); }
  const TMouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(TMouseEvent handler) { onMouseDown_ = std::move(handler); }
  const TNotifyEvent& GetOnEnter() const { return onEnter_; }
  void SetOnEnter(TNotifyEvent handler) { onEnter_ = std::move(handler); }
  const TNotifyEvent& GetOnExit() const { return onExit_; }
  void SetOnExit(TNotifyEvent handler) { onExit_ = std::move(handler); }

  // Draws entry `index` into rect: in the edit part when state holds
  // odComboBoxEdit, else as a list entry.
  void DrawItem(kv::Canvas& canvas, int index, const QRect& rect, TOwnerDrawState state);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void ApplyColors();
  void PaintOwn();

  TComboBoxStyle style_ = csDropDown;
  TColor color_ = 0xFFFFFF;
  kv::VclFont font_;
  int itemHeight_ = 16;
  bool extendDraw_ = false;
  TColor borderColor_ = 0x808080;
  QImage bitmap_;
  TColor editBoxColor_ = 0xFFFFFF;
  TColor selectedEditBoxColor_ = 0xFF0000;
  TColor editBoxFontColor_ = 0x000000;
  TColor selectedEditBoxFontColor_ = 0xFFFFFF;
  TColor listColor_ = 0xFFFFFF;
  TColor selectedListColor_ = 0xFF0000;
  TColor listFontColor_ = 0x000000;
  TColor selectedListFontColor_ = 0xFFFFFF;
  TColor enableColor_ = 0xFFFFFF;
  TColor disableColor_ = 0xC0C0C0;
  TColor disableFontColor_ = 0x808080;
  TColor enterColor_ = 0xFFFFFF;
  TColor exitColor_ = 0xFFFFFF;
  TComboDataType dataType_ = TComboDataType::String;
  TComboKeyFilter keyFilter_ = TComboKeyFilter::None;
  bool entered_ = false;
  TDrawItemEvent onDrawItem_;
  TMouseEvent onMouseDown_;
  TNotifyEvent onEnter_, onExit_;
};
