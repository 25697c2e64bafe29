#include "ParetoChartView.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QPolygonF>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "UnsetMarkers.h"

namespace kv {

namespace {

const QColor kBarColor(0x51, 0x51, 0xFF);
const QColor kLineColor(0xFF, 0x80, 0x80);
const QColor kWallColor(0xF4, 0xF4, 0xF4);
const QColor kFloorColor(0xE4, 0xE4, 0xE4);
const QColor kSideWallColor(0xEC, 0xEC, 0xEC);
const QColor kWallEdgeColor(0xA0, 0xA0, 0xA0);
const QColor kGridColor(0xD0, 0xD0, 0xD0);
const QColor kAxisTextColor(0x40, 0x40, 0x40);
constexpr int kMargin = 2;
constexpr double kBarWidth = 0.2;
constexpr int kMarkerSize = 2;
// Between the axis and the names, and at least between two names.
constexpr double kNameGap = 4;
constexpr double kNameSpacing = 2;

// The words of a goods name: the runs between blanks (ASCII or ideographic).
QStringList NameWords(const QString& name) {
  QStringList words;
  QString word;
  for (QChar c : name) {
    if (c == u' ' || c == QChar(0x3000)) {
      if (!word.isEmpty()) words << word;
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.isEmpty()) words << word;
  return words;
}

// The category text of a goods name: marked-up text for the axis, each run
// of words between blanks on a line of its own. The axis keeps it as the
// slot's name; what shows under the bar is drawn by the layer.
QString CategoryText(const QString& name) {
  QStringList words = NameWords(name);
  if (words.isEmpty()) return name;  // blanks only: kept as they are
  for (QString& word : words) word = word.toHtmlEscaped();
  return words.join(QStringLiteral("<br>"));
}

QImage SquareMarker() {
  QImage marker(kMarkerSize, kMarkerSize, QImage::Format_ARGB32);
  marker.fill(kLineColor);
  return marker;
}

// Decimals that show the tick step of the value axis.
QString LabelFormatFor(const QValueAxis& axis) {
  const int ticks = std::max(2, axis.tickCount());
  const double step = (axis.max() - axis.min()) / (ticks - 1);
  int decimals = 0;
  double scaled = step;
  while (decimals < 3 &&
         std::fabs(scaled - std::round(scaled)) > 1e-7 * std::max(1.0, std::fabs(scaled))) {
    scaled *= 10;
    ++decimals;
  }
  return QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f");
}

QString AxisLabel(double value, const QString& format) {
  return QString::asprintf(format.toLatin1().constData(), value);
}

}  // namespace

std::vector<ParetoPoint> ParetoChartPoints(const AbcAnalysisList& list) {
  std::vector<ParetoPoint> points;
  points.push_back({QStringLiteral(" "), 0, 0});
  for (const AbcAnalysisRow& row : list.Rows()) {
    if (IsUnsetDouble(row.value) || row.value == 0 || IsUnsetDouble(row.cumulativeShare)) continue;
    points.push_back({row.goodsName, row.value, row.cumulativeShare});
  }
  return points;
}

// Draws the 3D look over the plot: walls with the grid, the bars as boxes,
// the line in front of them and the right axis at the back wall.
class ParetoChartView::Layer3D : public QGraphicsItem {
 public:
  Layer3D(ParetoChartView* view, QGraphicsItem* parent) : QGraphicsItem(parent), view_(view) {
    setZValue(1000);
  }
  QRectF boundingRect() const override {
    return parentItem() ? parentItem()->boundingRect() : QRectF();
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (view_->threeD_) view_->Paint3D(*painter);
    view_->PaintNames(*painter);
    view_->PaintLeftTitle(*painter);
    view_->PaintRightTitle(*painter);
  }

