/*
 * Paints a combo box from its own colour and font settings. SetFont, SetStyle and the colour
 * setters defined here store a value and run ApplyColors, which copies the current colours into
 * the palettes and asks for a repaint. paintEvent then takes one of three routes: PaintOwn, Qt's
 * painting of an editable box, or the style's frame with DrawItem for the edit part. List entries
 * reach the same DrawItem through the item delegate. color_ is shared state that enabling,
 * disabling, entering and leaving overwrite, so the latest of them decides the background.
 */
#include "ComboBox2.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace kv {

void PaintDropMark(Canvas& canvas, const QRect& r, TColor border, const QImage& bitmap, TColor background) {
  const int right = r.x() + r.width();
  const int bottom = r.y() + r.height();
  if (bitmap.width() < 1 || bitmap.height() < 1) {
    // With r 100 wide and 24 high at the origin, the V runs (84, 9), (89, 15), (94, 9). The pen
    // stays changed afterwards, so a caller has to set its own again.
    canvas.pen = Pen{border, 2, psSolid, {}};
    canvas.MoveTo(right - 16, bottom / 2 - 3);
    canvas.LineTo(right - 11, bottom / 2 + 3);
    canvas.LineTo(right - 6, bottom / 2 - 3);
    return;
  }
  const int w = bitmap.width();
  const int h = bitmap.height();
  const int x = right - w - 3;
  const int y = (r.height() - h) / 2;
  const TColor key = fromQColor(bitmap.pixelColor(0, h - 1));
  canvas.brush = Brush{background, bsSolid};
  // The whole picture, unscaled.
  canvas.BrushCopy(QRect(x, y, w, h), bitmap, QRect(0, 0, w, h), key);
}

namespace {

// The limit 0x20 takes in the space and the control characters below it; the full-width blank
// U+3000 lies above it and is kept.
bool IsBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// Draws the entries of the drop-down list through the box's DrawItem.
class ComboItemDelegate : public QStyledItemDelegate {
 public:
  // The box is parent and owner of the delegate, so the raw pointer box_ stays valid as long as
  // the delegate lives.
  explicit ComboItemDelegate(TComboBox2* box) : QStyledItemDelegate(box), box_(box) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), box_->GetItemHeight());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    Canvas canvas(*painter);
    // odComboBoxEdit is never set here, which is how DrawItem knows to use the list colours.
    TOwnerDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= odSelected;
    if (!(option.state & QStyle::State_Enabled)) state |= odDisabled;
    box_->DrawItem(canvas, index.row(), option.rect, state);
  }

 private:
  TComboBox2* box_;
};

}  // namespace

}  // namespace kv

TComboBox2::TComboBox2(QWidget* parent) : QComboBox(parent) {
  // The delegate comes first because the view asks it for row sizes and painting from then on.
  setItemDelegate(new kv::ComboItemDelegate(this));
  SetFont(font_);
  SetStyle(csDropDown);
  ApplyColors();
}

void TComboBox2::SetStyle(TComboBoxStyle value) {
  style_ = value;
  // Making the box editable creates a line edit with a default palette, so ApplyColors has to run
  // after this call.
  setEditable(value == csDropDown);
  ApplyColors();
}

void TComboBox2::SetColor(TColor value) {
  color_ = value;
  ApplyColors();
}

void TComboBox2::SetFont(const kv::VclFont& value) {
  font_ = value;
  kv::ApplyVclFont(this, value);
  if (view()) view()->setFont(kv::toQFont(value));
  ApplyColors();
}

void TComboBox2::SetItemHeight(int value) {
  itemHeight_ = value < 1 ? 1 : value;
  // The view keeps the row heights it has laid out; a new layout makes it ask the delegate's
  // sizeHint again.
  if (view()) view()->doItemsLayout();
  update();
}

void TComboBox2::SetItemIndex(int value) {
  setCurrentIndex(value);
  update();
}

QString TComboBox2::GetTrimText() const {
  const QString t = currentText();
  // The text kept is the half-open range from first to last. For " A 1 " first ends at 1 and last
  // at 4, giving "A 1"; a text of blanks only ends with first equal to last and gives an empty
  // string.
  qsizetype first = 0;
  qsizetype last = t.size();
  while (first < last && kv::IsBlankOrControl(t[first])) ++first;
  while (last > first && kv::IsBlankOrControl(t[last - 1])) --last;
  return t.mid(first, last - first);
}

