#include <gtest/gtest.h>

#include "PdfTools.h"
#include "PrintText.h"
#include "Yxpdf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A writer on one A4 page whose report units are points, so that boxes can
// be compared with what poppler reports.
struct PointWriter {
  PdfWriter w;
  PointWriter() {
    EXPECT_TRUE(w.Open());
    EXPECT_TRUE(w.NewPage(3, 0, 0, 0));
    w.SetReportSize(w.PageWidth(), w.PageHeight());
  }
  void Text(TPdfRect r, const QString& text, double height = -12, std::uint8_t align = 0,
            std::uint8_t centring = 1, double inset = 0, const char* face = "MS-PGothic") {
    w.DrawText(r, face, height, align, centring, text.toStdString(), inset);
  }
};

const pdftest::Word* FindWord(const std::vector<pdftest::Word>& words, const QString& text) {
  for (const auto& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

TEST(PdfWriter, PageSizesByCode) {
  struct Case {
    int code, landscape;
    double cw, ch, w, h;
  } cases[] = {
      {2, 0, 0, 0, 841.89, 1190.55}, {2, 1, 0, 0, 1190.55, 841.89},
      {3, 0, 0, 0, 595.28, 841.89},  {5, 0, 0, 0, 728.50, 1031.81},
      {6, 0, 0, 0, 515.91, 728.50},  {6, 1, 0, 0, 728.50, 515.91},
      {11, 0, 100, 50, 283.46, 141.73}, {11, 1, 100, 50, 283.46, 141.73},
      {7, 0, 0, 0, 595.28, 841.89},  {11, 0, 0, 0, 595.28, 841.89},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " landscape " << c.landscape);
    PdfWriter w;
    ASSERT_TRUE(w.Open());
    w.NewPage(c.code, c.landscape, c.cw, c.ch);
    const QString path = dir.filePath("size.pdf");
    ASSERT_TRUE(w.Save(path));
    EXPECT_TRUE(pdftest::QpdfCheck(path));
    const QSizeF s = pdftest::PageSize(path);
    EXPECT_NEAR(s.width(), c.w, 0.01);
    EXPECT_NEAR(s.height(), c.h, 0.01);
  }
}

TEST(PdfWriter, MapsReportCornersToPageCorners) {
  PdfWriter w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.NewPage(3, 0, 0, 0));
  w.SetReportSize(794, 1123);
  EXPECT_FLOAT_EQ(w.MapX(0), 0.0f);
  EXPECT_FLOAT_EQ(w.MapY(0), w.PageHeight());
  EXPECT_FLOAT_EQ(w.MapX(794), w.PageWidth());
  EXPECT_NEAR(w.MapY(1123), 0.0f, 1e-3);
}

TEST(PdfWriter, CentredLineSitsInTheMiddleAndInsetOnlyWhenRoomy) {
  QTemporaryDir dir;
  // The width of the word as a viewer measures it.
  double wordWidth = 0;
  {
    const QString probe = dir.filePath("probe.pdf");
    PointWriter pw;
    pw.Text({100, 100, 400, 112}, "Inset");
    ASSERT_TRUE(pw.w.Save(probe));
    const auto probeWords = pdftest::Words(probe);
    const auto* w = FindWord(probeWords, "Inset");
    ASSERT_NE(w, nullptr);
    wordWidth = w->box.width();
  }
  const QString path = dir.filePath("geom.pdf");
  PointWriter pw;
  // 12 pt text centred in a 20 pt high label: the text box is 104..116.
  pw.Text({100, 100, 300, 120}, "Centred");
  // The inset of 2 pt applies only when the box is wider than text + 4.
  pw.Text({100, 200, 100 + static_cast<int>(wordWidth + 5.5), 212}, "Inset", -12, 0, 1, 2);
  pw.Text({100, 300, 100 + static_cast<int>(wordWidth + 3.5), 312}, "Inset", -12, 0, 1, 2);
  // A text block starts at the top of its box.
  pw.Text({100, 400, 300, 500}, "Top", -12, 0, 0, 0);
  ASSERT_TRUE(pw.w.Save(path));
  const auto words = pdftest::Words(path);
  const auto* centred = FindWord(words, "Centred");
  ASSERT_NE(centred, nullptr);
  EXPECT_NEAR(centred->box.center().y(), 110.0, 1.0);
  std::vector<double> insetLefts;
  for (const auto& w : words) {
    if (w.text == "Inset") insetLefts.push_back(w.box.left());
  }
  ASSERT_EQ(insetLefts.size(), 2u);
  EXPECT_NEAR(insetLefts[0], 102.0, 0.3);
  EXPECT_NEAR(insetLefts[1], 100.0, 0.3);
  const auto* top = FindWord(words, "Top");
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(top->box.top(), 400.0, 1.5);
}
}  // namespace

