#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QRadioButton>

#include <cmath>
#include <memory>

#include "BitBtn2.h"
#include "FileChooser.h"
#include "InventoryListPrintFrm.h"
#include "ListPrintTestSupport.h"
#include "ListReportForm.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "PdfTools.h"
#include "PreviewSheets.h"
#include "PreviewWindow.h"
#include "PrintText.h"
#include "Yxqreppdf.h"
#include "RegistrySettings.h"
#include "SystemInfo.h"
#include "ProjectSection.h"
#include "StockListPrintFrm.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "yxMsgFrm.h"

namespace {

// Three landscape A4 pages of 31 rows: 75 items, three columns, one caption
// too long for its column.
class ListPrintOutputTest : public kvtest::ListPrintFixture {
 protected:
  void SetUp() override {
    kvtest::ListPrintFixture::SetUp();
    std::vector<StockRecord> items;
    for (int i = 0; i < 75; ++i)
      items.push_back(Item(QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), 1234.5));
    ShowItems(items);
    StockListItems[7].displayName = QStringLiteral("商品の正式名称");
    KVRegAnken reg(kv::CurrentProjectKeyName());
    reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("品番"), QStringLiteral("1,85"));
    reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品名"), QStringLiteral("1,64"));
    reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("在庫数"), QStringLiteral("1,80"));
  }
  void TearDown() override {
    LoadStockListItems(true);
    kvtest::ListPrintFixture::TearDown();
  }

  QString Path(const char* name) const { return tmp_.filePath(QString::fromLatin1(name)); }

  // Print (through a preview that writes a PDF as the printer would) and PDF
  // output of the same dialog.
  void PrintBoth(kv::ListPrintDialogBase& dialog, const QString& printed, const QString& written) {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printed);
      report.PrintTo(printer);
    });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest& request) {
      EXPECT_EQ(request.filter, QStringLiteral("PDFファイル(*.pdf)"));
      EXPECT_EQ(request.defaultSuffix, QStringLiteral("pdf"));
      return written;
    });
    dialog.RunPrint(false);
    dialog.RunPrint(true);
  }

  // Answers every message Yes and keeps its text in messages_ while the
  // returned scope lives.
  std::unique_ptr<kv::ScopedMessagePresenter> RecordMessages() {
    return std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      messages_.push_back(r.text);
      return kv::kAnswerYes;
    });
  }
  std::vector<QString> messages_;

  // Every word of the PDF stands in the box of the same word on the paper
  // print (words are matched by page and text, nearest box first: the two
  // files need not list them in the same order).
  static void ExpectSameWordBoxes(const QString& printed, const QString& written) {
    std::vector<pdftest::Word> paper = pdftest::Words(printed);
    const std::vector<pdftest::Word> pdf = pdftest::Words(written);
    ASSERT_GT(pdf.size(), 10u);
    ASSERT_EQ(paper.size(), pdf.size());
    for (const pdftest::Word& word : pdf) {
      SCOPED_TRACE(word.text.toStdString());
      auto distance = [&](const pdftest::Word& w) {
        return std::fabs(w.box.left() - word.box.left()) + std::fabs(w.box.right() - word.box.right()) +
               std::fabs(w.box.center().y() - word.box.center().y());
      };
      auto best = paper.end();
      for (auto it = paper.begin(); it != paper.end(); ++it)
        if (it->page == word.page && it->text == word.text && (best == paper.end() || distance(*it) < distance(*best)))
          best = it;
      ASSERT_NE(best, paper.end()) << "not on paper";
      EXPECT_NEAR(best->box.left(), word.box.left(), 0.5);
      EXPECT_NEAR(best->box.right(), word.box.right(), 0.5);
      EXPECT_NEAR(best->box.center().y(), word.box.center().y(), 1.0);
      paper.erase(best);
    }
  }
};

