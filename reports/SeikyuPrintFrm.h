#pragma once

// TSeikyuPrintForm: the report on which the business documents print. A
// window that is never shown, created once at start-up and reused for every
// print: its one title band is emptied and filled again from the document
// page before each print, and its collector records the page for PDF output.
//
// The document window describes its page as print items (page pixels);
// BuildBand turns them into the report's controls. The report types stay in
// this unit's source, apart from the window's own controls.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class TQuickRep;
class TQRBand;
class QRepPdfCollector;
struct PdfWriteReport;

namespace kv {

// One thing the document page prints, placed in page pixels.
struct DocumentPrintItem {
  enum Kind {
    Text,       // a black label
    Line,       // a horizontal line, one pixel high
    Box,        // a rectangle, filled white
    ClearBox,   // a rectangle frame only
    Picture,    // a bitmap centred in the box, unscaled; none when unreadable
  };
  Kind kind = Text;
  QRect rect;
  // Text: the face, the font height in pixels on the page, the alignment
  // (0 left, 1 right, 2 centre) and the caption.
  QString face;
  int fontHeight = 0;
  int alignment = 0;
  QString caption;
  // Text: with a scale, the label is one line high (|report font height| x
  // scale / 100, -1 for the report's zoom) and centred in `rect` when that
  // leaves room (rect height - 2 above the line), else it takes `fallback`.
  int centreScale = 0;
  QRect fallback;
  // Text: the caption is fitted to its box as it prints (kv::FitLabelCaption:
  // figures whole, smaller or "#"; other text smaller, then ended with "…").
  // With a `grow` box, a text that does not fit one line takes that box and
  // wraps (the customer's name before its honorific).
  QRect grow;
  // Text: the caption is a text whatever characters it holds (a label, a
  // name, the document number, an item line's goods name): smaller, then
  // ended with "…", never "#". Otherwise it is a figure when it reads as
  // one.
  bool asText = false;
  // Text: the caption is an item line's code: smaller, then its start and
  // its end around "…" (kv::FitCodeText), never "#". Wins over asText.
  bool asCode = false;
  // Text: what the figure is, for the user ("1行目の金額", "小計"); a named
  // figure that prints as "#" is reported by BuildBand.
  QString figureName;
  // Picture: the bitmap file; empty for none.
  QString picturePath;
};

}  // namespace kv

class TSeikyuPrintForm : public QWidget {
 public:
  explicit TSeikyuPrintForm(QWidget* parent = nullptr);
  ~TSeikyuPrintForm() override;

  TQuickRep& SeikyuRep() { return *rep_; }
  TQRBand* PrintBand() const { return band_; }
  QRepPdfCollector& Collector() { return *collector_; }

  // Frees every printable of the band and empties the collector.
  void ClearPrintBand();
  // B5: zoom 70, JIS B5, band height 627; A4: zoom 60, A4, band 630. Then
  // one report control per item, in order. Gives the named figures that do
  // not fit their boxes even at the smallest size and so print as "#", each
  // as its name and value ("1行目の金額 17,381,760,000").
  QStringList BuildBand(bool b5, const std::vector<kv::DocumentPrintItem>& items);

  // Runs the report; false when it could not.
  bool PreparePages();
  // The report's modal preview.
  void ShowPreview();
  // Runs the report and writes the recorded page; false when the file
  // could not be written.
  bool WritePdf(const QString& path, PdfWriteReport* report = nullptr);

  int Zoom() const;
  int PaperSize() const;
  double BandHeight() const;
  int PageCount() const;
  QImage PageImage(int page, double dotsPerInch) const;

  void SeikyuRepBeforePrint();
  void SeikyuRepStartPage();
  void SeikyuRepNeedData(bool& moreData);
  void SeikyuRepEndPage();

 private:
  static int PixelsToPointsRounded(int pixels);

  std::unique_ptr<TQuickRep> rep_;
  TQRBand* band_ = nullptr;
  std::unique_ptr<QRepPdfCollector> collector_;
  int pageIndex_ = -1;
  int recordCount_ = 0;
};

// The one print window, registered by its name "SeikyuPrintForm". The
// start-up's window table creates it; when it has not, the first call does.
TSeikyuPrintForm* SeikyuPrintForm();

namespace kv {

// The factory of the start-up's window table.
std::unique_ptr<QWidget> CreateSeikyuPrintForm();

}  // namespace kv
