// The barcode image control as a user and the item-tag print see it: what
// a real decoder reads from the drawn picture, bar and space widths read
// back from the pixels, the painter's size rules, rotation and mirroring,
// bad codes, and the clipboard.
#include <gtest/gtest.h>

#include "AppExceptionHook.h"
#include "BarImage.h"
#include "Canvas.h"
#include "PixelTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <tuple>
#include <stdexcept>

namespace {

// ---- helpers -------------------------------------------------------------

bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// Text size as the control's canvas measures it.
QSize TextSize(const kv::VclFont& font, const QString& text) {
  // One pixel is enough: the canvas is asked only to measure here, and nothing is drawn on the
  // probe.
  QImage probe(1, 1, QImage::Format_RGB32);
  kv::Canvas canvas(&probe);
  canvas.font = font;
  return canvas.TextExtent(text);
}

// Decodes a picture with the installed decoder; "TYPE:data" per symbol
// found. Empty when nothing was read.
QStringList Decode(const QImage& image) {
  // The path is empty when the decoder is not installed, so tests run REQUIRE_DECODER before they
  // come here.
  const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  // The directory is declared before the process, so it is destroyed after it and bar.png stays in
  // place for as long as the process object lives.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bar.png"));
  if (!image.save(file)) return {};
  QProcess p;
  // The expected strings depend on these options. UPC-A and UPC-E are switched on so that they
  // come back under their own type instead of as EAN-13, and the lower Interleaved 2 of 5 minimum
  // lets short codes such as 1236 through.
  p.start(zbar, {QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("-Supca.enable"),
                 QStringLiteral("-Supce.enable"), QStringLiteral("-Si25.min-length=2"),
                 QStringLiteral("-Scodabar.enable"), QStringLiteral("-Scode93.enable"), file});
  p.waitForFinished(60000);
  QString out = QString::fromUtf8(p.readAllStandardOutput());
  // Without this the split would add an empty last entry, and comparing with a one-element list
  // would fail.
  if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// GTEST_SKIP returns from the function it stands in, so the macro has to be used directly in the
// test body; inside a helper it would leave just the helper. It ends in an if without braces, so
// it should stand as a statement of its own.
#define REQUIRE_DECODER()                                                                  \
  if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())                 \
  GTEST_SKIP() << "zbarimg (Debian package zbar-tools) is not installed; decoder checks " \
                  "skipped"

// Bar and space runs along row y, from the first to the last bar pixel.
std::vector<int> ReadRuns(const QImage& img, int y) {
  // -1 stands for "no bar pixel seen yet". If it is still there after the scan, the row is blank
  // and the result is an empty list, which callers check before they use the runs.
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    if (Dark(img, x, y)) {
      if (first < 0) first = x;
      last = x;
    }
  std::vector<int> runs;
  if (first < 0) return runs;
  // Counting starts on a bar pixel, so the runs alternate bar, space, bar, with the bars at even
  // indexes.
  bool dark = true;
  int len = 0;
  for (int x = first; x <= last; ++x) {
    if (Dark(img, x, y) == dark) {
      ++len;
    } else {
      runs.push_back(len);
      dark = !dark;
      len = 1;
    }
  }
  // The loop ends on the last bar pixel, where no change of colour follows, so the closing bar has
  // to be added here.
  runs.push_back(len);
  return runs;
}

// The runs a module string should give: width (d / 2 + 1) * scale, wide
// elements of two-width symbologies times ratio / 20; neighbouring elements
// of the same kind merge, trailing spaces are not seen.
std::vector<int> ExpectedRuns(const std::string& modules, int scale, int ratio, bool twoWidth) {
  std::vector<int> runs;
  int lastKind = -1;
  for (char m : modules) {
    const int d = m - '0';
    // An odd digit is a bar, an even one a space. At scale 2, '0' and '1' give 2 pixels, '2' and
    // '3' give 4, '6' and '7' give 8. With two widths and ratio 25, a '3' becomes 4 * 25 / 20 = 5;
    // the division rounds down.
    int w = (d / 2 + 1) * scale;
    if (twoWidth && d >= 2) w = w * ratio / 20;
    const int kind = d % 2;
    // Leading spaces are dropped because ReadRuns starts at the first bar. lastKind is left alone,
    // so the first bar still opens a new run.
    if (runs.empty() && kind == 0) continue;
    if (kind == lastKind) runs.back() += w;
    else runs.push_back(w);
    lastKind = kind;
  }
  // lastKind can be 0 only after something was pushed, so pop_back does not meet an empty list,
  // even for a string without any bar.
  if (lastKind == 0) runs.pop_back();
  return runs;
}

// A control sized by its barcode, with quiet zones of 20 modules.
std::unique_ptr<TBarImage> Matched(TBarTypes type, int scale) {
  auto img = std::make_unique<TBarImage>();
  // Painting stays off while the settings are made. Callers set the code and then enable the
  // control, which paints once with everything in place.
  img->SetBarEnabled(false);
  img->SetMatch(true);
  img->SetScale(scale);
  img->SetBarSpaceLeft(20 * scale);
  img->SetBarSpaceRight(20 * scale);
  img->SetBarSpaceUp(10);
  img->SetBarSpaceDown(10);
  img->SetBarType(type);
  return img;
}

// ---- decoder round trip ------------------------------------------------------

struct RoundTrip {
  // Becomes part of the test's name through the generator below, so it must be unique and consist
  // of letters and digits.
  const char* name;
  TBarTypes type;
  QString code;
  // Handed to SetCD. JAN and UPC rows leave it off and still expect a check digit: 490123456789 is
  // read back as 4901234567894.
  bool cd;
  // For NW7 this and stop are the characters around the data, and the decoder reports them. For
  // CODE128 start selects the code set to begin with. Rows of other types just pass 'A'.
  char start;
  char stop;
  QString decoded;  // "TYPE:data" as the decoder reports it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTrip. Without it a failing case would be printed as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class DecoderRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DecoderRoundTrip, DecoderReadsTheCode) {
  REQUIRE_DECODER();
  const RoundTrip& c = GetParam();
  // Each scale gets a new control, so nothing of the first picture can help the second.
  for (int scale : {2, 3}) {
    auto img = Matched(c.type, scale);
    img->SetCD(c.cd);
    img->SetStartChar(QLatin1Char(c.start));
    img->SetStopChar(QLatin1Char(c.stop));
    img->SetCode(c.code);
    img->SetBarEnabled(true);
    ASSERT_TRUE(img->GetBarDisped()) << c.name;
    // Comparing whole lists also fails when the decoder finds a second symbol in the picture, not
    // only when the data is wrong.
    EXPECT_EQ(Decode(img->GetPicture().Image()), QStringList{c.decoded}) << c.name << " scale " << scale;
  }
}

// Must stay above kRoundTrips: objects at namespace scope in one source file are initialised from
// top to bottom, and the table copies this string.
const QString kAlphabet43 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

// The range includes '<' and '>', which CODE128 input uses for tags such as <CODEB>. The table
// therefore passes this string through kv::EscapeCode128 and expects the plain text back.
QString PrintableAscii() {
  QString s;
  for (char16_t c = 0x20; c <= 0x7E; ++c) s += QChar(c);
  return s;
}

// Builds <00><01> up to <99>, one tag for each digit pair of set C. The order must match
// AllSetCDigits, which gives the text the decoder should report.
QString AllSetCPairs() {
  QString s;
  for (int v = 0; v < 100; ++v) s += QStringLiteral("<%1>").arg(v, 2, 10, QLatin1Char('0'));
  return s;
}

QString AllSetCDigits() {
  QString s;
  for (int v = 0; v < 100; ++v) s += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
  return s;
}

// Some results worked out: for 490123456789 the digits in odd places add up to 24 and those in
// even places to 34, so 24 + 3 * 34 = 126 and the check digit is 4. ITF writes digits in pairs, so
// 12345 gets a leading 0, while 123 with its check digit 6 is already even. UPC-E 0100900 stands
// for 01000000090, whose weighted sum is 1 + 9 = 10, hence check digit 0.
const RoundTrip kRoundTrips[] = {
    {"Ean13", cbarJAN, "490123456789", false, 'A', 'A', "EAN-13:4901234567894"},
    {"Ean13GivenCheck", cbarJAN, "4512345678906", false, 'A', 'A', "EAN-13:4512345678906"},
    {"Ean8", cbarJAN, "4901234", false, 'A', 'A', "EAN-8:49012347"},
    {"UpcA", cbarUPC, "03600029145", false, 'A', 'A', "UPC-A:036000291452"},
    {"UpcE", cbarUPC, "0123456", false, 'A', 'A', "UPC-E:01234565"},
    {"UpcECheckZero", cbarUPC, "0100900", false, 'A', 'A', "UPC-E:01009000"},
    {"Code39WithCheck", cbarCODE39, "CODE39", true, 'A', 'A', "CODE-39:CODE39W"},
    {"Code39WholeAlphabet", cbarCODE39, kAlphabet43, false, 'A', 'A', "CODE-39:" + kAlphabet43},
    {"Nw7WithCheck", cbarNW7, "1234", true, 'A', 'A', "Codabar:A12346A"},
    {"Nw7WholeAlphabet", cbarNW7, "0123456789-$:/.+", false, 'B', 'D',
     "Codabar:B0123456789-$:/.+D"},
    {"Nw7StartC", cbarNW7, "40156", false, 'C', 'A', "Codabar:C40156A"},
    {"ItfEvenDigits", cbarITF, "0123456789", false, 'A', 'A', "I2/5:0123456789"},
    {"ItfPadded", cbarITF, "12345", false, 'A', 'A', "I2/5:012345"},
    {"ItfWithCheck", cbarITF, "123", true, 'A', 'A', "I2/5:1236"},
    {"Code128SetA", cbarCODE128, "HELLO-123", false, 'A', 'A', "CODE-128:HELLO-123"},
    {"Code128SetASwitchToB", cbarCODE128, "ABC<CODEB>abc", false, 'A', 'A', "CODE-128:ABCabc"},
    {"Code128SetBPrintable", cbarCODE128, kv::EscapeCode128(PrintableAscii()), false, 'B', 'A',
     "CODE-128:" + PrintableAscii()},
    {"Code128SetCAllPairs", cbarCODE128, AllSetCPairs(), false, 'C', 'A',
     "CODE-128:" + AllSetCDigits()},
    {"Code128EscapedItemNumber", cbarCODE128, kv::EscapeCode128("A<1>B>>"), false, 'B', 'A',
     "CODE-128:A<1>B>>"},
    {"Code93", cbarCODE93, "TEST93", false, 'A', 'A', "CODE-93:TEST93"},
    {"Code93WholeAlphabet", cbarCODE93, kAlphabet43, false, 'A', 'A', "CODE-93:" + kAlphabet43},
};

INSTANTIATE_TEST_SUITE_P(Symbologies, DecoderRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- widths read back from the pixels ------------------------------------------

TEST(BarImagePixels, TwoOfFiveRunsMatchTheModuleString) {
  const struct {
    TBarTypes type;
    const char* code;
  } rows[] = {{cbarCTF, "0123456789"},
              {cbarIATA, "0123456789"},
              {cbarMATRIX, "0123456789"},
              {cbarNEC, "0123456789"},
              {cbarITF, "0123456789"}};
  for (const auto& r : rows) {
    auto img = Matched(r.type, 2);
    // At scale 2 a wide element is 4 * 25 / 20 = 5 pixels. That differs from a narrow one (2) and
    // from two merged narrow ones (4), so a mix-up shows in the runs.
    img->SetElementRatio(25);
    img->SetCD(true);
    img->SetCode(QString::fromLatin1(r.code));
    img->SetBarEnabled(true);
    ASSERT_TRUE(img->GetBarDisped());
    QChar start = img->GetStartChar();
    // The expected widths come from the encoder's own module string. This test therefore covers
    // the way from modules to pixels; whether the modules are right is not decided here.
    const kv::BarEncoding e =
        kv::EncodeBarcode(r.type, img->GetCode(), true, start, img->GetStopChar());
    EXPECT_EQ(ReadRuns(img->GetPicture().Image(), 15), ExpectedRuns(e.modules, 2, 25, true))
        << int(r.type);
  }
}

TEST(BarImagePixels, Code39WideElementsFollowElementRatio) {
  // Each row is scale, ratio and wide width, with wide = 2 * scale * ratio / 20 rounded down: 4 *
  // 25 / 20 = 5, and at scale 1, 2 * 25 / 20 = 2.
  for (const auto& [scale, ratio, wide] :
       std::vector<std::tuple<int, int, int>>{{2, 20, 4}, {2, 25, 5}, {2, 30, 6}, {1, 25, 2}}) {
    auto img = Matched(cbarCODE39, scale);
    img->SetElementRatio(ratio);
    img->SetCode(QStringLiteral("A1"));
    img->SetBarEnabled(true);
    const std::vector<int> runs = ReadRuns(img->GetPicture().Image(), 15);
    ASSERT_FALSE(runs.empty());
    std::set<int> widths(runs.begin(), runs.end());
    // Narrow elements, wide elements, and a narrow gap next to a narrow
    // space between characters (two narrow spaces).
    EXPECT_EQ(*widths.begin(), scale) << "ratio " << ratio;
    EXPECT_TRUE(widths.count(wide)) << "scale " << scale << " ratio " << ratio;
    // wide + scale is a gap merged with a wide space beside it. At ratio 20 a wide element and two
    // narrow ones have the same width.
    for (int w : widths) EXPECT_TRUE(w == scale || w == wide || w == 2 * scale || w == wide + scale);
  }
}

// The customer barcode's columns read back from the three block rows.
TEST(BarImagePixels, CustomerColumnsAndHeight) {
  const int S = 3;
  auto img = Matched(cbarCUSTOMER, S);
  img->SetSymbolDisp(false);
  img->SetBarHeight(2);  // ignored: the customer barcode is 6 modules high
  img->SetCode(QStringLiteral("0-9A"));
  img->SetBarEnabled(true);
  ASSERT_TRUE(img->GetBarDisped());
  EXPECT_EQ(img->GetBarHeight(), 6 * S);
  // One digit per column, in the bits of mask below: 4 for the upper block, 2 for the middle, 1
  // for the lower, so 7 is a full bar and 0 a blank column. After two blanks, 7030 opens the code.
  // Then 0, - and 9 take three bars each, and A takes two such groups, 306020 and 702020.
  std::string expected = "007030702020207020207070306020702020";
  // 0-9A fills five of the twenty groups of the code; the remaining fifteen hold the same filler.
  for (int i = 0; i < 15; ++i) expected += "203060";
  // 607030 is the check group for 7, 3070 closes the code, and the last 00 requires two blank
  // columns after it.
  expected += "607030307000";

  const QImage& bmp = img->GetPicture().Image();
  const int x0 = img->GetBarSpaceLeft();
  const int y0 = img->GetBarSpaceUp();
  std::string read;
  for (std::size_t p = 0; p < expected.size(); ++p) {
    // Samples the middle of each column. The string has one blank column before BarSpaceLeft,
    // hence p - 1: p = 1 gives x0 + 1, and the first bar, p = 2, gives x0 + 4.
    const int x = x0 + (int(p) - 1) * S + S / 2;
    int mask = 0;
    if (Dark(bmp, x, y0 + S)) mask |= 4;
    if (Dark(bmp, x, y0 + 3 * S)) mask |= 2;
    if (Dark(bmp, x, y0 + 5 * S)) mask |= 1;
    read += char('0' + mask);
  }
  EXPECT_EQ(read, expected);
  // Nothing is drawn below the 6 modules.
  for (int x = 0; x < bmp.width(); ++x) EXPECT_FALSE(Dark(bmp, x, y0 + 6 * S));
  // The values of 0, -, 9 and the two groups of A are 0 + 10 + 9 + 11 + 0 = 30, and fifteen
  // fillers of 14 add 210. From 240 to the next multiple of 19, 247, is 7.
  EXPECT_EQ(img->GetCDN(), 7);
  EXPECT_EQ(img->GetCDC(), QStringLiteral("7"));
}

// ---- painter rules -----------------------------------------------------------

TEST(BarImagePaint, BarHeightRaisedToTextHeightPlusSix) {
  auto img = Matched(cbarCODE39, 1);
  img->SetBarHeight(3);
  img->SetCode(QStringLiteral("AB"));
  img->SetBarEnabled(true);
  const int th = TextSize(img->GetBarFont(), img->GetSymbol()).height();
  // BarHeight covers the bars and the text together, so a request of 3 is raised until 6 rows of
  // bars remain above the text.
  EXPECT_EQ(img->GetBarHeight(), th + 6);
  // The bars are 6 pixels high, the text below them.
  const QImage& bmp = img->GetPicture().Image();
  const int x = img->GetBarSpaceLeft() + (img->GetBarWidth() - 0) / 2;
  int barX = -1;
  // The middle column may fall on a space, so the search moves right to the next bar. Row 10 is
  // the first row of bars, directly below the upper space of 10.
  for (int dx = 0; dx < 20 && barX < 0; ++dx)
    if (Dark(bmp, x + dx, 10)) barX = x + dx;
  // Without a bar, barX would be -1 and the loop below would read outside the picture.
  ASSERT_GE(barX, 0);
  int h = 0;
  while (Dark(bmp, barX, 10 + h)) ++h;
  // The count stops at the first white row, so it also shows that the text does not touch the bar
  // in this column.
  EXPECT_EQ(h, 6);
}

TEST(BarImagePaint, WideSymbolTextCentresTheBars) {
  auto img = Matched(cbarCODE128, 1);
  kv::VclFont big = img->GetBarFont();
  big.height = 40;
  img->SetBarFont(&big);
  img->SetStartChar(QLatin1Char('B'));
  img->SetCode(QStringLiteral("A"));
  img->SetBarEnabled(true);
  const int tw = TextSize(big, img->GetSymbol()).width();
  const int L = 11 * 3 + 13;  // start, data, check, stop with closing bar
  // The bars are centred only when the text is wider than they are, here 46 pixels at scale 1.
  // With a narrower text the checks below would say nothing.
  ASSERT_GT(tw, L) << "font too small for this check";
  EXPECT_EQ(img->GetBarWidth(), tw);
  const auto runs = ReadRuns(img->GetPicture().Image(), 12);
  // Makes sure that row 12 has a bar pixel; otherwise the search for the first one would leave the
  // picture.
  ASSERT_FALSE(runs.empty());
  int first = 0;
  while (!Dark(img->GetPicture().Image(), first, 12)) ++first;
  // The spare width is split evenly, and with an odd remainder the smaller half is on the left.
  EXPECT_EQ(first, img->GetBarSpaceLeft() + (tw - L) / 2);
}

TEST(BarImagePaint, FrameReducedToFitAndDrawnSolid) {
  auto img = Matched(cbarCODE39, 2);
  // With no space above or below and no text, the picture is exactly BarHeight high, which makes
  // the frame sums easy to follow.
  img->SetBarSpaceUp(0);
  img->SetBarSpaceDown(0);
  img->SetSymbolDisp(false);
  img->SetBarHeight(40);
  img->SetBarFrame(100);
  img->SetCode(QStringLiteral("FRAME"));
  img->SetBarEnabled(true);
  // Two rows must stay free: 19 + 2 + 19 = 40. The upper frame covers rows 0 to 18 and the lower
  // one 21 to 39. Column 25 lies between the side frame, which ends at 18, and the first bar at
  // 40, so it shows rows 19 and 20 as white.
  EXPECT_EQ(img->GetBarFrame(), 19);
  const QImage& bmp = img->GetPicture().Image();
  ASSERT_EQ(bmp.height(), 40);
  for (int x = 0; x < bmp.width(); ++x) {
    EXPECT_TRUE(Dark(bmp, x, 18) && Dark(bmp, x, 21)) << x;
  }
  // Inside the side frames, in the quiet zone, two rows stay white.
  EXPECT_FALSE(Dark(bmp, 25, 19));
  EXPECT_FALSE(Dark(bmp, 25, 20));
}

TEST(BarImagePaint, AngleOnlyQuarterTurns) {
  auto img = Matched(cbarCODE39, 1);
  img->SetCode(QStringLiteral("A"));
  img->SetBarEnabled(true);
  const QSize upright = img->size();
  img->SetAngle(45);
  EXPECT_EQ(img->GetAngle(), 0);
  EXPECT_EQ(img->size(), upright);
  img->SetAngle(90);
  EXPECT_EQ(img->GetAngle(), 90);
  // The control is as wide as the barcode area is high.
  EXPECT_EQ(img->width(), upright.height());
  EXPECT_EQ(img->height(), upright.width());
  // The picture itself is turned, not just its display, so code that takes the image gets the
  // turned pixels.
  EXPECT_EQ(img->GetPicture().Image().size(), img->size());
  // What the user sees is the turned picture.
  EXPECT_EQ(kv::test::Render(*img), img->GetPicture().Image());
}

// An asymmetric picture (comment above on the left) turned and mirrored
// lands pixel for pixel where the turn puts it.
TEST(BarImagePaint, RotationAndMirrorArePixelExact) {
  auto img = Matched(cbarCODE39, 1);
  img->SetCommentUp(QStringLiteral("Lx"));
  img->SetCode(QStringLiteral("R2"));
  img->SetBarEnabled(true);
  // These are copies, not references: each later setter repaints the control's picture, while an
  // implicitly shared QImage keeps the pixels it had.
  const QImage up = img->GetPicture().Image();
  const int W = up.width(), H = up.height();

  img->SetAngle(90);
  const QImage r90 = img->GetPicture().Image();
  img->SetAngle(270);
  const QImage r270 = img->GetPicture().Image();
  img->SetAngle(180);
  const QImage r180 = img->GetPicture().Image();
  img->SetAngle(0);
  img->SetReverse(true);
  const QImage mirrored = img->GetPicture().Image();
  img->SetAngle(90);
  const QImage r90m = img->GetPicture().Image();

  // Has to hold before the loop, which reads the turned pictures at places computed from W and H.
  ASSERT_EQ(r90.size(), QSize(H, W));
  int differences = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const QRgb p = up.pixel(x, y);
      // A quarter turn clockwise: the upper left pixel (0, 0) lands at the upper right, (H - 1,
      // 0). At 270 degrees it lands at the lower left, (0, W - 1).
      differences += r90.pixel(H - 1 - y, x) != p;
      differences += r180.pixel(W - 1 - x, H - 1 - y) != p;
      differences += r270.pixel(y, W - 1 - x) != p;
      differences += mirrored.pixel(W - 1 - x, y) != p;
      // Turned first, then mirrored.
      differences += r90m.pixel(y, x) != p;
    }
  EXPECT_EQ(differences, 0);
  // Shows that the picture is not symmetric; with a symmetric one a missing mirror would go
  // unnoticed.
  EXPECT_NE(up, mirrored);
}

TEST(BarImagePaint, MatchOffKeepsVisibilityAndPlace) {
  QWidget form;
  form.resize(400, 200);
  // Must be declared after the form. It is then destroyed first and leaves its parent; the other
  // way round the form would delete an object on the stack.
  TBarImage img(&form);
  img.SetBarEnabled(false);
  img.resize(300, 120);
  img.SetBarType(cbarCODE39);
  img.SetBarLeft(7);
  img.SetBarTop(5);
  img.SetBarSpaceLeft(0);
  img.SetBarSpaceRight(0);
  // An explicit hide, so showing the form does not bring the control up with it.
  img.hide();
  form.show();
  img.SetCode(QStringLiteral("TAG1"));
  img.SetBarEnabled(true);
  EXPECT_TRUE(img.GetBarDisped());
  EXPECT_TRUE(img.isHidden()) << "a hidden control must stay hidden";
  EXPECT_EQ(img.size(), QSize(300, 120));
  EXPECT_EQ(img.GetBarLeft(), 7);
  EXPECT_EQ(img.GetBarTop(), 5);
  // The first bar starts at BarLeft.
  EXPECT_TRUE(Dark(img.GetPicture().Image(), 7, 10));
  EXPECT_FALSE(Dark(img.GetPicture().Image(), 6, 10));

  img.show();
  img.SetCode(QStringLiteral("TAG2"));
  EXPECT_TRUE(img.isVisible());
}

// Match off draws into the picture as it is seen and keeps the rest of it:
// two barcodes painted one after the other on a turned or mirrored control
// give the same picture as each alone, laid over each other.
TEST(BarImagePaint, MatchOffKeepsTheRestOfATurnedPicture) {
  // BarTop changes while painting is off, so each call paints exactly one barcode, at the new
  // place.
  auto paintAt = [](TBarImage& img, int top) {
    img.SetBarEnabled(false);
    img.SetBarTop(top);
    img.SetBarEnabled(true);
  };
  auto fresh = [](int angle, bool reverse) {
    auto img = std::make_unique<TBarImage>();
    img->resize(400, 400);
    img->SetBarEnabled(false);
    img->SetBarType(cbarCODE39);
    img->SetAngle(angle);
    img->SetReverse(reverse);
    img->SetCommentUp(QStringLiteral("Up"));
    img->SetCode(QStringLiteral("AB"));
    return img;
  };
  for (bool reverse : {false, true}) {
    for (int angle : {0, 90, 180, 270}) {
      auto a = fresh(angle, reverse);
      paintAt(*a, 0);
      auto b = fresh(angle, reverse);
      paintAt(*b, 200);
      auto both = fresh(angle, reverse);
      paintAt(*both, 0);
      paintAt(*both, 200);
      const QImage ia = a->GetPicture().Image(), ib = b->GetPicture().Image();
      const QImage ic = both->GetPicture().Image();
      // With Match off the picture has the size of the control and does not shrink to the barcode,
      // whatever the angle.
      ASSERT_EQ(ic.size(), QSize(400, 400));
      EXPECT_EQ(both->size(), QSize(400, 400));
      int wrong = 0;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
          wrong += Dark(ic, x, y) != (Dark(ia, x, y) || Dark(ib, x, y));
      EXPECT_EQ(wrong, 0) << "angle " << angle << (reverse ? " mirrored" : "");
      // The barcode area is seen at BarLeft, BarTop (0, 0), turned.
      if (!reverse) {
        const int w = a->GetBarSpaceLeft() + a->GetBarWidth() + a->GetBarSpaceRight();
        const int v = a->GetBarSpaceUp() + a->GetBarHeight() + a->GetBarSpaceDown();
        // A quarter turn swaps the sides of the area.
        const QRect area = angle % 180 == 0 ? QRect(0, 0, w, v) : QRect(0, 0, v, w);
        const QRect seen = kv::test::BoundsOf(ia, Qt::black);
        EXPECT_TRUE(area.contains(seen)) << "angle " << angle;
        // An empty or nearly empty picture would also lie within the area, so the bars must span
        // more than half of it.
        EXPECT_GT(seen.width() * seen.height(), area.width() * area.height() / 2);
      }
    }
  }
}

// The item-tag form: CODE39 without text, no margins, Match off, ClearOption
// on, 285 x 93; it cuts BarWidth + 4 by BarHeight out of the bitmap.
TEST(BarImagePaint, ItemTagCutScans) {
  REQUIRE_DECODER();
  TBarImage img;
  img.resize(285, 93);
  img.SetBarType(cbarCODE39);
  img.SetSymbolDisp(false);
  img.SetBarHeight(40);
  img.SetBarSpaceLeft(0);
  img.SetBarSpaceRight(0);
  img.SetClearOption(true);
  for (const QString& code : {QStringLiteral("A-1001"), QStringLiteral("X9")}) {
    // Removes the previous tag first, so that no bar of A-1001 can remain beside the shorter X9.
    img.Clear();
    img.SetBarEnabled(false);
    img.SetCode(code);
    img.SetBarEnabled(true);
    ASSERT_TRUE(img.GetBarDisped());
    EXPECT_EQ(img.GetBarHeight(), 40);
    const QImage cut = img.GetPicture().Image().copy(0, 0, img.GetBarWidth() + 4, img.GetBarHeight());
    // The closing bar ends one narrow gap before BarWidth; nothing beyond.
    EXPECT_TRUE(Dark(cut, img.GetBarWidth() - 2, 20));
    // The form's cut takes 4 extra columns; they must be white, or they would read as part of the
    // code.
    for (int x = img.GetBarWidth(); x < cut.width(); ++x) EXPECT_FALSE(Dark(cut, x, 20));
    // The cut has no margins, and a decoder needs white around the bars, so 20 pixels are added on
    // each side and 10 above and below.
    QImage padded(cut.width() + 40, cut.height() + 20, QImage::Format_RGB32);
    padded.fill(Qt::white);
    // The temporary painter ends with this statement, so the picture is finished before it is
    // decoded.
    QPainter(&padded).drawImage(20, 10, cut);
    EXPECT_EQ(Decode(padded), QStringList{"CODE-39:" + code});
  }
}

// ---- bad input ---------------------------------------------------------------

TEST(BarImageBadInput, NothingDrawnAndPictureClearedOnlyWithClearOption) {
  // In order: a wrong length, a wrong check digit (4 would be right), a letter among digits, a UPC
  // code starting with 1, lower case in CODE39, a letter within NW7 data, a hyphen in ITF, an
  // unknown CODE128 tag, a tag CODE93 does not take, and an empty code.
  const struct {
    TBarTypes type;
    const char* code;
  } bad[] = {{cbarJAN, "490123456"},     {cbarJAN, "4901234567890"}, {cbarJAN, "49012345678A"},
             {cbarUPC, "1123456"},       {cbarCODE39, "abc"},        {cbarNW7, "12B34"},
             {cbarITF, "12-3"},          {cbarCODE128, "<NOPE>"},    {cbarCODE93, "<*>"},
             {cbarCODE39, ""}};
  for (bool clearOption : {false, true}) {
    for (const auto& b : bad) {
      auto img = Matched(b.type, 2);
      // A good barcode is painted first, so there is a picture that can be kept or cleared.
      img->SetBarEnabled(true);
      img->SetBarType(cbarCODE39);
      img->SetCode(QStringLiteral("GOOD"));
      ASSERT_TRUE(img->GetBarDisped());
      const QImage before = img->GetPicture().Image();
      // Off while type and code change: otherwise the new type would be tried with the old code,
      // GOOD, before the bad one is set.
      img->SetBarEnabled(false);
      img->SetBarType(b.type);
      img->SetCode(QString::fromLatin1(b.code));
      img->SetClearOption(clearOption);
      img->SetBarEnabled(true);
      EXPECT_FALSE(img->GetBarDisped()) << b.code;
      EXPECT_TRUE(img->GetSymbol().isEmpty());
      EXPECT_EQ(img->GetCDN(), -1);
      if (clearOption) {
        EXPECT_EQ(img->GetPicture().Kind(), kv::GraphicKind::None) << b.code;
        EXPECT_TRUE(img->GetPicture().Image().isNull());
      } else {
        EXPECT_EQ(img->GetPicture().Image(), before) << b.code;
      }
    }
  }
}

TEST(BarImageBadInput, RangedSettersRefuseAndKeepTheOldValue) {
  TBarImage img;
  EXPECT_FALSE(img.SetScale(0));
  EXPECT_FALSE(img.SetScale(11));
  EXPECT_EQ(img.GetScale(), 1);
  EXPECT_TRUE(img.SetScale(10));
  EXPECT_EQ(img.GetScale(), 10);
  EXPECT_FALSE(img.SetElementRatio(19));
  EXPECT_FALSE(img.SetElementRatio(31));
  EXPECT_EQ(img.GetElementRatio(), 20);
  EXPECT_FALSE(img.SetBarFrame(-1));
  EXPECT_FALSE(img.SetBarFrame(101));
  EXPECT_EQ(img.GetBarFrame(), 0);
  img.SetStartChar(QLatin1Char('E'));
  img.SetStopChar(QLatin1Char('d'));
  // The lower-case d is refused too and not turned into D.
  EXPECT_EQ(img.GetStartChar(), QLatin1Char('A'));
  EXPECT_EQ(img.GetStopChar(), QLatin1Char('A'));
  // Unlike the setters above, this one does not keep the old value, which was 10; a negative space
  // becomes 0.
  img.SetBarSpaceLeft(-5);
  EXPECT_EQ(img.GetBarSpaceLeft(), 0);
}

// ---- state and events -----------------------------------------------------------

TEST(BarImageState, CreationValues) {
  TBarImage img;
  EXPECT_EQ(img.GetBarType(), cbarJAN);
  EXPECT_EQ(img.GetScale(), 1);
  EXPECT_EQ(img.GetBarHeight(), 105);
  EXPECT_EQ(img.GetBarSpaceLeft(), 10);
  EXPECT_EQ(img.GetBarSpaceRight(), 10);
  EXPECT_EQ(img.GetElementRatio(), 20);
  EXPECT_TRUE(img.GetSymbolDisp());
  EXPECT_TRUE(img.GetBarEnabled());
  EXPECT_FALSE(img.GetClearOption());
  // -1 means that there is no check value, which keeps it apart from a real value of 0.
  EXPECT_EQ(img.GetCDN(), -1);
  EXPECT_EQ(img.GetBarColor(), clBlack);
  EXPECT_EQ(img.GetBackColor(), clWhite);
}

TEST(BarImageState, TransparentMatchAndPictureKindExcludeEachOther) {
  TBarImage img;
  img.SetMatch(true);
  img.SetBarPicture(picEMF);
  EXPECT_EQ(img.GetBarPicture(), picEMF);
  // A vector picture needs Match, so switching to transparent ends both: Match goes off and the
  // kind falls back to bitmap. For the same reason picWMF is refused below while Match is off.
  img.SetTransparent(true);
  EXPECT_FALSE(img.GetMatch());
  EXPECT_EQ(img.GetBarPicture(), picBMP);
  img.SetMatch(true);
  EXPECT_FALSE(img.GetTransparent());
  img.SetMatch(false);
  img.SetBarPicture(picWMF);
  EXPECT_EQ(img.GetBarPicture(), picBMP);
}

TEST(BarImageState, EventsAndDisabledPainting) {
  TBarImage img;
  img.resize(300, 150);
  std::vector<std::string> seen;
  img.SetOnChangeCode([&](QObject*, bool w) { seen.push_back(w ? "change+w" : "change"); });
  img.SetOnChangedCode([&](QObject*, bool w) { seen.push_back(w ? "changed+w" : "changed"); });
  img.SetOnPaintBar([&](QObject*, bool) { seen.push_back("paint"); });
  img.SetOnPaintedBar([&](QObject*, bool) { seen.push_back("painted"); });
  img.SetBarType(cbarCODE39);
  // Drops whatever the type change has logged, so the lists below hold just the events of SetCode.
  seen.clear();

  img.SetBarEnabled(false);
  img.SetCode(QStringLiteral("ABC"));
  // With painting off the code events still come, but neither paint event does.
  EXPECT_EQ(seen, (std::vector<std::string>{"change", "changed"}));
  EXPECT_FALSE(img.GetBarDisped());
  img.SetBarEnabled(true);
  EXPECT_TRUE(img.GetBarDisped());
  EXPECT_EQ(img.GetSymbol(), QStringLiteral("*ABC*"));
  seen.clear();
  // The same code again still fires and repaints.
  img.SetCode(QStringLiteral("ABC"));
  // The paint events lie between the two code events, so a handler of the changed event already
  // finds the new picture.
  EXPECT_EQ(seen, (std::vector<std::string>{"change", "paint", "painted", "changed"}));
}

TEST(BarImageState, DebugEncodesWithoutDrawing) {
  TBarImage img;
  img.resize(300, 150);
  img.SetBarType(cbarCODE39);
  img.SetCD(true);
  img.SetBarDebug(true);
  img.SetCode(QStringLiteral("CODE39"));
  EXPECT_TRUE(img.GetBarDisped());
  EXPECT_EQ(img.GetSymbol(), QStringLiteral("*CODE39W*"));
  // The characters' values 12 + 24 + 13 + 14 + 3 + 9 add up to 75, and 75 mod 43 = 32, which is W.
  EXPECT_EQ(img.GetCDN(), 32);
  const QImage& bmp = img.GetPicture().Image();
  // Every third pixel is enough, since the many bars of a drawn barcode could not all slip through
  // this grid.
  for (int y = 0; y < bmp.height(); y += 3)
    for (int x = 0; x < bmp.width(); x += 3) ASSERT_FALSE(Dark(bmp, x, y));
}

TEST(BarImageState, CheckCharacters) {
  // CODE93 has two check characters: for TEST93 the weighted sums are 464 and 617, which leave 41
  // (+) and 6 modulo 47. CODE128 gives 104 + 33 + 2 * 34 = 205, and 205 mod 103 = 102, which is a
  // function character and so is shown as a tag. A JAN code that already carries its check digit
  // reports none, and the customer code's check value of 17 has no printable character and gives a
  // blank.
  const struct {
    TBarTypes type;
    const char* code;
    bool cd;
    char start;
    const char* cdc;
  } rows[] = {{cbarCODE39, "CODE39", true, 'A', "W"},   {cbarNW7, "1234", true, 'A', "6"},
              {cbarCODE93, "TEST93", false, 'A', "+6"}, {cbarCODE128, "AB", false, 'B', "<FNC1>"},
              {cbarJAN, "490123456789", false, 'A', "4"}, {cbarJAN, "4901234567894", false, 'A', ""},
              {cbarCUSTOMER, "1000001A1", false, 'A', " "}, {cbarITF, "123", true, 'A', "6"}};
  for (const auto& r : rows) {
    auto img = Matched(r.type, 1);
    img->SetCD(r.cd);
    img->SetStartChar(QLatin1Char(r.start));
    img->SetCode(QString::fromLatin1(r.code));
    img->SetBarEnabled(true);
    EXPECT_EQ(img->GetCDC(), QString::fromLatin1(r.cdc)) << r.code;
  }
}

TEST(BarImageState, UpcFormsConvertWithoutCodeEvents) {
  auto img = Matched(cbarUPC, 1);
  img->SetCode(QStringLiteral("01234500006"));
  img->SetBarEnabled(true);
  int events = 0;
  img->SetOnChangeCode([&](QObject*, bool) { ++events; });
  img->RepaintUPCA2E();
  // A last digit of 6 in the short form means that 12345 is followed by four zeros and the 6, so
  // the conversion back restores the same eleven digits.
  EXPECT_EQ(img->GetCode(), QStringLiteral("0123456"));
  EXPECT_TRUE(img->GetBarDisped());
  img->RepaintUPCE2A();
  EXPECT_EQ(img->GetCode(), QStringLiteral("01234500006"));
  // Must be checked before the next SetCode, which fires the event itself.
  EXPECT_EQ(events, 0);
  // No UPC-E form: nothing converted, shown flag off.
  img->SetCode(QStringLiteral("03600029145"));
  img->RepaintUPCA2E();
  EXPECT_EQ(img->GetCode(), QStringLiteral("03600029145"));
  EXPECT_FALSE(img->GetBarDisped());
}

// ---- clipboard -------------------------------------------------------------------

TEST(BarImageClipboard, PasteTakesTheFirstLineCutTo256) {
  TBarImage img;
  img.resize(300, 150);
  img.SetBarType(cbarCODE128);
  QClipboard* cb = QGuiApplication::clipboard();
  cb->setText(QStringLiteral("ABC\r\nDEF"));
  img.PasteFromClipboard();
  EXPECT_EQ(img.GetCode(), QStringLiteral("ABC"));
  cb->setText(QStringLiteral("LINE\nNEXT"));
  img.PasteFromClipboard();
  EXPECT_EQ(img.GetCode(), QStringLiteral("LINE"));
  cb->setText(QString(300, QLatin1Char('7')) + QStringLiteral("\r\nx"));
  img.PasteFromClipboard();
  // The length limit applies to the first line alone; the line after the break does not count.
  EXPECT_EQ(img.GetCode(), QString(256, QLatin1Char('7')));

  // Same text or no text: nothing happens.
  int events = 0;
  img.SetOnChangeCode([&](QObject*, bool) { ++events; });
  // The clipboard still holds the 300 sevens. Cut to 256 they equal the present code, so this
  // paste changes nothing.
  img.PasteFromClipboard();
  cb->clear();
  img.PasteFromClipboard();
  EXPECT_EQ(events, 0);
}

TEST(BarImageClipboard, WatchTakesTheFirstChangeWithWatchFlag) {
  TBarImage img;
  img.resize(300, 150);
  img.SetBarType(cbarCODE39);
  std::vector<bool> watchFlags;
  img.SetOnChangeCode([&](QObject*, bool w) { watchFlags.push_back(w); });
  img.SetOnChangedCode([&](QObject*, bool w) { watchFlags.push_back(w); });
  img.SetClipWatch(true);
  QGuiApplication::clipboard()->setText(QStringLiteral("WATCH1"));
  // Read right after setText with no event loop in between, so the test relies on the clipboard's
  // signal arriving during the call.
  EXPECT_EQ(img.GetCode(), QStringLiteral("WATCH1"));
  // One flag comes from the change event and one from the changed event; both must tell that the
  // watch caused them.
  EXPECT_EQ(watchFlags, (std::vector<bool>{true, true}));
  EXPECT_TRUE(img.GetBarDisped());

  // A handler of the user replaces the paste.
  int notices = 0;
  img.SetOnClipChange([&](QObject*) { ++notices; });
  QGuiApplication::clipboard()->setText(QStringLiteral("WATCH2"));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(img.GetCode(), QStringLiteral("WATCH1"));

  img.SetClipWatch(false);
  QGuiApplication::clipboard()->setText(QStringLiteral("WATCH3"));
  EXPECT_EQ(notices, 1);
}

TEST(BarImageClipboard, ErrorInAWatchedPasteGoesToTheErrorDisplay) {
  QStringList shown;
  // The handler applies to the whole program and refers to a local list, so it has to be removed
  // again before the test returns.
  kv::SetAppExceptionHandler([&](const QString& m) { shown << m; });
  {
    TBarImage img;
    img.resize(300, 150);
    img.SetOnChangedCode([](QObject*, bool) { throw std::runtime_error("tag failed"); });
    img.SetClipWatch(true);
    // The exception is thrown inside the clipboard's signal. It must be caught on the way, since
    // leaving setText would end the test before the message is checked.
    QGuiApplication::clipboard()->setText(QStringLiteral("4901234"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("tag failed")});
  }
  kv::SetAppExceptionHandler({});
}

TEST(BarImageClipboard, CopyPutsBitmapOrVectorAndPixels) {
  auto img = Matched(cbarCODE39, 2);
  img->SetCode(QStringLiteral("COPY"));
  img->SetBarEnabled(true);
  img->CopyToClipboard();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data && data->hasImage());
  // QImage's comparison takes the format into account, so the clipboard's image is first brought
  // to that of the control's picture.
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32),
            img->GetPicture().Image());

  img->SetBarPicture(picEMF);
  ASSERT_EQ(img->GetPicture().Kind(), kv::GraphicKind::Vector);
  img->CopyToClipboard();
  // Fetched again because the second copy replaces the clipboard's data, and the earlier pointer
  // is then no longer valid.
  data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
  QImage png;
  ASSERT_TRUE(png.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
  // One pixel more than the control in each direction.
  EXPECT_EQ(png.size(), img->size() + QSize(1, 1));
}

TEST(BarImageVector, VectorPictureScans) {
  REQUIRE_DECODER();
  auto img = Matched(cbarCODE128, 2);
  img->SetStartChar(QLatin1Char('B'));
  img->SetBarPicture(picEMF);
  img->SetCode(QStringLiteral("VEC-42"));
  img->SetBarEnabled(true);
  ASSERT_EQ(img->GetPicture().Kind(), kv::GraphicKind::Vector);
  // A vector picture also offers an image of its pixels, and that is what the decoder reads here.
  EXPECT_EQ(Decode(img->GetPicture().Image()), QStringList{QStringLiteral("CODE-128:VEC-42")});
}

}  // namespace