TEST_F(ListPrintOutputTest, StockListOnPaperAndInPdfHasTheSamePagesAndTexts) {
  kv::ScopedListPrintDate date(QDate(2025, 1, 9));
  TStockListPrintForm dialog;
  dialog.show();
  dialog.DayRGroup()->SetItemIndex(0);
  const QString printed = Path("printed.pdf");
  const QString written = Path("written.pdf");
  PrintBoth(dialog, printed, written);

  ASSERT_TRUE(QFile::exists(printed));
  ASSERT_TRUE(QFile::exists(written));
  EXPECT_EQ(pdftest::PageCount(written), 3);
  EXPECT_EQ(pdftest::PageCount(printed), pdftest::PageCount(written));
  QString fonts;
  EXPECT_TRUE(pdftest::AllFacesEmbedded(written, &fonts)) << fonts.toStdString();
  const QSizeF size = pdftest::PageSize(written);
  EXPECT_NEAR(size.width(), 841.89, 0.5);
  EXPECT_NEAR(size.height(), 595.28, 0.5);

  for (const QString& pdf : {written, printed}) {
    const QString all = pdftest::Text(pdf);
    EXPECT_TRUE(all.contains(QStringLiteral("在庫一覧表"))) << pdf.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("1,234.5"))) << pdf.toStdString();
    const QString second = pdftest::Text(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("(2/3)"))) << pdf.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("(2/0)"))) << pdf.toStdString();
  }
  EXPECT_TRUE(pdftest::Text(written, 3).contains(QStringLiteral("A074")));
  const QString first = pdftest::Text(written, 1);
  EXPECT_TRUE(first.contains(QStringLiteral("2025/1/9")));
  EXPECT_TRUE(first.contains(QStringLiteral("品番")));
  // The long caption stands whole in its frame, smaller.
  EXPECT_TRUE(first.contains(QStringLiteral("商品の正式名称")));
  // The last row of page 1 is the 31st item; page 2 starts with the 32nd.
  EXPECT_TRUE(first.contains(QStringLiteral("A030")));
  EXPECT_FALSE(first.contains(QStringLiteral("A031")));
  EXPECT_TRUE(pdftest::Text(written, 2).contains(QStringLiteral("A031")));

  // What the user sees: a narrow table centred on a landscape page, its
  // rows between the headers and the footer.
  for (const QString& pdf : {written, printed}) {
    const QImage page = pdftest::Render(pdf, 1, 96);
    ASSERT_EQ(page.size(), QSize(1123, 794)) << pdf.toStdString();
    const QRect ink = pdftest::InkBox(page.copy(0, 100, page.width(), 600));
    ASSERT_FALSE(ink.isNull());
    // 85 + 60 + 80 = 225 wide in the 1027-wide band from x = 48: 449 to 674.
    EXPECT_NEAR(ink.left(), 449, 3) << pdf.toStdString();
    EXPECT_NEAR(ink.right(), 674, 3) << pdf.toStdString();
  }
}

// Paper and PDF lay text out through the same measuring: every word stands
// in the same box on both, so both break, cut and centre in the same places.
TEST_F(ListPrintOutputTest, PaperAndPdfPutEveryTextInTheSameBox) {
  std::vector<StockRecord> items;
  items.push_back(Item(QStringLiteral("BP-0001"), QStringLiteral("特選国産杉材使用収納家具用引出部品"), 1280000));
  items.push_back(Item(QStringLiteral("W-12"), QStringLiteral("Wide WWW mmm iii"), 12.5));
  ShowItems(items);
  TStockListPrintForm dialog;
  dialog.show();
  const QString printed = Path("printed.pdf");
  const QString written = Path("written.pdf");
  PrintBoth(dialog, printed, written);
  ExpectSameWordBoxes(printed, written);
}

