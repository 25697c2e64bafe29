#include "ScreenFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

#include "TitleBar.h"

namespace {

const char kAreaName[] = "SmallScreenArea";
// The strip's buttons keep this room to the window's right edge at least;
// a widget of the strip beside them ends this far before the first.
constexpr int kEdge = 8;
constexpr int kGap = 6;

class ScreenFitter : public QObject {
 public:
  ScreenFitter(QWidget* window, std::vector<QWidget*> strip) : QObject(window), window_(window) {
    for (QWidget* w : strip)
      if (w) strip_.push_back({w, QRect()});
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_) {
      if (e->type() == QEvent::Show && !area_) FitIfTooLarge();
      if (e->type() == QEvent::Resize && area_) Place();
    }
    return false;
  }

 private:
  struct StripPart {
    QPointer<QWidget> widget;
    QRect design;
  };

  void FitIfTooLarge() {
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame the window system draws around the window, where known.
    const QSize frame = window_->frameGeometry().size() - window_->size();
    const QSize room = area.size() - frame;
    if (window_->width() <= room.width() && window_->height() <= room.height()) return;
    Turn();
    window_->setMinimumSize(window_->minimumSize().boundedTo(room));
    window_->resize(window_->size().boundedTo(room));
    const int x = std::clamp(window_->x(), area.left(), area.left() + area.width() - window_->frameGeometry().width());
    const int y = std::clamp(window_->y(), area.top(), area.top() + area.height() - window_->frameGeometry().height());
    window_->move(x, y);
    Place();
  }

  // The controls above the strip onto a panel in a scrolling area.
  void Turn() {
    design_ = window_->size();
    const kv::TitleBar* bar = kv::TitleBar::Find(window_);
    top_ = bar ? bar->height() : 0;
    stripTop_ = design_.height();
    for (StripPart& part : strip_) {
      part.design = part.widget->geometry();
      stripTop_ = std::min(stripTop_, part.design.top());
    }
    // The tab order as it is, to be given back once the controls moved.
    std::vector<QPointer<QWidget>> order;
    for (QWidget* w = window_->nextInFocusChain(); w && w != window_; w = w->nextInFocusChain()) order.emplace_back(w);

    area_ = new QScrollArea(window_);
    area_->setObjectName(QString::fromLatin1(kAreaName));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setFocusPolicy(Qt::NoFocus);
    area_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("SmallScreenContent"));
    content->setAutoFillBackground(false);
    content->resize(design_.width(), stripTop_ - top_);
    const QObjectList children = window_->children();
    for (QObject* child : children) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow() || w == area_ || w == bar || InStrip(w)) continue;
      const bool hidden = w->isHidden();
      const QRect geometry = w->geometry();
      w->setParent(content);
      w->setGeometry(geometry.translated(0, -top_));
      if (!hidden) w->show();
    }
    area_->setWidget(content);
    area_->show();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
      if (order[i] && order[i + 1]) QWidget::setTabOrder(order[i], order[i + 1]);
    // A field that takes the focus comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this, content](QWidget*, QWidget* now) {
      if (area_ && now && content->isAncestorOf(now)) area_->ensureWidgetVisible(now);
    });
  }

  bool InStrip(const QWidget* w) const {
    return std::any_of(strip_.begin(), strip_.end(), [w](const StripPart& p) { return p.widget == w; });
  }

  // The area between the title bar and the strip; the strip along the
  // bottom, its buttons kept at the right.
  void Place() {
    const int w = window_->width(), h = window_->height();
    const int dy = h - design_.height();
    const int stripHeight = design_.height() - stripTop_;
    area_->setGeometry(0, top_, w, std::max(h - top_ - stripHeight, 0));
    int dx = w - design_.width();
    int firstButton = w;
    for (const StripPart& part : strip_)
      if (part.widget && qobject_cast<QAbstractButton*>(part.widget)) firstButton = std::min(firstButton, part.design.left());
    // Buttons that would reach beyond the left edge stay in the window.
    if (firstButton + dx < kEdge) dx = kEdge - firstButton;
    firstButton += dx;
    for (const StripPart& part : strip_) {
      if (!part.widget) continue;
      QRect g = part.design.translated(0, dy);
      if (qobject_cast<QAbstractButton*>(part.widget))
        g.translate(dx, 0);
      else
        g.setWidth(std::clamp(firstButton - kGap - g.left(), 0, g.width()));
      part.widget->setGeometry(g);
    }
  }

  QWidget* window_;
  std::vector<StripPart> strip_;
  QScrollArea* area_ = nullptr;
  QSize design_;
  int top_ = 0;
  int stripTop_ = 0;
};

}  // namespace

namespace kv {

void ScrollWhenScreenIsSmall(QWidget* window, std::vector<QWidget*> strip) {
  if (window) new ScreenFitter(window, std::move(strip));
}

QScrollArea* SmallScreenArea(const QWidget* window) {
  return window ? window->findChild<QScrollArea*>(QString::fromLatin1(kAreaName), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace kv
