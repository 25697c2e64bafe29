#pragma once

// The report layer: a report page with bands, printable controls on the
// bands, the run that fills pages through the report's events, the preview,
// printing, and painting of any finished page onto any painter.
//
// Report units are the pixels of the report page at 96 dots per inch, scaled
// by the report's zoom (A4 portrait at zoom 100 is 794 x 1123 units). Band
// and control geometry is set in the report's design units: report units in
// a pixel report, millimetres in a millimetre report. The getters Left(),
// Top(), Width() and Height() of bands and controls always answer in report
// units.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Graphics.h"

class QPainter;
class QPrinter;
class TQuickRep;
class TQRBand;
class TQRLabel;

// Colours are 0x00BBGGRR integers, as the forms keep them.
using TQRColor = std::uint32_t;
inline constexpr TQRColor kQRBlack = 0x000000;
inline constexpr TQRColor kQRWhite = 0xFFFFFF;

// Paper ordinals as the settings and forms store them.
inline constexpr int kQRPaperLetter = 1;
inline constexpr int kQRPaperA3 = 8;
inline constexpr int kQRPaperA4 = 9;
inline constexpr int kQRPaperA5 = 11;
inline constexpr int kQRPaperB4 = 12;  // JIS B4, 257 x 364 mm
inline constexpr int kQRPaperB5 = 13;  // JIS B5, 182 x 257 mm
inline constexpr int kQRPaperCustom = 69;

enum TPrinterOrientation : std::uint8_t { poPortrait = 0, poLandscape = 1 };
enum TQRUnit { qruPixels, qruMM };
enum TQRBandType { rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbPageFooter };
enum TQRShapeType {
  qrsRectangle,
  qrsCircle,
  qrsVertLine,
  qrsHorLine,
  qrsTopAndBottom,
  qrsRightAndLeft,
  qrsRoundRect
};
// The drawing kit's brush styles, so that reports and grids meet in one unit.
using TQRBrushStyle = TBrushStyle;
enum TQRPrintableKind { qrkLabel, qrkMemo, qrkShape, qrkImage, qrkOther };
// Whether a run keeps its pages for painting afterwards.
enum class TQRPages { Keep, Drop };

namespace kv {

// How a caption is read: by what it holds (a figure when IsPrintFigure); as
// a text whatever it holds: a name, a label, a document number, whose
// digits must never become "#"; or as a code that identifies an item (an
// item number, a goods ID), which keeps its start and its end when it must
// be shortened (kv::FitCodeText), so that codes differing at the end stay
// different.
enum class CaptionKind { ByContent, Text, Code };

// A label's caption fitted to its box (report units), measured in its font
// as it prints: a figure, a date or an amount with its yen sign
// (IsPrintFigure, unless `kind` is Text) whole at the largest whole
// percentage of the size down to 70 % that fits, else "#" filling the box
// (a date shrinks as far as it must); any other text at the largest
// percentage down to 70 % at which it fits one line, else at 70 % cut at a
// character and ended with "…"; a Code as kv::FitCodeText fits it, on one
// line. With a `grow` box (report units, on the
// label's band), a text that does not fit one line at 70 % takes that box
// instead and wraps onto as many lines as it holds, shrinking as little as
// it must. Sets Caption, FontScale and, when the label grows, its bounds.
void FitLabelCaption(TQRLabel& label, const QString& text, const QRectF& grow = QRectF(),
                     CaptionKind kind = CaptionKind::ByContent);
// True for a text FitLabelCaption treats as a figure: kv::IsFigureText, or
// one after a leading yen sign (the bill's "¥12,345-").
bool IsPrintFigure(const QString& text);

// Raised when a run produces more pages than the layer allows.
class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const QString& message);
  QString Message() const { return message_; }

 private:
  QString message_;
};

// 0x00BBGGRR -> QColor.
QColor ReportColor(TQRColor color);

// The pages one run may produce.
inline constexpr int kReportPageLimit = 20000;

}  // namespace kv

// A font as reports describe it. Size is in points, Height in pixels at
// 96 dpi (negative by convention; the sign does not matter). Setting either
// sets the other.
class TQRFont {
 public:
  TQRFont();
  TQRFont(const QString& name, int size);

  QString Name;
  bool Bold = false;
  bool Italic = false;
  TQRColor Color = kQRBlack;

  int Size() const { return size_; }
  int Height() const { return height_; }
  void SetSize(int points);
  void SetHeight(int pixels);
  // The drawing font at 96 dpi and zoom 100 (pixel size |Height|) in the
  // print face of Name (PrintFaces.h), unhinted and without kerning.
  QFont ToQFont() const;

