#include <gtest/gtest.h>

#include "PdfTools.h"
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
