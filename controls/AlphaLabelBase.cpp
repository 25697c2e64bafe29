/*
 * Holds the settings of a translucent label and hands its events to the label handlers. The
 * setters go through Store, which repaints even when the value is the same; SetAlphaBlendValue
 * gets there by way of StoreByte, which drops values out of range without a repaint. CaptionAt
 * turns alignment, frame and offsets into the text position.
 */
#include "AlphaLabelBase.h"

namespace kv {

// Without tracking, Qt sends mouse moves only while a button is held.
AlphaLabelBase::AlphaLabelBase(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void AlphaLabelBase::StoreByte(int& field, int value) {
  if (value < 0 || value > 255) return;
  Store(field, value);
}

void AlphaLabelBase::SetAlphaBlend(bool value) { Store(alphaBlend_, value); }
void AlphaLabelBase::SetAlphaBlendValue(int value) { StoreByte(alphaBlendValue_, value); }
void AlphaLabelBase::SetStrAlphaBlend(bool value) { Store(strAlphaBlend_, value); }
void AlphaLabelBase::SetdX(int value) { Store(dX_, value); }
void AlphaLabelBase::SetdY(int value) { Store(dY_, value); }
void AlphaLabelBase::SetBorderStyle(TFormBorderStyle value) { Store(borderStyle_, value); }
void AlphaLabelBase::SetBorderColor(TColor value) { Store(borderColor_, value); }
void AlphaLabelBase::SetCaption(const QString& value) { Store(caption_, value); }
void AlphaLabelBase::SetFont(const VclFont& value) { Store(font_, value); }
void AlphaLabelBase::SetColor(TColor value) { Store(color_, value); }
void AlphaLabelBase::SetAlignment(TAlignment value) { Store(alignment_, value); }
void AlphaLabelBase::SetLayout(TTextLayout value) { Store(layout_, value); }

QPoint AlphaLabelBase::CaptionAt(int textWidth, int textHeight) const {
  return CaptionOrigin(alignment_, layout_, width(), height(), textWidth, textHeight, CaptionMargin()) +
         QPoint(dX_, dY_);
}

bool AlphaLabelBase::event(QEvent* e) {
  // The handlers run first; the result returned is that of QWidget::event alone.
  Dispatch(this, e);
  return QWidget::event(e);
}

}  // namespace kv