 private:
  ParetoChartView* view_;
};

// The view is made with its chart: the default constructor makes a chart of
// its own, which setChart() would hand back to be deleted by the caller.
ParetoChartView::ParetoChartView(QWidget* parent) : QChartView(new QChart(), parent) {
  setFrameShape(QFrame::NoFrame);
  setRenderHint(QPainter::Antialiasing);
  chart_ = chart();
  chart_->setBackgroundBrush(Qt::white);
  chart_->setBackgroundRoundness(0);
  chart_->setMargins(QMargins(kMargin, kMargin, kMargin, kMargin));
  chart_->layout()->setContentsMargins(0, 0, 0, 0);
  chart_->legend()->hide();
  // The chart's own title is not laid out once the plot area is fixed: the
  // title is an item of this view.
  title_ = new QGraphicsSimpleTextItem(chart_);
  QFont titleFont = chart_->titleFont();
  titleFont.setPixelSize(15);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  title_->setBrush(QColor(0x20, 0x20, 0x20));

  barSet_ = new QBarSet(QString());
  barSet_->setColor(kBarColor);
  barSet_->setBorderColor(Qt::transparent);
  barSet_->setPen(Qt::NoPen);
  bars_ = new QBarSeries();
  bars_->setObjectName(QStringLiteral("Series1"));
  bars_->append(barSet_);
  bars_->setBarWidth(kBarWidth);
  bars_->setLabelsVisible(false);

  line_ = new QLineSeries();
  line_->setObjectName(QStringLiteral("Series2"));
  line_->setPen(QPen(kLineColor, 2));
  line_->setMarkerSize(kMarkerSize);
  line_->setPointsVisible(false);

  chart_->addSeries(bars_);
  chart_->addSeries(line_);

  bottom_ = new QBarCategoryAxis();
  bottom_->setLabelsAngle(270);
  // The names are drawn by the layer: the axis would shorten every name to
  // "..." once the turned text is wider than the bar's slot, and would draw
  // names over each other where it is not.
  bottom_->setLabelsVisible(false);
  bottom_->setTitleText(QString());
  left_ = new QValueAxis();
  right_ = new QValueAxis();
  right_->setRange(0, 100);
  right_->setTickCount(6);
  right_->setLabelFormat(QStringLiteral("%.0f"));
  right_->setTitleText(QStringLiteral("比率累計(%)"));
  right_->setGridLineVisible(false);
  right_->setTitleVisible(false);  // drawn by the layer, turned the other way
  // The left title is drawn by the layer as well: Qt Charts cuts it to the
  // plot's height ("在庫..." under a large name room), the layer lets it
  // reach above and below the plot.
  left_->setTitleVisible(false);
  chart_->addAxis(bottom_, Qt::AlignBottom);
  chart_->addAxis(left_, Qt::AlignLeft);
  chart_->addAxis(right_, Qt::AlignRight);
  bars_->attachAxis(bottom_);
  bars_->attachAxis(left_);
  line_->attachAxis(bottom_);
  line_->attachAxis(right_);

  layer_ = new Layer3D(this, chart_);
  SetPoints({});
}

ParetoChartView::~ParetoChartView() = default;

void ParetoChartView::SetCaptions(const QString& title, const QString& leftTitle, bool losses) {
  title_->setText(title);
  left_->setTitleText(leftTitle);
  losses_ = losses;
  UpdateRanges();
  UpdateLayout();
}

QString ParetoChartView::Title() const { return title_->text(); }

void ParetoChartView::SetView(bool threeD, int rotation, int elevation, int labelRoom) {
  threeD_ = threeD;
  rotation_ = rotation;
  elevation_ = elevation;
  labelRoom_ = labelRoom;
  UpdateLook();
  UpdateLayout();
}

void ParetoChartView::SetPointsShown(bool shown) {
  pointsShown_ = shown;
  UpdateLook();
}

void ParetoChartView::SetPoints(const std::vector<ParetoPoint>& points) {
  points_ = points;
  if (barSet_->count() > 0) barSet_->remove(0, barSet_->count());
  line_->clear();
  bottom_->clear();
  QStringList categories;
  QList<qreal> values;
  QList<QPointF> shares;
  for (std::size_t k = 0; k < points.size(); ++k) {
    QString text = k == 0 ? points[k].label : CategoryText(points[k].label);
    // The axis keeps each category once; a zero-width space keeps two
    // names apart that read alike.
    while (categories.contains(text)) text += QChar(0x200B);
    categories << text;
    values << points[k].value;
    shares << QPointF(static_cast<double>(k), points[k].cumulativeShare);
  }
  bottom_->append(categories);
  barSet_->append(values);
  line_->append(shares);
  UpdateRanges();
  UpdateLayout();
}

void ParetoChartView::UpdateRanges() {
  double low = 0, high = 0;
  for (const ParetoPoint& p : points_) {
    low = std::min(low, p.value);
    high = std::max(high, p.value);
  }
  left_->setReverse(losses_);
  if (losses_) {
    left_->setRange(low < 0 ? low : -1, 0);
    left_->applyNiceNumbers();
    if (left_->max() != 0) left_->setMax(0);
  } else {
    left_->setRange(0, high > 0 ? high : 1);
    left_->applyNiceNumbers();
    if (left_->min() != 0) left_->setMin(0);
  }
  left_->setLabelFormat(LabelFormatFor(*left_));
}

void ParetoChartView::UpdateLook() {
  if (pointsShown_) {
    line_->setLightMarker(SquareMarker());
  } else {
    line_->setLightMarker(QImage());
  }
  line_->setPointsVisible(pointsShown_);
  // In 3D the boxes, the line and the right axis are drawn by the layer.
  bars_->setVisible(!threeD_);
  line_->setVisible(!threeD_);
  right_->setVisible(!threeD_);
  right_->setGridLineVisible(false);
  left_->setGridLineVisible(!threeD_);
  bottom_->setGridLineVisible(!threeD_);
  layer_->update();
}

void ParetoChartView::UpdateLayout() {
  const QSizeF size = chart_->size();
  if (size.isEmpty()) return;
  const QFontMetricsF titleMetrics(title_->font());
  const QFontMetricsF leftLabels(left_->labelsFont());
  const QFontMetricsF leftTitle(left_->titleFont());
  const QFontMetricsF rightLabels(right_->labelsFont());
  const QFontMetricsF rightTitle(right_->titleFont());
  const QString format = left_->labelFormat();
  const double leftLabelWidth =
      std::max(leftLabels.horizontalAdvance(AxisLabel(left_->min(), format)),
               leftLabels.horizontalAdvance(AxisLabel(left_->max(), format)));

  const double top = kMargin + (title_->text().isEmpty() ? 0 : titleMetrics.height()) + 16;
  const double left = kMargin + leftTitle.height() + 6 + leftLabelWidth + 10;
  const double right =
      kMargin + 10 + rightLabels.horizontalAdvance(QStringLiteral("100")) + 6 + rightTitle.height();
  const double bottom = kMargin + labelRoom_;
  QRectF plot(left, top, size.width() - left - right, size.height() - top - bottom);
  if (plot.width() < 10) plot.setWidth(10);
  if (plot.height() < 10) plot.setHeight(10);

  depth_ = QPointF();
  if (threeD_) {
    // Oblique projection: the back wall lies up and to the right of the
    // front by a depth that grows as rotation and elevation leave 360.
    const double reach = 0.3 * std::min(plot.width(), plot.height());
    const double rad = std::numbers::pi / 180.0;
    const double dx = reach * std::sin((360 - std::clamp(rotation_, 270, 360)) * rad);
    const double dy = reach * std::sin((360 - std::clamp(elevation_, 270, 360)) * rad);
    plot.setRight(std::max(plot.left() + 10, plot.right() - dx));
    plot.setTop(std::min(plot.bottom() - 10, plot.top() + dy));
    depth_ = QPointF(dx, -dy);
  }
  front_ = plot;
  chart_->setPlotArea(plot);
  // A new fixed plot area moves the series at once but the axes only with
  // the next layout of the chart.
  chart_->layout()->invalidate();
  chart_->layout()->activate();
  title_->setPos((size.width() - titleMetrics.horizontalAdvance(title_->text())) / 2, kMargin + 2);
  layer_->update();
}

double ParetoChartView::SlotX(double slot) const {
  const double n = std::max<std::size_t>(1, points_.size());
  return front_.left() + (slot + 0.5) * front_.width() / n;
}

double ParetoChartView::LeftY(double value) const {
  const double span = left_->max() - left_->min();
  const double t = span > 0 ? (value - left_->min()) / span : 0;
  return left_->isReverse() ? front_.top() + t * front_.height()
                            : front_.bottom() - t * front_.height();
}

double ParetoChartView::RightY(double share) const {
  return front_.bottom() - share / 100.0 * front_.height();
}

void ParetoChartView::Paint3D(QPainter& p) {
  const QRectF& f = front_;
  const QPointF d = depth_;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);

