/*
 * Checks the way from report controls to a PDF file: what the collector records for a control, how
 * millimetres and rows turn into report units, and what the written file holds. Most tests put
 * controls on the band of a Sheet, record them, write the file into a temporary folder and look at
 * it from outside, through its text, fonts, page sizes or a rendered image. Controls must be
 * complete before they are recorded, and recording comes before writing. The last test leaves
 * files aside and checks the message a user gets after a write.
 */
#include <gtest/gtest.h>

#include "AnsiCodec.h"
#include "PdfTools.h"
#include "MessageRoutines.h"
#include "PrintFaces.h"
#include "QuickRep.h"
#include "Yxpdf.h"
#include "Yxqreppdf.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Report units at zoom 100 are pixels at 96 to the inch. A4 is 793.7 x 1122.5 of them, which the
// expected values below take as 794 x 1123.
constexpr double kPxPerMm = 96.0 / 25.4;

// A4 portrait report at zoom 100 with one tall title band, and a collector
// given the report's page as a report form does in BeforePrint.
struct Sheet {
  TQuickRep rep;
  TQRBand* band;
  QRepPdfCollector col;
  Sheet() {
    band = rep.AddBand(rbTitle);
    band->SetHeight(1100);
    col.Clear();
    col.SetPaper(static_cast<std::uint8_t>(rep.Page.PaperSize), rep.Page.Orientation, 0, 0);
    col.SetReportSize(rep.Width(), rep.Height());
    col.SetZoom(rep.Zoom());
  }
  // The label gets the band as its parent, which is how Record finds it later through
  // band->Controls(). The returned pointer lets a test change the font before recording.
  TQRLabel* Label(double x, double y, double w, double h, const QString& caption) {
    auto* l = new TQRLabel(band);
    l->SetBounds(x, y, w, h);
    l->Caption = caption;
    return l;
  }
  // Records the band's controls in the order Controls() gives them, at row 0 and column 0. Nothing
  // is cleared here, so a second call adds the earlier controls once more beside the new ones.
  void Record(int page = 0) {
    for (TQRPrintable* c : band->Controls()) col.AddPrintable(page, c, band, 0, 0, 0);
  }
};

// A printable the PDF record does not know.
class FieldText : public TQRPrintable {
 public:
  using TQRPrintable::TQRPrintable;
  std::unique_ptr<TQRPrintable> Clone() const override { return std::make_unique<FieldText>(*this); }
  void Paint(QPainter&, const QRectF&, const TQRFont&, double) const override {}
};

