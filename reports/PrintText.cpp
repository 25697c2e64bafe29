/*
 * Measures text and breaks it into lines, runs and boxes for print output. Character widths come
 * from PrintTextMetrics::Advance, which tries the metrics' own face, then a substitute face, then
 * the replacement mark; Width, Wrap and Runs add up these values and so agree with each other.
 * Advances are cached per face in thousandths of the em, and the pixel size comes in only when
 * sums or limits are scaled. The fitting and layout functions split text at line feeds, wrap it,
 * and end it with the cut mark where text must be left out. Text counts as fitting a width only
 * when it is strictly narrower.
 */
#include "PrintText.h"

#include "QuickRep.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include "FigureFit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace kv {

namespace {

// Advances are kept in thousandths of the em, read at this pixel size.
constexpr double kEm = 1000.0;

bool IsBlankOrControl(char32_t ch) {
  if (ch == u' ' || ch == 0x3000 || ch == 0xA0) return true;
  const QChar::Category cat = QChar::category(ch);
  return cat == QChar::Other_Control || cat == QChar::Separator_Space ||
         cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

bool IsFormat(char32_t ch) { return QChar::category(ch) == QChar::Other_Format; }

}  // namespace

// The metrics of one face file, shared by every PrintTextMetrics on it.
struct PrintTextMetrics::FaceData {
  PrintFace face;
  QString family;
  QRawFont raw;
  double ascent = 880;  // thousandths of the em
  // Together with the default ascent this makes a line exactly one em high, 12 at pixel size 12.
  // Both defaults remain only if no raw font could be loaded.
  double descent = 120;
  // Advances of the characters asked so far; < 0 not held, kUnknown not
  // asked yet. The basic plane is a table, the rest a hash.
  static constexpr float kUnknown = -2;
  // One float for each of the 65536 codes makes a repeated lookup a plain index. It is mutable
  // because AdvanceOf fills it through the const pointers that metrics share.
  mutable std::vector<float> basic = std::vector<float>(0x10000, kUnknown);
  mutable QHash<char32_t, double> advances;

  double AdvanceOf(char32_t ch) const {
    if (ch < 0x10000) {
      const float known = basic[ch];
      if (known != kUnknown) return known;
    } else {
      const auto it = advances.constFind(ch);
      if (it != advances.constEnd()) return it.value();
    }
    double advance = -1;
    if (raw.isValid() && raw.supportsCharacter(ch)) {
      const QString s = QString::fromUcs4(&ch, 1);
      const QList<quint32> glyphs = raw.glyphIndexesForString(s);
      // Glyph 0 is the font's missing-glyph shape, so it counts as not held. The resulting -1 is
      // cached like a real advance.
      if (glyphs.size() == 1 && glyphs[0] != 0) {
        // Design metrics are unhinted, so one advance read at 1000 pixels scales to other sizes.
        const QList<QPointF> a = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        if (a.size() == 1) advance = a[0].x();
      }
    }
    if (ch < 0x10000)
      basic[ch] = static_cast<float>(advance);
    else
      advances.insert(ch, advance);
    return advance;
  }

