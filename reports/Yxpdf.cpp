#include "Yxpdf.h"

#include "PrintText.h"

#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// libharu reports failures through return codes; the handler has nothing to add.
void PdfErrorHandler(HPDF_STATUS, HPDF_STATUS, void*) {}

constexpr const char* kEncoding = "UTF-8";
// Synthetic styles, as paper printing draws them: bold strokes the outline
// with this share of the font size, italic slants by about 12 degrees.
constexpr float kBoldStroke = 0.03f;
constexpr float kItalicSlant = 0.21f;
// JPEG quality for pictures: high enough that barcodes decode from the PDF.
constexpr int kJpegQuality = 95;
// zlib level of page contents: libharu's own (6) spends most of a long
// list's write in compressing for a tenth less file.
constexpr int kPageCompression = 1;

constexpr float PtFromMm(double mm) { return static_cast<float>(mm * 72.0 / 25.4); }

// One byte of a literal string of the page: the delimiters and the
// backslash are escaped, and so are the line ends, which a reader would
// otherwise take for a plain line feed.
char* PutStringByte(char* out, std::uint8_t b) {
  switch (b) {
    case '(':
    case ')':
    case '\\':
      *out++ = '\\';
      *out++ = static_cast<char>(b);
      return out;
    case '\r':
      *out++ = '\\';
      *out++ = 'r';
      return out;
    case '\n':
      *out++ = '\\';
      *out++ = 'n';
      return out;
    default: *out++ = static_cast<char>(b); return out;
  }
}

// A two-byte code as a text string of the page holds it: high byte first.
char* PutCode(char* out, std::uint16_t code) {
  out = PutStringByte(out, static_cast<std::uint8_t>(code >> 8));
  return PutStringByte(out, static_cast<std::uint8_t>(code & 0xFF));
}

// A number of a page operator with at most three decimals (a thousandth of
// a point), written without libharu's formatting.
char* PutReal(char* out, double v) {
  long long n = std::llround(v * 1000.0);
  if (n < 0) {
    *out++ = '-';
    n = -n;
  }
  long long whole = n / 1000;
  int fraction = static_cast<int>(n % 1000);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  while (count > 0) *out++ = digits[--count];
  for (int unit = 100; fraction != 0; unit /= 10) {
    if (unit == 100) *out++ = '.';
    *out++ = static_cast<char>('0' + fraction / unit);
    fraction %= unit;
  }
  return out;
}

// Appends `text` (a literal) and returns the new end.
char* PutText(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

}  // namespace

// One TrueType face embedded in the document, with what the writer needs
// to give every drawn code its Unicode text back.
struct PdfWriter::EmbeddedFont {
  HPDF_Font font = nullptr;
  HPDF_FontDef def = nullptr;
  QString file;                          // the face file
  QRawFont raw;                          // glyph ids past U+FFFF, read when first needed
  std::vector<std::uint8_t> used = std::vector<std::uint8_t>(0x10000, 0);  // codes drawn
  // Characters past U+FFFF: libharu's UTF-8 codes are 16 bits wide, so each
  // gets a private-use code that the face does not map, pointed at its glyph
  // when the document is finished.
  std::map<char32_t, std::uint16_t> privateCode;
  std::map<std::uint16_t, std::pair<char32_t, std::uint16_t>> privateGlyph;  // code -> char, glyph
  std::uint32_t nextPrivate = 0xE000;

