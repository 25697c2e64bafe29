// Fitting text to its room on paper and in PDF files: cutting at whole
// characters with a visible mark, shrinking before cutting, whole lines
// only in a memo, figures whole or "#", and the character no face holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <cmath>
#include <string>
#include <vector>

#include "FigureFit.h"
#include "MessageRoutines.h"
#include "PdfTools.h"
#include "PrintFaces.h"
#include "PrintText.h"
#include "QuickRep.h"
#include "PreviewWindow.h"
#include "Yxqreppdf.h"

namespace {

const QChar kMark(kv::kCutMark);

kv::PrintTextMetrics Gothic() { return kv::PrintTextMetrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9)); }
kv::PrintTextMetrics PGothic() { return kv::PrintTextMetrics(TQRFont(QStringLiteral("ＭＳ Ｐゴシック"), 9)); }

bool IsBlank(QChar c) { return c.unicode() <= u' ' || c.unicode() == 0x3000; }

// ---------------------------------------------------------------- cutting

// Every width from nothing to more than the text and its mark: a start of
// whole characters (never half a surrogate pair, never a base without its
// combining mark or variation selector), without blanks before the cut, the
// longest that fits beside the mark (the whole text where the room holds
// both, as the last line shown of a memo with more below), then "…", all
// narrower than the width.
TEST(PrintFit, TextsAreCutAtWholeCharactersAndMarkedInsideTheirRoom) {
  const QString texts[] = {
      QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1"),
      QString::fromUcs4(U"\U00020BB7野家\U00020BB7\U00020BB7鷗外\U00020BB7"),
      QStringLiteral("か\u3099き\u3099く\u3099け\u3099こ\u3099"),  // が ぎ ぐ げ ご, decomposed
      QStringLiteral("葛\U000E0100飾区葛\U000E0100西"),            // with a variation selector
      QStringLiteral("ABC    DEFGHIJ"),
      QStringLiteral("株式会社　山田商店"),
  };
  for (const kv::PrintTextMetrics& metrics : {Gothic(), PGothic()}) {
    const double markWidth = metrics.Width(QString(kMark));
    for (const QString& text : texts) {
      const double full = metrics.Width(text);
      for (double width = 0; width <= full + markWidth + 12; width += 0.5) {
        const std::string what = text.toStdString() + " in " + std::to_string(width);
        const QString shown = kv::CutWithMark(text, width, metrics);
        ASSERT_TRUE(shown.endsWith(kMark)) << what;
        const QString start = shown.chopped(1);
        ASSERT_TRUE(text.startsWith(start)) << what;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        characters.setPosition(start.size());
        EXPECT_TRUE(characters.isAtBoundary()) << what << ": cut inside a character";
        if (!start.isEmpty()) {
          EXPECT_FALSE(IsBlank(start.back())) << what;
          EXPECT_LT(metrics.Width(shown), width) << what;
        }
        // One character more would not fit beside the mark.
        const qsizetype next = characters.toNextBoundary();
        if (next > 0 && !IsBlank(text[start.size()])) {
          EXPECT_GE(metrics.Width(text.left(next)) + markWidth, width) << what;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- shrinking

struct ShrinkCase {
  const char* text;
  double width;   // in widths of the text at the full size
  double lines;   // the box's height in line heights
  int minPercent;
  enum { Whole, Smaller, Wrapped, Cut } expect;
};

TEST(PrintFit, TextShrinksToItsBoxBeforeItIsCut) {
  const ShrinkCase cases[] = {
      {"株式会社ながいながいなまえの取引先商事さん", 1.05, 1, 70, ShrinkCase::Whole},
      {"株式会社ながいながいなまえの取引先商事さん", 0.80, 1, 70, ShrinkCase::Smaller},
      {"株式会社ながいながいなまえの取引先商事さん", 0.50, 1, 70, ShrinkCase::Cut},
      {"株式会社ながいながいなまえの取引先商事さん", 0.50, 2.2, 70, ShrinkCase::Wrapped},
      {"株式会社ながいながいなまえの取引先商事さん", 0.20, 2.2, 70, ShrinkCase::Cut},
      {"単位", 0.60, 1.5, 50, ShrinkCase::Wrapped},
      {"BP-2025-0001-ITEM-NUMBER-LONG1", 0.69, 1, 70, ShrinkCase::Cut},
  };
  const kv::PrintTextMetrics metrics = PGothic();
  for (const ShrinkCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const double width = metrics.Width(text) * c.width;
    const double height = metrics.LineHeight() * c.lines;
    const std::string what = std::string(c.text) + " at " + std::to_string(c.width) + " x " + std::to_string(c.lines);
    const kv::FittedPrintText fitted = kv::FitPrintText(text, width, height, metrics, c.minPercent);
    ASSERT_FALSE(fitted.lines.isEmpty()) << what;
    EXPECT_GE(fitted.scale, c.minPercent / 100.0 - 1e-9) << what;
    EXPECT_LE(fitted.scale, 1.0) << what;
    const kv::PrintTextMetrics drawn = metrics.AtPixelSize(metrics.PixelSize() * fitted.scale);
    for (const QString& line : fitted.lines) EXPECT_LT(drawn.Width(line), width) << what;
    if (fitted.lines.size() > 1) {
      EXPECT_LE(fitted.lines.size() * drawn.LineHeight(), height + 1e-6) << what;
    }
    const QString joined = fitted.lines.join(QString());
    switch (c.expect) {
      case ShrinkCase::Whole:
        EXPECT_EQ(fitted.lines, QStringList{text}) << what;
        EXPECT_EQ(fitted.scale, 1.0) << what;
        break;
      case ShrinkCase::Smaller:
        EXPECT_EQ(fitted.lines, QStringList{text}) << what;
        EXPECT_LT(fitted.scale, 1.0) << what;
        // As large as fits: one percent more would not.
        EXPECT_GE(metrics.AtPixelSize(metrics.PixelSize() * (fitted.scale + 0.01)).Width(text), width) << what;
        break;
      case ShrinkCase::Wrapped:
        EXPECT_GT(fitted.lines.size(), 1) << what;
        EXPECT_EQ(joined, text) << what;
        EXPECT_FALSE(fitted.cut) << what;
        break;
      case ShrinkCase::Cut:
        EXPECT_TRUE(fitted.cut) << what;
        EXPECT_DOUBLE_EQ(fitted.scale, c.minPercent / 100.0) << what;
        ASSERT_TRUE(joined.endsWith(kMark)) << what;
        EXPECT_TRUE(text.startsWith(joined.chopped(1))) << what;
        break;
    }
  }
}

// ---------------------------------------------------------------- labels

// A label on a report at the document's zoom: what it prints for each kind
// of text, drawn at its size inside its box.
TEST(PrintFit, LabelsKeepFiguresWholeSmallerOrHashedAndMarkCutText) {
  enum Expect { Whole, Smaller, Hashes, Marked, Grown };
  const struct {
    const char* text;
    double room;  // the box's width in widths of the text at the label's size
    Expect expect;
  } cases[] = {
      {"100,009,999,998", 1.10, Whole},
      {"100,009,999,998", 0.80, Smaller},
      {"100,009,999,998", 0.55, Hashes},
      {"¥110,010,999,997-", 0.85, Smaller},  // the yen sign stays with its amount
      {"¥110,010,999,997-", 0.50, Hashes},
      {"2025/12/31", 0.40, Smaller},          // a date shrinks as far as it must
      {"NO-2025-12-31-000000000000001", 0.80, Smaller},
      {"NO-2025-12-31-000000000000001", 0.50, Marked},
      {"株式会社ながいながいなまえの取引先商事さん", 0.50, Grown},
  };
  TQuickRep report;
  report.SetZoom(60);
  TQRBand* band = report.AddBand(rbTitle);
  band->SetHeight(600);
  auto* label = new TQRLabel(band);
  label->SetFont(TQRFont(QStringLiteral("ＭＳ Ｐゴシック"), 15));
  label->Alignment = 1;
  const kv::PrintTextMetrics metrics(label->Font());
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const std::string what = std::string(c.text) + " at " + std::to_string(c.room);
    // The box in report units: the text's width at zoom 60, times the room.
    const double width = std::round(metrics.Width(text) * 0.6 * c.room);
    label->SetBounds(20, 100, width, 16);
    label->FontScale = 0.5;  // left by the text before
    kv::FitLabelCaption(*label, text, c.expect == Grown ? QRectF(20, 60, width, 56) : QRectF());
    const kv::PrintTextMetrics drawn = metrics.AtPixelSize(label->PixelSize(label->Font()));
    for (const QString& line : label->Caption.split(QLatin1Char('\n')))
      EXPECT_LT(drawn.Width(line) * 0.6, label->Width() + 1e-9) << what;
    switch (c.expect) {
      case Whole:
        EXPECT_EQ(label->Caption, text) << what;
        EXPECT_EQ(label->FontScale, 1.0) << what;
        break;
      case Smaller:
        EXPECT_EQ(label->Caption, text) << what;
        EXPECT_LT(label->FontScale, 1.0) << what;
        if (!kv::IsDateText(text)) {
          EXPECT_GE(label->FontScale, 0.70) << what;
        }
        break;
      case Hashes:
        EXPECT_FALSE(label->Caption.isEmpty()) << what;
        EXPECT_EQ(label->Caption, QString(label->Caption.size(), QLatin1Char('#'))) << what;
        break;
      case Marked:
        EXPECT_DOUBLE_EQ(label->FontScale, 0.70) << what;
        ASSERT_TRUE(label->Caption.endsWith(kMark)) << what;
        EXPECT_TRUE(text.startsWith(label->Caption.chopped(1))) << what;
        break;
      case Grown:
        EXPECT_EQ(label->Caption.split(QLatin1Char('\n')).join(QString()), text) << what;
        EXPECT_DOUBLE_EQ(label->Top(), 60) << what;
        EXPECT_DOUBLE_EQ(label->Height(), 56) << what;
        break;
    }
  }
}

// ---------------------------------------------------------------- drawing

// The rows of an image holding dark pixels.
std::vector<int> InkRows(const QImage& image) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160) {
        rows.push_back(y);
        break;
      }
  return rows;
}

// A memo of three lines in a cell that holds one and a half: the first line
// ends with "…" and nothing of the others is drawn, on paper and in the PDF
// record; a shrunk figure stands on the baseline of the full-size one.
TEST(PrintFit, AMemoDrawsOnlyWholeLinesAndShrunkTextKeepsItsBaseline) {
  TQuickRep report;
  report.Font = TQRFont(QStringLiteral("ＭＳ ゴシック"), 9);
  TQRBand* band = report.AddBand(rbTitle);
  band->SetHeight(200);
  const kv::PrintTextMetrics metrics(report.Font);
  auto* memo = new TQRMemo(band);
  memo->SetBounds(10, 10, 200, std::floor(metrics.LineHeight() * 1.5));
  memo->Lines = {QStringLiteral("一行目の説明"), QStringLiteral("二行目の説明"), QStringLiteral("三行目")};
  auto* whole = new TQRLabel(band);
  whole->SetBounds(10, 100, 100, 20);
  whole->Caption = QStringLiteral("123");
  auto* shrunk = new TQRLabel(band);
  shrunk->SetBounds(120, 100, 100, 20);
  shrunk->Caption = QStringLiteral("456");
  shrunk->FontScale = 0.7;

  const kv::PrintTextLayout layout = kv::LayOutPrintText(QRectF(0, 0, memo->Width(), memo->Height()), metrics, 0,
                                                         kv::PrintTextMode::Memo, memo->Lines.join(QLatin1Char('\n')));
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].text, QStringLiteral("一行目の説明") + kMark);

  QRepPdfCollector collector;
  report.BeforePrint = [&] {
    collector.Clear();
    collector.SetReportSize(report.Width(), report.Height());
    collector.SetZoom(report.Zoom());
  };
  report.NeedData = [&](bool& more) {
    if (report.PageNumber() == 1 && collector.Pages().empty())
      for (TQRPrintable* c : band->Controls()) collector.AddPrintable(0, c, band, 0, 0, 0);
    more = false;
  };
  report.Prepare();
  QTemporaryDir dir;
  const QString pdf = dir.filePath("memo.pdf");
  ASSERT_TRUE(WriteReportPdf(collector, pdf));
  const double s = 300.0 / 96;
  const QRect cell(qRound((band->Left() + 10) * s), qRound((band->Top() + 10) * s), qRound(200 * s),
                   qRound(metrics.LineHeight() * 3 * s));
  for (const QImage& page : {report.PageImage(0, 300), pdftest::Render(pdf, 1, 300)}) {
    const std::vector<int> rows = InkRows(page.copy(cell));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), metrics.LineHeight() * s) << "ink of a hidden line below the first";
    // Digits stand on the baseline: the shrunk ones end where the others do.
    const QRect left(qRound((band->Left() + 10) * s), qRound((band->Top() + 100) * s), qRound(100 * s), qRound(20 * s));
    const std::vector<int> a = InkRows(page.copy(left));
    const std::vector<int> b = InkRows(page.copy(left.translated(qRound(110 * s), 0)));
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(a.back(), b.back(), 3);
    EXPECT_LT(b.size(), a.size()) << "the shrunk digits are smaller";
  }
}