  static std::shared_ptr<const FaceData> Of(const PrintFace& face, const QString& familyWanted) {
    static std::map<QString, std::shared_ptr<const FaceData>> cache;
    // A face without a file is keyed by the wanted family, with a prefix that keeps it apart from
    // file paths. Entries are never removed, which lets Advance hand out pointers to their faces.
    const QString key = face.IsValid() ? face.file : QStringLiteral("family:") + familyWanted;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto f = std::make_shared<FaceData>();
    f->face = face;
    f->family = face.IsValid() ? face.family : familyWanted;
    if (face.IsValid()) {
      f->raw = QRawFont(face.file, kEm, QFont::PreferNoHinting);
    }
    if (!f->raw.isValid()) {
      // The face is not installed: Qt's closest match keeps paper output going.
      QFont q(familyWanted);
      q.setPixelSize(static_cast<int>(kEm));
      q.setHintingPreference(QFont::PreferNoHinting);
      f->raw = QRawFont::fromFont(q);
    }
    if (f->raw.isValid()) {
      f->ascent = f->raw.ascent();
      f->descent = f->raw.descent();
      if (!face.IsValid()) f->family = f->raw.familyName();
    }
    cache.emplace(key, f);
    return f;
  }
};

PrintTextMetrics::PrintTextMetrics(const QString& fontName, double pixelSize)
    : pixelSize_(std::fabs(pixelSize)) {
  // The face of the name asked last: reports ask for one name row after row.
  static QString lastName;
  static std::shared_ptr<const FaceData> lastFace;
  // The null check matters on the first call: an empty font name equals the still empty lastName
  // and would otherwise leave face_ null.
  if (!lastFace || fontName != lastName) {
    lastFace = FaceData::Of(PrintFaceOf(fontName), PrintFamilyOf(fontName));
    lastName = fontName;
  }
  face_ = lastFace;
}

// At least 1, so that a font of height 0 does not make Wrap divide by zero.
PrintTextMetrics::PrintTextMetrics(const TQRFont& font)
    : PrintTextMetrics(font.Name, std::max(1, std::abs(font.Height()))) {}

PrintTextMetrics::PrintTextMetrics(std::shared_ptr<const FaceData> face, double pixelSize)
    : face_(std::move(face)), pixelSize_(pixelSize) {}

PrintTextMetrics::~PrintTextMetrics() = default;
PrintTextMetrics::PrintTextMetrics(const PrintTextMetrics&) = default;
PrintTextMetrics& PrintTextMetrics::operator=(const PrintTextMetrics&) = default;

PrintTextMetrics PrintTextMetrics::AtPixelSize(double pixelSize) const {
  return PrintTextMetrics(face_, std::fabs(pixelSize));
}

const PrintFace& PrintTextMetrics::Face() const { return face_->face; }
QString PrintTextMetrics::Family() const { return face_->family; }

double PrintTextMetrics::Ascent() const { return face_->ascent * pixelSize_ / kEm; }
double PrintTextMetrics::Descent() const { return face_->descent * pixelSize_ / kEm; }

// Returns thousandths of the em, not pixels, and sets both outputs on every path. The order of the
// tests matters: the face's own glyph wins even for blanks and format characters, and where it has
// none these are settled before the search for a substitute, so they stay in the main face's run.
double PrintTextMetrics::Advance(char32_t ch, PrintRun::Source* source,
                                 const PrintFace** from) const {
  *source = PrintRun::MainFace;
  *from = &face_->face;
  if (ch == u'\n' || ch == u'\r') return 0;
  double a = face_->AdvanceOf(ch);
  if (a >= 0) return a;
  if (IsFormat(ch)) return 0;
  if (IsBlankOrControl(ch)) {
    // Drawn as a plain blank.
    a = face_->AdvanceOf(ch == 0x3000 ? 0x3000 : u' ');
    return a >= 0 ? a : kEm / 4;
  }
  const PrintFace fallback = FallbackPrintFace(face_->face, ch);
  if (fallback.IsValid()) {
    const auto other = FaceData::Of(fallback, fallback.family);
    const double b = other->AdvanceOf(ch);
    // fontconfig may list a character for which Qt finds no usable glyph in the same file; the
    // mark then stands in.
    if (b >= 0) {
      *source = PrintRun::FallbackFace;
      *from = &other->face;  // the face object lives in the cache for good
      return b;
    }
  }
  *source = PrintRun::Unwritable;
  const double mark = face_->AdvanceOf(kUnwritableMark);
  return mark >= 0 ? mark : kEm;
}

namespace {

// Calls f(codePoint, offset, length) for each character of `text`.
template <typename F>
void ForEachChar(QStringView text, F&& f) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      f(QChar::surrogateToUcs4(c, text[i + 1]), i, qsizetype(2));
      i += 2;
    } else {
      f(static_cast<char32_t>(c.unicode()), i, qsizetype(1));
      ++i;
    }
  }
}

}  // namespace

double PrintTextMetrics::Width(QStringView text, bool* mainFaceOnly) const {
  double units = 0;
  bool main = true;
  PrintRun::Source source;
  const PrintFace* from = nullptr;
  ForEachChar(text, [&](char32_t ch, qsizetype, qsizetype) {
    units += Advance(ch, &source, &from);
    if (source != PrintRun::MainFace) main = false;
  });
  if (mainFaceOnly) *mainFaceOnly = main;
  return units * pixelSize_ / kEm;
}