  // Walls and floor.
  p.setPen(QPen(kWallEdgeColor, 1));
  p.setBrush(kWallColor);
  p.drawRect(f.translated(d));
  p.setBrush(kSideWallColor);
  p.drawPolygon(QPolygonF({f.topLeft(), f.topLeft() + d, f.bottomLeft() + d, f.bottomLeft()}));
  p.setBrush(kFloorColor);
  p.drawPolygon(
      QPolygonF({f.bottomLeft(), f.bottomRight(), f.bottomRight() + d, f.bottomLeft() + d}));

  // Grid of the left axis on the back and the side wall.
  p.setPen(QPen(kGridColor, 1));
  const int ticks = std::max(2, left_->tickCount());
  for (int i = 0; i < ticks; ++i) {
    const double v = left_->min() + (left_->max() - left_->min()) * i / (ticks - 1);
    const QPointF a(f.left(), LeftY(v));
    p.drawLine(a, a + d);
    p.drawLine(a + d, QPointF(f.right(), a.y()) + d);
  }

  // Bars as boxes from a quarter to three quarters of the depth, left to
  // right so that each front face covers the side of the box before it.
  const double half = kBarWidth / 2 * f.width() / std::max<std::size_t>(1, points_.size());
  const QPointF near = d * 0.25;
  const QPointF far = d * 0.75;
  p.setPen(Qt::NoPen);
  for (std::size_t k = 0; k < points_.size(); ++k) {
    if (points_[k].value == 0) continue;
    const double x0 = SlotX(static_cast<double>(k)) - half;
    const double x1 = SlotX(static_cast<double>(k)) + half;
    const double y0 = LeftY(0);
    const double y1 = LeftY(points_[k].value);
    const double yTop = std::min(y0, y1);
    const double yBottom = std::max(y0, y1);
    p.setBrush(kBarColor.darker(140));
    p.drawPolygon(QPolygonF({QPointF(x1, yTop) + near, QPointF(x1, yTop) + far,
                             QPointF(x1, yBottom) + far, QPointF(x1, yBottom) + near}));
    p.setBrush(kBarColor.lighter(125));
    p.drawPolygon(QPolygonF({QPointF(x0, yTop) + near, QPointF(x0, yTop) + far,
                             QPointF(x1, yTop) + far, QPointF(x1, yTop) + near}));
    p.setBrush(kBarColor);
    p.drawRect(QRectF(QPointF(x0, yTop) + near, QPointF(x1, yBottom) + near));
  }

