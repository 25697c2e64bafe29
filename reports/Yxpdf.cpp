#include "Yxpdf.h"

#include "AnsiCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace {

// libharu reports failures through return codes; the handler has nothing to add.
void PdfErrorHandler(HPDF_STATUS, HPDF_STATUS, void*) {}

constexpr const char* kEncoding = "90ms-RKSJ-H";
constexpr const char* kDefaultFace = "MS-PGothic";
// JPEG quality for pictures: high enough that barcodes decode from the PDF.
constexpr int kJpegQuality = 95;

constexpr float PtFromMm(double mm) { return static_cast<float>(mm * 72.0 / 25.4); }

HPDF_TextAlignment HaruAlignment(std::uint8_t alignment) {
  switch (alignment) {
    case 1: return HPDF_TALIGN_RIGHT;
    case 2: return HPDF_TALIGN_CENTER;
    default: return HPDF_TALIGN_LEFT;
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  // In CP932 the byte 0x0A is never part of a double-byte character.
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto pos = text.find('\n', start);
    if (pos == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  return lines;
}

}  // namespace

PdfWriter::~PdfWriter() {
  if (document_) HPDF_Free(document_);
}

bool PdfWriter::Open() {
  if (document_) HPDF_Free(document_);
  document_ = HPDF_New(PdfErrorHandler, nullptr);
  if (!document_) return false;
  HPDF_UseJPFonts(document_);
  HPDF_UseJPEncodings(document_);
  font_ = HPDF_GetFont(document_, kDefaultFace, kEncoding);
  HPDF_ResetError(document_);
  return true;
}

bool PdfWriter::NewPage(int paperCode, int landscape, double customWidthMm,
                        double customHeightMm) {
  if (!document_) return false;
  page_ = HPDF_AddPage(document_);
  if (!page_) {
    HPDF_ResetError(document_);
    return false;
  }
  const HPDF_PageDirection direction = landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT;
  auto explicitSize = [&](HPDF_PageSizes size, float shortSide, float longSide) {
    HPDF_Page_SetSize(page_, size, direction);
    HPDF_Page_SetWidth(page_, landscape ? longSide : shortSide);
    return HPDF_Page_SetHeight(page_, landscape ? shortSide : longSide);
  };
  HPDF_STATUS status = HPDF_OK;
  switch (paperCode) {
    case 2: status = explicitSize(HPDF_PAGE_SIZE_A3, 841.8898f, 1190.5511f); break;
    case 5: status = explicitSize(HPDF_PAGE_SIZE_B4, 728.5040f, 1031.8110f); break;
    case 6: status = explicitSize(HPDF_PAGE_SIZE_B5, 515.9055f, 728.5040f); break;
    case 11:
      if (customWidthMm > 0 && customHeightMm > 0) {
        HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        HPDF_Page_SetWidth(page_, PtFromMm(customWidthMm));
        status = HPDF_Page_SetHeight(page_, PtFromMm(customHeightMm));
      } else {
        // No usable custom size: the page is A4.
        status = HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, direction);
      }
      break;
    case 4: status = HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A5, direction); break;
    default: status = HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, direction); break;
  }
  if (status != HPDF_OK) HPDF_ResetError(document_);
  pageWidth_ = HPDF_Page_GetWidth(page_);
  pageHeight_ = HPDF_Page_GetHeight(page_);
  return status == HPDF_OK;
}

bool PdfWriter::SetReportSize(double width, double height) {
  reportWidth_ = width;
  reportHeight_ = height;
  return true;
}

float PdfWriter::MapX(double x) const {
  // Without a report size the units are taken as points.
  const double rw = reportWidth_ > 0 ? reportWidth_ : static_cast<double>(pageWidth_);
  return static_cast<float>(x * pageWidth_ / rw);
}

float PdfWriter::MapY(double y) const {
  const double rh = reportHeight_ > 0 ? reportHeight_ : static_cast<double>(pageHeight_);
  return pageHeight_ - static_cast<float>(y * pageHeight_ / rh);
}