QStringList PrintTextMetrics::Wrap(const QString& text, double width) const {
  QStringList lines;
  const qsizetype length = text.size();
  qsizetype start = 0;
  double lineUnits = 0;
  // The limit is turned into em units once instead of scaling each advance. Width 30 at pixel size
  // 10 gives 3000, so of characters 1000 wide two go on a line: a third would reach 3000, which is
  // not below the limit.
  const double limit = width * kEm / pixelSize_;
  PrintRun::Source source;
  const PrintFace* from = nullptr;
  qsizetype i = 0;
  while (i < length) {
    const QChar c = text[i];
    const qsizetype n = (c.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) ? 2 : 1;
    const char32_t ch = n == 2 ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
    const double a = Advance(ch, &source, &from);
    // Accepting the first character of a line in any case guarantees progress: without it, a
    // character as wide as the line would be put off to a new line forever.
    if (lineUnits + a < limit || i == start) {
      if (!(lineUnits + a < limit)) {
        // A character as wide as the line gets a line of its own.
        lines.append(text.mid(start, i + n - start));
        start = i + n;
        lineUnits = 0;
      } else {
        lineUnits += a;
      }
      i += n;
      continue;
    }
    lines.append(text.mid(start, i - start));
    start = i;
    lineUnits = 0;
  }
  if (start < length) {
    // Only codes up to U+0020 are trimmed; an ideographic space stays. A short text of nothing but
    // such blanks therefore gives no line at all.
    qsizetype end = length;
    while (end > start && text[end - 1].unicode() <= u' ') --end;
    if (end > start) lines.append(text.mid(start, end - start));
  }
  return lines;
}

QString PrintTextMetrics::FitToWidth(const QString& text, double width) const {
  const QStringList lines = Wrap(text, width);
  return lines.isEmpty() ? QString() : lines.first();
}

std::vector<PrintRun> PrintTextMetrics::Runs(const QString& line) const {
  // Most lines are all in the main face: one run sharing the line's text.
  double units = 0;
  bool single = true;
  ForEachChar(line, [&](char32_t ch, qsizetype, qsizetype) {
    if (!single) return;
    PrintRun::Source source;
    const PrintFace* from = nullptr;
    units += Advance(ch, &source, &from);
    if (source != PrintRun::MainFace) single = false;
  });
  if (single) {
    std::vector<PrintRun> one(1);
    one[0].face = face_->face;
    one[0].text = line;
    one[0].width = units * pixelSize_ / kEm;
    return one;
  }
  // The explicit view selects the other overload; passing `line` itself would call this one again
  // without end.
  return Runs(QStringView(line));
}

std::vector<PrintRun> PrintTextMetrics::Runs(QStringView line) const {
  std::vector<PrintRun> runs;
  std::vector<const PrintFace*> faces;
  std::vector<qsizetype> starts;
  double x = 0;
  ForEachChar(line, [&](char32_t ch, qsizetype at, qsizetype) {
    PrintRun::Source source;
    const PrintFace* from = nullptr;
    const double a = Advance(ch, &source, &from) * pixelSize_ / kEm;
    // A run ends when the source or the face changes. Pointers are compared first as the cheap
    // case, the faces themselves only when the pointers differ.
    if (runs.empty() || runs.back().source != source ||
        (faces.back() != from && !(*faces.back() == *from))) {
      PrintRun run;
      run.source = source;
      run.x = x;
      runs.push_back(std::move(run));
      faces.push_back(from);
      starts.push_back(at);
    }
    runs.back().width += a;
    x += a;
  });
  // Texts are sliced last because a run's end is known only from the start of the next one. An
  // unwritable run keeps its original characters, not the mark.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runs[i].face = *faces[i];
    const qsizetype end = i + 1 < runs.size() ? starts[i + 1] : line.size();
    runs[i].text = line.mid(starts[i], end - starts[i]).toString();
  }
  return runs;
}

