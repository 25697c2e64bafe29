#pragma once

// Text measuring and line layout of the report layer. Paper and PDF output
// both draw what these functions lay out, with the same TrueType faces
// (PrintFaces.h) and the same design metrics (no hinting, no kerning), so
// that both break, cut, wrap and centre text at the same places.
//
// Widths are in the units of the pixel size given (report units when the
// pixel size is a report font's |Height|).

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

#include "PrintFaces.h"

class TQRFont;

namespace kv {

// The character drawn where no installed face holds the one asked for.
inline constexpr char16_t kUnwritableMark = u'〓';

// The weight of a report's rules and frames, in points, on paper and in the
// PDF alike (a shape's pen width of 1). The line lies on the shape's edge,
// so two cells side by side share one rule.
inline constexpr double kRuleWidthPoints = 0.5;

// One piece of a line drawn in one face.
struct PrintRun {
  enum Source { MainFace, FallbackFace, Unwritable };
  Source source = MainFace;
  PrintFace face;  // the face drawing it (the main face for Unwritable: "〓")
  QString text;    // the characters as given
  double x = 0;    // offset from the line's start
  double width = 0;
};

class PrintTextMetrics {
 public:
  // The face of report font name `fontName` at `pixelSize`.
  PrintTextMetrics(const QString& fontName, double pixelSize);
  // A report font at zoom 100: pixel size |Height|.
  explicit PrintTextMetrics(const TQRFont& font);
  ~PrintTextMetrics();
  PrintTextMetrics(const PrintTextMetrics&);
  PrintTextMetrics& operator=(const PrintTextMetrics&);

  // The same face at another pixel size.
  PrintTextMetrics AtPixelSize(double pixelSize) const;

  double PixelSize() const { return pixelSize_; }
  const PrintFace& Face() const;
  // The family used when the face is not installed (Qt's match for it).
  QString Family() const;

  // Advance width of a one-line text. A line feed measures as nothing.
  // `mainFaceOnly`, when given, tells whether the face itself draws it all.
  double Width(QStringView text, bool* mainFaceOnly = nullptr) const;
  double Ascent() const;
  double Descent() const;
  double LineHeight() const { return Ascent() + Descent(); }

  // Breaks `text` greedily between characters into lines narrower than
  // `width` (a character as wide as the width gets a line of its own; a
  // surrogate pair is never cut). Only the last line loses its trailing
  // blanks; an empty text gives no lines.
  QStringList Wrap(const QString& text, double width) const;
  // The first line of Wrap, the whole text when it fits, "" for "".
  QString FitToWidth(const QString& text, double width) const;

  // The runs `line` is drawn in, left to right.
  std::vector<PrintRun> Runs(QStringView line) const;
  std::vector<PrintRun> Runs(const QString& line) const;
  // Characters of `text` that no installed face holds (drawn as "〓" in a PDF).
  int UnwritableCount(QStringView text) const;

 private:
  struct FaceData;
  PrintTextMetrics(std::shared_ptr<const FaceData> face, double pixelSize);
  double Advance(char32_t ch, PrintRun::Source* source, const PrintFace** from) const;

  std::shared_ptr<const FaceData> face_;
  double pixelSize_ = 12;
};

// The mark that ends a text cut to its room.
inline constexpr char16_t kCutMark = u'\u2026';

// `text` cut to `width` and marked: its longest start of whole characters
// (a surrogate pair, or a character with its combining marks and variation
// selectors, is never split; blanks before the cut are dropped) that with
// "…" after it is narrower than `width`, then "…". "…" alone when not even
// one character fits beside it.
QString CutWithMark(const QString& text, double width, const PrintTextMetrics& metrics);

// A figure, date or code of digits for `width` (kv::FitFigure measured with
// `metrics`): the text whole at the largest fitting whole percentage of the
// size down to 70 % (`scale`), else "#" filling the width; a date shrinks
// as far as it must.
QString FitFigureText(const QString& text, double width, const PrintTextMetrics& metrics, double& scale);

// A code that identifies something (an item number, a goods ID, a JAN
// code, a telephone number) for `width` (kv::FitCode measured with
// `metrics`): a text whatever characters it holds. Whole when it fits, else
// whole at the largest whole percentage of the size down to 70 % that fits
// (`scale`), else at 70 % its start and its end with "…" between
// ("4901…7894"), the end alone where the room is too small for both. Never
// "#", and never only its start: codes differ at their ends.
QString FitCodeText(const QString& text, double width, const PrintTextMetrics& metrics, double& scale);

// A text that is no figure laid into a box of `width` x `height`.
struct FittedPrintText {
  QStringList lines;
  double scale = 1.0;  // of the metrics' pixel size
  bool cut = false;    // some of the text is left out; "…" ends the last line
};
// The lines of `text` (LF breaks a line) wrapped to `width` at the largest
// whole percentage of the size, from 100 down to `minPercent`, at which
// every line is narrower than `width` and all of them fit `height` (one line
// always counts as fitting). When none does: at `minPercent`, as many lines
// as fit (at least one), the last ended with "…".
FittedPrintText FitPrintText(const QString& text, double width, double height, const PrintTextMetrics& metrics,
                             int minPercent);

// A text control laid out in its box: one entry per drawn line.
struct PrintTextLine {
  QString text;
  double left = 0;      // start of the line (report units)
  double top = 0;       // top of the line's box
  double width = 0;     // advance width of the line
  double baseline = 0;  // y of the baseline
  bool mainFaceOnly = true;  // one run in the main face (no need for Runs)
};

struct PrintTextLayout {
  std::vector<PrintTextLine> lines;
  // What is drawn is clipped to this rectangle (a label is cut at its left
  // and right edges only: the clip is tall).
  QRectF clip;
  bool needsClip = false;  // some line crosses the clip
};

enum class PrintTextMode {
  Label,  // lines centred as a block on the box's height
  Memo,   // lines from the box's top
  Block,  // as Memo, each line wrapped to the box's width
};

// Lays `text` (lines separated by LF; CR ignored) out in `box` (report
// units) with `alignment` 0 left, 1 right, 2 centre. A line wider than the
// box keeps its aligned edge: a left-aligned line is cut at the right, a
// right-aligned one at the left, a centred one on both sides. A memo or
// block shows only whole lines after its first: a line that would reach
// below the box is left out with all after it, and the last line shown then
// ends with "…" (cut to the box's width), so that no sliver of a hidden
// line is drawn.
PrintTextLayout LayOutPrintText(const QRectF& box, const PrintTextMetrics& metrics,
                                int alignment, PrintTextMode mode, const QString& text);

}  // namespace kv
