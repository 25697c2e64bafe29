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

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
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

  QRepPdfCollector();

  void Clear();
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

  const std::vector<Page>& Pages() const { return pages_; }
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
}  // namespace kv