int PrintTextMetrics::UnwritableCount(QStringView text) const {
  int count = 0;
  PrintRun::Source source;
  const PrintFace* from = nullptr;
  ForEachChar(text, [&](char32_t ch, qsizetype, qsizetype) {
    Advance(ch, &source, &from);
    if (source == PrintRun::Unwritable) ++count;
  });
  return count;
}

namespace {

bool IsBlankBeforeCut(QChar c) { return c.unicode() <= u' ' || c.unicode() == 0x3000; }

}  // namespace

QString CutWithMark(const QString& text, double width, const PrintTextMetrics& metrics) {
  const QString mark{QChar(kCutMark)};
  // With width 50, a mark of 10 and characters of 10, the room is 40: three characters fit (30), a
  // fourth would reach 40, so the result is three characters and the mark. A room of zero or less
  // leaves the mark alone.
  const double room = width - metrics.Width(mark);
  // Widths grow with every character: walk the character boundaries and
  // keep the last start that still fits.
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  qsizetype fitting = 0;
  double used = 0;
  qsizetype from = 0;
  for (qsizetype to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
    used += metrics.Width(QStringView(text).mid(from, to - from));
    if (!(used < room)) break;
    fitting = to;
    from = to;
  }
  while (fitting > 0 && IsBlankBeforeCut(text[fitting - 1])) --fitting;
  // The mark is added even if the whole text would fit, so callers must decide beforehand that a
  // cut is due.
  return text.left(fitting) + mark;
}

QString FitFigureText(const QString& text, double width, const PrintTextMetrics& metrics, double& scale) {
  return FitFigure(
      text, width,
      [&metrics](const QString& t, double s) {
        return s == 1.0 ? metrics.Width(t) : metrics.AtPixelSize(metrics.PixelSize() * s).Width(t);
      },
      scale);
}

QString FitCodeText(const QString& text, double width, const PrintTextMetrics& metrics, double& scale) {
  return FitCode(
      text, width,
      [&metrics](const QString& t, double s) {
        return s == 1.0 ? metrics.Width(t) : metrics.AtPixelSize(metrics.PixelSize() * s).Width(t);
      },
      scale);
}

