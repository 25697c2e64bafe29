/*
 * Records the controls a report prints as positioned items, page by page, and draws those pages
 * into a PDF file. AddPrintable turns a control into an item in report units and files it under
 * its page. Pages stay held for a caller to walk, or, when a sink is set, go to it as soon as a
 * later page begins; FlushPages then has to hand over the last one. Paper, report size and zoom
 * are read from the collector while a page is being written, so they must be set before that.
 */
#include "Yxqreppdf.h"

#include "MessageRoutines.h"
#include "PrintFaces.h"
#include "QuickRep.h"
#include "Yxpdf.h"

#include <cmath>
#include <limits>

namespace {

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3) and clamps to the int32 range, since
// casting a double outside it is undefined. The negated tests matter: NaN fails every comparison,
// so it leaves at the first return instead of reaching the cast.
std::int32_t ToInt32(double v) {
  const double r = std::round(v);
  if (!(r > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(r < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

// Strips blanks, tabs, line breaks and the ideographic space U+3000 from the end only; leading
// ones stay as indentation.
QString TrimTrailingBreaks(QString text) {
  while (!text.isEmpty()) {
    const QChar c = text.back();
    if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
        c == QLatin1Char('\t') || c == QChar(0x3000)) {
      text.chop(1);
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

QRepPdfCollector::QRepPdfCollector() {
  // libharu names the Mincho faces "MS-Mincho" and "MS-PMincho"; the
  // spellings "MS-Mincyo" and "MS-PMincyo" are accepted as names too.
  faceMap_ = {
      {QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS-Mincho")},
      {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS-Gothic")},
      {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("MS-PMincho")},
      {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS-PGothic")},
      {QStringLiteral("MS-Mincyo"), QStringLiteral("MS-Mincho")},
      {QStringLiteral("MS-Gothic"), QStringLiteral("MS-Gothic")},
      {QStringLiteral("MS-PMincyo"), QStringLiteral("MS-PMincho")},
      {QStringLiteral("MS-PGothic"), QStringLiteral("MS-PGothic")},
      {QStringLiteral("MS-Mincho"), QStringLiteral("MS-Mincho")},
      {QStringLiteral("MS-PMincho"), QStringLiteral("MS-PMincho")},
  };
}

// Held pages are dropped without going to the sink, so FlushPages comes first if they are wanted.
// Resetting firstHeld_ lets page index 0 be recorded again.
void QRepPdfCollector::Clear() {
  reportWidth_ = 0;
  reportHeight_ = 0;
  zoom_ = 100.0;
  paper_ = 9;
  orientation_ = 0;
  pages_.clear();
  firstHeld_ = 0;
}

void QRepPdfCollector::SetPageSink(PageSink* sink) { sink_ = sink; }

// Moving firstHeld_ past the written pages makes AddPrintable refuse further items for them.
// Without a sink the pages stay held.
void QRepPdfCollector::FlushPages() {
  if (!sink_) return;
  for (const Page& page : pages_) sink_->WritePage(*this, page);
  firstHeld_ += static_cast<int>(pages_.size());
  pages_.clear();
}

bool QRepPdfCollector::SetPaper(std::uint8_t paper, std::uint8_t orientation,
                                double customWidthMm, double customHeightMm) {
  paper_ = paper;
  orientation_ = orientation;
  customWidth_ = customWidthMm;
  customHeight_ = customHeightMm;
  return true;
}

bool QRepPdfCollector::SetReportSize(double width, double height) {
  reportWidth_ = width;
  reportHeight_ = height;
  return true;
}

// The percentage scales font sizes and pictures only; the positions AddPrintable takes from bands
// and controls are used as they are.
bool QRepPdfCollector::SetZoom(double percent) {
  zoom_ = percent;
  return true;
}

// The table goes first, then a face installed under its own name; any other name falls back to
// MS-PGothic.
QString QRepPdfCollector::MapFontFace(const QString& name) const {
  const auto it = faceMap_.find(name);
  if (it != faceMap_.end()) return it->second;
  // A face installed as TrueType under its own name prints in it.
  if (kv::PrintFamilyOf(name) == name) return name;
  return QStringLiteral("MS-PGothic");
}

int QRepPdfCollector::PdfPaperCode(int paper) {
  switch (paper) {
    case kQRPaperA3: return 2;
    case kQRPaperA5: return 4;
    case kQRPaperB4: return 5;
    case kQRPaperB5: return 6;
    case kQRPaperCustom: return 11;
    default: return 3;
  }
}

// Returns true while recording is off, so a caller sees no failure. False means a missing control
// or band, a page already handed on, or a kind of control that has no PDF item. Items are drawn in
// the order they are added, so later ones lie on top.
bool QRepPdfCollector::AddPrintable(int pageIndex, const TQRPrintable* control,
                                    const TQRBand* band, int rowIndex, double columnSpacing,
                                    int columnIndex) {
  if (!recording_) return true;
  if (!control || !band || pageIndex < firstHeld_) return false;
  typQRepPDFData item;
  switch (control->Kind()) {
    case qrkMemo: item.Kind = 2; break;
    case qrkLabel: item.Kind = 1; break;
    case qrkShape: {
      const auto shape = static_cast<const TQRShape*>(control)->Shape;
      item.Kind = shape == qrsHorLine ? 3 : shape == qrsVertLine ? 4 : 5;
      break;
    }
    case qrkImage: item.Kind = 6; break;
    default: return false;
  }
  const TQuickRep& report = *band->Report();
  double x = band->Left();
  // With a band 200 wide and a spacing of 10, column 2 starts 420 to the right of the band.
  if (columnIndex > 0) x += columnIndex * (columnSpacing + band->Width());
  double y = 0;
  if (band->BandType() == rbPageFooter) {
    const double rh = report.Height();
    const double length = report.Page.Length();
    // The footer is placed from the page's bottom edge, not from its own Top. The margin is first
    // turned into report units: height 1188, length 297 and margin 10 give 40, so a footer 48 high
    // starts at 1188 - 40 - 48 = 1100.
    y = std::trunc(rh - report.Page.BottomMargin * rh / length - band->Height());
  } else {
    y = band->Top();
    // Detail rows stack downwards: Top 100, height 20 and row 3 give 160.
    if (band->BandType() == rbDetail) y += rowIndex * band->Height();
  }
  // A shrunk one-line label stands on the baseline of its font's size.
  if (control->Kind() == qrkLabel)
    y += static_cast<const TQRLabel*>(control)->BaselineShift(control->Font()) * report.Zoom() / 100.0;
  // Each edge is rounded from its full sum, not from a rounded width, so controls that touch share
  // an edge. Left 10.4 and width 5.3 give 10 and 16; rounding the width by itself would end at 15.
  item.Left = ToInt32(x + control->Left());
  item.Top = ToInt32(y + control->Top());
  item.Right = ToInt32(x + control->Left() + control->Width());
  item.Bottom = ToInt32(y + control->Top() + control->Height());

  if (item.Kind == 1 || item.Kind == 2) {
    const TQRFont& font = control->Font();
    item.Face = MapFontFace(font.Name);
    if (font.Bold && font.Italic) {
      item.Face += QStringLiteral(",BoldItalic");
    } else if (font.Bold) {
      item.Face += QStringLiteral(",Bold");
    } else if (font.Italic) {
      item.Face += QStringLiteral(",Italic");
    }
    // The height keeps its sign; a memo's or label's size may be fractional
    // (a figure shrunk to its box) and is the size paper draws it at.
    double pixels = font.Height();
    // PixelSize gives the magnitude and the font height only the sign: height -12 with a size of
    // 10.5 becomes -10.5, and at zoom 200 the item gets -21.
    if (control->Kind() == qrkMemo && pixels != 0)
      pixels = std::copysign(static_cast<const TQRMemo*>(control)->PixelSize(font), pixels);
    if (control->Kind() == qrkLabel && pixels != 0)
      pixels = std::copysign(static_cast<const TQRLabel*>(control)->PixelSize(font), pixels);
    item.FontSize = pixels * (zoom_ / 100.0);
    if (item.Kind == 1) {
      const auto* label = static_cast<const TQRLabel*>(control);
      item.Alignment = static_cast<std::uint8_t>(label->Alignment);
      item.Text = TrimTrailingBreaks(label->Caption);
    } else {
      const auto* memo = static_cast<const TQRMemo*>(control);
      item.Alignment = static_cast<std::uint8_t>(memo->Alignment);
      item.Text = TrimTrailingBreaks(memo->Lines.join(QLatin1Char('\n')));
    }
  } else if (item.Kind == 6) {
    item.Picture = static_cast<const TQRImage*>(control)->Picture;
  }
  // Position among the held pages, not in the whole report.
  std::size_t index = static_cast<std::size_t>(pageIndex - firstHeld_);
  // Example: page 0 is held and an item for page 3 arrives. Page 0 is written, then two empty
  // pages for 1 and 2, firstHeld_ becomes 3 and the item opens a fresh page at index 0. Without a
  // sink, the resize below fills such gaps with empty pages instead.
  if (sink_ && index > 0 && index >= pages_.size()) {
    // A later page starts: the pages before it are finished. The page size
    // of the last one is kept to reserve the next.
    const std::size_t expected = pages_.empty() ? 0 : pages_.back().size();
    for (std::size_t i = 0; i < pages_.size() && i < index; ++i) sink_->WritePage(*this, pages_[i]);
    const std::size_t done = std::min(index, pages_.size());
    pages_.erase(pages_.begin(), pages_.begin() + static_cast<std::ptrdiff_t>(done));
    firstHeld_ += static_cast<int>(index);
    // Pages skipped over are empty pages of the record.
    for (std::size_t i = done; i < index; ++i) sink_->WritePage(*this, Page());
    index = 0;
    if (pages_.empty()) {
      pages_.emplace_back();
      pages_.back().reserve(expected);
    }
  }
  if (index >= pages_.size()) pages_.resize(index + 1);
  auto& page = pages_[index];
  // Pages of one report hold about as many items each.
  if (page.empty() && index > 0) page.reserve(pages_[index - 1].size());
  page.push_back(std::move(item));
  return true;
}

// True when the bottom of the zero-based row reaches the space kept for margin and footer;
// touching it counts. With a limit of 1100, Top 100 and height 50, row 18 ends at 1050 and fits,
// while row 19 ends at 1100 and is full.
bool QRepPdfCollector::IsPageFull(const TQuickRep& report, const TQRBand& band, int rowIndex,
                                  const TQRBand* footer) {
  const double rh = report.Height();
  const double limit = rh - report.Page.BottomMargin * rh / report.Page.Length() -
                       (footer ? footer->Height() : 0.0);
  return band.Height() * (rowIndex + 1) + band.Top() >= limit;
}

// Converts a length in the units of the page size to report units along one axis: 10 on a page 297
// long and 1188 high gives 40.
double QRepPdfCollector::ToReportUnits(const TQuickRep& report, double length, bool vertical) {
  if (vertical) return report.Height() * length / report.Page.Length();
  return report.Width() * length / report.Page.Width();
}

namespace kv {
QString PdfSaveFailedMessage(const QString& path) {
  return QStringLiteral("PDFファイル[%1]の保存に失敗しました。").arg(path);
}

QString PdfUnwritableLine(int count) {
  return QStringLiteral("書体にない文字%1文字は「〓」で出力しました。").arg(count);
}

// Missing faces are tested first because Save also returns false for them, and the plain failure
// message would hide the reason. A save without substituted characters shows nothing.
void ShowPdfWriteResult(QWidget* parent, const QString& path, bool saved,
                        const PdfWriteReport& report) {
  if (!report.missingFamilies.isEmpty()) {
    ShowErrorMessage(parent, "%s\n%s", PdfSaveFailedMessage(path),
                     MissingPrintFacesMessage(report.missingFamilies));
    return;
  }
  if (!saved) {
    ShowErrorMessage(parent, "PDFファイル[%s]の保存に失敗しました。", path);
    return;
  }
  if (report.unwritable > 0) {
    ShowWarningMessage(parent, "PDFファイル[%s]を保存しました。\n%s", path,
                       PdfUnwritableLine(report.unwritable));
  }
}

void ShowPrintResult(QWidget* parent, int unwritable) {
  if (unwritable > 0) ShowWarningMessage(parent, "印刷しました。\n%s", PdfUnwritableLine(unwritable));
}
}  // namespace kv

// A constructor can't return the result of Open, so it is kept in open_; WritePage and Save do
// nothing without it.
ReportPdfFile::ReportPdfFile() : writer_(std::make_unique<PdfWriter>()) { open_ = writer_->Open(); }

ReportPdfFile::~ReportPdfFile() = default;

bool ReportPdfFile::IsOpen() const { return open_; }

namespace {

void NewCollectorPage(PdfWriter& writer, const QRepPdfCollector& collector) {
  writer.SetReportSize(collector.ReportWidth(), collector.ReportHeight());
  writer.NewPage(QRepPdfCollector::PdfPaperCode(collector.Paper()), collector.Orientation() == 1 ? 1 : 0,
                 collector.CustomWidth(), collector.CustomHeight());
}

}  // namespace

// Each call starts a new PDF page, so pages must arrive in report order.
void ReportPdfFile::WritePage(const QRepPdfCollector& collector, const QRepPdfCollector::Page& page) {
  if (!open_) return;
  ++pages_;
  PdfWriter& writer = *writer_;
  NewCollectorPage(writer, collector);
  // The fraction is cut off: zoom 133.7 draws pictures at 133 percent.
  const unsigned scale =
      collector.Zoom() > 0 ? static_cast<unsigned>(std::trunc(collector.Zoom())) : 0u;
  for (const typQRepPDFData& item : page) {
    TPdfRect r{item.Left, item.Top, item.Right, item.Bottom};
    // Tested here but not applied to lines, whose box may have no height or no width.
    const bool empty = r.right <= r.left || r.bottom <= r.top;
    switch (item.Kind) {
      case 1:
      case 2:
        if (!empty) {
          writer.DrawText(r, item.Face, item.FontSize, item.Alignment, item.Kind == 1 ? 1 : 0,
                          item.Text, 0);
        }
        break;
      case 3:
        // A horizontal line runs along the top edge of its box, a vertical one along the left
        // edge.
        r.bottom = r.top;
        writer.DrawLine(r);
        break;
      case 4:
        r.right = r.left;
        writer.DrawLine(r);
        break;
      case 5:
        if (!empty) writer.DrawRectangle(r);
        break;
      case 6:
        if (!empty) writer.DrawPicture(r, item.Picture, scale);
        break;
      default: break;
    }
  }
}

bool ReportPdfFile::Save(const QRepPdfCollector& collector, const QString& path, PdfWriteReport* report) {
  if (!open_) return false;
  PdfWriter& writer = *writer_;
  if (pages_ == 0) {
    // Viewers refuse a file without pages.
    NewCollectorPage(writer, collector);
    ++pages_;
  }
  // Filled before the missing-face exit below, so the caller can name the families even though
  // Save returns false.
  if (report) {
    report->unwritable = writer.UnwritableCount();
    report->missingFamilies = writer.MissingFamilies();
  }
  // Text left out for a missing face is no file to keep.
  if (!writer.MissingFamilies().isEmpty()) return false;
  return writer.Save(path);
}

// Writes the pages the collector still holds, so it suits one that recorded without a sink; pages
// already passed to a sink are not among them.
bool WriteReportPdf(const QRepPdfCollector& collector, const QString& path,
                    PdfWriteReport* report) {
  ReportPdfFile file;
  if (!file.IsOpen()) return false;
  for (const QRepPdfCollector::Page& page : collector.Pages()) file.WritePage(collector, page);
  return file.Save(collector, path, report);
}
