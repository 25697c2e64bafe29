#pragma once

// Record of the controls a report placed on its pages, replayed into a PDF
// file through PdfWriter.
//
// How a report form feeds it: it owns one collector; in BeforePrint it calls
// Clear, SetPaper (the report's paper and orientation, 0 x 0), SetReportSize
// (the report's Width() and Height()) and SetZoom; it calls AddPrintable for
// every control of a band each time the band holds its final content for one
// place (detail rows in NeedData after filling the controls; title, column
// header and footer bands in StartPage and EndPage), with the 0-based page.
// To save, it prepares the report and calls WriteReportPdf.
//
// A long report need not keep its whole record: with a page sink (a
// ReportPdfFile) the collector hands each page over as soon as a later page
// is recorded and drops it, so it holds one page at a time while the report
// runs (the report itself then keeps no page either: TQRPages::Drop). A run
// that only counts pages turns recording off.

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TQuickRep;
class TQRBand;
class TQRPrintable;

class typQRepPDFData {
 public:
  typQRepPDFData() = default;
  virtual ~typQRepPDFData() = default;
  typQRepPDFData(const typQRepPDFData&) = default;
  typQRepPDFData& operator=(const typQRepPDFData&) = default;

  // 0 none, 1 text line, 2 text block, 3 horizontal line, 4 vertical line,
  // 5 rectangle, 6 picture.
  std::int32_t Kind = 0;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::uint8_t Alignment = 0;
  QString Face = QStringLiteral("MS-PGothic");
  double FontSize = 0;
  QString Text;
  QImage Picture;  // QImage copies are independent on write
};

class QRepPdfCollector {
 public:
  using Page = std::vector<typQRepPDFData>;

  // Takes the finished pages of a streamed record, in page order.
  class PageSink {
   public:
    virtual ~PageSink() = default;
    virtual void WritePage(const QRepPdfCollector& collector, const Page& page) = 0;
  };

  QRepPdfCollector();

  // Drops the record and the page set-up; the sink and the recording switch
  // stay as they are.
  void Clear();

  // From now on each page goes to `sink` (none: pages are kept until the
  // next Clear) once a later page is recorded or FlushPages is called, and
  // is then dropped. Pages are then recorded in order: a control for a page
  // already handed over is not recorded (false).
  void SetPageSink(PageSink* sink);
  PageSink* Sink() const { return sink_; }
  // Hands every page still held to the sink (none: does nothing).
  void FlushPages();
  // Off: AddPrintable records nothing and answers true. On at start.
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }
  bool SetPaper(std::uint8_t paper, std::uint8_t orientation, double customWidthMm,
                double customHeightMm);
  bool SetReportSize(double width, double height);
  bool SetZoom(double percent);

  // Records `control` of `band` for page `pageIndex` (0-based). False for a
  // control that is not a label, memo, shape or image.
  bool AddPrintable(int pageIndex, const TQRPrintable* control, const TQRBand* band, int rowIndex,
                    double columnSpacing, int columnIndex);

  // True when detail row `rowIndex` of `band` would reach the bottom margin
  // or the top of `footer` (which may be null).
  static bool IsPageFull(const TQuickRep& report, const TQRBand& band, int rowIndex,
                         const TQRBand* footer);
  // A length in the report page's millimetres as report units.
  static double ToReportUnits(const TQuickRep& report, double length, bool vertical);
  QString MapFontFace(const QString& name) const;

  // The pages held: all of the record, or with a sink those not yet handed
  // over (the first of them is page FirstHeldPage()).
  const std::vector<Page>& Pages() const { return pages_; }
  int FirstHeldPage() const { return firstHeld_; }
  double ReportWidth() const { return reportWidth_; }
  double ReportHeight() const { return reportHeight_; }
  double Zoom() const { return zoom_; }
  std::uint8_t Paper() const { return paper_; }
  std::uint8_t Orientation() const { return orientation_; }
  double CustomWidth() const { return customWidth_; }
  double CustomHeight() const { return customHeight_; }

  // The PDF page code for a report paper ordinal.
  static int PdfPaperCode(int paper);

 private:
  std::map<QString, QString> faceMap_;
  std::vector<Page> pages_;
  int firstHeld_ = 0;  // page index of pages_[0]
  PageSink* sink_ = nullptr;
  bool recording_ = true;
  double customWidth_ = 0;
  double customHeight_ = 0;
  double reportWidth_ = 0;
  double reportHeight_ = 0;
  double zoom_ = 100.0;
  std::uint8_t paper_ = 9;
  std::uint8_t orientation_ = 0;
};