// The stock list at the columns' default widths (ticked without a width of
// their own) with the widest figures a project holds: every figure, date
// and goods ID comes back whole from the paper print and the PDF, a price
// of 9,999,999,999,999 too, its column given the width it needs from the
// paper's room (自動縮小). Kept at its widths (行わない) that price fits no
// size: it prints as "#", never cut, once the dialog has named its column.
TEST_F(ListPrintOutputTest, DefaultWidthsPrintTheWidestFiguresWholeOnPaperAndInPdf) {
  auto item = [](const char* goodsTurn, const char* goodsId, double stock, double cost, double price,
                 const char* bought, const char* first) {
    StockRecord r = Item(QString::fromUtf8(goodsTurn), QStringLiteral("コピー用紙"), stock);
    r.商品ID = QString::fromUtf8(goodsId);
    r.原価 = cost;
    r.販売価格 = price;
    r.仕入日 = QString::fromUtf8(bought);
    r.初回仕入日 = QString::fromUtf8(first);
    return r;
  };
  ShowItems({item("BP-0001", "4901234567894", 200, 1280000, 999999999, "2025/12/31", "2024/01/01"),
             item("BP-0002", "4512345678906", 12460.5, 1234.56, 9999999999999, "2025/01/01", "2025/01/01")});
  KVRegAnken reg(kv::CurrentProjectKeyName());
  for (const char* key : {"品番", "商品ID", "商品名", "在庫数", "原価", "在庫金額", "販売価格", "仕入日", "初回仕入日"})
    reg.WriteString(QStringLiteral("SPRINTITEMS"), QString::fromUtf8(key), QStringLiteral("1"));
  TStockListPrintForm dialog;
  dialog.show();
  const auto recorded = RecordMessages();
  const QString price = QStringLiteral("9,999,999,999,999");
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    dialog.GridWidthRGroup()->SetItemIndex(mode);
    messages_.clear();
    const QString printed = Path(mode ? "figures-printed.pdf" : "kept-printed.pdf");
    const QString written = Path(mode ? "figures-written.pdf" : "kept-written.pdf");
    PrintBoth(dialog, printed, written);
    for (const QString& pdf : {written, printed}) {
      const QString text = pdftest::Text(pdf);
      const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
      for (const char* figure : {"1,280,000", "256,000,000", "999,999,999", "1,234.56", "15,383,234.88", "12,460.5",
                                 "2025/12/31", "2024/01/01", "2025/01/01", "4901234567894", "4512345678906"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(figure))) << figure << " in " << pdf.toStdString() << "\n"
                                                               << text.toStdString();
      if (mode) {
        EXPECT_TRUE(words.contains(price)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
      } else {
        // Hashes, and no part of it.
        EXPECT_TRUE(text.contains(QStringLiteral("#####"))) << pdf.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("9,999,999,9"))) << pdf.toStdString();
      }
    }
    const QString told = QStringLiteral("印刷幅が足りない列(販売価格)は、一部の値が縮小・省略されて印刷されます。\n印刷を続けますか？");
    EXPECT_EQ(messages_, mode ? std::vector<QString>{} : (std::vector<QString>{told, told}));
    // Both shrink the same figures to the same sizes.
    ExpectSameWordBoxes(printed, written);
  }
}