  bool operator==(const TQRFont&) const = default;

 private:
  int size_ = 9;
  int height_ = -12;
};

// Page set-up of a report. Margins, column space and the custom paper size
// are millimetres; margins may be negative and are taken as given.
struct TQRPage {
  int PaperSize = kQRPaperA4;
  TPrinterOrientation Orientation = poPortrait;
  double TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;
  double CustomWidth = 0, CustomLength = 0;  // paper 69 only
  int Columns = 1;
  double ColumnSpace = 0;

  // Size of the paper in millimetres, turned for landscape. Any unknown
  // ordinal, and a custom size that is not positive, is A4.
  double Width() const;
  double Length() const;
};

// Base of everything printed on a band.
class TQRPrintable {
 public:
  explicit TQRPrintable(TQRBand* parent);
  TQRPrintable(const TQRPrintable& other);  // copy without a parent
  TQRPrintable& operator=(const TQRPrintable&) = delete;
  virtual ~TQRPrintable();

  virtual TQRPrintableKind Kind() const { return qrkOther; }
  TQRBand* Parent() const { return parent_; }

  // Geometry in design units.
  void SetLeft(double v) { left_ = v; }
  void SetTop(double v) { top_ = v; }
  void SetWidth(double v) { width_ = v; }
  void SetHeight(double v) { height_ = v; }
  void SetBounds(double left, double top, double width, double height);
  double DesignLeft() const { return left_; }
  double DesignTop() const { return top_; }
  double DesignWidth() const { return width_; }
  double DesignHeight() const { return height_; }

  // Geometry in report units.
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;

  // The control's font: its own once one was set, else the report's.
  const TQRFont& Font() const;
  TQRFont& EditFont();
  void SetFont(const TQRFont& font);
  bool ParentFont() const { return !ownFont_; }

  // A copy that keeps the current content, for the page record.
  virtual std::unique_ptr<TQRPrintable> Clone() const = 0;
  // Draws the control into `box` (report units) with `font` at `zoom`
  // percent. The painter counts in report units.
  virtual void Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
                     double zoom) const = 0;

 private:
  friend class TQRBand;
  TQRBand* parent_ = nullptr;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::unique_ptr<TQRFont> ownFont_;
};

// A caption of one or more lines (LF between them), centred vertically on
// its box as a block, aligned horizontally and clipped to the box's width.
class TQRLabel : public TQRPrintable {
 public:
  using TQRPrintable::TQRPrintable;
  TQRPrintableKind Kind() const override { return qrkLabel; }

  QString Caption;
  int Alignment = 0;  // 0 left, 1 right, 2 centre
  bool AutoSize = false;
  bool Transparent = false;
  TQRColor Color = kQRWhite;
  // The caption is drawn at this fraction of the font's size (a figure or a
  // name shrunk to its box); 1 draws it at the font's size. A one-line
  // caption keeps the baseline it has at the font's size.
  double FontScale = 1.0;

  // With AutoSize, widens or narrows the label to its longest line.
  void SetCaption(const QString& caption);
  // The pixel size the caption is drawn at, at zoom 100: the font's, times
  // FontScale. Paper and PDF both draw at this size.
  double PixelSize(const TQRFont& font) const;
  // How far (units at zoom 100) a shrunk one-line caption is drawn below
  // the place centring gives it, so that it stands on the baseline of the
  // font's own size.
  double BaselineShift(const TQRFont& font) const;

  std::unique_ptr<TQRPrintable> Clone() const override;
  void Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
             double zoom) const override;
};

// Lines from the top of the box, clipped to the box; no word wrap and no
// stretching.
class TQRMemo : public TQRPrintable {
 public:
  using TQRPrintable::TQRPrintable;
  TQRPrintableKind Kind() const override { return qrkMemo; }

  QStringList Lines;
  int Alignment = 0;
  bool Transparent = true;
  TQRColor Color = kQRWhite;
  // The lines are drawn at this fraction of the font's size (a cell whose
  // figure is shrunk to fit its column); 1 draws them at the font's size.
  double FontScale = 1.0;

  // The pixel size the lines are drawn at, at zoom 100: the font's, times
  // FontScale. Paper and PDF both draw at this size.
  double PixelSize(const TQRFont& font) const;

  std::unique_ptr<TQRPrintable> Clone() const override;
  void Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
             double zoom) const override;
};

class TQRShape : public TQRPrintable {
 public:
  using TQRPrintable::TQRPrintable;
  TQRPrintableKind Kind() const override { return qrkShape; }

  TQRShapeType Shape = qrsRectangle;
  TQRColor PenColor = kQRBlack;
  int PenWidth = 1;  // pixels at zoom 100
  TQRBrushStyle BrushStyle = bsSolid;
  TQRColor BrushColor = kQRWhite;

