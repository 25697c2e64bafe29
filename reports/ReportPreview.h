#pragma once

// The print preview of a report's kept pages (TQuickRep::PreviewPages).
//
// It is the print preview users know from Qt's dialog: the same toolbar
// (fit width, fit page, the zoom box, zoom out and in, portrait and
// landscape, first, previous, page number, next and last page, one page,
// facing pages, all pages, page setup, print; Qt's own icons and texts) over
// a grey view of the sheets. What differs is how the sheets are made: Qt's
// dialog paints every page into a picture before it shows the first one;
// here each sheet is drawn from the report's record of its page when it
// comes into sight, so that a preview of thousands of pages costs the
// records and the sheets on screen, not a picture of every page.
//
// Print asks with the system print dialog and paints every page onto the
// printer as it is then set up; the preview then closes accepted.

#include <QDialog>
#include <QPageLayout>
#include <QWidget>

#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPrinter;
class TQuickRep;

namespace kv {

class ReportPreviewPage;

// The sheets of the preview in a scrolling view: one page, facing pages or
// all pages; zoomed by a factor, or fitting the current page's width or the
// whole page.
class ReportPreviewView : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { SinglePage, FacingPages, AllPages };
  enum class Zoom { Custom, FitWidth, FitPage };

  ReportPreviewView(const TQuickRep& report, QPrinter& printer, QWidget* parent = nullptr);
  ~ReportPreviewView() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // The page that takes most of the view (1-based).
  int CurrentPage() const { return current_; }
  // Brings the page into sight.
  void SetCurrentPage(int page);

  Mode ViewMode() const { return mode_; }
  void SetViewMode(Mode mode);
  Zoom ZoomMode() const { return zoom_; }
  void SetZoomMode(Zoom zoom);
  // 1 shows the sheet at its size on paper.
  double ZoomFactor() const { return factor_; }
  void SetZoomFactor(double factor);
  void ZoomIn(double step = 1.1);
  void ZoomOut(double step = 1.1);

  QPageLayout::Orientation Orientation() const;
  // Turns the printer's paper and lays the sheets out again.
  void SetOrientation(QPageLayout::Orientation orientation);
  // The sheets again, for the printer's paper as it is now set.
  void Rebuild();

  // How many times a page was drawn from its record since the view was
  // made: what came into sight, not every page.
  int PagesDrawn() const { return drawn_; }
  QGraphicsView* GraphicsView() const { return view_; }

  // Draws page `index` (0-based) of the report onto a sheet whose corner is
  // the painter's origin, in the printer's dots.
  void DrawPage(QPainter& painter, int index);

 signals:
  // The current page, the zoom or the number of pages changed.
  void Changed();

 private:
  void LayOut();
  void Fit(bool anew);
  void FollowScroll();
  int MostVisiblePage() const;
  void ScaleTo(double factor);

  const TQuickRep& report_;
  QPrinter& printer_;
  QGraphicsView* view_ = nullptr;
  QGraphicsScene* scene_ = nullptr;
  std::vector<ReportPreviewPage*> pages_;
  Mode mode_ = Mode::SinglePage;
  Zoom zoom_ = Zoom::FitPage;
  bool fitting_ = true;
  double factor_ = 1.0;
  int current_ = 1;
  int drawn_ = 0;
};

class ReportPreviewDialog : public QDialog {
  Q_OBJECT
 public:
  ReportPreviewDialog(const TQuickRep& report, QPrinter& printer, QWidget* parent = nullptr);
  ~ReportPreviewDialog() override;

  QPrinter& Printer() const { return printer_; }
  ReportPreviewView* View() const { return view_; }
  // As the button "fit page".
  void FitPage();
  // The print button: the system print dialog; once it is accepted, every
  // page painted onto the printer and the preview closed accepted.
  void Print();
  // Characters the printing drew as "〓" because no face holds them.
  int PrintedUnwritable() const { return printedUnwritable_; }

 private:
  void MakeActions();
  void MakeToolBar();
  void SetFitting(bool on);
  bool Fitting() const;
  void Navigate(QAction* action);
  void ChangeMode(QAction* action);
  void PageNumberEdited();
  void ZoomBoxChanged();
  void PageSetup();
  void ShowState();
  void ShowPageTotal();
  void ShowZoom();

  const TQuickRep& report_;
  QPrinter& printer_;
  ReportPreviewView* view_ = nullptr;
  QLineEdit* pageNumber_ = nullptr;
  QIntValidator* pageNumbers_ = nullptr;
  QLabel* pageTotal_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QActionGroup* navigation_ = nullptr;
  QAction* nextPage_ = nullptr;
  QAction* previousPage_ = nullptr;
  QAction* firstPage_ = nullptr;
  QAction* lastPage_ = nullptr;
  QActionGroup* fitting_ = nullptr;
  QAction* fitWidth_ = nullptr;
  QAction* fitPage_ = nullptr;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* portrait_ = nullptr;
  QAction* landscape_ = nullptr;
  QActionGroup* modes_ = nullptr;
  QAction* singleMode_ = nullptr;
  QAction* facingMode_ = nullptr;
  QAction* overviewMode_ = nullptr;
  QAction* print_ = nullptr;
  QAction* pageSetup_ = nullptr;
  int printedUnwritable_ = 0;
};

}  // namespace kv
