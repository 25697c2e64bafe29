/*
 * Paints an editable combo box itself and reports mouse moves over its face. paintEvent does not
 * call the base class; the combo's line edit, made transparent in the constructor, lies on top and
 * shows the text. That child receives its own mouse events, so eventFilter watches it and passes
 * its moves on as the box's.
 */
#include "TBorderEdit2.h"

#include "Canvas.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

TBorderEdit2::TBorderEdit2(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setMouseTracking(true);
  // The line edit exists only after setEditable(true) has created it.
  QLineEdit* edit = lineEdit();
  edit->setFrame(false);
  edit->setAutoFillBackground(false);
  QPalette pal = edit->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Base, Qt::transparent);
  edit->setPalette(pal);
  edit->setMouseTracking(true);
  // The icon shows while the box is empty and without the focus.
  connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
  edit->installEventFilter(this);
}

void TBorderEdit2::SetBorderColor(TColor value) {
  borderColor_ = value;
  update();
}

void TBorderEdit2::SetDispSrchIcon(bool value) {
  dispSrchIcon_ = value;
  update();
}

void TBorderEdit2::SetBitmap(const QImage& value) {
  // A deep copy, so later changes to the caller's pixel buffer do not reach the box.
  bitmap_ = value.copy();
  update();
}

void TBorderEdit2::SetColor(TColor value) {
  color_ = value;
  update();
}

void TBorderEdit2::paintEvent(QPaintEvent*) {
  kv::Canvas canvas(this);
  const QRect r = rect();
  canvas.brush = kv::Brush{color_, bsSolid};
  canvas.FillRect(r);
  if (dispSrchIcon_ && bitmap_.width() > 0 && bitmap_.height() > 0 && !hasFocus() && currentText().isEmpty()) {
    // A 16-pixel picture in a box 100 wide starts at 83 and ends at 98, leaving column 99 to the
    // frame.
    const int x = r.x() + r.width() - bitmap_.width() - 1;
    const int y = (r.height() - bitmap_.height()) / 2;
    const TColor key = kv::fromQColor(bitmap_.pixelColor(0, bitmap_.height() - 1));
    canvas.BrushCopy(QRect(x, y, bitmap_.width(), bitmap_.height()), bitmap_, bitmap_.rect(), key);
  }
  canvas.brush = kv::Brush{borderColor_, bsSolid};
  canvas.FrameRect(r);
}

void TBorderEdit2::mouseMoveEvent(QMouseEvent* e) {
  QComboBox::mouseMoveEvent(e);
  const QPoint pos = e->position().toPoint();
  kv::Raise(onMouseMove_, this, kv::ShiftStateOf(e), pos.x(), pos.y());
}

bool TBorderEdit2::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit()) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
    if (e->type() == QEvent::MouseMove) {
      const auto* me = static_cast<QMouseEvent*>(e);
      // The line edit reports positions in its own coordinates; mapping them makes both sources of
      // OnMouseMove agree.
      const QPoint pos = lineEdit()->mapTo(this, me->position().toPoint());
      kv::Raise(onMouseMove_, this, kv::ShiftStateOf(me), pos.x(), pos.y());
    }
  }
  return QComboBox::eventFilter(watched, e);
}
