/*
 * Fills report pages from bands and controls, then paints them wherever they are wanted. Run fires
 * the report's events; BeginPage, PlaceDetail and FinishPage move y_ and column_ over the paper
 * and hand bands to PlaceBand, which has Record write the controls into the last entry of pages_.
 * Drawings in those records point into the shared font table fonts_ and into their page's own text
 * store, so records and table are filled and cleared together. PaintPage rebuilds controls from a
 * record and calls their Paint, so a run that keeps its pages has to come before painting. Paper,
 * margins and text sizes all pass through units of 1/96 inch times the zoom.
 */
#include "QuickRep.h"

#include "FigureFit.h"
#include "PrintText.h"
#include "PreviewSheets.h"
#include "PreviewWindow.h"
#include "Yxqreppdf.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace kv {

// The base class gets the message as UTF-8 for what(); message_ keeps the QString so that a window
// can show it without converting back.
ReportError::ReportError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is ignored
// and the result is opaque.
QColor ReportColor(TQRColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace kv

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kUnitDpi = 96.0;

struct PaperMm {
  double width;
  double length;
};

// Sizes stand upright, in millimetres, so the callers turn a sheet by swapping the two values. The
// default branch also catches a custom ordinal whose size is not positive, so a page size of zero
// never reaches the layout.
PaperMm PortraitPaper(int paper) {
  switch (paper) {
    case kQRPaperLetter: return {215.9, 279.4};
    case kQRPaperA3: return {297.0, 420.0};
    case kQRPaperA5: return {148.0, 210.0};
    case kQRPaperB4: return {257.0, 364.0};
    case kQRPaperB5: return {182.0, 257.0};
    default: return {210.0, 297.0};
  }
}

// Both lengths must be positive for the custom size to count; with one of them missing the page
// falls back to A4.
bool IsCustom(const TQRPage& page) {
  return page.PaperSize == kQRPaperCustom && page.CustomWidth > 0 && page.CustomLength > 0;
}

// Font() hands out references, so the fallback has to be an object that outlives the call.
const TQRFont& DefaultFont() {
  static const TQRFont font;
  return font;
}

}  // namespace

// ---------------------------------------------------------------- TQRFont

TQRFont::TQRFont() : Name(QStringLiteral("ＭＳ Ｐゴシック")) {}

TQRFont::TQRFont(const QString& name, int size) : Name(name) { SetSize(size); }

// Points become pixels at 96 dpi, rounded: 9 pt gives -12, 10 pt gives 13.33 and so -13. A
// negative size is stored as given, but its height is computed from the absolute value.
void TQRFont::SetSize(int points) {
  size_ = points;
  height_ = -static_cast<int>(std::lround(std::abs(points) * kUnitDpi / 72.0));
}

// The way back rounds too: 13 pixels are 9.75 points, stored as 10. The sign of the height is
// kept, and since fonts are compared field by field, heights 12 and -12 count as different fonts
// although ToQFont gives both the same pixel size.
void TQRFont::SetHeight(int pixels) {
  height_ = pixels;
  size_ = static_cast<int>(std::lround(std::abs(pixels) * 72.0 / kUnitDpi));
}