// The places follow from the band's origin. The label in row 3 lies at 100 + 3 * 20 + 2 = 162;
// column 2 with spacing 8 starts at 2 * (300 + 8) = 616. The page footer ignores its row 5: it
// stays at the paper's end, 1123 less the 10 mm margin (37.8) less its height of 40, cut to 1045.
TEST(PdfCollector, RecordsEachKindAtItsPlaceOnThePage) {
  TQuickRep rep;
  rep.Page.TopMargin = 100 / kPxPerMm;   // the detail band's top is 100
  rep.Page.RightMargin = 494 / kPxPerMm;  // the detail band is 300 wide
  rep.Page.BottomMargin = 10;
  TQRBand* detail = rep.AddBand(rbDetail);
  detail->SetHeight(20);
  TQRBand* footer = rep.AddBand(rbPageFooter);
  footer->SetHeight(40);
  // The table's numbers rest on this top and width, so the test stops here when the band layout
  // itself differs.
  ASSERT_DOUBLE_EQ(detail->Top(), 100);
  ASSERT_DOUBLE_EQ(detail->Width(), 300);

  auto* label = new TQRLabel(detail);
  label->SetBounds(5, 2, 50, 16);
  auto* memo = new TQRMemo(detail);
  auto* hline = new TQRShape(detail);
  hline->Shape = qrsHorLine;
  auto* vline = new TQRShape(detail);
  vline->Shape = qrsVertLine;
  auto* circle = new TQRShape(detail);
  circle->Shape = qrsCircle;
  auto* image = new TQRImage(detail);
  auto* field = new FieldText(detail);
  auto* footLabel = new TQRLabel(footer);

  struct Case {
    const char* name;
    TQRPrintable* control;
    TQRBand* band;
    int row, column;
    double spacing;
    bool recorded;
    int kind, left, top;
  } cases[] = {
      {"label row 3", label, detail, 3, 0, 0, true, 1, 5, 162},
      {"memo", memo, detail, 0, 0, 0, true, 2, 0, 100},
      {"horizontal line", hline, detail, 0, 0, 0, true, 3, 0, 100},
      {"vertical line", vline, detail, 0, 0, 0, true, 4, 0, 100},
      {"circle as rectangle", circle, detail, 0, 0, 0, true, 5, 0, 100},
      {"picture", image, detail, 0, 0, 0, true, 6, 0, 100},
      {"column 2, spacing 8", memo, detail, 0, 2, 8, true, 2, 616, 100},
      {"page footer", footLabel, footer, 5, 0, 0, true, 1, 0, 1045},
      {"unrecorded kind", field, detail, 0, 0, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRepPdfCollector col;
    // The spacing is passed before the column, the reverse of their order in the table. A fresh
    // collector for each case makes back() below the one item just added.
    EXPECT_EQ(col.AddPrintable(0, c.control, c.band, c.row, c.spacing, c.column), c.recorded);
    if (!c.recorded) {
      // A control that is refused must not open a page either, or the PDF would gain an empty one.
      EXPECT_TRUE(col.Pages().empty());
      continue;
    }
    ASSERT_EQ(col.Pages().size(), 1u);
    const typQRepPDFData& item = col.Pages()[0].back();
    EXPECT_EQ(item.Kind, c.kind);
    EXPECT_EQ(item.Left, c.left);
    EXPECT_EQ(item.Top, c.top);
    EXPECT_EQ(item.Right - item.Left, static_cast<int>(c.control->Width()));
  }
}

// Family names in full-width letters and the spelling "Mincyo" must both end in the writer's own
// face name, and a family it does not carry ends in the proportional Gothic. The size is scaled by
// the zoom: 9 points are 12 pixels at 96 dpi, and 60 percent of that is 7.2, negative as a
// character height. Blanks and empty lines at the end of a text are dropped.
TEST(PdfCollector, FacesSizesAndTexts) {
  Sheet s;
  s.col.SetZoom(60);
  auto* bold = s.Label(0, 0, 100, 20, "見出し  \n\n");
  bold->EditFont() = TQRFont(QStringLiteral("ＭＳ Ｐ明朝"), 9);
  bold->EditFont().Bold = true;
  auto* italic = s.Label(0, 30, 100, 20, "x");
  italic->EditFont().Name = QStringLiteral("Arial");
  italic->EditFont().Italic = true;
  auto* memo = new TQRMemo(s.band);
  memo->Lines = {"一行目", "二行目 ", ""};
  memo->EditFont().Name = QStringLiteral("MS-PMincyo");
  memo->EditFont().Bold = true;
  memo->EditFont().Italic = true;
  s.Record(2);
  ASSERT_EQ(s.col.Pages().size(), 3u);  // pages 0 and 1 exist, empty
  const auto& items = s.col.Pages()[2];
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Face, "MS-PMincho,Bold");
  EXPECT_DOUBLE_EQ(items[0].FontSize, -12 * 60 / 100.0);
  EXPECT_EQ(items[0].Text, "見出し");
  EXPECT_EQ(items[1].Face, "MS-PGothic,Italic");
  EXPECT_EQ(items[2].Face, "MS-PMincho,BoldItalic");
  EXPECT_EQ(items[2].Text, "一行目\n二行目");
}