HPDF_Font PdfWriter::FetchFont(const std::string& face) {
  HPDF_Font font = HPDF_GetFont(document_, face.c_str(), kEncoding);
  if (font) return font;
  HPDF_ResetError(document_);
  // An unknown face falls back to the Gothic face of the same pitch and style.
  const auto comma = face.find(',');
  const std::string base = face.substr(0, comma);
  const std::string style = comma == std::string::npos ? std::string() : face.substr(comma);
  const std::string gothic = (base.rfind("MS-P", 0) == 0 ? "MS-PGothic" : "MS-Gothic") + style;
  font = HPDF_GetFont(document_, gothic.c_str(), kEncoding);
  if (font) return font;
  HPDF_ResetError(document_);
  font = HPDF_GetFont(document_, kDefaultFace, kEncoding);
  if (!font) HPDF_ResetError(document_);
  return font;
}

namespace {

// Breaks one paragraph into lines no wider than `width`: at blanks where a
// line has one, else between characters.
template <typename Measure>
std::vector<std::string> WrapParagraph(const std::string& paragraph, float width,
                                       const Measure& measure) {
  std::vector<std::string> out;
  const QString text = AnsiToWide(paragraph);
  QString line;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const QString candidate = line + c;
    if (line.isEmpty() || measure(WideToAnsi(candidate)) <= width) {
      line = candidate;
      continue;
    }
    const int blank = line.lastIndexOf(QLatin1Char(' '));
    if (c != QLatin1Char(' ') && blank > 0) {
      out.push_back(WideToAnsi(line.left(blank)));
      line = line.mid(blank + 1) + c;
    } else {
      out.push_back(WideToAnsi(line));
      line = c == QLatin1Char(' ') ? QString() : QString(c);
    }
  }
  out.push_back(WideToAnsi(line));
  return out;
}

}  // namespace

void PdfWriter::DrawTextLines(float left, float top, float right, float bottom,
                              const std::string& text, float size, std::uint8_t alignment,
                              bool block) {
  const float boxWidth = right - left;
  auto measure = [this](const std::string& s) { return HPDF_Page_TextWidth(page_, s.c_str()); };
  std::vector<std::string> lines;
  for (const std::string& paragraph : SplitLines(text)) {
    if (block && measure(paragraph) > boxWidth) {
      for (std::string& piece : WrapParagraph(paragraph, boxWidth, measure)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(paragraph);
    }
  }
  // Every line is laid out by TextRect in a box one font size high that is
  // wide enough for it, and clipped to the control's box: a line wider than
  // its box is cut at the box instead of being dropped.
  HPDF_Page_GSave(page_);
  const float clipBottom = block ? bottom : 0.0f;
  const float clipTop = block ? top : pageHeight_;
  HPDF_Page_Rectangle(page_, left, clipBottom, boxWidth, clipTop - clipBottom);
  HPDF_Page_Clip(page_);
  HPDF_Page_EndPath(page_);
  HPDF_Page_BeginText(page_);
  HPDF_Page_SetFontAndSize(page_, font_, size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float lineTop = top - static_cast<float>(i) * size;
    if (block && lineTop <= bottom) break;
    const float w = measure(lines[i]);
    float l = left;
    float r = right;
    if (w + 1.0f > boxWidth) {
      const float extra = w + 1.0f - boxWidth;
      switch (alignment) {
        case 1: l -= extra; break;
        case 2: l -= extra / 2; r += extra / 2; break;
        default: r += extra; break;
      }
    }
    HPDF_Page_TextRect(page_, l, lineTop, r, lineTop - size, lines[i].c_str(),
                       HaruAlignment(alignment), nullptr);
  }
  HPDF_Page_EndText(page_);
  HPDF_Page_GRestore(page_);
  HPDF_ResetError(document_);
}

bool PdfWriter::DrawText(const TPdfRect& rect, const std::string& face, double fontHeight,
                         std::uint8_t alignment, std::uint8_t centring, const std::string& text,
                         double inset) {
  if (!document_ || !page_) return true;
  const float size = MapY(0) - MapY(std::fabs(fontHeight));
  const std::vector<std::string> lines = SplitLines(text);
  const float lineCount = static_cast<float>(lines.size());
  float top = MapY(rect.top);
  float bottom = MapY(rect.bottom);
  if (centring == 1 && top - bottom > size * lineCount) {
    const float d = ((top - bottom) - size * lineCount) * 0.5f;
    top -= d;
    bottom += d;
  }
  HPDF_Font font = FetchFont(face);
  if (!font) return true;
  font_ = font;
  HPDF_Page_BeginText(page_);
  HPDF_Page_SetFontAndSize(page_, font_, size);
  float widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, HPDF_Page_TextWidth(page_, line.c_str()));
  float left = MapX(rect.left);
  float right = MapX(rect.right);
  if (right - left > 2 * inset + widest) {
    left += static_cast<float>(inset);
    right -= static_cast<float>(inset);
  }
  const bool plain = lines.size() == 1 && widest <= right - left;
  if (plain) {
    HPDF_Page_TextRect(page_, left, top, right, bottom, text.c_str(), HaruAlignment(alignment),
                       nullptr);
  }
  HPDF_Page_EndText(page_);
  HPDF_ResetError(document_);
  if (!plain) DrawTextLines(left, top, right, bottom, text, size, alignment, centring != 1);
  return true;
}