// A table kept at its widths (行わない) wider than the paper: the columns
// from the first that does not fit whole inside the printable band are not
// printed, and each run asks once before it prints or writes; いいえ ends
// it with nothing previewed or written, はい goes on and notes the columns
// in the session log. Nothing is cut at the paper's edge ("1,767" as
// "1,7"), on paper and in the PDF alike.
TEST_F(ListPrintOutputTest, ColumnsBeyondThePaperAreLeftOutAndTold) {
  StockRecord item = Item(QStringLiteral("W-0001"), QStringLiteral("用紙"), 720);
  item.原価 = 1000000;
  item.販売価格 = 1767;
  item.商品説明 = QStringLiteral("A4");
  ShowItems({item});
  KVRegAnken reg(kv::CurrentProjectKeyName());
  // 品番 85, 商品名 64, 商品説明 600, 在庫数 80, 原価 150: 979 of the band's
  // 1,027 across A4; 販売価格 would end 102 beyond it.
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品説明"), QStringLiteral("1,600"));
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("原価"), QStringLiteral("1,150"));
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("販売価格"), QStringLiteral("1,150"));
  TStockListPrintForm dialog;
  dialog.show();
  dialog.GridWidthRGroup()->SetItemIndex(0);
  ASSERT_TRUE(CreateSessionLogPath());
  const QString told = QStringLiteral("用紙の幅に収まらない列(販売価格)は印刷されません。\n印刷を続けますか？");
  {
    std::vector<QString> declined;
    kv::ScopedMessagePresenter no([&](const kv::MessageRequest& r) {
      declined.push_back(r.text);
      EXPECT_EQ(r.buttons, kv::MessageButtons::YesNo);
      return kv::kAnswerNo;
    });
    int previews = 0, asked = 0;
    kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++previews; });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++asked;
      return Path("declined.pdf");
    });
    dialog.StockListPrintBtn()->click();
    dialog.StockListPDFBtn()->click();
    EXPECT_EQ(declined, (std::vector<QString>{told, told}));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(Path("declined.pdf")));
    EXPECT_FALSE(ReadSessionLog().contains(QStringLiteral("印刷されない列"))) << ReadSessionLog().toStdString();
  }
  const auto presenter = RecordMessages();
  const QString printed = Path("wide-printed.pdf");
  const QString written = Path("wide-written.pdf");
  PrintBoth(dialog, printed, written);

  EXPECT_EQ(messages_, (std::vector<QString>{told, told})) << "once for the print, once for the PDF";
  EXPECT_EQ(ReadSessionLog().count(QStringLiteral("印刷されない列: 販売価格")), 2) << ReadSessionLog().toStdString();
  EXPECT_TRUE(DeleteSessionLog());
  SessionLogPath.clear();

  for (const QString& pdf : {written, printed}) {
    SCOPED_TRACE(pdf.toStdString());
    const QString text = pdftest::Text(pdf);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const char* shown : {"W-0001", "用紙", "A4", "720", "1,000,000", "原価"})
      EXPECT_TRUE(words.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("販売価格"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1,7"))) << text.toStdString();
    // Every word inside the band: 12.7 mm of margin on the right.
    const double bandRight = pdftest::PageSize(pdf).width() - 12.7 * 72 / 25.4;
    for (const pdftest::Word& word : pdftest::Words(pdf))
      EXPECT_LE(word.box.right(), bandRight + 0.5) << word.text.toStdString();
  }
}

// Kept at its widths (行わない) with a first column wider than the paper, a
// table would hold no column: a page of its title and "(1/1)" alone. Neither
// the print nor the PDF runs; each says which column is too wide, nothing is
// previewed and no file is asked for or written.
TEST_F(ListPrintOutputTest, ATableWhoseFirstColumnIsWiderThanThePaperIsNotPrinted) {
  KVRegAnken reg(kv::CurrentProjectKeyName());
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("品番"), QStringLiteral("1,750"));
  TStockListPrintForm dialog;
  dialog.show();
  dialog.PrintDirRGroup()->SetItemIndex(0);  // portrait: a band of 698
  dialog.GridWidthRGroup()->SetItemIndex(0);
  const auto presenter = RecordMessages();
  int previews = 0, asked = 0;
  const QString written = Path("blank.pdf");
  {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++previews; });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++asked;
      return written;
    });
    dialog.RunPrint(false);
    dialog.RunPrint(true);
  }
  const QString told = QStringLiteral(
      "列(品番)の印刷幅が用紙の幅より広いため、印刷できません。\n"
      "印刷幅を狭くするか、用紙サイズ、印刷方向または表の幅調整を変更してください。");
  EXPECT_EQ(messages_, (std::vector<QString>{told, told}));
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(QFile::exists(written));
  EXPECT_TRUE(dialog.StockListPrintBtn()->isEnabled());

  // A second column that fits does not help: the first is still too wide.
  // Across, the band holds it: the table prints.
  messages_.clear();
  dialog.PrintDirRGroup()->SetItemIndex(1);
  {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++previews; });
    dialog.RunPrint(false);
  }
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
}

