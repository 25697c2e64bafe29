#include "MainStatusBar.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>

#include <algorithm>

namespace {

struct Section {
  const char* text;
  TColor color;
};

// clBlack for the sections without text.
const Section kSections[kv::MainStatusBar::kSectionCount] = {
    {"", clBlack},
    {"F1:ヘルプ", clBlack},
    {"F2:在庫変更", clRed},
    {"F3:入庫", clRed},
    {"F4:在庫追加", clRed},
    {"F5:最新情報", clBlack},
    {"F6:出庫参照", clBlue},
    {"F7:出庫", clBlue},
    {"F8:在庫参照", clGreen},
    {"F12:日付", TColor(0x0040C6)},
    {"ESC:ｷｬﾝｾﾙ", clPurple},
    {"Shift+Enter:確定", clPurple},
    {"", clRed},
    {"", clBlack},
};

constexpr int kFirstWidth = 5;
constexpr int kEmptyWidth = 50;
constexpr int kTextPadding = 16;

}  // namespace

kv::MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setSizeGripEnabled(false);
  setMinimumHeight(20);
}

QString kv::MainStatusBar::SectionText(int index) const {
  if (index < 0 || index >= kSectionCount) return QString();
  if (index == kFilterSection) {
    // As much of it as the bar has room for, cut with "…".
    const int room = std::min(kFilterWidth, width() - FixedSectionsWidth() - 1) - kTextPadding;
    const QFontMetrics metrics(font());
    if (filterText_.isEmpty() || metrics.horizontalAdvance(filterText_) <= room) return filterText_;
    // A bar too narrow for the mark itself leaves the section empty (the
    // quick-search box still says it).
    if (room < metrics.horizontalAdvance(QChar(0x2026))) return QString();
    return metrics.elidedText(filterText_, Qt::ElideRight, room);
  }
  return QString::fromUtf8(kSections[index].text);
}

void kv::MainStatusBar::SetFilterText(const QString& text) {
  if (text == filterText_) return;
  filterText_ = text;
  update();
}

TColor kv::MainStatusBar::SectionColor(int index) {
  if (index < 0 || index >= kSectionCount) return clBlack;
  return kSections[index].color;
}

int kv::MainStatusBar::SectionWidth(int index) const {
  if (index == 0) return kFirstWidth;
  const QString text = SectionText(index);
  return text.isEmpty() ? kEmptyWidth : QFontMetrics(font()).horizontalAdvance(text) + kTextPadding;
}

int kv::MainStatusBar::FixedSectionsWidth() const {
  int left = 0;
  // One pixel between sections, as a bevel would leave.
  for (int i = 0; i < kFilterSection; ++i) left += SectionWidth(i) + 1;
  return left;
}

QRect kv::MainStatusBar::SectionRect(int index) const {
  if (index < 0 || index >= kSectionCount) return QRect();
  int left = 0;
  for (int i = 0; i < kSectionCount; ++i) {
    const int width = i == kSectionCount - 1 ? std::max(0, this->width() - left) : SectionWidth(i);
    if (i == index) return QRect(left, 0, width, height());
    left += width + 1;
  }
  return QRect();
}

bool kv::MainStatusBar::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // The whole quick-search word, when its section shows it cut.
    auto* help = static_cast<QHelpEvent*>(e);
    if (SectionRect(kFilterSection).contains(help->pos()) && SectionText(kFilterSection) != filterText_) {
      QToolTip::showText(help->globalPos(), filterText_, this);
      return true;
    }
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  return QStatusBar::event(e);
}

void kv::MainStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setFont(font());
  const QFontMetrics metrics(font());
  for (int i = 0; i < kSectionCount; ++i) {
    const QRect r = SectionRect(i);
    painter.fillRect(r, Qt::white);
    const QString text = SectionText(i);
    if (text.isEmpty()) continue;
    painter.setPen(kv::toQColor(SectionColor(i)));
    painter.drawText(r.left() + 4, r.top() + 2 + metrics.ascent(), text);
  }
}