// A row fits only while its bottom stays above the footer's top. With 12.7 mm margins the rows
// start at 48, so row 49 ends at 48 + 50 * 20 = 1048, above the footer at about 1051, and row 50
// ends below it.
TEST(PdfCollector, IsPageFullIsStrictAtTheFooter) {
  TQuickRep rep;
  rep.Page.TopMargin = rep.Page.BottomMargin = 12.7;
  TQRBand* detail = rep.AddBand(rbDetail);
  detail->SetHeight(20);
  TQRBand* footer = rep.AddBand(rbPageFooter);
  footer->SetHeight(24);
  // Rows start at 48; the footer's top is at 1123 - 48.02 - 24.
  EXPECT_FALSE(QRepPdfCollector::IsPageFull(rep, *detail, 49, footer));  // bottom 1048
  EXPECT_TRUE(QRepPdfCollector::IsPageFull(rep, *detail, 50, footer));   // bottom 1068
  // A row whose bottom reaches the footer's top exactly does not fit.
  rep.Page.BottomMargin = 0;
  // With no bottom margin the footer's top is 1123 - 24 = 1099. This height makes row 0 end just
  // there, and one unit less lets it fit.
  detail->SetHeight(1123 - 24 - 48);
  EXPECT_TRUE(QRepPdfCollector::IsPageFull(rep, *detail, 0, footer));
  detail->SetHeight(1123 - 24 - 48 - 1);
  EXPECT_FALSE(QRepPdfCollector::IsPageFull(rep, *detail, 0, footer));
  // The flag picks the axis: true scales by the page height over 297 mm, false by the width over
  // 210 mm, so 4 mm across are about 15.1 units.
  EXPECT_NEAR(QRepPdfCollector::ToReportUnits(rep, 297, true), 1123, 1e-9);
  EXPECT_NEAR(QRepPdfCollector::ToReportUnits(rep, 4, false), 794 * 4 / 210.0, 1e-9);
}

TEST(PdfCollector, PaperCodesGivePdfPageSizes) {
  struct Case {
    int paper, orientation;
    double w, h;
  } cases[] = {{kQRPaperA3, 0, 841.89, 1190.55}, {kQRPaperA3, 1, 1190.55, 841.89},
               {kQRPaperA4, 0, 595.28, 841.89}, {kQRPaperB4, 0, 728.50, 1031.81},
               {kQRPaperB5, 0, 515.91, 728.50}, {kQRPaperB5, 1, 728.50, 515.91},
               {kQRPaperLetter, 0, 595.28, 841.89}, {7, 0, 595.28, 841.89},
               {kQRPaperCustom, 0, 595.28, 841.89}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
    QRepPdfCollector col;
    col.SetPaper(static_cast<std::uint8_t>(c.paper), static_cast<std::uint8_t>(c.orientation), 0, 0);
    const QString path = dir.filePath("paper.pdf");
    ASSERT_TRUE(WriteReportPdf(col, path));
    EXPECT_TRUE(pdftest::QpdfCheck(path));
    EXPECT_EQ(pdftest::PageCount(path), 1);
    const QSizeF size = pdftest::PageSize(path);
    EXPECT_NEAR(size.width(), c.w, 0.01);
    EXPECT_NEAR(size.height(), c.h, 0.01);
  }
}

// Writes five families in four styles and reads the texts back from the file. The running number
// makes the 20 texts distinct, so a failure names the family and style that lost its characters.
TEST(PdfCollector, TextSurvivesInEveryFaceAndStyle) {
  Sheet s;
  const QString families[] = {"ＭＳ 明朝", "ＭＳ ゴシック", "ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "Arial"};
  QStringList expected;
  int i = 0;
  for (const QString& family : families) {
    // Bit 0 of style is bold and bit 1 italic, so 0 to 3 run through plain, bold, italic and both.
    for (int style = 0; style < 4; ++style, ++i) {
      const QString text = QString("在庫品%1番").arg(i, 2, 10, QLatin1Char('0'));
      auto* l = s.Label(0, i * 30, 300, 20, text);
      l->EditFont().Name = family;
      l->EditFont().Bold = style & 1;
      l->EditFont().Italic = style & 2;
      expected << text;
    }
  }
  // U+1F4E6 lies past U+FFFF and in no face installed here but a fallback
  // one at most.
  s.Label(400, 0, 300, 20, QString::fromUtf8("在庫\xF0\x9F\x93\xA6数量"));
  // The outcome depends on the fonts of the machine running the test, so the expectation is worked
  // out from the same fallback lookup. Without a face for the character, it counts as one
  // unwritable character, although QString holds it as two code units, and 〓 stands in its place.
  const bool boxHeld = kv::FallbackPrintFace(kv::PrintFaceOf("MS-PGothic"), 0x1F4E6).IsValid();
  QTemporaryDir dir;
  const QString path = dir.filePath("faces.pdf");
  s.Record();
  PdfWriteReport report;
  ASSERT_TRUE(WriteReportPdf(s.col, path, &report));
  ASSERT_TRUE(pdftest::QpdfCheck(path));
  EXPECT_EQ(report.unwritable, boxHeld ? 0 : 1);
  QStringList lines;
  for (const QString& line : pdftest::Text(path).split('\n')) {
    // Labels at the same height can share a line of the extracted text, as the first one and the
    // box label at y 0 do. Splitting at runs of two or more blanks separates them again.
    for (const QString& part : line.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts)) lines << part.trimmed();
  }
  for (const QString& text : expected) EXPECT_TRUE(lines.contains(text)) << text.toStdString();
  EXPECT_TRUE(lines.contains(boxHeld ? QString::fromUtf8("在庫\xF0\x9F\x93\xA6数量") : QString("在庫〓数量")));
  // Each house face is embedded as its TrueType face; nothing is left to
  // the viewer's substitution.
  const QString fonts = pdftest::Fonts(path);
  for (const char* face : {"IPAMincho", "IPAGothic", "IPAPMincho", "IPAPGothic"}) {
    // The plus sign ends the tag that PDF puts before the name of a subset font. The three yes
    // columns stand for embedded, subset and mapped back to Unicode; without that last one the
    // text could not be searched or copied.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QString("\\+%1\\s+CID TrueType\\s+Identity-H\\s+yes yes yes").arg(face))))
        << face << "\n" << fonts.toStdString();
  }
  EXPECT_FALSE(fonts.contains(QRegularExpression("\\s(no|yes)\\s+(no|yes)\\s+no\\s"))) << fonts.toStdString();
  EXPECT_FALSE(fonts.contains(QRegularExpression("\\sno\\s+(no|yes)\\s+(no|yes)\\s"))) << fonts.toStdString();
}