TEST_F(ListPrintOutputTest, TheSelectedRangePrintsOnlyTheSelectedRows) {
  TStockListPrintForm dialog;
  dialog.show();
  dialog.SelDataRBtn()->setChecked(true);
  grid_->SetSelection(TGridRect{0, 5, 1, 7});
  const QString written = Path("selection.pdf");
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return written; });
  dialog.RunPrint(true);
  const QString text = pdftest::Text(written);
  EXPECT_EQ(pdftest::PageCount(written), 1);
  for (const char* shown : {"A003", "A004", "A005"}) EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown;
  for (const char* hidden : {"A002", "A006", "A000"}) EXPECT_FALSE(text.contains(QString::fromLatin1(hidden))) << hidden;
}

TEST_F(ListPrintOutputTest, PdfFailuresAndCancelsAreToldAsTheyHappen) {
  TStockListPrintForm dialog;
  dialog.show();
  const auto presenter = RecordMessages();
  std::vector<QString>& messages = messages_;
  const QString missing = Path("no/such/folder/list.pdf");
  {
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return missing; });
    dialog.RunPrint(true);
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("PDFファイル[%1]の保存に失敗しました。").arg(missing));
  EXPECT_TRUE(dialog.StockListPDFBtn()->isEnabled());

  messages.clear();
  bool asked = false;
  {
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      asked = true;
      EXPECT_FALSE(dialog.StockListPDFBtn()->isEnabled());  // disabled while the run lasts
      return QString();
    });
    dialog.RunPrint(true);
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(dialog.StockListPDFBtn()->isEnabled());
}

// The preview is shown the pages of the run before it, drawn from their
// records: every footer holds the page total, and that run recorded nothing
// for a PDF file. The pages are given back when the preview closes.
TEST_F(ListPrintOutputTest, ThePreviewShowsTheKeptPagesWithThePageTotalInEveryFooter) {
  TStockListPrintForm dialog;
  dialog.show();
  int pages = 0;
  QStringList footers;
  bool recorded = true;
  TQuickRep* previewed = nullptr;
  {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      previewed = &report;
      pages = report.PageCount();
      recorded = !kv::ListPrintEngine().PdfCollector().Pages().empty();
      for (int p = 0; p < pages; ++p) {
        QString footer;
        for (const TQuickRep::PlacedItem& item : report.PageItems(p))
          if (item.control->Kind() == qrkLabel) {
            const QString caption = static_cast<const TQRLabel*>(item.control.get())->Caption;
            if (caption.startsWith(QLatin1Char('('))) footer = caption;
          }
        footers << footer;
      }
    });
    dialog.RunPrint(false);
  }
  ASSERT_EQ(pages, 3);
  EXPECT_EQ(footers, QStringList({QStringLiteral("(1/3)"), QStringLiteral("(2/3)"), QStringLiteral("(3/3)")}));
  EXPECT_FALSE(recorded);
  ASSERT_NE(previewed, nullptr);
  EXPECT_TRUE(previewed->PageItems(0).empty());
  EXPECT_TRUE(kv::ListPrintEngine().PdfCollector().Recording());
}

