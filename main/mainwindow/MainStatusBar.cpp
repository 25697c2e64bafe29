#include "MainStatusBar.h"

#include <QFontMetrics>
#include <QPainter>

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
  if (index == kFilterSection)
    return QFontMetrics(font()).elidedText(filterText_, Qt::ElideMiddle, kFilterWidth - kTextPadding);
  return QString::fromUtf8(kSections[index].text);
}

void kv::MainStatusBar::SetFilterText(const QString& text) {
  if (text == filterText_) return;
  filterText_ = text;
  setToolTip(SectionText(kFilterSection) == text ? QString() : text);
  update();
}

TColor kv::MainStatusBar::SectionColor(int index) {
  if (index < 0 || index >= kSectionCount) return clBlack;
  return kSections[index].color;
}

QRect kv::MainStatusBar::SectionRect(int index) const {
  if (index < 0 || index >= kSectionCount) return QRect();
  const QFontMetrics metrics(font());
  int left = 0;
  for (int i = 0; i < kSectionCount; ++i) {
    int width = kFirstWidth;
    if (i == kSectionCount - 1)
      width = std::max(0, this->width() - left);
    else if (i > 0)
      width = SectionText(i).isEmpty() ? kEmptyWidth
                                       : metrics.horizontalAdvance(SectionText(i)) + kTextPadding;
    if (i == index) return QRect(left, 0, width, height());
    // One pixel between sections, as a bevel would leave.
    left += width + 1;
  }
  return QRect();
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
