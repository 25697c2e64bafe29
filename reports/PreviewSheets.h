#pragma once

// The sheets of a report's preview: a scrolling desk on which the kept
// pages of the report's last run lie as white sheets of their paper, in
// rows of one, two (facing pages) or as many as the window holds (all
// pages). Nothing is made per page: where a sheet lies follows from its
// number, and a sheet is drawn from its page's record only when it comes
// into sight. What was drawn is kept as an image while the sheet stays in
// sight and the images stay small, so scrolling does not draw a page again.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

class TQuickRep;

namespace kv {

class PreviewSheets : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class Spread { One, Facing, All };
  enum class Fit { None, Width, Page };

  // 1 shows a sheet at its size on paper (96 pixels an inch).
  static constexpr double kMinZoom = 0.10;
  static constexpr double kMaxZoom = 8.0;
  // The desk around the sheets.
  static QColor DeskColor();

  explicit PreviewSheets(const TQuickRep& report, QWidget* parent = nullptr);
  ~PreviewSheets() override;

  int PageCount() const;
  // The page in sight (1-based): the first of the row that takes most of
  // the window, or the page last asked for while its row is that row.
  int CurrentPage() const { return current_; }
  // Scrolls the row of `page` (taken into 1 .. PageCount) to the top.
  void ShowPage(int page);
  // The first page of the row after or before the current one.
  void NextRow();
  void PreviousRow();
  bool HasNextRow() const;
  bool HasPreviousRow() const;

  Spread SpreadMode() const { return spread_; }
  void SetSpread(Spread spread);
  Fit FitMode() const { return fit_; }
  // Fits the sheets to the window and keeps them fitted as it is resized.
  void SetFit(Fit fit);
  double Zoom() const { return zoom_; }
  // Taken into kMinZoom .. kMaxZoom; the sheets stop fitting the window.
  void SetZoom(double zoom);
  // The next of the usual zooms above or below the current one.
  void ZoomIn();
  void ZoomOut();
  static const std::vector<int>& ZoomSteps();  // percentages

  // The report ran again (other paper, other pages): the sheets anew.
  void PagesChanged();

  // Sheets in a row as laid out now.
  int RowLength() const;
  // Where page `page` (1-based) lies in the window's viewport.
  QRect SheetRect(int page) const;
  // How many times a page was drawn from its record.
  int PagesDrawn() const { return drawn_; }

 signals:
  // The current page, the zoom, the spread or the pages changed.
  void Moved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Home and End: the first and the last page; the other keys scroll.
  void keyPressEvent(QKeyEvent* event) override;
  // With Ctrl held a notch zooms in or out by the usual zooms; without, the
  // wheel scrolls.
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct Drawn {
    int page;
    QImage image;
  };

  QSizeF PaperPixels() const;  // at zoom 1
  QSize SheetSize() const;
  int Rows() const;
  QSize ContentSize() const;
  QPoint ContentOrigin() const;
  int RowTop(int row) const;  // in the content
  void FitToWindow();
  void UpdateScrollBars();
  void FollowScroll();
  void SetCurrent(int page);
  void DropDrawings();
  void PaintSheet(QPainter& painter, int page, const QRect& sheet, const QRect& exposed);
  const QImage* DrawingOf(int page, QSize size);

  const TQuickRep& report_;
  Spread spread_ = Spread::One;
  Fit fit_ = Fit::Width;
  double zoom_ = 1.0;
  int current_ = 1;
  int drawn_ = 0;
  bool scrolling_ = false;  // this view moves its scroll bars
  int zoomWheel_ = 0;       // a Ctrl+wheel turn short of a notch
  std::vector<Drawn> drawings_;
};

}  // namespace kv