// Turned upright in the preview, the list is laid out again on the paper:
// counted anew (every footer holds the new total), shown and printed so.
TEST_F(ListPrintOutputTest, AListTurnedInThePreviewIsLaidOutAgainAndPrintedSo) {
  TStockListPrintForm dialog;
  dialog.show();
  const auto messages = RecordMessages();
  const QString printed = Path("turned.pdf");
  int across = 0, upright = 0;
  QStringList footers;
  {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      kvtest::WhenModal([] { return QApplication::activeModalWidget(); },
                        [&] {
                          auto* window = qobject_cast<kv::PreviewWindow*>(QApplication::activeModalWidget());
                          ASSERT_NE(window, nullptr);
                          across = window->Sheets()->PageCount();
                          window->findChild<QAction*>(QStringLiteral("portrait"))->trigger();
                          upright = window->Sheets()->PageCount();
                          EXPECT_GT(window->Sheets()->SheetRect(1).height(), window->Sheets()->SheetRect(1).width());
                          for (int p = 0; p < report.PageCount(); ++p)
                            for (const TQuickRep::PlacedItem& item : report.PageItems(p))
                              if (item.control->Kind() == qrkLabel) {
                                const QString caption = static_cast<const TQRLabel*>(item.control.get())->Caption;
                                if (caption.startsWith(QLatin1Char('('))) footers << caption;
                              }
                          window->Printer().setOutputFormat(QPrinter::PdfFormat);
                          window->Printer().setOutputFileName(printed);
                          kvtest::WhenModal([] { return QApplication::activeModalWidget(); },
                                            [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
                          window->Print();
                        });
      report.PreviewPages();
    });
    dialog.RunPrint(false);
  }
  EXPECT_EQ(across, 3);
  ASSERT_EQ(upright, 2);
  EXPECT_EQ(footers, QStringList({QStringLiteral("(1/2)"), QStringLiteral("(2/2)")}));
  ASSERT_EQ(pdftest::PageCount(printed), 2);
  EXPECT_EQ(pdftest::PageSize(printed), QSizeF(595, 842));
  EXPECT_TRUE(pdftest::Text(printed, 2).contains(QStringLiteral("(2/2)")));
  EXPECT_TRUE(pdftest::Text(printed, 2).contains(QStringLiteral("A074")));
  EXPECT_TRUE(messages_.empty()) << "nothing left out, nothing drawn as 〓";
}

TEST_F(ListPrintOutputTest, NothingTickedRefusesToPrint) {
  KVRegAnken(kv::CurrentProjectKeyName()).EraseSection(QStringLiteral("SPRINTITEMS"));
  TStockListPrintForm dialog;
  dialog.show();
  const auto presenter = RecordMessages();
  std::vector<QString>& messages = messages_;
  bool previewed = false;
  kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { previewed = true; });
  bool asked = false;
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
    asked = true;
    return QString();
  });
  dialog.RunPrint(false);
  dialog.RunPrint(true);
  EXPECT_FALSE(previewed);
  EXPECT_FALSE(asked);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], QStringLiteral("印刷対象の項目は１個以上必要です"));
}

// The PDF run counts its pages before it asks for the file: a picture file
// that cannot be read stops it there, as it stops a print before the
// preview, and no file is asked for or written.
TEST_F(ListPrintOutputTest, AnUnreadablePictureStopsThePdfRunBeforeTheFileIsAskedFor) {
  QDir(ProjectDir()).mkpath(QStringLiteral("IMAGE"));
  QFile broken(ProjectDir() + QStringLiteral("/IMAGE/broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  StockRecord item = Item(QStringLiteral("A001"), QStringLiteral("箱"), 1);
  item.写真１ = QStringLiteral("broken.jpg");
  ShowItems({item});
  KVRegAnken(kv::CurrentProjectKeyName()).WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("写真１"),
                                                       QStringLiteral("1,80"));
  TStockListPrintForm dialog;
  dialog.show();
  const QString written = Path("pictures.pdf");
  bool asked = false;
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
    asked = true;
    return written;
  });
  EXPECT_THROW(dialog.RunPrint(true), kv::ReportError);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(QFile::exists(written));
  EXPECT_TRUE(dialog.StockListPDFBtn()->isEnabled());
}