  std::unique_ptr<TQRPrintable> Clone() const override;
  void Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
             double zoom) const override;
};

// A picture drawn centred at its pixel size times the zoom, never stretched
// or clipped, without smoothing so that barcode bars stay sharp.
class TQRImage : public TQRPrintable {
 public:
  using TQRPrintable::TQRPrintable;
  TQRPrintableKind Kind() const override { return qrkImage; }

  QImage Picture;

  std::unique_ptr<TQRPrintable> Clone() const override;
  void Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
             double zoom) const override;
};

class TQRBand {
 public:
  TQRBand(TQuickRep* report, TQRBandType type);
  ~TQRBand();
  TQRBand(const TQRBand&) = delete;
  TQRBand& operator=(const TQRBand&) = delete;

  TQuickRep* Report() const { return report_; }
  TQRBandType BandType() const { return type_; }

  void SetHeight(double designUnits) { height_ = designUnits; }
  double DesignHeight() const { return height_; }

  // Report units. Left and Top are the band's place in the report's design:
  // bands stacked from the top margin in the order page header, title,
  // column header, detail; the page footer at the bottom margin. A detail
  // band is one column wide.
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;

  // Controls in creation order. They belong to the band; deleting one
  // takes it off the band.
  const std::vector<TQRPrintable*>& Controls() const { return controls_; }

 private:
  friend class TQRPrintable;
  TQuickRep* report_;
  TQRBandType type_;
  double height_ = 0;
  std::vector<TQRPrintable*> controls_;
};

class TQuickRep {
 public:
  TQuickRep();
  ~TQuickRep();
  TQuickRep(const TQuickRep&) = delete;
  TQuickRep& operator=(const TQuickRep&) = delete;

  TQRPage Page;
  TQRUnit Units = qruPixels;
  TQRFont Font;
  bool FirstPageHeader = true;
  bool LastPageFooter = true;
  bool PrintIfEmpty = true;
  QString ReportTitle;  // the print job's name
  // The preview opens with the whole sheet in sight rather than its width.
  bool PreviewFitToPage = false;
  // Lays the report out on other paper and runs it again keeping its
  // pages, for the preview whose paper was turned or chosen; set by the
  // owner of a report whose run takes its paper from the owner (the list
  // prints). A report without one keeps the paper it was made for, and its
  // preview offers no other.
  std::function<void(int paperSize, TPrinterOrientation orientation)> LayOutOnPaper;

  void SetZoom(int percent);
  int Zoom() const { return zoom_; }

  // Events. NeedData's flag starts false; leaving it false ends the data.
  std::function<void()> BeforePrint;
  std::function<void()> StartPage;
  std::function<void(bool& moreData)> NeedData;
  std::function<void()> EndPage;
  std::function<void()> AfterPrint;

  // Bands belong to the report. A report has at most one band of a type;
  // adding a second one replaces the first.
  TQRBand* AddBand(TQRBandType type);
  TQRBand* Band(TQRBandType type) const;

  // Size of the report page in report units.
  int Width() const;
  int Height() const;
  // Design units -> report units.
  double ToUnits(double designUnits) const;
  // Millimetres -> report units.
  double MmToUnits(double mm) const;
  // Margins and column geometry in report units.
  double LeftMarginUnits() const;
  double TopMarginUnits() const;
  double BottomMarginUnits() const;
  double RightMarginUnits() const;
  double ColumnSpaceUnits() const;
  double ColumnWidthUnits() const;

  // Asks for a new column (a new page in a one-column report) once the band
  // of the current record has been placed.
  void NewColumn();

  // Runs every event once; PageCount() tells the number of pages. With
  // TQRPages::Keep the pages stay for PaintPage until the next run, each as
  // a compact record of what its controls draw (their boxes, texts, fonts
  // and looks, not copies of the controls); with TQRPages::Drop none is
  // kept (a run that only counts its pages, or whose output goes elsewhere
  // as it is produced, such as a PDF record written page by page), and
  // PaintPage then draws nothing.
  // Throws kv::ReportError when the run passes the page limit.
  void Prepare(TQRPages pages = TQRPages::Keep);
  int PageCount() const { return pageCount_; }
  // Drops the pages the last run kept (a preview that was closed);
  // PageCount() still tells their number.
  void ReleasePages();
  // The page being produced while a run goes on (1-based), else the last page.
  int PageNumber() const { return pageNumber_; }