bool PdfWriter::DrawLine(const TPdfRect& rect) {
  if (!document_ || !page_) return true;
  HPDF_Page_SetLineWidth(page_, lineWidth_);
  HPDF_Page_MoveTo(page_, MapX(rect.left), MapY(rect.top));
  HPDF_Page_LineTo(page_, MapX(rect.right), MapY(rect.bottom));
  HPDF_Page_Stroke(page_);
  HPDF_ResetError(document_);
  return true;
}

bool PdfWriter::DrawRectangle(const TPdfRect& rect) {
  if (!document_ || !page_) return true;
  HPDF_Page_SetLineWidth(page_, lineWidth_);
  const float l = MapX(rect.left);
  const float r = MapX(rect.right);
  const float t = MapY(rect.top);
  const float b = MapY(rect.bottom);
  HPDF_Page_Rectangle(page_, l, b, r - l, t - b);
  HPDF_Page_Stroke(page_);
  HPDF_ResetError(document_);
  return true;
}

bool PdfWriter::DrawPicture(const TPdfRect& rect, const QImage& picture, unsigned scalePercent) {
  if (!document_ || !page_ || picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
    return false;
  }
  // Transparent parts become white, as on paper.
  QImage flat(picture.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
  }
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(kJpegQuality);
    if (!writer.write(flat)) return false;
  }
  HPDF_Image image = HPDF_LoadJpegImageFromMem(
      document_, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
      static_cast<HPDF_UINT>(jpeg.size()));
  if (!image) {
    HPDF_ResetError(document_);
    return false;
  }
  const unsigned sw = static_cast<unsigned>(picture.width()) * scalePercent / 100u;
  const unsigned sh = static_cast<unsigned>(picture.height()) * scalePercent / 100u;
  const double rw = reportWidth_ > 0 ? reportWidth_ : static_cast<double>(pageWidth_);
  const double rh = reportHeight_ > 0 ? reportHeight_ : static_cast<double>(pageHeight_);
  const float w = static_cast<float>(sw * pageWidth_ / rw);
  const float h = static_cast<float>(sh * pageHeight_ / rh);
  const float l = MapX(rect.left);
  const float r = MapX(rect.right);
  const float t = MapY(rect.top);
  const float b = MapY(rect.bottom);
  const int iw = static_cast<int>(w);
  const int ih = static_cast<int>(h);
  const int offsetX = (static_cast<int>(r - l) - iw) / 2;
  const int offsetY = (static_cast<int>(t - b) - ih) / 2;
  HPDF_Page_DrawImage(page_, image, l + static_cast<float>(offsetX), b + static_cast<float>(offsetY),
                      static_cast<float>(iw), static_cast<float>(ih));
  HPDF_ResetError(document_);
  return true;
}

bool PdfWriter::Save(const QString& path) {
  if (!document_) return false;
  if (HPDF_SaveToStream(document_) != HPDF_OK) {
    HPDF_ResetError(document_);
    return false;
  }
  const HPDF_UINT32 total = HPDF_GetStreamSize(document_);
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(total));
  HPDF_ResetStream(document_);
  HPDF_UINT32 done = 0;
  while (done < total) {
    HPDF_UINT32 chunk = total - done;
    const HPDF_STATUS s = HPDF_ReadFromStream(
        document_, reinterpret_cast<HPDF_BYTE*>(bytes.data()) + done, &chunk);
    done += chunk;
    if (s == HPDF_STREAM_EOF || chunk == 0) break;
    if (s != HPDF_OK) {
      HPDF_ResetError(document_);
      return false;
    }
  }
  if (done != total) return false;
  // Unbuffered, so that a short write (a full disk) shows in the count
  // instead of being lost in a later flush.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