void TComboBox2::SetExtendDraw(bool value) {
  extendDraw_ = value;
  update();
}

// Defines setters that store the colour and run ApplyColors. Only listColor_ and disableFontColor_
// enter a palette there; the others take effect through the repaint it requests.
#define KV_COLOR_SETTER(Name, member) \
  void TComboBox2::Set##Name(TColor value) { \
    member = value;                          \
    ApplyColors();                           \
  }

KV_COLOR_SETTER(BorderColor, borderColor_)
KV_COLOR_SETTER(EditBoxColor, editBoxColor_)
KV_COLOR_SETTER(SelectedEditBoxColor, selectedEditBoxColor_)
KV_COLOR_SETTER(EditBoxFontColor, editBoxFontColor_)
KV_COLOR_SETTER(SelectedEditBoxFontColor, selectedEditBoxFontColor_)
KV_COLOR_SETTER(ListColor, listColor_)
KV_COLOR_SETTER(SelectedListColor, selectedListColor_)
KV_COLOR_SETTER(ListFontColor, listFontColor_)
KV_COLOR_SETTER(SelectedListFontColor, selectedListFontColor_)
KV_COLOR_SETTER(DisableFontColor, disableFontColor_)
#undef KV_COLOR_SETTER

void TComboBox2::SetBitmap(const QImage& value) {
  // The deep copy keeps the picture independent of the caller's pixel buffer, which a QImage may
  // merely wrap.
  bitmap_ = value.copy();
  update();
}

void TComboBox2::SetEnableColor(TColor value) {
  enableColor_ = value;
  // The visible colour changes at once only in the matching state; otherwise changeEvent picks the
  // stored value up when the state next switches.
  if (isEnabled()) color_ = value;
  ApplyColors();
}

void TComboBox2::SetDisableColor(TColor value) {
  disableColor_ = value;
  if (!isEnabled()) color_ = value;
  ApplyColors();
}

void TComboBox2::SetDataType(TComboDataType value) {
  dataType_ = value;
  update();
}

void TComboBox2::ApplyColors() {
  const QColor background = kv::toQColor(color_);
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Base, background);
    pal.setColor(group, QPalette::Button, background);
  }
  // This sends a palette change back into changeEvent, which reacts to EnabledChange only, so the
  // two do not call each other endlessly.
  setPalette(pal);
  if (QLineEdit* edit = lineEdit()) {
    QPalette editPal = edit->palette();
    // The line edit takes its text colour from the font; editBoxFontColor_ is used only where
    // DrawItem paints the edit part.
    const QColor text = kv::toQColor(isEnabled() ? font_.color : disableFontColor_);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      editPal.setColor(group, QPalette::Base, background);
      editPal.setColor(group, QPalette::Text, text);
    }
    edit->setPalette(editPal);
  }
  if (view()) {
    QPalette listPal = view()->palette();
    listPal.setColor(QPalette::Base, kv::toQColor(listColor_));
    view()->setPalette(listPal);
  }
  update();
}