  // The code that draws `ch`; 0 when it cannot be drawn in this face.
  std::uint16_t CodeOf(char32_t ch) {
    if (ch < 0x10000) return static_cast<std::uint16_t>(ch);
    const auto it = privateCode.find(ch);
    if (it != privateCode.end()) return it->second;
    if (!raw.isValid()) raw = QRawFont(file, 12, QFont::PreferNoHinting);
    const QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(QString::fromUcs4(&ch, 1))
                                                : QList<quint32>();
    if (glyphs.size() != 1 || glyphs[0] == 0 || glyphs[0] > 0xFFFF) return 0;
    while (nextPrivate <= 0xF8FF && HPDF_TTFontDef_GetGlyphid(def, static_cast<HPDF_UINT16>(nextPrivate)) != 0)
      ++nextPrivate;
    if (nextPrivate > 0xF8FF) return 0;
    const auto code = static_cast<std::uint16_t>(nextPrivate++);
    privateCode.emplace(ch, code);
    privateGlyph.emplace(code, std::make_pair(ch, static_cast<std::uint16_t>(glyphs[0])));
    return code;
  }
};

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter() {
  if (document_) HPDF_Free(document_);
}

bool PdfWriter::Open() {
  if (document_) HPDF_Free(document_);
  fonts_.clear();
  lastFont_ = {false, nullptr};
  missing_.clear();
  unwritable_ = 0;
  font_ = nullptr;
  page_ = nullptr;
  document_ = HPDF_New(PdfErrorHandler, nullptr);
  if (!document_) return false;
  HPDF_UseUTFEncodings(document_);
  HPDF_SetCurrentEncoder(document_, kEncoding);
  // Page contents, embedded faces and their maps are stored compressed.
  HPDF_SetCompressionMode(document_, HPDF_COMP_ALL);
  HPDF_ResetError(document_);
  return true;
}

QStringList PdfWriter::MissingFamilies() const {
  QStringList families;
  for (const auto& [family, missing] : missing_) {
    if (missing) families.append(family);
  }
  return families;
}

bool PdfWriter::NewPage(int paperCode, int landscape, double customWidthMm,
                        double customHeightMm) {
  if (!document_) return false;
  PackPageContents();
  page_ = HPDF_AddPage(document_);
  currentFont_ = nullptr;
  currentSize_ = 0;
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

PdfWriter::EmbeddedFont* PdfWriter::FontOf(const kv::PrintFace& face) {
  if (lastFont_.first && face == lastFace_) return lastFont_.second;
  EmbeddedFont* found = FindFont(face);
  lastFace_ = face;
  lastFont_ = {true, found};
  return found;
}

PdfWriter::EmbeddedFont* PdfWriter::FindFont(const kv::PrintFace& face) {
  const QString key = face.file + QLatin1Char('#') + QString::number(face.index);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  auto embedded = std::make_unique<EmbeddedFont>();
  const QByteArray file = face.file.toLocal8Bit();
  const bool collection = face.file.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive);
  const char* name = collection ? HPDF_LoadTTFontFromFile2(document_, file.constData(),
                                                           static_cast<HPDF_UINT>(face.index), HPDF_TRUE)
                                : HPDF_LoadTTFontFromFile(document_, file.constData(), HPDF_TRUE);
  if (name) {
    embedded->def = HPDF_GetFontDef(document_, name);
    embedded->font = HPDF_GetFont(document_, name, kEncoding);
    embedded->file = face.file;
  }
  HPDF_ResetError(document_);
  if (!embedded->font || !embedded->def) embedded.reset();
  EmbeddedFont* result = embedded.get();
  fonts_.emplace(key, std::move(embedded));
  return result;
}

bool PdfWriter::DrawText(const TPdfRect& rect, const std::string& face, double fontHeight,
                         std::uint8_t alignment, std::uint8_t centring, const std::string& text,
                         double inset) {
  return DrawText(rect, QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())), fontHeight,
                  alignment, centring, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                  inset);
}

