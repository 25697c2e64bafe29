#pragma once

// Drawing layer for the PDF files of the program: pages of a fixed paper
// size, Japanese text in a box, lines, rectangle outlines and pictures,
// placed in report units (the pixels of the report page at its zoom) and
// mapped to PDF points.
//
// Text and face names are UTF-8. Text is drawn in the TrueType print faces
// (PrintFaces.h), embedded in the file with the glyphs used, and laid out by
// the report layer's text layout (PrintText.h), so a PDF breaks and cuts its
// lines where the paper print does. Every embedded face carries a map back
// to Unicode, so that text copied from the file is the text drawn. A
// character no installed face holds is drawn as "〓" and counted.

#include <hpdf.h>

#include <QImage>
#include <QString>

#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PrintFaces.h"
#include "PrintText.h"

namespace kv {
class PrintTextMetrics;
}

// A rectangle in report units; right and bottom are left + width and
// top + height.
struct TPdfRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

class PdfWriter {
 public:
  PdfWriter();
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  bool Open();
  // Page codes: 2 A3, 4 A5, 5 JIS B4, 6 JIS B5, 11 custom (millimetres,
  // never turned), any other A4. A custom size that is not positive is A4.
  bool NewPage(int paperCode, int landscape, double customWidthMm, double customHeightMm);
  bool SetReportSize(double width, double height);
  bool DrawText(const TPdfRect& rect, const std::string& face, double fontHeight,
                std::uint8_t alignment, std::uint8_t centring, const std::string& text,
                double inset);
  // The same with Unicode face and text.
  bool DrawText(const TPdfRect& rect, const QString& face, double fontHeight,
                std::uint8_t alignment, std::uint8_t centring, const QString& text, double inset);
  bool DrawLine(const TPdfRect& rect);
  bool DrawRectangle(const TPdfRect& rect);
  // The picture centred at its pixel size x scalePercent / 100; false when
  // there is no picture or it cannot be encoded.
  bool DrawPicture(const TPdfRect& rect, const QImage& picture, unsigned scalePercent);
  // Writes the document to `path` (a Unicode path) in one step: a failed
  // save leaves any existing file untouched.
  bool Save(const QString& path);

  // Characters drawn so far as "〓" because no installed face holds them.
  int UnwritableCount() const { return unwritable_; }
  // Print-face families that text asked for and that are not installed (or
  // cannot be embedded); their text was not drawn.
  QStringList MissingFamilies() const;

  // Mapping of report units to points.
  float MapX(double x) const;
  float MapY(double y) const;
  float PageWidth() const { return pageWidth_; }
  float PageHeight() const { return pageHeight_; }

 private:
  struct EmbeddedFont;
  EmbeddedFont* FontOf(const kv::PrintFace& face);
  EmbeddedFont* FindFont(const kv::PrintFace& face);
  bool FinishFonts();
  // Compresses the finished contents of the current page at a faster zlib
  // level than libharu's and keeps them so.
  void PackPageContents();
  // Writes a path and its stroke operator into the page at the writer's
  // line width.
  void Stroke(const char* path);

  HPDF_Doc document_ = nullptr;
  HPDF_Page page_ = nullptr;
  HPDF_Font font_ = nullptr;  // the face of the last text
  std::map<QString, std::unique_ptr<EmbeddedFont>> fonts_;  // by face file
  std::map<QString, bool> missing_;
  kv::PrintFace lastFace_;                           // the face FontOf gave last
  std::pair<bool, EmbeddedFont*> lastFont_{false, nullptr};
  std::map<QString, std::unique_ptr<kv::PrintTextMetrics>> metrics_;  // by face name
  const kv::PrintTextMetrics* lastMetrics_ = nullptr;  // that of lastMetricsName_
  QString lastMetricsName_;
  HPDF_Font currentFont_ = nullptr;  // the page's text font and size in force
  float currentSize_ = 0;
  int unwritable_ = 0;
  float pageHeight_ = 0;
  float pageWidth_ = 0;
  double reportWidth_ = 0;
  double reportHeight_ = 0;
  float lineWidth_ = static_cast<float>(kv::kRuleWidthPoints);
};