namespace {

// Inner empty lines are kept so that the spacing holds, and trailing ones are dropped: "a", two
// line feeds, "b" and a final line feed give "a", "" and "b". Removing CR first makes CR LF count
// as one break.
QStringList WrapParagraphs(const QString& text, double width, const PrintTextMetrics& metrics) {
  QString t = text;
  t.remove(QLatin1Char('\r'));
  QStringList lines;
  for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
    const QStringList pieces = metrics.Wrap(paragraph, width);
    if (pieces.isEmpty())
      lines.append(QString());
    else
      lines += pieces;
  }
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

FittedPrintText FitPrintText(const QString& text, double width, double height, const PrintTextMetrics& metrics,
                             int minPercent) {
  FittedPrintText fitted;
  if (text.isEmpty()) return fitted;
  const int least = std::clamp(minPercent, 1, 100);
  for (int percent = 100; percent >= least; --percent) {
    const double scale = percent / 100.0;
    const PrintTextMetrics m = percent == 100 ? metrics : metrics.AtPixelSize(metrics.PixelSize() * scale);
    const QStringList lines = WrapParagraphs(text, width, m);
    // A single line may be taller than the box; several must fit into it. The small tolerance
    // absorbs rounding when the lines fill the height exactly.
    bool fits = lines.size() <= 1 || lines.size() * m.LineHeight() <= height + 1e-6;
    // Wrap gives an overwide character a line of its own, so wrapping alone does not prove that
    // the lines fit the width.
    for (qsizetype i = 0; fits && i < lines.size(); ++i) fits = m.Width(lines[i]) < width;
    if (fits) {
      fitted.lines = lines;
      fitted.scale = scale;
      return fitted;
    }
  }
  fitted.scale = least / 100.0;
  const PrintTextMetrics m = metrics.AtPixelSize(metrics.PixelSize() * fitted.scale);
  QStringList lines = WrapParagraphs(text, width, m);
  // Height 30 with lines of 12 has room for 2. The minimum of 1 keeps some text even in a box
  // lower than one line.
  const qsizetype room =
      std::max<qsizetype>(1, static_cast<qsizetype>(std::floor((height + 1e-6) / m.LineHeight())));
  if (lines.size() > room) {
    lines = lines.mid(0, room);
    lines.back() = CutWithMark(lines.back(), width, m);
    fitted.cut = true;
  } else if (!lines.isEmpty() && !(m.Width(lines.back()) < width)) {
    // One character wider than the box on a line of its own.
    lines.back() = CutWithMark(lines.back(), width, m);
    fitted.cut = true;
  }
  fitted.lines = lines;
  return fitted;
}

PrintTextLayout LayOutPrintText(const QRectF& box, const PrintTextMetrics& metrics, int alignment,
                                PrintTextMode mode, const QString& text) {
  PrintTextLayout layout;
  QStringList lines;
  if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
    QString t = text;
    t.remove(QLatin1Char('\r'));
    lines = t.split(QLatin1Char('\n'));
  } else {
    lines.append(text);
  }
  // The width of a one-line text, measured once.
  double singleWidth = -1;
  bool singleMain = true;
  // From here on, zero or more means the only line is already measured, while -1 makes the loop at
  // the end measure each line.
  if (lines.size() == 1) singleWidth = metrics.Width(lines[0], &singleMain);
  // A single line that fits skips wrapping and so keeps its trailing blanks, which Wrap would
  // drop.
  if (mode == PrintTextMode::Block && (lines.size() > 1 || !(singleWidth < box.width()))) {
    singleWidth = -1;
    QStringList wrapped;
    for (const QString& paragraph : lines) {
      const QStringList pieces = metrics.Wrap(paragraph, box.width());
      if (pieces.isEmpty())
        wrapped.append(QString());
      else
        wrapped += pieces;
    }
    lines = wrapped;
  }
  const double lh = metrics.LineHeight();
  double top = box.top();
  // This may start above the box: two lines of 12 in a height of 20 begin 2 above its top. The
  // label's clip is tall so that such lines are not cut there.
  if (mode == PrintTextMode::Label) top += (box.height() - lh * lines.size()) / 2.0;
  if (mode == PrintTextMode::Label)
    layout.clip = QRectF(box.left(), box.top() - 1e5, box.width(), 2e5);
  else
    layout.clip = box;
  if (mode != PrintTextMode::Label) {
    // Whole lines only after the first; a cut ends the last one shown.
    qsizetype shown = 1;
    while (shown < lines.size() && top + static_cast<double>(shown + 1) * lh <= box.bottom() + 1e-6) ++shown;
    // Only left-out lines with text call for a mark; when just empty lines are dropped, the last
    // shown line stays as it is.
    bool hidden = false;
    for (qsizetype i = shown; i < lines.size() && !hidden; ++i) hidden = !lines[i].isEmpty();
    if (shown < lines.size()) lines = lines.mid(0, shown);
    if (hidden) {
      lines.back() = CutWithMark(lines.back(), box.width(), metrics);
      singleWidth = -1;
    }
  }
  layout.lines.reserve(static_cast<std::size_t>(lines.size()));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    PrintTextLine line;
    line.text = lines[i];
    line.top = top + static_cast<double>(i) * lh;
    line.baseline = line.top + metrics.Ascent();
    line.width = singleWidth >= 0 ? singleWidth : metrics.Width(line.text, &line.mainFaceOnly);
    if (singleWidth >= 0) line.mainFaceOnly = singleMain;
    switch (alignment) {
      // A line wider than the box runs past the opposite edge: width 120 in a box from 0 to 100
      // starts at -20 here, and at -10 when centred.
      case 1: line.left = box.right() - line.width; break;
      case 2: line.left = box.left() + (box.width() - line.width) / 2.0; break;
      default: line.left = box.left(); break;
    }
    if (line.left < layout.clip.left() - 1e-6 || line.left + line.width > layout.clip.right() + 1e-6 ||
        line.top < layout.clip.top() - 1e-6 || line.top + lh > layout.clip.bottom() + 1e-6) {
      layout.needsClip = true;
    }
    // An empty line has already taken its place through `i`, so skipping it leaves the gap between
    // its neighbours. The move must come last, since `line` is read above.
    if (!line.text.isEmpty()) layout.lines.push_back(std::move(line));
  }
  return layout;
}

}  // namespace kv