bool PdfWriter::DrawText(const TPdfRect& rect, const QString& faceName, double fontHeight,
                         std::uint8_t alignment, std::uint8_t centring, const QString& content,
                         double inset) {
  if (!document_ || !page_) return true;
  const double pixels = std::fabs(fontHeight);
  if (content.isEmpty() || pixels <= 0) return true;
  // One measuring per face for the whole document.
  if (!lastMetrics_ || faceName != lastMetricsName_) {
    auto known = metrics_.find(faceName);
    if (known == metrics_.end())
      known = metrics_.emplace(faceName, std::make_unique<kv::PrintTextMetrics>(faceName, 12)).first;
    lastMetrics_ = known->second.get();
    lastMetricsName_ = faceName;
  }
  const kv::PrintTextMetrics metrics = lastMetrics_->AtPixelSize(pixels);
  EmbeddedFont* main = metrics.Face().IsValid() ? FontOf(metrics.Face()) : nullptr;
  if (!main) {
    missing_[kv::PrintFamilyOf(faceName)] = true;
    return true;
  }
  const qsizetype comma = faceName.indexOf(QLatin1Char(','));
  const QStringView style = comma < 0 ? QStringView() : QStringView(faceName).mid(comma);
  const bool bold = style.contains(QLatin1String("Bold"));
  const bool italic = style.contains(QLatin1String("Italic"));

  // The box in report units; the inset (points) only when the box is roomy.
  QRectF box(rect.left, rect.top, static_cast<double>(rect.right) - rect.left,
             static_cast<double>(rect.bottom) - rect.top);
  if (inset > 0 && pageWidth_ > 0) {
    const double rw = reportWidth_ > 0 ? reportWidth_ : static_cast<double>(pageWidth_);
    const double units = inset * rw / pageWidth_;
    double widest = 0;
    for (const QString& line : content.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.Width(line));
    if (box.width() > 2 * units + widest) box.adjust(units, 0, -units, 0);
  }
  const kv::PrintTextLayout layout = kv::LayOutPrintText(
      box, metrics, alignment, centring == 1 ? kv::PrintTextMode::Label : kv::PrintTextMode::Block,
      content);
  if (layout.lines.empty()) return true;

  const float size = MapY(0) - MapY(pixels);
  if (layout.needsClip) {
    HPDF_Page_GSave(page_);
    const float l = MapX(layout.clip.left());
    const float r = MapX(layout.clip.right());
    // A label is cut at its sides only; its clip stays within the numbers
    // a PDF may hold.
    const float t = std::min(MapY(layout.clip.top()), 2 * pageHeight_);
    const float b = std::max(MapY(layout.clip.bottom()), -pageHeight_);
    HPDF_Page_Rectangle(page_, l, b, r - l, t - b);
    HPDF_Page_Clip(page_);
    HPDF_Page_EndPath(page_);
  }
  if (bold) {
    HPDF_Page_SetTextRenderingMode(page_, HPDF_FILL_THEN_STROKE);
    HPDF_Page_SetLineWidth(page_, size * kBoldStroke);
  }
  // The text font is part of the graphics state: it carries over from one
  // text to the next, except out of a clipped (saved) state.
  const HPDF_Font fontBefore = currentFont_;
  const float sizeBefore = currentSize_;
  HPDF_Page_BeginText(page_);
  HPDF_Font current = currentFont_;
  std::string bytes;
  auto* pageAttr = static_cast<HPDF_PageAttr>(page_->attr);
  auto drawRun = [&](kv::PrintRun::Source source, const kv::PrintFace& face, QStringView text, double x,
                     double baseline) {
    // A fallback face that cannot be embedded leaves its characters unwritten.
    EmbeddedFont* font = source == kv::PrintRun::FallbackFace ? FontOf(face) : main;
    if (!font) {
      font = main;
      source = kv::PrintRun::Unwritable;
    }
    // "1 0 s 1 x y Tm\n(" + two bytes a character, each at most two when
    // escaped + ") Tj\n"
    bytes.resize(static_cast<std::size_t>(text.size()) * 4 + 128);
    char* out = PutText(bytes.data(), "1 0 ");
    out = PutReal(out, italic ? kItalicSlant : 0.0f);
    out = PutText(out, " 1 ");
    out = PutReal(out, MapX(x));
    *out++ = ' ';
    out = PutReal(out, MapY(baseline));
    out = PutText(out, " Tm\012(");
    char* const first = out;
    int marks = 0;
    const bool asMarks = source == kv::PrintRun::Unwritable;
    for (qsizetype i = 0; i < text.size(); ++i) {
      char32_t ch = text[i].unicode();
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
        ++i;
      }
      // Invisible formatting characters have no width and no glyph.
      if (ch >= 0xAD && QChar::category(ch) == QChar::Other_Format) continue;
      std::uint16_t code = 0;
      if (!asMarks) {
        if (ch < 0x20 || ch == 0x7F) ch = u' ';
        code = font->CodeOf(ch);
      }
      if (code == 0) {
        // Drawn as the mark (a blank in a face without it) and counted.
        ++marks;
        code = HPDF_TTFontDef_GetGlyphid(font->def, kv::kUnwritableMark) != 0
                   ? static_cast<std::uint16_t>(kv::kUnwritableMark)
                   : static_cast<std::uint16_t>(u' ');
      }
      font->used[code] = 1;
      out = PutCode(out, code);
    }
    unwritable_ += marks;
    if (out == first) return;
    out = PutText(out, ") Tj\012");
    if (font->font != current || size != currentSize_) {
      HPDF_Page_SetFontAndSize(page_, font->font, size);
      current = font->font;
      currentSize_ = size;
    }
    // The matrix and the codes go straight into the page: libharu's own text
    // output would decode and measure every character again (the layout did
    // that). The glyphs are marked for the subset when the document is
    // finished.
    HPDF_Stream_Write(pageAttr->stream, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                      static_cast<HPDF_UINT>(out - bytes.data()));
  };
  for (const kv::PrintTextLine& line : layout.lines) {
    if (line.mainFaceOnly) {
      drawRun(kv::PrintRun::MainFace, metrics.Face(), line.text, line.left, line.baseline);
      continue;
    }
    for (const kv::PrintRun& run : metrics.Runs(line.text))
      drawRun(run.source, run.face, run.text, line.left + run.x, line.baseline);
  }
  HPDF_Page_EndText(page_);
  currentFont_ = current;
  if (bold) {
    HPDF_Page_SetTextRenderingMode(page_, HPDF_FILL);
    HPDF_Page_SetLineWidth(page_, lineWidth_);
  }
  if (layout.needsClip) {
    HPDF_Page_GRestore(page_);
    currentFont_ = fontBefore;
    currentSize_ = sizeBefore;
  }
  font_ = main->font;
  HPDF_ResetError(document_);
  return true;
}