// A character that no installed face holds prints on paper as "〓", as in the
// PDF, and printing says how many there were.
TEST(PrintFit, PaperPrintsACharacterNoFaceHoldsAsTheMarkAndTellsTheCount) {
  const char32_t missing = 0x10FFFD;
  if (kv::FallbackPrintFace(kv::PrintFaceOf(QStringLiteral("MS-Gothic")), missing).IsValid())
    GTEST_SKIP() << "an installed face holds U+10FFFD";
  TQuickRep report;
  report.Font = TQRFont(QStringLiteral("ＭＳ ゴシック"), 9);
  TQRBand* band = report.AddBand(rbTitle);
  band->SetHeight(100);
  auto* label = new TQRLabel(band);
  label->SetBounds(10, 10, 300, 20);
  label->Caption = QStringLiteral("品名") + QString::fromUcs4(&missing, 1) + QStringLiteral("箱");

  QTemporaryDir dir;
  pdftest::PrintToPdf(report, dir.filePath("paper.pdf"));
  EXPECT_EQ(report.PrintedUnwritableCount(), 1);
  EXPECT_TRUE(pdftest::RawText(dir.filePath("paper.pdf")).contains(QStringLiteral("品名〓箱")))
      << pdftest::RawText(dir.filePath("paper.pdf")).toStdString();

  // The preview's print (its print dialog accepted, onto a PDF file): it
  // paints the pages, closes accepted and tells the count.
  QStringList told;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    told << r.text;
    return 0;
  });
  const QString previewed = dir.filePath("preview.pdf");
  QTimer::singleShot(0, [&previewed] {
    auto* preview = qobject_cast<kv::PreviewWindow*>(QApplication::activeModalWidget());
    if (!preview) return;
    preview->Printer().setOutputFormat(QPrinter::PdfFormat);
    preview->Printer().setOutputFileName(previewed);
    QTimer::singleShot(0, [] {
      if (auto* printDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) printDialog->accept();
    });
    preview->Print();
  });
  report.Preview();
  EXPECT_TRUE(pdftest::RawText(previewed).contains(QStringLiteral("品名〓箱")));
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0], QStringLiteral("印刷しました。\n書体にない文字1文字は「〓」で出力しました。"));

  label->Caption = QStringLiteral("品名箱");
  pdftest::PrintToPdf(report, dir.filePath("paper.pdf"));
  EXPECT_EQ(report.PrintedUnwritableCount(), 0);
}

}  // namespace