namespace {

// Characters the print face lacks come from a fallback TrueType face when one
// installed holds them (also past U+FFFF), else as "〓", each counted; the
// file's text is what was drawn either way.
TEST(PdfWriter, CharactersTheFaceLacksComeFromAFallbackOrAsCountedMarks) {
  const kv::PrintFace gothic = kv::PrintFaceOf("MS-PGothic");
  ASSERT_TRUE(gothic.IsValid()) << "IPAPGothic is not installed";
  const char32_t cases[] = {0x2713 /* ✓ */, 0x1F600 /* 😀 */, 0x20BB7 /* 𠮷 */, 0x1F4E6 /* 📦 */};
  QString line;
  QString expected;
  int marks = 0;
  for (char32_t c : cases) {
    const QString ch = QString::fromUcs4(&c, 1);
    line += QStringLiteral("a") + ch;
    const bool held = kv::PrintTextMetrics("MS-PGothic", 12).UnwritableCount(ch) == 0;
    EXPECT_EQ(held, kv::FallbackPrintFace(gothic, c).IsValid() || c == 0x2713) << std::hex << static_cast<unsigned>(c);
    expected += QStringLiteral("a") + (held ? ch : QStringLiteral("〓"));
    if (!held) ++marks;
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("fallback.pdf");
  PointWriter pw;
  pw.Text({50, 50, 500, 70}, line);
  ASSERT_TRUE(pw.w.Save(path));
  EXPECT_EQ(pw.w.UnwritableCount(), marks);
  EXPECT_TRUE(pdftest::QpdfCheck(path));
  EXPECT_EQ(pdftest::RawText(path).trimmed(), expected);
  // Every glyph drawn leaves ink: a fallback glyph is in the embedded subset.
  const QImage page = pdftest::Render(path, 1, 144);
  const double k = 144 / 72.0;
  const QRect ink = pdftest::InkBox(page.copy(QRect(0, static_cast<int>(48 * k), page.width(), static_cast<int>(24 * k))));
  EXPECT_GT(ink.width(), 7 * 12 * k * 0.8);
}

}  // namespace

namespace {

// Text goes into the page as two-byte codes in literal strings: codes whose
// bytes are "(", ")", "\" or a line end (對 is 5C 0D, 上 4E 0A, 丨 4E 28,
// 乩 4E 29) must come back whole, not cut the string short or turn a
// carriage return into a line feed.
TEST(PdfWriter, CodesWhoseBytesAreDelimitersOrLineEndsComeBackWhole) {
  const QString lines[] = {
      QStringLiteral("(注)\\価格"),
      QStringLiteral("對上丨乩"),
      QStringLiteral("a)b(c\\\\d"),
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("escapes.pdf");
  PointWriter pw;
  int y = 50;
  for (const QString& line : lines) {
    ASSERT_EQ(kv::PrintTextMetrics("MS-PGothic", 12).UnwritableCount(line), 0) << line.toStdString();
    pw.Text({50, y, 500, y + 20}, line);
    y += 40;
  }
  ASSERT_TRUE(pw.w.Save(path));
  EXPECT_EQ(pw.w.UnwritableCount(), 0);
  EXPECT_TRUE(pdftest::QpdfCheck(path));
  QStringList copied;
  for (const QString& line : pdftest::RawText(path).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) copied.append(line.trimmed());  // the page ends in a form feed
  ASSERT_EQ(copied.size(), 3) << pdftest::RawText(path).toStdString();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copied[i], lines[i]);
}

}  // namespace