  // The line in front.
  p.setRenderHint(QPainter::Antialiasing, true);
  QPolygonF line;
  for (std::size_t k = 0; k < points_.size(); ++k)
    line << QPointF(SlotX(static_cast<double>(k)), RightY(points_[k].cumulativeShare));
  p.setPen(QPen(kLineColor, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
  if (pointsShown_) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(kLineColor);
    for (const QPointF& pt : line)
      p.drawRect(QRectF(pt.x() - 1, pt.y() - 1, kMarkerSize, kMarkerSize));
  }

  // The right axis at the back wall.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kWallEdgeColor, 1));
  const double axisX = f.right() + d.x();
  p.drawLine(QPointF(axisX, RightY(0) + d.y()), QPointF(axisX, RightY(100) + d.y()));
  p.setFont(right_->labelsFont());
  const QFontMetricsF labels(right_->labelsFont());
  for (int v = 0; v <= 100; v += 20) {
    const double y = RightY(v) + d.y();
    p.setPen(QPen(kWallEdgeColor, 1));
    p.drawLine(QPointF(axisX, y), QPointF(axisX + 5, y));
    p.setPen(kAxisTextColor);
    p.drawText(QPointF(axisX + 8, y + labels.ascent() / 2 - 1), QString::number(v));
  }
  p.restore();
}

std::vector<ParetoNameLabel> ParetoChartView::NameLabels() const {
  std::vector<ParetoNameLabel> labels;
  if (front_.isEmpty()) return labels;
  const QFontMetricsF metrics(bottom_->labelsFont());
  const double length = labelRoom_ - kNameGap;
  // A label of `lines` under slot k, read upwards; empty when it has none.
  auto labelOf = [&](std::size_t k, const QStringList& words) {
    ParetoNameLabel label;
    label.slot = static_cast<int>(k);
    double longest = 0;
    for (const QString& word : words) {
      const QString line = metrics.elidedText(word, Qt::ElideRight, length);
      if (line.isEmpty()) continue;
      label.lines << line;
      longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    const double thickness = (label.lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    label.rect = QRectF(SlotX(static_cast<double>(k)) - thickness / 2, front_.bottom() + kNameGap,
                        thickness, longest);
    return label;
  };
  double lastRight = -1e9;
  for (std::size_t k = 1; k < points_.size(); ++k) {
    const QStringList words = NameWords(points_[k].label);
    // A name's words on lines of their own while that leaves its
    // neighbours a line's room; else the name on one line; left out only
    // when not even one line fits beside the name before.
    const double nextLeft = k + 1 < points_.size()
                                ? SlotX(static_cast<double>(k + 1)) - metrics.height() / 2 - kNameSpacing
                                : 1e9;
    ParetoNameLabel label = labelOf(k, words);
    if (label.lines.size() > 1 &&
        (label.rect.left() < lastRight + kNameSpacing || label.rect.right() > nextLeft))
      label = labelOf(k, QStringList{words.join(QLatin1Char(' '))});
    if (label.lines.isEmpty() || label.rect.left() < lastRight + kNameSpacing) continue;
    lastRight = label.rect.right();
    labels.push_back(label);
  }
  return labels;
}

void ParetoChartView::PaintNames(QPainter& p) {
  // Turned to read upwards, every line ending at the axis; the first line
  // on the left.
  const QFont font = bottom_->labelsFont();
  const QFontMetricsF metrics(font);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setFont(font);
  p.setPen(bottom_->labelsBrush().color());
  for (const ParetoNameLabel& label : NameLabels()) {
    for (qsizetype i = 0; i < label.lines.size(); ++i) {
      p.save();
      p.translate(label.rect.left() + i * metrics.lineSpacing() + metrics.ascent(), label.rect.top());
      p.rotate(-90);
      p.drawText(QPointF(-metrics.horizontalAdvance(label.lines[i]), 0), label.lines[i]);
      p.restore();
    }
  }
  p.restore();
}

void ParetoChartView::PaintLeftTitle(QPainter& p) {
  // Read upwards in the room kept left of the labels, centred on the plot
  // and moved as little as it takes to stay inside the chart; cut only
  // where the chart itself is shorter than the title.
  const QFont font = left_->titleFont();
  const QFontMetricsF title(font);
  const QString text = left_->titleText();
  if (text.isEmpty()) return;
  const double height = chart_->size().height();
  const double length = title.horizontalAdvance(text);
  const double room = height - 2 * kMargin;
  const QString shown = length <= room ? text : title.elidedText(text, Qt::ElideRight, room);
  const double shownLength = title.horizontalAdvance(shown);
  const double middle = (front_.top() + front_.bottom()) / 2;
  const double bottom =
      std::clamp(middle + shownLength / 2, kMargin + shownLength, std::max(kMargin + shownLength, height - kMargin));
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setFont(font);
  p.setPen(left_->titleBrush().color());
  p.translate(kMargin + title.ascent(), bottom);
  p.rotate(-90);
  p.drawText(QPointF(0, 0), shown);
  p.restore();
}

void ParetoChartView::PaintRightTitle(QPainter& p) {
  // Turned by 90 degrees: read from the top down, beside the labels.
  const QFontMetricsF labels(right_->labelsFont());
  const QFontMetricsF title(right_->titleFont());
  const QString text = right_->titleText();
  const double labelRight =
      front_.right() + depth_.x() + 8 + labels.horizontalAdvance(QStringLiteral("100"));
  const double middle = (RightY(0) + RightY(100)) / 2 + depth_.y();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setFont(right_->titleFont());
  p.setPen(kAxisTextColor);
  p.translate(labelRight + 6 + title.descent(), middle - title.horizontalAdvance(text) / 2);
  p.rotate(90);
  p.drawText(QPointF(0, 0), text);
  p.restore();
}

QImage ParetoChartView::Picture() {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(renderHints());
  render(&painter, QRectF(image.rect()), viewport()->rect());
  return image;
}

void ParetoChartView::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  UpdateLayout();
}

}  // namespace kv