// Text too wide for its label is squeezed into the box, label texts with a line break keep both
// lines, and a memo wraps within its width. The extracted text shows that the characters are
// there, the rendering that they stay inside their boxes.
TEST(PdfCollector, LongAndWrappedTextIsNeverDropped) {
  Sheet s;
  // Report units equal to points make the box easy to find in a rendering.
  s.col.SetReportSize(595.2756, 841.8898);
  // Thirty full-width characters at height 10 would run about 300 units, three times the label's
  // width of 100.
  const QString name = QString("特選国産杉材使用収納家具用引出部品").repeated(2).left(30);
  auto* wide = s.Label(100, 100, 100, 20, name);
  wide->EditFont().SetHeight(-10);
  s.Label(100, 200, 200, 40, "上段の見出し\n下段の見出し");
  auto* memo = new TQRMemo(s.band);
  memo->SetBounds(100, 300, 60, 60);
  memo->Lines = {"折り返しの必要な長い説明文です"};
  s.Record();
  QTemporaryDir dir;
  const QString path = dir.filePath("long.pdf");
  ASSERT_TRUE(WriteReportPdf(s.col, path));
  const QString text = pdftest::Text(path);
  EXPECT_TRUE(text.contains(name.left(8))) << text.toStdString();
  EXPECT_TRUE(text.contains("上段の見出し"));
  EXPECT_TRUE(text.contains("下段の見出し"));
  // The memo's sentence is looked up in two pieces because wrapping at 60 units breaks it into
  // lines, and a search for the whole would fail at a break.
  EXPECT_TRUE(text.contains("折り返し"));
  EXPECT_TRUE(text.contains("説明文です"));

  // 300 dpi: the wide name leaves ink only inside its 100 pt box.
  const QImage page = pdftest::Render(path, 1, 300);
  // Pixels per point: the box from 100 to 200 pt spans about 417 to 833 pixels. The strip cut out
  // next runs from 95 to 125 pt, so it holds this label and no other control, and starting it at x
  // 0 keeps the ink's x values those of the page.
  const double k = 300 / 72.0;
  const QRect band(0, static_cast<int>(95 * k), page.width(), static_cast<int>(30 * k));
  const QRect ink = pdftest::InkBox(page.copy(band));
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 100 * k - 2);
  EXPECT_LE(ink.right(), 200 * k + 2);
  // Without a lower bound, a text shrunk far too small or cut short would pass the two edge checks
  // as well.
  EXPECT_GT(ink.width(), 90 * k);
  // The memo is cut at its bottom.
  const QRect memoInk = pdftest::InkBox(page.copy(QRect(0, static_cast<int>(290 * k), page.width(), static_cast<int>(100 * k))));
  // The strip starts at 290 pt, so that offset is added back before comparing with the memo's
  // lower edge at 300 + 60 = 360 pt.
  EXPECT_LE(memoInk.bottom() + static_cast<int>(290 * k), 360 * k + 2);
}

