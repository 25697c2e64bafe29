#pragma once

// kv::ParetoChartView: the chart of the Pareto window. Bars of the line
// values on the left axis (Series1) and the cumulative share as a line on a
// right axis from 0 to 100 (Series2), the goods names under the bars. The
// chart has a 3D look of its own: with ThreeD on, the bars are drawn as
// boxes in an oblique projection whose depth follows the rotation and the
// elevation (270 to 360 degrees; 360 looks straight at the front), in front
// of a back wall carrying the grid, and the line runs in front of the bars.

#include <QChartView>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "AbcAnalysis.h"

class QBarCategoryAxis;
class QPainter;
class QBarSeries;
class QBarSet;
class QChart;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace kv {

// One slot of the chart: the bar's value, the line's cumulative share and
// the name under the bar.
struct ParetoPoint {
  QString label;
  double value = 0;
  double cumulativeShare = 0;

  bool operator==(const ParetoPoint&) const = default;
};

// A goods name as drawn under its bar, turned to read upwards: its lines
// (the words between blanks, each ending at the axis and shortened with
// "…" to the room under the plot) and the rectangle they cover.
struct ParetoNameLabel {
  int slot = 0;
  QStringList lines;
  QRectF rect;
};

// The slots the analysis gives: first one at 0 labelled " ", then one per
// line in the list's order, its bar the line's value and its point the
// cumulative share, both as the table shows them; a line whose value is
// unset or shows 0, or whose cumulative share is unset, has none.
std::vector<ParetoPoint> ParetoChartPoints(const AbcAnalysisList& list);

class ParetoChartView : public QChartView {
  Q_OBJECT

 public:
  explicit ParetoChartView(QWidget* parent = nullptr);
  ~ParetoChartView() override;

  // The chart title, the left axis title, and whether the left axis shows
  // losses (inverted, with 0 at the bottom).
  void SetCaptions(const QString& title, const QString& leftTitle, bool losses);
  // The 3D state with rotation and elevation, and the room in pixels
  // under the plot for the goods names.
  void SetView(bool threeD, int rotation, int elevation, int labelRoom);
  // The square pointers of the line.
  void SetPointsShown(bool shown);
  // Empties both series and fills them with the slots.
  void SetPoints(const std::vector<ParetoPoint>& points);

  bool ThreeD() const { return threeD_; }
  int Rotation() const { return rotation_; }
  int Elevation() const { return elevation_; }
  int LabelRoom() const { return labelRoom_; }
  bool PointsShown() const { return pointsShown_; }
  const std::vector<ParetoPoint>& Points() const { return points_; }

  QString Title() const;
  QBarSeries* Series1() const { return bars_; }
  QBarSet* BarSet() const { return barSet_; }
  QLineSeries* Series2() const { return line_; }
  QBarCategoryAxis* BottomAxis() const { return bottom_; }
  QValueAxis* LeftAxis() const { return left_; }
  QValueAxis* RightAxis() const { return right_; }

  // The chart as it shows, at the view's size.
  QImage Picture();

  // The names as drawn: each word of a name on a line of its own where that
  // leaves the next name a line's room, else the name on one line; a name
  // whose one line would still run into the name before it is left out, as
  // are blank names.
  std::vector<ParetoNameLabel> NameLabels() const;

  // The front plane of the plot (the plot area in 2D).
  QRectF FrontPlane() const { return front_; }
  // The offset from the front plane to the back wall (zero in 2D).
  QPointF DepthOffset() const { return depth_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Layer3D;
  friend class Layer3D;

  void UpdateRanges();
  void UpdateLayout();
  void UpdateLook();
  double LeftY(double value) const;
  double RightY(double share) const;
  double SlotX(double slot) const;
  void Paint3D(QPainter& painter);
  void PaintRightTitle(QPainter& painter);
  void PaintLeftTitle(QPainter& painter);
  void PaintNames(QPainter& painter);

  QChart* chart_;
  QBarSeries* bars_;
  QBarSet* barSet_;
  QLineSeries* line_;
  QBarCategoryAxis* bottom_;
  QValueAxis* left_;
  QValueAxis* right_;
  Layer3D* layer_;
  QGraphicsSimpleTextItem* title_;

  std::vector<ParetoPoint> points_;
  bool losses_ = false;
  bool threeD_ = false;
  int rotation_ = 345;
  int elevation_ = 355;
  int labelRoom_ = 50;
  bool pointsShown_ = false;
  QRectF front_;
  QPointF depth_;
};

}  // namespace kv