QFont TQRFont::ToQFont() const {
  // Only the family is taken from these metrics; the 12 has no effect on the size, which comes
  // from height_ on the next line.
  QFont font(kv::PrintTextMetrics(Name, 12).Family());
  // Qt rejects a pixel size of zero or less, so a height of 0 is drawn at one pixel.
  font.setPixelSize(std::max(1, std::abs(height_)));
  font.setBold(Bold);
  font.setItalic(Italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

// ---------------------------------------------------------------- TQRPage

double TQRPage::Width() const {
  // A custom sheet ignores Orientation here and in Length(): 100 x 200 mm set to landscape is
  // still 100 mm wide.
  if (IsCustom(*this)) return CustomWidth;
  const PaperMm p = PortraitPaper(PaperSize);
  return Orientation == poLandscape ? p.length : p.width;
}

double TQRPage::Length() const {
  if (IsCustom(*this)) return CustomLength;
  const PaperMm p = PortraitPaper(PaperSize);
  return Orientation == poLandscape ? p.width : p.length;
}

// ---------------------------------------------------------------- TQRPrintable

TQRPrintable::TQRPrintable(TQRBand* parent) : parent_(parent) {
  // The place in this list is the order in which the controls are recorded and painted. The band
  // deletes what is still listed when it goes, so a control with a parent has to be made with new.
  if (parent_) parent_->controls_.push_back(this);
}

// parent_ stays null, so the copy is on no band's list and its getters answer plain design
// numbers. A control that used the report's font loses it in the copy, which is why the page
// record keeps the font separately.
TQRPrintable::TQRPrintable(const TQRPrintable& other)
    : left_(other.left_), top_(other.top_), width_(other.width_), height_(other.height_) {
  if (other.ownFont_) ownFont_ = std::make_unique<TQRFont>(*other.ownFont_);
}

// A control deleted on its own takes itself off the list, or the band would delete it a second
// time. When the band itself is going down it has already cleared parent_, and this step is
// skipped.
TQRPrintable::~TQRPrintable() {
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TQRPrintable::SetBounds(double left, double top, double width, double height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

// Measured from the band's corner, not the page's; PlaceBand adds the place of the band. Without a
// parent there is no report to convert with, and the design number is returned unchanged.
double TQRPrintable::Left() const { return parent_ ? parent_->Report()->ToUnits(left_) : left_; }
double TQRPrintable::Top() const { return parent_ ? parent_->Report()->ToUnits(top_) : top_; }
double TQRPrintable::Width() const {
  return parent_ ? parent_->Report()->ToUnits(width_) : width_;
}
double TQRPrintable::Height() const {
  return parent_ ? parent_->Report()->ToUnits(height_) : height_;
}

const TQRFont& TQRPrintable::Font() const {
  if (ownFont_) return *ownFont_;
  if (parent_) return parent_->Report()->Font;
  return DefaultFont();
}

// The first call copies the font in force at that moment. From then on the control no longer
// follows changes to the report's font, even if the caller alters nothing.
TQRFont& TQRPrintable::EditFont() {
  if (!ownFont_) ownFont_ = std::make_unique<TQRFont>(Font());
  return *ownFont_;
}

// The new font is built before the old one is released, so passing the control's own Font() works.
void TQRPrintable::SetFont(const TQRFont& font) { ownFont_ = std::make_unique<TQRFont>(font); }

// ---------------------------------------------------------------- text helpers

namespace {

// Removing CR first makes CRLF and LF split alike. An empty text gives one empty line, not an
// empty list.
QStringList CaptionLines(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('\r'));
  return t.split(QLatin1Char('\n'));
}

// The drawing font of one run: the face's own family at the layout's pixel
// size, unhinted, without kerning and without Qt's own font fallback, so
// that its advances are the design advances the layout measured with.
QFont RunFont(const QString& family, double pixelSize, const TQRFont& font) {
  QFont f(family);
  // DrawLayout passes a size already rounded and at least 1, so the cast cuts nothing off.
  f.setPixelSize(static_cast<int>(pixelSize));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  f.setStyleStrategy(QFont::NoFontMerging);
  return f;
}

// Characters drawn as "〓" since the count was last taken.
int& UnwritableDrawn() {
  // One count serves all drawing, on screen and into images as well as on paper, so
  // PaintReportPages sets it to zero before it starts and reads it straight after.
  static int count = 0;
  return count;
}

// Draws a laid-out text in local units of a painter already scaled by the
// zoom. A character no TrueType face holds is drawn as "〓" in the main
// face, in its place, as the PDF draws it, and counted.
void DrawLayout(QPainter& painter, const kv::PrintTextLayout& layout,
                const kv::PrintTextMetrics& metrics, const TQRFont& font) {
  // The clip narrows whatever clip the painter already has. It is not undone here: the Paint
  // methods that call this save and restore the painter around it.
  if (layout.needsClip) painter.setClipRect(layout.clip, Qt::IntersectClip);
  painter.setPen(kv::ReportColor(font.Color));
  // A size of 8.4 pixels gives a font of 8 and a scale of 1.05; a size of 0.4 gives a font of 1
  // and a scale of 0.4.
  const double size = std::max(1.0, std::round(metrics.PixelSize()));
  const double scale = metrics.PixelSize() / size;
  const QFont main = RunFont(metrics.Family(), size, font);
  for (const kv::PrintTextLine& line : layout.lines) {
    std::vector<kv::PrintRun> runs;
    // Such a line is not split by face: it becomes one run holding the whole text, with the other
    // fields at their defaults.
    if (line.mainFaceOnly) {
      runs.resize(1);
      runs[0].text = line.text;
    } else {
      runs = metrics.Runs(line.text);
    }
    for (const kv::PrintRun& run : runs) {
      QString text = run.text;
      switch (run.source) {
        case kv::PrintRun::MainFace: painter.setFont(main); break;
        case kv::PrintRun::FallbackFace: painter.setFont(RunFont(run.face.family, size, font)); break;
        case kv::PrintRun::Unwritable: {
          painter.setFont(main);
          // Counted in code points, so a character stored as a surrogate pair gives one mark and
          // counts once, where the length of the QString would say two.
          const qsizetype count = text.toUcs4().size();
          text = QString(count, QChar(kv::kUnwritableMark));
          UnwritableDrawn() += static_cast<int>(count);
          break;
        }
      }
      // drawText at a point takes the baseline, not the top of the text. Moving the origin here
      // before scaling keeps the run in its place, as only the glyphs are then scaled.
      const QPointF at(line.left + run.x, line.baseline);
      if (std::fabs(scale - 1.0) < 1e-9) {
        painter.drawText(at, text);
      } else {
        // Fonts take whole pixel sizes: a fractional size is drawn scaled.
        painter.save();
        painter.translate(at);
        painter.scale(scale, scale);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- TQRLabel

void TQRLabel::SetCaption(const QString& caption) {
  Caption = caption;
  // Without a band there is no report to convert the width with, so the box stays as it is.
  if (!AutoSize || !Parent()) return;
  const kv::PrintTextMetrics metrics(Font());
  double widest = 0;
  for (const QString& line : CaptionLines(caption)) widest = std::max(widest, metrics.Width(line));
  const TQuickRep* report = Parent()->Report();
  const double units = widest * report->Zoom() / 100.0;
  SetWidth(units / report->ToUnits(1.0));
}

std::unique_ptr<TQRPrintable> TQRLabel::Clone() const { return std::make_unique<TQRLabel>(*this); }

// A FontScale of zero or less is taken as 1.
double TQRLabel::PixelSize(const TQRFont& font) const {
  return kv::PrintTextMetrics(font).PixelSize() * (FontScale > 0 ? FontScale : 1.0);
}

double TQRLabel::BaselineShift(const TQRFont& font) const {
  // A caption of several lines is centred as a block and has no single baseline to keep, so it is
  // not shifted.
  if (!(FontScale > 0 && FontScale < 1.0) || Caption.contains(QLatin1Char('\n'))) return 0;
  // Centred, a line's baseline lies (ascent - descent) / 2 below the box's
  // middle: a smaller size lifts it by the difference.
  const kv::PrintTextMetrics metrics(font);
  // With ascent 10 and descent 2 the baseline lies 4 below the middle at full size and 2.8 below
  // it at a scale of 0.7, so the text is moved down by 1.2.
  return (1.0 - FontScale) * (metrics.Ascent() - metrics.Descent()) / 2.0;
}

void TQRLabel::Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
                     double zoom) const {
  if (box.width() <= 0 || box.height() <= 0) return;
  painter.save();
  // Filled before the painter is scaled, because the box is in report units that already contain
  // the zoom.
  if (!Transparent) painter.fillRect(box, kv::ReportColor(Color));
  if (!Caption.isEmpty()) {
    const double z = zoom / 100.0;
    painter.translate(box.topLeft());
    painter.scale(z, z);
    // The box is divided by the zoom while the painter is multiplied by it, so the text is laid
    // out as at zoom 100 whatever the zoom. At zoom 50 a box 100 wide is laid out as 200.
    const QRectF local(0, BaselineShift(font), box.width() / z, box.height() / z);
    const kv::PrintTextMetrics metrics = kv::PrintTextMetrics(font).AtPixelSize(PixelSize(font));
    DrawLayout(painter, kv::LayOutPrintText(local, metrics, Alignment, kv::PrintTextMode::Label, Caption),
               metrics, font);
  }
  painter.restore();
}

// Accepts the half-width yen sign U+00A5 and the full-width U+FFE5. Something must follow the
// sign, so a yen sign alone is no figure.
bool kv::IsPrintFigure(const QString& text) {
  if (kv::IsFigureText(text)) return true;
  return text.size() > 1 && (text[0] == QChar(0x00A5) || text[0] == QChar(0xFFE5)) &&
         kv::IsFigureText(text.mid(1));
}

void kv::FitLabelCaption(TQRLabel& label, const QString& text, const QRectF& grow, CaptionKind kind) {
  const TQRFont& font = label.Font();
  const kv::PrintTextMetrics metrics(font);
  const TQuickRep* report = label.Parent() ? label.Parent()->Report() : nullptr;
  const double z = report ? report->Zoom() / 100.0 : 1.0;
  // The label measures in its font at zoom 100; its box shrinks by the zoom.
  const double room = label.Width() / z;
  label.FontScale = 1.0;
  if (kind == CaptionKind::Code || (kind == CaptionKind::ByContent && kv::IsPrintFigure(text))) {
    double scale = 1.0;
    label.Caption = kind == CaptionKind::Code ? kv::FitCodeText(text, room, metrics, scale)
                                              : kv::FitFigureText(text, room, metrics, scale);
    label.FontScale = scale;
    return;
  }
  // The height offered is that of one line, so a cut result means the text does not fit on one
  // line even at the smallest size.
  kv::FittedPrintText fitted = kv::FitPrintText(text, room, metrics.LineHeight(), metrics, kv::kMinFigurePercent);
  if (fitted.cut && !grow.isEmpty()) {
    fitted = kv::FitPrintText(text, grow.width() / z, grow.height() / z, metrics, kv::kMinFigurePercent);
    // The grow box comes in report units while SetBounds takes design units: in a millimetre
    // report at zoom 100 a width of 96 becomes 25.4.
    const double unit = report ? report->ToUnits(1.0) : 1.0;
    label.SetBounds(grow.left() / unit, grow.top() / unit, grow.width() / unit, grow.height() / unit);
  }
  // Set directly and not through SetCaption, so that AutoSize does not change the box the text was
  // just fitted to. Once there is more than one line, BaselineShift answers 0.
  label.Caption = fitted.lines.join(QLatin1Char('\n'));
  label.FontScale = fitted.scale;
}

// ---------------------------------------------------------------- TQRMemo

std::unique_ptr<TQRPrintable> TQRMemo::Clone() const { return std::make_unique<TQRMemo>(*this); }

double TQRMemo::PixelSize(const TQRFont& font) const {
  return kv::PrintTextMetrics(font).PixelSize() * (FontScale > 0 ? FontScale : 1.0);
}

void TQRMemo::Paint(QPainter& painter, const QRectF& box, const TQRFont& font,
                    double zoom) const {
  if (box.width() <= 0 || box.height() <= 0) return;
  painter.save();
  if (!Transparent) painter.fillRect(box, kv::ReportColor(Color));
  if (!Lines.isEmpty()) {
    const double z = zoom / 100.0;
    painter.translate(box.topLeft());
    painter.scale(z, z);
    // Starts at the top without a baseline shift, unlike a label: a memo's lines hang from the top
    // edge, so a smaller size is not centred.
    const QRectF local(0, 0, box.width() / z, box.height() / z);
    const kv::PrintTextMetrics metrics = kv::PrintTextMetrics(font).AtPixelSize(PixelSize(font));
    DrawLayout(painter, kv::LayOutPrintText(local, metrics, Alignment, kv::PrintTextMode::Memo, Lines.join(QLatin1Char('\n'))),
               metrics, font);
  }
  painter.restore();
}

// ---------------------------------------------------------------- TQRShape

std::unique_ptr<TQRPrintable> TQRShape::Clone() const { return std::make_unique<TQRShape>(*this); }

void TQRShape::Paint(QPainter& painter, const QRectF& box, const TQRFont&, double zoom) const {
  // The rule's weight in the report's units, as the PDF strokes it; it is
  // drawn on the shape's edges, so the frames of neighbouring cells fall on
  // one another instead of standing side by side.
  const double pw = std::max(0, PenWidth) * kv::kRuleWidthPoints * kUnitDpi / 72.0 * zoom / 100.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(kv::ReportColor(PenColor), pw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  // Qt draws a pen of width 0 as a hairline one device pixel wide, so no outline has to be asked
  // for with NoPen.
  if (PenWidth <= 0) pen = QPen(Qt::NoPen);
  painter.setPen(pen);
  // The outline calls below only stroke; a solid fill is laid by fillRect before them, so the
  // frame stays on top.
  painter.setBrush(Qt::NoBrush);
  // The two line shapes come first because they use one edge alone: a horizontal line needs no
  // height and a vertical one no width, while the other shapes need both.
  if (Shape == qrsHorLine) {
    if (box.width() > 0) painter.drawLine(QPointF(box.left(), box.top()), QPointF(box.right(), box.top()));
  } else if (Shape == qrsVertLine) {
    if (box.height() > 0) painter.drawLine(QPointF(box.left(), box.top()), QPointF(box.left(), box.bottom()));
  } else if (box.width() > 0 && box.height() > 0) {
    if (BrushStyle == bsSolid) painter.fillRect(box, kv::ReportColor(BrushColor));
    const QRectF& r = box;
    switch (Shape) {
      case qrsCircle: painter.drawEllipse(r); break;
      case qrsRoundRect: {
        // A quarter of the shorter side: a box of 40 x 20 gets corners of radius 5.
        const double radius = std::min(r.width(), r.height()) / 4.0;
        painter.drawRoundedRect(r, radius, radius);
        break;
      }
      case qrsTopAndBottom:
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        break;
      case qrsRightAndLeft:
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
        break;
      default: painter.drawRect(r); break;
    }
  }
  painter.restore();
}

// ---------------------------------------------------------------- TQRImage

std::unique_ptr<TQRPrintable> TQRImage::Clone() const { return std::make_unique<TQRImage>(*this); }

void TQRImage::Paint(QPainter& painter, const QRectF& box, const TQRFont&, double zoom) const {
  if (box.width() <= 0 || box.height() <= 0 || Picture.isNull()) return;
  const double z = zoom / 100.0;
  const QSizeF size(Picture.width() * z, Picture.height() * z);
  // The picture shares its centre with the box: 100 x 50 pixels in a box of 300 x 100 at the
  // origin, at zoom 100, lands at (100, 25). A larger picture sticks out evenly on both sides.
  const QRectF target(box.center().x() - size.width() / 2.0, box.center().y() - size.height() / 2.0,
                      size.width(), size.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, Picture);
  painter.restore();
}

// ---------------------------------------------------------------- TQRBand

TQRBand::TQRBand(TQuickRep* report, TQRBandType type) : report_(report), type_(type) {}

TQRBand::~TQRBand() {
  const std::vector<TQRPrintable*> controls = controls_;
  for (TQRPrintable* c : controls) {
    // With the parent cleared, the control's destructor does not reach back into the list of a
    // band that is being destroyed.
    c->parent_ = nullptr;
    delete c;
  }
}

// For a detail band this is the first column; PlaceDetail adds the offset of the others.
double TQRBand::Left() const { return report_->LeftMarginUnits(); }

double TQRBand::Top() const { return report_->BandTop(type_); }

double TQRBand::Width() const {
  if (type_ == rbDetail) return report_->ColumnWidthUnits();
  return report_->Width() - report_->LeftMarginUnits() - report_->RightMarginUnits();
}

double TQRBand::Height() const { return report_->ToUnits(height_); }

// ---------------------------------------------------------------- TQuickRep

TQuickRep::TQuickRep() = default;
TQuickRep::~TQuickRep() = default;

// Recorded boxes contain the zoom, and PaintPage divides by the zoom in force when it paints, so
// the zoom must not change between a run and the painting of its pages.
void TQuickRep::SetZoom(int percent) { zoom_ = percent > 0 ? percent : 100; }

TQRBand* TQuickRep::AddBand(TQRBandType type) {
  auto band = std::make_unique<TQRBand>(this, type);
  TQRBand* result = band.get();
  // Replacing a band destroys the old one with all its controls, so pointers to them are no longer
  // valid. The order of bands_ does not matter: bands are looked up and stacked by type.
  for (auto& b : bands_) {
    if (b->BandType() == type) {
      b = std::move(band);
      return result;
    }
  }
  bands_.push_back(std::move(band));
  return result;
}

TQRBand* TQuickRep::Band(TQRBandType type) const {
  for (const auto& b : bands_) {
    if (b->BandType() == type) return b.get();
  }
  return nullptr;
}

// At zoom 100, 210 mm give 793.7 units, which Width() rounds to 794; at zoom 50 they give half of
// that.
double TQuickRep::MmToUnits(double mm) const { return mm / kMmPerInch * kUnitDpi * zoom_ / 100.0; }

double TQuickRep::ToUnits(double designUnits) const {
  // In a pixel report design numbers already are report units and the zoom is not applied to them,
  // although it is to the page and its margins. Whoever sets the geometry has to include the zoom.
  return Units == qruMM ? MmToUnits(designUnits) : designUnits;
}

int TQuickRep::Width() const { return static_cast<int>(std::lround(MmToUnits(Page.Width()))); }
int TQuickRep::Height() const { return static_cast<int>(std::lround(MmToUnits(Page.Length()))); }

namespace {
// A pixel report keeps its page on whole pixels; a millimetre report keeps
// the exact lengths so that label sheets fill their page exactly.
double PageUnits(const TQuickRep& r, double mm) {
  const double u = r.MmToUnits(mm);
  // A margin of 5 mm is 18.9 units: 19 in a pixel report, 18.9 in a millimetre report.
  return r.Units == qruMM ? u : static_cast<double>(std::lround(u));
}
}  // namespace

double TQuickRep::LeftMarginUnits() const { return PageUnits(*this, Page.LeftMargin); }
double TQuickRep::TopMarginUnits() const { return PageUnits(*this, Page.TopMargin); }
double TQuickRep::BottomMarginUnits() const { return PageUnits(*this, Page.BottomMargin); }
double TQuickRep::RightMarginUnits() const { return PageUnits(*this, Page.RightMargin); }
double TQuickRep::ColumnSpaceUnits() const { return PageUnits(*this, Page.ColumnSpace); }

double TQuickRep::ColumnWidthUnits() const {
  const int columns = std::max(1, Page.Columns);
  const double pageWidth = Units == qruMM ? MmToUnits(Page.Width()) : Width();
  // There is one gap fewer than there are columns: 210 mm with margins of 10 and three columns
  // spaced by 5 leave 180 / 3 = 60 mm for each. A column count below 1 is taken as 1.
  return (pageWidth - LeftMarginUnits() - RightMarginUnits() - (columns - 1) * ColumnSpaceUnits()) /
         columns;
}

double TQuickRep::BandTop(TQRBandType type) const {
  if (type == rbPageFooter) {
    const TQRBand* footer = Band(rbPageFooter);
    const double pageHeight = Units == qruMM ? MmToUnits(Page.Length()) : Height();
    return pageHeight - BottomMarginUnits() - (footer ? footer->Height() : 0.0);
  }
  static constexpr TQRBandType kStack[] = {rbPageHeader, rbTitle, rbColumnHeader, rbDetail};
  double top = TopMarginUnits();
  // Adds up the bands that stand above the wanted one and stops there. This is the place in the
  // design: it counts header and title on any page, while a run follows y_ and leaves out those
  // that the page does not print.
  for (TQRBandType t : kStack) {
    if (t == type) break;
    if (const TQRBand* b = Band(t)) top += b->Height();
  }
  return top;
}

// The footer's room is held back on each page, even if LastPageFooter is off, because a band is
// placed before it is known whether its page is the last.
double TQuickRep::DetailLimit() const {
  const TQRBand* footer = Band(rbPageFooter);
  const double pageHeight = Units == qruMM ? MmToUnits(Page.Length()) : Height();
  return pageHeight - BottomMarginUnits() - (footer ? footer->Height() : 0.0);
}

void TQuickRep::NewColumn() {
  // Only a flag is set, so several requests during one record make one advance. Outside a run the
  // call does nothing.
  if (running_) newColumnRequested_ = true;
}

void TQuickRep::PlaceBand(TQRBand* band, double left, double top) {
  // A run that drops its pages still moves through all positions and events, so it counts the same
  // pages without recording them.
  if (!keepPages_) return;
  PageRecord& page = pages_.back();
  for (const TQRPrintable* c : band->Controls())
    Record(page, *c, QRectF(left + c->Left(), top + c->Top(), c->Width(), c->Height()));
}

void TQuickRep::Record(PageRecord& page, const TQRPrintable& control, const QRectF& box) {
  PlacedDrawing d;
  d.box = box;
  d.bounds = QRectF(control.DesignLeft(), control.DesignTop(), control.DesignWidth(), control.DesignHeight());
  d.font = FontIndex(control.Font());
  // A drawing keeps the start and length of its text: with 3 characters already in the store, a
  // caption of 2 gets start 3 and length 2.
  const auto text = [&](const QString& t) {
    d.text = static_cast<std::uint32_t>(page.texts.size());
    page.texts += t;
    d.length = static_cast<std::uint32_t>(t.size());
  };
  // Exactly these classes draw from their values alone; any other (a
  // subclass drawing in its own way included) is kept as a copy.
  const std::type_info& type = typeid(control);
  if (type == typeid(TQRLabel)) {
    const auto& label = static_cast<const TQRLabel&>(control);
    d.kind = kLabel;
    text(label.Caption);
    d.alignment = label.Alignment;
    d.flags = static_cast<std::uint8_t>((label.Transparent ? kTransparent : 0) | (label.AutoSize ? kAutoSize : 0));
    d.color = label.Color;
    d.fontScale = label.FontScale;
  } else if (type == typeid(TQRMemo)) {
    const auto& memo = static_cast<const TQRMemo&>(control);
    d.kind = kMemo;
    d.text = static_cast<std::uint32_t>(page.texts.size());
    for (qsizetype i = 0; i < memo.Lines.size(); ++i) {
      if (i > 0) page.texts += QLatin1Char('\n');
      page.texts += memo.Lines[i];
    }
    d.length = static_cast<std::uint32_t>(page.texts.size() - d.text);
    d.alignment = memo.Alignment;
    // An empty list and a list with one empty line both have length 0; the flag tells them apart
    // when the memo is rebuilt.
    d.flags = static_cast<std::uint8_t>((memo.Transparent ? kTransparent : 0) | (memo.Lines.isEmpty() ? kNoLines : 0));
    d.color = memo.Color;
    d.fontScale = memo.FontScale;
  } else if (type == typeid(TQRShape)) {
    const auto& shape = static_cast<const TQRShape&>(control);
    d.kind = kShape;
    d.alignment = shape.Shape;
    d.color = shape.PenColor;
    d.penWidth = shape.PenWidth;
    d.brushStyle = static_cast<std::uint8_t>(shape.BrushStyle);
    d.brushColor = shape.BrushColor;
  } else {
    d.kind = kCopy;
    // For a copy the text field holds its index in page.copies, read before the copy is appended.
    d.text = static_cast<std::uint32_t>(page.copies.size());
    page.copies.push_back(control.Clone());
  }
  page.drawings.push_back(d);
}

std::uint32_t TQuickRep::FontIndex(const TQRFont& font) {
  // Neighbouring controls often share a font, so the last hit is tried before the search through
  // the table. The size check covers the empty table at the start of a run.
  if (lastFont_ < fonts_.size() && fonts_[lastFont_] == font) return static_cast<std::uint32_t>(lastFont_);
  const auto found = std::find(fonts_.begin(), fonts_.end(), font);
  // For a new font this equals the table's size, which is the index the font gets from the
  // push_back below.
  lastFont_ = static_cast<std::size_t>(found - fonts_.begin());
  if (found == fonts_.end()) fonts_.push_back(font);
  return static_cast<std::uint32_t>(lastFont_);
}

std::unique_ptr<TQRPrintable> TQuickRep::ControlOf(const PageRecord& page, const PlacedDrawing& d) const {
  std::unique_ptr<TQRPrintable> control;
  const QString text = page.texts.mid(d.text, d.length);
  switch (d.kind) {
    case kLabel: {
      auto label = std::make_unique<TQRLabel>(nullptr);
      label->Caption = text;
      label->Alignment = d.alignment;
      label->AutoSize = (d.flags & kAutoSize) != 0;
      label->Transparent = (d.flags & kTransparent) != 0;
      label->Color = d.color;
      label->FontScale = d.fontScale;
      control = std::move(label);
      break;
    }
    case kMemo: {
      auto memo = std::make_unique<TQRMemo>(nullptr);
      // Splitting an empty text would give one empty line, so a memo without lines is left as it
      // was made.
      if (!(d.flags & kNoLines)) memo->Lines = text.split(QLatin1Char('\n'));
      memo->Alignment = d.alignment;
      memo->Transparent = (d.flags & kTransparent) != 0;
      memo->Color = d.color;
      memo->FontScale = d.fontScale;
      control = std::move(memo);
      break;
    }
    case kShape: {
      auto shape = std::make_unique<TQRShape>(nullptr);
      shape->Shape = static_cast<TQRShapeType>(d.alignment);
      shape->PenColor = d.color;
      shape->PenWidth = d.penWidth;
      shape->BrushStyle = static_cast<TQRBrushStyle>(d.brushStyle);
      shape->BrushColor = d.brushColor;
      control = std::move(shape);
      break;
    }
    default:
      // Cloned because the caller owns the result, while the page record has to keep its copy for
      // the next painting.
      control = page.copies[d.text]->Clone();
      break;
  }
  control->SetBounds(d.bounds.left(), d.bounds.top(), d.bounds.width(), d.bounds.height());
  control->SetFont(fonts_[d.font]);
  return control;
}

void TQuickRep::FinishPageRecord() {
  if (!keepPages_ || pages_.empty()) return;
  PageRecord& page = pages_.back();
  page.texts.squeeze();
  // Moves the drawings to a smaller block only if more than an eighth is spare: for 80 drawings a
  // capacity of 90 stays and 91 is trimmed.
  if (page.drawings.capacity() > page.drawings.size() + page.drawings.size() / 8) page.drawings.shrink_to_fit();
}

void TQuickRep::BeginPage() {
  // Tested before counting, so a limit of 20000 allows page 20000 and throws at the next. Run
  // catches this, drops the pages and passes it on.
  if (pageNumber_ >= pageLimit_) throw kv::ReportError(QStringLiteral("印刷するページ数が多すぎます。"));
  ++pageNumber_;
  pageCount_ = pageNumber_;
  if (keepPages_) {
    // Pages of one report hold about as many controls and as much text
    // each.
    FinishPageRecord();
    // Both sizes are read before emplace_back, after which back() is the new, empty page.
    const std::size_t drawings = pages_.empty() ? 0 : pages_.back().drawings.size();
    const qsizetype texts = pages_.empty() ? 0 : pages_.back().texts.size();
    pages_.emplace_back();
    pages_.back().drawings.reserve(drawings);
    pages_.back().texts.reserve(texts);
  }
  column_ = 0;
  // Fires with the new page number already set and before any band is placed, so a handler can
  // still fill in this page's header.
  if (StartPage) StartPage();
  const double left = LeftMarginUnits();
  double y = TopMarginUnits();
  if (TQRBand* b = Band(rbPageHeader); b && (pageNumber_ > 1 || FirstPageHeader)) {
    PlaceBand(b, left, y);
    y += b->Height();
  }
  if (TQRBand* b = Band(rbTitle); b && pageNumber_ == 1) {
    PlaceBand(b, left, y);
    y += b->Height();
  }
  if (TQRBand* b = Band(rbColumnHeader)) {
    PlaceBand(b, left, y);
    y += b->Height();
  }
  // Further columns of the page start here, below the column header, which is placed once per page
  // and not once per column.
  columnTop_ = y;
  y_ = y;
  columnEmpty_ = true;
}

void TQuickRep::FinishPage(bool lastPage) {
  if (TQRBand* footer = Band(rbPageFooter); footer && (!lastPage || LastPageFooter)) {
    PlaceBand(footer, LeftMarginUnits(), BandTop(rbPageFooter));
  }
  // The footer has already been recorded by now, so what this handler changes in it shows on a
  // later page at the earliest.
  if (EndPage) EndPage();
}

void TQuickRep::AdvanceColumn() {
  // With three columns, columns 0 and 1 move on to the next one; column 2 ends the page.
  if (column_ + 1 < std::max(1, Page.Columns)) {
    ++column_;
    y_ = columnTop_;
    columnEmpty_ = true;
    return;
  }
  FinishPage(false);
  BeginPage();
}

void TQuickRep::PlaceDetail(TQRBand* band) {
  const double h = band->Height();
  // Lets bands that add up to exactly the page height fit in spite of rounding in the sums. At
  // zoom 100 it is about 0.04 units: with a limit of 1000 and y_ at 960, a band of 40 stays and
  // one of 41 moves on.
  const double tolerance = MmToUnits(0.01);
  // A band that does not fit goes to the next column, unless the column is
  // still empty: then it is placed alone and drawn whole.
  if (!columnEmpty_ && y_ + h > DetailLimit() + tolerance) AdvanceColumn();
  // Worked out after the possible advance, which changes column_ and y_.
  const double x = LeftMarginUnits() + column_ * (ColumnWidthUnits() + ColumnSpaceUnits());
  PlaceBand(band, x, y_);
  y_ += h;
  columnEmpty_ = false;
}

void TQuickRep::Run(TQRPages pages) {
  // An event handler that starts the same report again is ignored, since the outer run is still
  // writing to pages_.
  if (running_) return;
  running_ = true;
  pages_.clear();
  fonts_.clear();
  lastFont_ = 0;
  keepPages_ = pages == TQRPages::Keep;
  pageCount_ = 0;
  pageNumber_ = 0;
  newColumnRequested_ = false;
  try {
    if (BeforePrint) BeforePrint();
    // The first page is opened before any data is asked for, so its header and title are recorded
    // before the first NeedData. Without data this page still exists until the check further down.
    BeginPage();
    TQRBand* detail = Band(rbDetail);
    bool anyData = false;
    for (;;) {
      bool more = false;
      // The handler fills the detail controls for one record; PlaceDetail then records their
      // content, so the same controls serve the next record.
      if (NeedData) NeedData(more);
      if (!more) break;
      anyData = true;
      if (detail) PlaceDetail(detail);
      if (newColumnRequested_) {
        // Cleared before advancing, so that a request made by a StartPage handler of the new page
        // is kept for the next record.
        newColumnRequested_ = false;
        AdvanceColumn();
      }
    }
    FinishPage(true);
    // BeginPage trims the page before it, so the last page has to be trimmed here.
    FinishPageRecord();
    // The events have run by now; only their result is dropped, and PageCount() becomes 0.
    if (!anyData && !PrintIfEmpty) {
      pages_.clear();
      pageCount_ = 0;
    }
    // Cleared before AfterPrint, so that its handler can already call ReleasePages, which does
    // nothing during a run.
    running_ = false;
    if (AfterPrint) AfterPrint();
  } catch (...) {
    // After an exception no half-filled pages are left to paint, and running_ must be reset or the
    // report would ignore all later runs.
    running_ = false;
    pages_.clear();
    pageCount_ = 0;
    throw;
  }
}

void TQuickRep::Prepare(TQRPages pages) { Run(pages); }

void TQuickRep::ReleasePages() {
  if (running_) return;
  // Swapping with an empty vector gives the memory back, which clear() would not do. Both tables
  // go together because the drawings point into fonts_.
  std::vector<PageRecord>().swap(pages_);
  std::vector<TQRFont>().swap(fonts_);
  lastFont_ = 0;
}

void TQuickRep::PaintPage(QPainter& painter, int index, double dotsPerInch) const {
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return;
  painter.save();
  // Report units become device dots: at 600 dpi and zoom 100 the factor is 6.25, at zoom 50 it is
  // 12.5.
  const double s = dotsPerInch / (kUnitDpi * zoom_ / 100.0);
  painter.scale(s, s);
  const PageRecord& page = pages_[static_cast<std::size_t>(index)];
  for (const PlacedDrawing& d : page.drawings) {
    const TQRFont& font = fonts_[d.font];
    // A kept copy can paint itself in place; ControlOf would clone it first for nothing.
    if (d.kind == kCopy)
      page.copies[d.text]->Paint(painter, d.box, font, zoom_);
    else
      ControlOf(page, d)->Paint(painter, d.box, font, zoom_);
  }
  painter.restore();
}

std::vector<TQuickRep::PlacedItem> TQuickRep::PageItems(int index) const {
  std::vector<PlacedItem> items;
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return items;
  const PageRecord& page = pages_[static_cast<std::size_t>(index)];
  items.reserve(page.drawings.size());
  for (const PlacedDrawing& d : page.drawings) items.push_back({ControlOf(page, d), d.box, fonts_[d.font]});
  return items;
}

QImage TQuickRep::PageImage(int index, double dotsPerInch) const {
  const int w = static_cast<int>(std::lround(Page.Width() / kMmPerInch * dotsPerInch));
  const int h = static_cast<int>(std::lround(Page.Length() / kMmPerInch * dotsPerInch));
  // A QImage with a side of zero is null and cannot be painted on, hence at least one pixel. A4 at
  // 300 dpi gives 2480 x 3508.
  QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  // A new QImage holds undefined pixels. With the fill, a page that was not kept comes out as a
  // blank white sheet.
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPage(painter, index, dotsPerInch);
  return image;
}

void TQuickRep::SetUpPrinter(QPrinter& printer) const {
  QPageSize size(QPageSize::A4);
  QPageLayout::Orientation orientation =
      Page.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (IsCustom(Page)) {
    // A custom sheet is taken as given; Qt keeps sizes upright, so a wide
    // sheet becomes an upright size turned to landscape.
    const double w = Page.CustomWidth;
    const double l = Page.CustomLength;
    // A sheet 200 wide and 100 long is passed as 100 x 200 in landscape; Page.Orientation plays no
    // part for a custom sheet.
    size = QPageSize(QSizeF(std::min(w, l), std::max(w, l)), QPageSize::Millimeter);
    orientation = w > l ? QPageLayout::Landscape : QPageLayout::Portrait;
  } else {
    switch (Page.PaperSize) {
      case kQRPaperLetter: size = QPageSize(QPageSize::Letter); break;
      case kQRPaperA3: size = QPageSize(QPageSize::A3); break;
      case kQRPaperA5: size = QPageSize(QPageSize::A5); break;
      // The JIS sizes match PortraitPaper; Qt's plain B4 and B5 are the smaller ISO sheets.
      case kQRPaperB4: size = QPageSize(QPageSize::JisB4); break;
      case kQRPaperB5: size = QPageSize(QPageSize::JisB5); break;
      default: break;
    }
  }
  // Puts the painter's origin at the paper's corner. The recorded boxes already contain the
  // report's margins, so printer margins would shift them a second time.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
  printer.setDocName(ReportTitle);
}

int kv::PaintReportPages(const TQuickRep& report, QPrinter& printer) {
  UnwritableDrawn() = 0;
  QPainter painter(&printer);
  for (int i = 0; i < report.PageCount(); ++i) {
    // Opening the painter has already started the first sheet, so a new one is asked for only
    // between pages.
    if (i > 0) printer.newPage();
    report.PaintPage(painter, i, printer.resolution());
  }
  return UnwritableDrawn();
}

void TQuickRep::PrintTo(QPrinter& printer) {
  // The printer takes its paper from Page before the run, so a change that an event handler makes
  // to Page does not reach the printer.
  SetUpPrinter(printer);
  Run();
  printedUnwritable_ = kv::PaintReportPages(*this, printer);
}

bool TQuickRep::Print() {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer);
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  // Asked before the run, so a cancelled dialog fires no events and leaves the pages of the last
  // run as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  Run();
  printedUnwritable_ = kv::PaintReportPages(*this, printer);
  kv::ShowPrintResult(QApplication::activeWindow(), printedUnwritable_);
  return true;
}

void TQuickRep::Preview() {
  Run();
  PreviewPages();
}

void TQuickRep::PreviewPages() {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer);
  kv::PreviewWindow dialog(*this, printer, QApplication::activeWindow());
  if (PreviewFitToPage) dialog.Sheets()->SetFit(kv::PreviewSheets::Fit::Page);
  // The dialog closes accepted once its print button has printed.
  const bool printed = dialog.exec() == QDialog::Accepted;
  // If the window is closed without printing, the count of the last printing stays as it was.
  if (printed) {
    printedUnwritable_ = dialog.PrintedUnwritable();
    kv::ShowPrintResult(QApplication::activeWindow(), printedUnwritable_);
  }
}