  // Modal preview (kv::PreviewWindow); runs the events once and shows the
  // pages of that run, each drawn from its record when it comes into
  // sight. Its print button prints them; then characters no face holds,
  // printed as "〓", are told (kv::ShowPrintResult).
  void Preview();
  // The same preview of the pages the last run kept, without running the
  // events again (a run that just prepared them).
  void PreviewPages();
  // System print dialog, then printing. False when cancelled.
  bool Print();
  // Runs the report and prints it on `printer` as it is set up here: paper,
  // orientation, full page, the report title as document name.
  void PrintTo(QPrinter& printer);
  void SetUpPrinter(QPrinter& printer) const;

  // Paints page `index` (0-based) of the last run onto `painter`, whose
  // device has `dotsPerInch`; the painter's origin is the paper's corner.
  void PaintPage(QPainter& painter, int index, double dotsPerInch) const;
  QImage PageImage(int index, double dotsPerInch) const;
  // Characters that the last PrintTo, Print or preview printing drew as
  // "〓" because no installed face holds them.
  int PrintedUnwritableCount() const { return printedUnwritable_; }

  // Lowers the page limit (tests).
  void SetPageLimit(int pages) { pageLimit_ = pages; }

  // A control as a run placed it on a page: a control made from the page's
  // record, holding the content and the bounds it had there, its box in
  // report units and its font.
  struct PlacedItem {
    std::unique_ptr<TQRPrintable> control;
    QRectF box;
    TQRFont font;
  };
  // What page `index` (0-based) of the last run holds, in painting order;
  // nothing for a page the run did not keep.
  std::vector<PlacedItem> PageItems(int index) const;

 private:
  // One control as a run placed it, as it draws: its box, its own bounds,
  // the values of its kind, its text in the page's text store and its font
  // in the run's font table. A control of another kind (a picture, a control of a class
  // of its own) is kept as a copy and named by its place among the copies.
  struct PlacedDrawing {
    QRectF box;
    QRectF bounds;               // the control's own, in design units on its band
    double fontScale = 1.0;      // label, memo
    std::uint32_t text = 0;      // label, memo: start in the text store; copy: its place
    std::uint32_t length = 0;    // label, memo: length of the text
    TQRColor color = kQRWhite;   // label, memo: fill; shape: pen
    TQRColor brushColor = kQRWhite;
    std::int32_t penWidth = 1;
    std::uint32_t font = 0;      // place in fonts_
    std::int32_t alignment = 0;  // label, memo; shape: its TQRShapeType
    std::uint8_t kind = 0;       // a Drawing
    std::uint8_t flags = 0;      // label, memo: kTransparent, kAutoSize, kNoLines
    std::uint8_t brushStyle = 0;
  };
  enum Drawing : std::uint8_t { kLabel, kMemo, kShape, kCopy };
  static constexpr std::uint8_t kTransparent = 1, kAutoSize = 2, kNoLines = 4;
  struct PageRecord {
    std::vector<PlacedDrawing> drawings;
    QString texts;  // the labels' captions and the memos' lines (joined by LF), one after another
    std::vector<std::unique_ptr<TQRPrintable>> copies;
  };

  void Record(PageRecord& page, const TQRPrintable& control, const QRectF& box);
  std::uint32_t FontIndex(const TQRFont& font);
  // The control a drawing stands for, made afresh.
  std::unique_ptr<TQRPrintable> ControlOf(const PageRecord& page, const PlacedDrawing& drawing) const;
  void FinishPageRecord();

  void Run(TQRPages pages = TQRPages::Keep);
  void BeginPage();
  void FinishPage(bool lastPage);
  void PlaceBand(TQRBand* band, double left, double top);
  void PlaceDetail(TQRBand* band);
  void AdvanceColumn();
  double DetailLimit() const;
  double BandTop(TQRBandType type) const;

  friend class TQRBand;
  friend class TQRPrintable;

  int zoom_ = 100;
  std::vector<std::unique_ptr<TQRBand>> bands_;
  std::vector<PageRecord> pages_;
  std::vector<TQRFont> fonts_;  // the fonts of the kept pages' drawings
  std::size_t lastFont_ = 0;    // where the last font was found
  bool keepPages_ = true;
  int pageCount_ = 0;
  int pageNumber_ = 0;
  int column_ = 0;
  double y_ = 0;
  double columnTop_ = 0;
  bool columnEmpty_ = true;
  bool newColumnRequested_ = false;
  bool running_ = false;
  int pageLimit_ = kv::kReportPageLimit;
  int printedUnwritable_ = 0;
};

namespace kv {
// Paints every page the report's last run kept onto the printer, each on a
// sheet of its own; answers the characters drawn as "〓".
int PaintReportPages(const TQuickRep& report, QPrinter& printer);
}  // namespace kv