// ---------------------------------------------------------------- stock-taking list

TEST_F(ListPrintOutputTest, StockTakingListPrintsBlankFramedCountAndCheckCells) {
  TInventoryListPrintForm dialog;
  dialog.show();
  dialog.PrintDirRGroup()->SetItemIndex(0);  // portrait: 7 columns fit unscaled
  dialog.CenteringRGroup()->SetItemIndex(1);  // table from the left margin
  QImage page;
  kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) { page = report.PageImage(0, 96); });
  dialog.RunPrint(false);
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(page.size(), QSize(794, 1123));

  // Columns 85, 85, 75, 128, 75 | 75 実在庫数 | 75 確認 from x = 48; rows
  // of 20 from y = 98.
  const int countLeft = 48 + 85 + 85 + 75 + 128 + 75;
  auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
  for (int row = 0; row < 5; ++row) {
    const int top = 98 + row * 20;
    for (int column = 0; column < 2; ++column) {
      const int left = countLeft + column * 75;
      EXPECT_TRUE(dark(left, top + 10)) << "left frame, row " << row << " column " << column;
      EXPECT_TRUE(dark(left + 37, top)) << "top frame, row " << row << " column " << column;
      for (int y = top + 2; y < top + 18; ++y)
        for (int x = left + 2; x < left + 73; ++x)
          ASSERT_FALSE(dark(x, y)) << "ink inside the blank cell at " << x << "," << y;
    }
    // The stock-quantity cell beside them holds the number.
    bool ink = false;
    for (int y = top + 2; y < top + 18 && !ink; ++y)
      for (int x = countLeft - 73; x < countLeft - 2 && !ink; ++x) ink = dark(x, y);
    EXPECT_TRUE(ink) << "row " << row;
  }
}

// The stock-taking list as a PDF: its faces embedded, and item numbers,
// names and counts copied from it as they are stored, with no notice (every
// character has a face).
TEST_F(ListPrintOutputTest, StockTakingPdfEmbedsItsFacesAndCopiesBackEveryItem) {
  ShowItems({Item(QStringLiteral("BP-0001"), QStringLiteral("鷗印の一日箱"), 12),
             Item(QStringLiteral("4901234567894"), QStringLiteral("♥✓カップ"), 1280000)});
  TInventoryListPrintForm dialog;
  dialog.show();
  const auto presenter = RecordMessages();
  const QString written = Path("stock-taking.pdf");
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return written; });
  dialog.RunPrint(true);
  EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
  QString fonts;
  EXPECT_TRUE(pdftest::AllFacesEmbedded(written, &fonts)) << fonts.toStdString();
  const QString copied = pdftest::RawText(written);
  for (const char* text : {"BP-0001", "鷗印の一日箱", "4901234567894", "♥✓カップ", "1,280,000"})
    EXPECT_TRUE(copied.contains(QString::fromUtf8(text))) << text << "\n" << copied.toStdString();
}

TEST_F(ListPrintOutputTest, StockTakingRunErrorsAreShownAndTheDialogStaysUsable) {
  TInventoryListPrintForm dialog;
  dialog.show();
  const auto presenter = RecordMessages();
  std::vector<QString>& messages = messages_;
  inventoryForm_->StockQuickRep().SetPageLimit(1);
  kv::ScopedListPrintPreviewer preview([](TQuickRep&) { FAIL() << "no preview after a failed run"; });
  dialog.RunPrint(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("印刷するページ数が多すぎます。"));
  EXPECT_TRUE(dialog.StockListPrintBtn()->isEnabled());
  EXPECT_TRUE(dialog.ListView()->isEnabled());
}

TEST_F(ListPrintOutputTest, StockListRunErrorsReachTheCallerWithTheDialogUsable) {
  TStockListPrintForm dialog;
  dialog.show();
  stockForm_->StockQuickRep().SetPageLimit(1);
  EXPECT_THROW(dialog.RunPrint(false), kv::ReportError);
  EXPECT_TRUE(dialog.StockListPrintBtn()->isEnabled());
}

}  // namespace