// A picture larger than its control is neither scaled nor clipped: 200 x 100 pixels in a 50 x 30
// box reach from 125 to 325 across and from 165 to 265 down. With report units equal to points and
// rendering at 72 dpi, one unit is one pixel.
TEST(PdfCollector, PicturesAreCentredAndTransparencyTurnsWhite) {
  Sheet s;
  s.col.SetReportSize(595.2756, 841.8898);
  QImage big(200, 100, QImage::Format_RGB32);
  big.fill(Qt::black);
  auto* over = new TQRImage(s.band);
  over->SetBounds(200, 200, 50, 30);
  over->Picture = big;
  QImage half(120, 120, QImage::Format_ARGB32);
  // Qt::transparent is black with alpha 0, so a writer that merely dropped the alpha channel would
  // print this half black, and the check on the right half would catch it.
  half.fill(Qt::transparent);
  QPainter(&half).fillRect(0, 0, 60, 120, QColor(0, 0, 0, 255));
  auto* alpha = new TQRImage(s.band);
  alpha->SetBounds(100, 500, 120, 120);
  alpha->Picture = half;
  s.Record();
  QTemporaryDir dir;
  const QString path = dir.filePath("pictures.pdf");
  ASSERT_TRUE(WriteReportPdf(s.col, path));
  const QImage page = pdftest::Render(path, 1, 72);
  // Only the upper 400 rows are searched, which keeps the second picture, starting at 500, out of
  // the measured ink.
  const QRect ink = pdftest::InkBox(page.copy(0, 0, page.width(), 400));
  // Rectangle centre (225, 215); the picture overhangs equally around it.
  EXPECT_NEAR(ink.center().x(), 225, 1.5);
  EXPECT_NEAR(ink.center().y(), 215, 1.5);
  EXPECT_NEAR(ink.width(), 200, 2);
  EXPECT_NEAR(ink.height(), 100, 2);
  EXPECT_GT(qGray(page.pixel(190, 560)), 240);  // transparent half
  EXPECT_LT(qGray(page.pixel(130, 560)), 60);   // opaque half
}

// Writing must leave the record as it was and put nothing into the file that differs from one
// write to the next, such as a random ID; the byte comparison of two writes shows both.
TEST(PdfCollector, WritingIsRepeatableAndEmptyRecordsGiveOnePage) {
  Sheet s;
  s.Label(10, 10, 200, 20, "合計");
  auto* line = new TQRShape(s.band);
  line->Shape = qrsHorLine;
  line->SetBounds(10, 40, 200, 5);
  auto* pic = new TQRImage(s.band);
  pic->SetBounds(10, 60, 40, 40);
  pic->Picture = QImage(20, 20, QImage::Format_RGB32);
  pic->Picture.fill(Qt::red);
  s.Record(1);
  QTemporaryDir dir;
  ASSERT_TRUE(WriteReportPdf(s.col, dir.filePath("a.pdf")));
  ASSERT_TRUE(WriteReportPdf(s.col, dir.filePath("b.pdf")));
  QFile a(dir.filePath("a.pdf")), b(dir.filePath("b.pdf"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  // The items went to page index 1, so the untouched page 0 before it is written as an empty page
  // and the count is 2.
  EXPECT_EQ(pdftest::PageCount(dir.filePath("a.pdf")), 2);

  QRepPdfCollector empty;
  empty.SetPaper(kQRPaperB5, 0, 0, 0);
  ASSERT_TRUE(WriteReportPdf(empty, dir.filePath("empty.pdf")));
  EXPECT_EQ(pdftest::PageCount(dir.filePath("empty.pdf")), 1);
  EXPECT_NEAR(pdftest::PageSize(dir.filePath("empty.pdf")).width(), 515.91, 0.01);
}

// Covers where a save may leave traces: none for a missing folder, one file under a Japanese name,
// and after a failed save the earlier file with its bytes unchanged.
TEST(PdfCollector, SavesOnlyWhereAsked) {
  Sheet s;
  s.Label(10, 10, 200, 20, "出力");
  s.Record();
  QTemporaryDir dir;

  // A folder that does not exist: false, and nothing is created.
  const QString missing = dir.filePath("no-such-folder/out.pdf");
  EXPECT_FALSE(WriteReportPdf(s.col, missing));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("no-such-folder")));

  // A Japanese folder name is used as it stands.
  ASSERT_TRUE(QDir(dir.path()).mkdir("帳票出力"));
  const QString japanese = dir.filePath("帳票出力/在庫一覧.pdf");
  ASSERT_TRUE(WriteReportPdf(s.col, japanese));
  EXPECT_TRUE(pdftest::QpdfCheck(japanese));
  EXPECT_EQ(QDir(dir.filePath("帳票出力")).entryList(QDir::Files), QStringList{"在庫一覧.pdf"});

  // A save that fails while writing leaves the earlier file as it was.
  QFile before(japanese);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray original = before.readAll();
  before.close();
  // Makes the second document larger than the first, so that it cannot be written within the limit
  // of half the first file's size set below.
  for (int i = 0; i < 40; ++i) s.Label(10, 40 + i * 20, 500, 20, QString("追加の行%1").arg(i));
  s.Record();
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it lets
  // the write fail with an error that the saving code can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = static_cast<rlim_t>(original.size() / 2);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = WriteReportPdf(s.col, japanese);
  // The limit holds for the whole process, so it is lifted before the checks; the later tests
  // write files too. The handler goes back after it, so that no write meets the small limit with
  // the signal active.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  QFile after(japanese);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), original);
  // The folder listing also shows that the failed save left no temporary file behind.
  EXPECT_EQ(QDir(dir.filePath("帳票出力")).entryList(QDir::Files), QStringList{"在庫一覧.pdf"});
}