// What a PDF write could not do as asked.
struct PdfWriteReport {
  // Characters drawn as "〓" because no installed face holds them.
  int unwritable = 0;
  // Print-face families not installed; the file was then not written.
  QStringList missingFamilies;
};

class PdfWriter;

// A PDF file built page by page from a collector's record: the sink of a
// streamed record, or fed with a whole record by WriteReportPdf. Nothing is
// written to disk before Save.
class ReportPdfFile : public QRepPdfCollector::PageSink {
 public:
  ReportPdfFile();
  ~ReportPdfFile() override;
  ReportPdfFile(const ReportPdfFile&) = delete;
  ReportPdfFile& operator=(const ReportPdfFile&) = delete;

  // False when no document could be made; pages then go nowhere and Save
  // fails.
  bool IsOpen() const;
  // Adds one page of the collector's paper and draws the page's items.
  void WritePage(const QRepPdfCollector& collector, const QRepPdfCollector::Page& page) override;
  // Saves to `path`; a file without pages gets one blank page of the
  // collector's paper. `report`, when given, tells what could not be
  // written as it is. A face that is missing saves nothing (false).
  bool Save(const QRepPdfCollector& collector, const QString& path, PdfWriteReport* report = nullptr);

 private:
  std::unique_ptr<PdfWriter> writer_;
  bool open_ = false;
  int pages_ = 0;
};

// While it lives, `collector` hands its pages to `sink` as they are
// finished (FlushPages hands over the last ones); at its end the collector
// goes back to the sink it had before, also when a run failed.
class ScopedPdfPageStream {
 public:
  ScopedPdfPageStream(QRepPdfCollector& collector, QRepPdfCollector::PageSink* sink)
      : collector_(collector), previous_(collector.Sink()) {
    collector_.SetPageSink(sink);
  }
  ~ScopedPdfPageStream() { collector_.SetPageSink(previous_); }
  ScopedPdfPageStream(const ScopedPdfPageStream&) = delete;
  ScopedPdfPageStream& operator=(const ScopedPdfPageStream&) = delete;

 private:
  QRepPdfCollector& collector_;
  QRepPdfCollector::PageSink* previous_;
};

// Writes the recorded pages to `path`; true when the file was saved. A
// collector with no page gives one blank page of its paper. Shows no message;
// `report`, when given, tells what could not be written as it is.
bool WriteReportPdf(const QRepPdfCollector& collector, const QString& path,
                    PdfWriteReport* report = nullptr);

class QWidget;

namespace kv {
// The save-dialog filter and failure message of PDF output.
inline constexpr const char* kPdfFileFilter = "PDFファイル(*.pdf)|*.pdf";
QString PdfSaveFailedMessage(const QString& path);
// The line a completion message adds for characters drawn as "〓".
QString PdfUnwritableLine(int count);
// Tells the user how a PDF write ended: the failure message (a missing print
// face named as such), or, when characters were drawn as "〓", a notice of
// the saved file with their number. A write that lost nothing shows nothing.
void ShowPdfWriteResult(QWidget* parent, const QString& path, bool saved,
                        const PdfWriteReport& report);
// Tells the user after printing on paper that `unwritable` characters were
// printed as "〓"; printing that lost nothing shows nothing.
void ShowPrintResult(QWidget* parent, int unwritable);
}  // namespace kv