void PdfWriter::Stroke(const char* path) {
  auto* attr = static_cast<HPDF_PageAttr>(page_->attr);
  // The line width is part of the graphics state: set only when it changes.
  if (!attr->gstate || attr->gstate->line_width != lineWidth_) HPDF_Page_SetLineWidth(page_, lineWidth_);
  HPDF_Stream_WriteStr(attr->stream, path);
  HPDF_ResetError(document_);
}

// Paths go straight into the page: libharu's path operators format every
// number through a slow conversion, and a long list draws a frame per cell.

bool PdfWriter::DrawLine(const TPdfRect& rect) {
  if (!document_ || !page_) return true;
  char path[128];
  char* out = PutReal(path, MapX(rect.left));
  *out++ = ' ';
  out = PutReal(out, MapY(rect.top));
  out = PutText(out, " m ");
  out = PutReal(out, MapX(rect.right));
  *out++ = ' ';
  out = PutReal(out, MapY(rect.bottom));
  std::memcpy(out, " l\012S\012", 6);  // with the closing zero
  Stroke(path);
  return true;
}

bool PdfWriter::DrawRectangle(const TPdfRect& rect) {
  if (!document_ || !page_) return true;
  const float l = MapX(rect.left);
  const float r = MapX(rect.right);
  const float t = MapY(rect.top);
  const float b = MapY(rect.bottom);
  char path[128];
  char* out = path;
  for (const double n : {double(l), double(b), double(r - l)}) {
    out = PutReal(out, n);
    *out++ = ' ';
  }
  out = PutReal(out, t - b);
  std::memcpy(out, " re\012S\012", 7);  // with the closing zero
  Stroke(path);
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

namespace {

std::string Hex4(std::uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = digits[v & 0xF];
    v >>= 4;
  }
  return s;
}

// The Unicode text of one code as a CMap destination: UTF-16BE in hex.
std::string Utf16Hex(char32_t ch) {
  if (ch < 0x10000) return Hex4(ch);
  const char32_t v = ch - 0x10000;
  return Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
}

// A ToUnicode map for the codes of one face, in blocks of at most 100
// entries as the CMap format wants.
std::string ToUnicodeCMap(const std::vector<std::pair<std::uint16_t, char32_t>>& entries) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      out += '<' + Hex4(entries[k].first) + "> <" + Utf16Hex(entries[k].second) + ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// Replaces the data of a stream object.
bool RewriteStream(HPDF_Dict dict, const void* data, std::size_t size) {
  if (!dict || !dict->stream) return false;
  HPDF_MemStream_FreeData(dict->stream);
  return HPDF_Stream_Write(dict->stream, static_cast<const HPDF_BYTE*>(data),
                           static_cast<HPDF_UINT>(size)) == HPDF_OK;
}

QByteArray StreamBytes(HPDF_Dict dict) {
  QByteArray bytes;
  if (!dict || !dict->stream) return bytes;
  bytes.reserve(static_cast<qsizetype>(dict->stream->size));
  const HPDF_UINT count = HPDF_MemStream_GetBufCount(dict->stream);
  for (HPDF_UINT i = 0; i < count; ++i) {
    HPDF_UINT length = 0;
    HPDF_BYTE* p = HPDF_MemStream_GetBufPtr(dict->stream, i, &length);
    if (p && length) bytes.append(reinterpret_cast<const char*>(p), static_cast<qsizetype>(length));
  }
  return bytes;
}

// The filter entry of a stream whose data is already compressed: libharu
// names a filter only for the data it compresses itself.
HPDF_STATUS WriteFlateFilter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

}  // namespace