// Drives the writer directly, without a collector: Open, NewPage and the report size come before
// the texts, Save last. One face name is unknown and the other a variant spelling; both texts must
// still be readable from the file, so a substitute face has to carry them.
TEST(PdfCollector, UnknownFaceStillGivesAValidFile) {
  PdfWriter w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.NewPage(3, 0, 0, 0));
  w.SetReportSize(794, 1123);
  w.DrawText({10, 10, 300, 30}, "NoSuchFace,Bold", -12, 0, 1, QString("代替書体").toStdString(), 0);
  w.DrawText({10, 40, 300, 60}, "MS-Mincyo", -12, 0, 1, QString("明朝代替").toStdString(), 0);
  QTemporaryDir dir;
  const QString path = dir.filePath("unknown.pdf");
  ASSERT_TRUE(w.Save(path));
  EXPECT_TRUE(pdftest::QpdfCheck(path));
  const QString text = pdftest::Text(path);
  EXPECT_TRUE(text.contains("代替書体"));
  EXPECT_TRUE(text.contains("明朝代替"));
}

}  // namespace

namespace {

// How a PDF write ends for the user: a lossy write is never a plain success,
// a missing face is named, a clean write says nothing.
TEST(PdfCollector, TheWriteResultTellsWhatWasLostOrMissing) {
  struct Case {
    bool saved;
    int unwritable;
    QStringList missing;
    int icon;  // -1: no message
    QStringList says;
  } cases[] = {
      {true, 0, {}, -1, {}},
      {true, 3, {}, kv::kIconWarning, {"PDFファイル[out.pdf]を保存しました。", "3文字は「〓」で出力しました。"}},
      {false, 0, {}, kv::kIconError, {"PDFファイル[out.pdf]の保存に失敗しました。"}},
      {false, 0, {"IPAGothic", "IPAMincho"}, kv::kIconError,
       {"PDFファイル[out.pdf]の保存に失敗しました。", "IPAGothic、IPAMincho", "fonts-ipafont-gothic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved << " " << c.unwritable << " " << c.missing.join(',').toStdString());
    std::vector<kv::MessageRequest> told;
    // Takes the place of the message window for this scope, so no dialog waits for a click. It is
    // declared after told, which its lambda refers to, and so is destroyed before it.
    kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
      told.push_back(r);
      return 0;
    });
    PdfWriteReport report;
    report.unwritable = c.unwritable;
    report.missingFamilies = c.missing;
    kv::ShowPdfWriteResult(nullptr, "out.pdf", c.saved, report);
    // Silence is checked as strictly as a message: a clean write must not call the presenter at
    // all.
    if (c.icon < 0) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].icon, c.icon);
    for (const QString& part : c.says) EXPECT_TRUE(told[0].text.contains(part)) << told[0].text.toStdString();
  }
}

}  // namespace