namespace {

// A two-line description in a row one line high and an item number wider
// than its column kept at its width (行わない), on paper and in the PDF: the
// description shows its first line ended with "…" and no ink of the second;
// the item number keeps its start and its end around "…" inside its cell,
// never reading as a shorter item number, its column named before.
TEST_F(ListPrintOutputTest, HiddenLinesLeaveNoInkAndCutItemNumbersAreMarked) {
  const QString number = QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1");
  StockRecord item = Item(number, QStringLiteral("六角ボルト"), 6);
  item.商品説明 = QStringLiteral("一行目の説明\r\n二行目の説明");
  ShowItems({item, Item(QStringLiteral("A002"), QStringLiteral("ナット"), 66)});
  KVRegAnken(kv::CurrentProjectKeyName())
      .WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品説明"), QStringLiteral("1,150"));
  TStockListPrintForm dialog;
  dialog.show();
  dialog.GridWidthRGroup()->SetItemIndex(0);
  const auto recorded = RecordMessages();
  const QString printed = Path("printed.pdf");
  const QString written = Path("written.pdf");
  QRect description;
  {
    // The description's cell, as the printing run recorded it (the run of
    // the preview records nothing for a PDF file).
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printed);
      report.PrintTo(printer);
      for (const typQRepPDFData& cell : kv::ListPrintEngine().PdfCollector().Pages()[0])
        if (cell.Kind == 2 && cell.Text.startsWith(QStringLiteral("一行目")))
          description = QRect(QPoint(cell.Left, cell.Top), QPoint(cell.Right - 1, cell.Bottom - 1));
    });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return written; });
    dialog.RunPrint(false);
    dialog.RunPrint(true);
  }
  ASSERT_FALSE(description.isEmpty());
  const QString told = QStringLiteral("印刷幅が足りない列(品番)は、一部の値が縮小・省略されて印刷されます。\n印刷を続けますか？");
  EXPECT_EQ(messages_, (std::vector<QString>{told, told}));
  const double line = kv::PrintTextMetrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9)).LineHeight();
  ASSERT_LT(description.height(), 2 * line) << "the row holds one line";
  for (const QString& pdf : {printed, written}) {
    SCOPED_TRACE(pdf.toStdString());
    const QString text = pdftest::RawText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("一行目の説明…"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("二行目")));
    // Below the first line, inside the cell, the page is blank.
    const QImage page = pdftest::Render(pdf, 1, 192);
    const QRect below(description.left() * 2, qRound((description.top() + line) * 2) + 1, description.width() * 2,
                      qRound((description.height() - line) * 2) - 1);
    EXPECT_TRUE(pdftest::InkBox(page.copy(below)).isNull()) << "ink of a hidden line";
    EXPECT_FALSE(pdftest::InkBox(page.copy(description.left() * 2, description.top() * 2, description.width() * 2,
                                           qRound(line * 2)))
                     .isNull());
    int numbers = 0;
    for (const pdftest::Word& word : pdftest::Words(pdf)) {
      if (!word.text.startsWith(QStringLiteral("BP-"))) continue;
      ++numbers;
      // The item number keeps its start and its end around the mark.
      const qsizetype mark = word.text.indexOf(QChar(kv::kCutMark));
      ASSERT_GT(mark, 0) << word.text.toStdString();
      EXPECT_TRUE(number.startsWith(word.text.left(mark))) << word.text.toStdString();
      EXPECT_TRUE(number.endsWith(word.text.mid(mark + 1))) << word.text.toStdString();
      EXPECT_FALSE(word.text.endsWith(QChar(kv::kCutMark))) << word.text.toStdString();
    }
    EXPECT_EQ(numbers, 1);
  }
}

}  // namespace
