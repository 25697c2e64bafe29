#include "MainStatusBar.h"

#include "Canvas.h"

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

// A bar narrower than the key legend: the first section that runs past the
// bar's edge ends there, its text cut with "…"; where it has no room for
// the mark, the section before it takes the mark instead. No section after
// it shows.
template <typename Sections>
void FitLegend(Sections& sections, int barWidth, const QFontMetrics& metrics) {
  const QString mark(QChar(0x2026));
  int cut = 1;
  while (cut < kv::MainStatusBar::kFilterSection && sections[std::size_t(cut)].rect.right() < barWidth) ++cut;
  if (cut == kv::MainStatusBar::kFilterSection) return;
  int room = barWidth - sections[std::size_t(cut)].rect.left() - kTextPadding;
  // Without room for the mark, the section before ends with it: all of its
  // text that leaves room for the mark.
  if (room < metrics.horizontalAdvance(mark) && cut > 1) {
    --cut;
    room = metrics.horizontalAdvance(sections[std::size_t(cut)].text) - 1;
  }
  auto& s = sections[std::size_t(cut)];
  s.text = kv::FitTextToWidth(metrics, s.text, room);
  s.rect.setRight(std::max(s.rect.left(), barWidth) - 1);
  for (std::size_t i = std::size_t(cut) + 1; i < sections.size(); ++i) {
    sections[i].rect = QRect(barWidth, 0, 0, sections[i].rect.height());
    sections[i].text.clear();
  }
}

}  // namespace

kv::MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setSizeGripEnabled(false);
  setMinimumHeight(20);
}

QString kv::MainStatusBar::SectionText(int index) const {
  if (index < 0 || index >= kSectionCount) return QString();
  return Layout()[static_cast<std::size_t>(index)].text;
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

int kv::MainStatusBar::LegendWidth() const { return Layout(false)[kFilterSection].rect.left(); }

std::array<kv::MainStatusBar::SectionLayout, kv::MainStatusBar::kSectionCount> kv::MainStatusBar::Layout(
    bool fitBar) const {
  std::array<SectionLayout, kSectionCount> sections;
  const QFontMetrics metrics(font());
  int left = 0;
  for (int i = 0; i < kSectionCount; ++i) {
    SectionLayout& s = sections[static_cast<std::size_t>(i)];
    s.text = QString::fromUtf8(kSections[i].text);
    if (i == kFilterSection && !filterText_.isEmpty()) {
      // As much of it as the bar has room for, cut with "…"; a bar too
      // narrow for the mark itself leaves the section empty (the
      // quick-search box still says it).
      const int room = std::min(kFilterWidth, width() - left - 1) - kTextPadding;
      if (metrics.horizontalAdvance(filterText_) <= room)
        s.text = filterText_;
      else if (room >= metrics.horizontalAdvance(QChar(0x2026)))
        s.text = kv::FitTextToWidth(metrics, filterText_, room);
    }
    int w = kFirstWidth;
    if (i == kSectionCount - 1)
      w = std::max(0, width() - left);
    else if (i > 0)
      w = s.text.isEmpty() ? kEmptyWidth : metrics.horizontalAdvance(s.text) + kTextPadding;
    s.rect = QRect(left, 0, w, height());
    // One pixel between sections, as a bevel would leave.
    left += w + 1;
  }
  if (fitBar) FitLegend(sections, width(), metrics);
  return sections;
}

QRect kv::MainStatusBar::SectionRect(int index) const {
  if (index < 0 || index >= kSectionCount) return QRect();
  return Layout()[static_cast<std::size_t>(index)].rect;
}

bool kv::MainStatusBar::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // The whole quick-search word, when its section shows it cut.
    auto* help = static_cast<QHelpEvent*>(e);
    const SectionLayout filter = Layout()[kFilterSection];
    if (filter.rect.contains(help->pos()) && filter.text != filterText_) {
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
  // Each section measured once per paint.
  const auto sections = Layout();
  for (int i = 0; i < kSectionCount; ++i) {
    const SectionLayout& s = sections[static_cast<std::size_t>(i)];
    painter.fillRect(s.rect, Qt::white);
    if (s.text.isEmpty()) continue;
    painter.setPen(kv::toQColor(SectionColor(i)));
    // A section cut at the bar's edge keeps its text inside.
    painter.setClipRect(s.rect);
    painter.drawText(s.rect.left() + 4, s.rect.top() + 2 + metrics.ascent(), s.text);
    painter.setClipping(false);
  }
}