void TComboBox2::DrawItem(kv::Canvas& canvas, int index, const QRect& rect, TOwnerDrawState state) {
  // The handler is asked before the index is checked, so it also receives -1 when the edit part of
  // a box without a selection is painted.
  if (onDrawItem_) {
    onDrawItem_(this, canvas, index, rect, state);
    return;
  }
  canvas.font = font_;
  const int lineHeight = canvas.TextHeight(QStringLiteral("あ"));
  if (index < 0 || index >= count()) return;
  const bool editPart = (state & odComboBoxEdit) != 0;
  const bool selected = (state & odSelected) != 0;
  TColor background;
  TColor text;
  if (editPart) {
    if (!isEnabled())
      background = disableColor_;
    else
      background = selected ? selectedEditBoxColor_ : editBoxColor_;
    text = selected ? selectedEditBoxFontColor_ : (isEnabled() ? editBoxFontColor_ : disableFontColor_);
  } else {
    background = selected ? selectedListColor_ : listColor_;
    text = selected ? selectedListFontColor_ : listFontColor_;
  }
  canvas.brush = kv::Brush{background, bsSolid};
  canvas.FillRect(rect);
  const QString itemText = this->itemText(index);
  int left = rect.x();
  if (layoutDirection() == Qt::RightToLeft) left = rect.x() + rect.width() - canvas.TextWidth(itemText) - 2;
  // A row of 16 with a line height of 12 gives an offset of 2. Measuring one fixed character keeps
  // the text of all rows at the same height, whatever they contain.
  const int offset = (rect.height() - lineHeight) / 2;
  // Set only now, because assigning font_ above brought that font's own colour with it.
  canvas.font.color = text;
  // A clear brush lets the text stand on the fill just painted; FillRect needed the solid one, so
  // the order matters.
  canvas.brush.style = bsClear;
  canvas.TextOut(left + 3, rect.y() + offset, itemText);
}

void TComboBox2::paintEvent(QPaintEvent* e) {
  if (extendDraw_) {
    PaintOwn();
    return;
  }
  if (isEditable()) {
    QComboBox::paintEvent(e);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style gets no text or icon, as DrawItem paints the content of the field.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  kv::Canvas canvas(painter);
  TOwnerDrawState state = odComboBoxEdit;
  // While the list is open the highlight belongs to its entries, so the edit part is drawn
  // unselected.
  if (hasFocus() && !view()->isVisible()) state |= odSelected | odFocused;
  if (!isEnabled()) state |= odDisabled;
  DrawItem(canvas, currentIndex(), field, state);
}

void TComboBox2::PaintOwn() {
  kv::Canvas canvas(this);
  const QRect r = rect();
  canvas.font = font_;
  canvas.pen = kv::Pen{borderColor_, 1, psSolid, {}};
  canvas.brush = kv::Brush{color_, bsSolid};
  canvas.Rectangle(r);
  kv::PaintDropMark(canvas, r, borderColor_, bitmap_, color_);
  if (!isEnabled()) canvas.font.color = disableFontColor_;
  const QString text = currentText();
  // An empty text is measured by a sample character so that th is still a full line height.
  const int th = canvas.TextHeight(text.isEmpty() ? QStringLiteral("剛") : text);
  // PaintDropMark may have left a 2-pixel pen and a solid brush, so both are set again before the
  // text.
  canvas.pen = kv::Pen{borderColor_, 1, psSolid, {}};
  canvas.brush.style = bsClear;
  canvas.TextRect(r, 4, r.y() + (r.height() - th) / 2, text);
}

void TComboBox2::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) {
    // isEnabled() already holds the new value here, and the event also comes when a parent window
    // is enabled or disabled.
    color_ = isEnabled() ? enableColor_ : disableColor_;
    ApplyColors();
  }
}

void TComboBox2::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  // Coming back from the drop-down list, a menu or another application is
  // no entering.
  if (entered_) return;
  // entered_ pairs each onEnter_ with one onExit_. It is set before the handler runs, so a focus
  // change inside the handler finds the new state, and the handler may still override the colour.
  entered_ = true;
  color_ = enterColor_;
  ApplyColors();
  kv::Raise(onEnter_, this);
}

void TComboBox2::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  const Qt::FocusReason reason = e->reason();
  // For a popup or a window switch entered_ stays true, so the focus coming back raises no second
  // onEnter_. The repaint is still needed because the edit part's highlight depends on hasFocus().
  if (!entered_ || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || hasFocus()) {
    update();
    return;
  }
  entered_ = false;
  color_ = exitColor_;
  ApplyColors();
  kv::Raise(onExit_, this);
}

void TComboBox2::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  // Buttons other than the right and middle one are reported as mbLeft.
  TMouseButton button = mbLeft;
  if (e->button() == Qt::RightButton) button = mbRight;
  if (e->button() == Qt::MiddleButton) button = mbMiddle;
  // The handler runs before Qt's handling, which may open the list.
  kv::Raise(onMouseDown_, this, button, kv::ShiftStateOf(e), pos.x(), pos.y());
  QComboBox::mousePressEvent(e);
}