void PdfWriter::PackPageContents() {
  if (!page_) return;
  auto* attr = static_cast<HPDF_PageAttr>(page_->attr);
  HPDF_Dict contents = attr ? attr->contents : nullptr;
  // Only a finished page (no open text, path or saved state: libharu would
  // close them into the stream when saving) whose contents libharu would
  // compress.
  if (!contents || !contents->stream || contents->write_fn || attr->gmode != HPDF_GMODE_PAGE_DESCRIPTION ||
      (attr->gstate && attr->gstate->prev) || !(contents->filter & HPDF_STREAM_FILTER_FLATE_DECODE))
    return;
  const QByteArray raw = StreamBytes(contents);
  if (raw.isEmpty()) return;
  // qCompress puts the length in front of the zlib stream that FlateDecode reads.
  const QByteArray packed = qCompress(raw, kPageCompression);
  if (packed.size() <= 4 || !RewriteStream(contents, packed.constData() + 4, static_cast<std::size_t>(packed.size() - 4))) {
    // libharu compresses what is left when saving.
    HPDF_ResetError(document_);
    return;
  }
  contents->filter = HPDF_STREAM_FILTER_NONE;
  contents->write_fn = WriteFlateFilter;
}

// Before saving, each embedded face is cut down to what the document draws,
// and given what libharu leaves out or gets wrong:
// - the glyph map and the widths name only the codes drawn (libharu lists
//   every code of the face), and private-use codes point at their glyphs;
// - the face program drops its "cmap" and "post" tables, which a PDF face
//   addressed by glyph numbers does not use (together about 350 KB for an
//   IPA face);
// - a ToUnicode map gives each drawn code its text (libharu writes the
//   encoder's own CMap there, which viewers reject).
bool PdfWriter::FinishFonts() {
  for (auto& [key, font] : fonts_) {
    if (!font) continue;
    auto* attr = static_cast<HPDF_FontAttr>(font->font->attr);
    auto* defAttr = static_cast<HPDF_TTFontDefAttr>(font->def->attr);
    if (!attr || !defAttr) return false;
    std::vector<std::pair<std::uint16_t, char32_t>> entries;  // code -> text
    std::vector<std::pair<std::uint16_t, std::uint16_t>> glyphs;  // code -> glyph
    for (std::uint32_t code = 1; code < 0x10000; ++code) {
      if (!font->used[code]) continue;
      const auto p = font->privateGlyph.find(static_cast<std::uint16_t>(code));
      const bool isPrivate = p != font->privateGlyph.end();
      const std::uint16_t glyph = isPrivate ? p->second.second
                                            : HPDF_TTFontDef_GetGlyphid(font->def, static_cast<HPDF_UINT16>(code));
      if (glyph >= defAttr->num_glyphs) continue;
      if (isPrivate)
        defAttr->glyph_tbl.flgs[glyph] = 1;
      else
        HPDF_TTFontDef_GetCharWidth(font->def, static_cast<HPDF_UNICODE>(code));  // marks it used
      entries.emplace_back(static_cast<std::uint16_t>(code), isPrivate ? p->second.first : static_cast<char32_t>(code));
      glyphs.emplace_back(static_cast<std::uint16_t>(code), glyph);
    }
    if (attr->map_stream) {
      std::vector<HPDF_BYTE> map(static_cast<std::size_t>(StreamBytes(attr->map_stream).size()), 0);
      for (const auto& [code, glyph] : glyphs) {
        const std::size_t at = static_cast<std::size_t>(code) * 2;
        if (at + 1 >= map.size()) continue;
        map[at] = static_cast<HPDF_BYTE>(glyph >> 8);
        map[at + 1] = static_cast<HPDF_BYTE>(glyph & 0xFF);
      }
      if (!RewriteStream(attr->map_stream, map.data(), map.size())) return false;
    }
    if (attr->descendant_font) {
      auto* widths = static_cast<HPDF_Array>(HPDF_Dict_GetItem(attr->descendant_font, "W", HPDF_OCLASS_ARRAY));
      if (widths) {
        HPDF_Array_Clear(widths);
        const HPDF_INT16 standard = font->def->missing_width;
        HPDF_Array run = nullptr;
        std::uint32_t last = 0;
        for (const auto& [code, glyph] : glyphs) {
          const HPDF_INT16 w = HPDF_TTFontDef_GetGidWidth(font->def, glyph);
          if (w == standard) {
            run = nullptr;
            continue;
          }
          if (!run || code != last + 1) {
            run = HPDF_Array_New(font->font->mmgr);
            if (!run) return false;
            HPDF_Array_AddNumber(widths, code);
            HPDF_Array_Add(widths, run);
          }
          HPDF_Array_AddNumber(run, w);
          last = code;
        }
      }
    }
    for (HPDF_UINT16 t = 0; t < defAttr->offset_tbl.num_tables; ++t) {
      HPDF_TTFTable& table = defAttr->offset_tbl.table[t];
      if (std::memcmp(table.tag, "cmap", 4) == 0 || std::memcmp(table.tag, "post", 4) == 0)
        table.length = 0;
    }
    const std::string cmap = ToUnicodeCMap(entries);
    auto* toUnicode = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font->font, "ToUnicode", HPDF_OCLASS_DICT));
    if (!toUnicode) {
      toUnicode = HPDF_DictStream_New(font->font->mmgr, attr->xref);
      if (!toUnicode || HPDF_Dict_Add(font->font, "ToUnicode", toUnicode) != HPDF_OK) return false;
    }
    toUnicode->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    if (!RewriteStream(toUnicode, cmap.data(), cmap.size())) return false;
  }
  HPDF_ResetError(document_);
  return true;
}

bool PdfWriter::Save(const QString& path) {
  if (!document_) return false;
  PackPageContents();
  if (!FinishFonts()) {
    HPDF_ResetError(document_);
    return false;
  }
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
