/*
 * Drives the item tag print dialog through its own widgets and checks what comes out of it:
 * registry values, message texts, preview pages, PDF files and the pages the report collects. A
 * run test fills the grid with ShowItems, sets up the dialog and clicks the print or PDF button,
 * while scoped hooks answer messages, previews and file requests in place of windows. The hooks
 * must be installed before the click, and they write into locals declared ahead of them. Settings
 * live under the current project's registry key, so a later dialog in the same test starts from
 * what an earlier one stored.
 */
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

#include <clocale>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "tags/ItemDisplayPrintFrm.h"
#include "ItemTagTestSupport.h"
#include "ListReportForm.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "PdfTools.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "StavrokStart.h"
#include "TBaseEdit.h"

namespace {

// The three texts are compared whole with what the dialog presents, line breaks included, so a
// change of wording in the dialog has to be made here too.
const QString kTooMany =
    QStringLiteral("現品票の印刷対象データが多すぎます。\n検索条件等を利用して、印刷対象を減らして下さい。");
const QString kNoRows = QStringLiteral("現品票の行数と列数は１以上を設定してください。");
const QString kNotOnSheet = QStringLiteral(
    "現品票のラベルがA4用紙に収まりません。\n余白・ラベルの大きさ・ラベル間隔の設定を見直してください。");

class ItemTagDialogTest : public kvtest::ItemTagFixture {
 protected:
  static QString Value(const char* name) {
    return KVRegItems().ReadString(kv::CurrentProjectKeyName(), QString::fromLatin1(name), QStringLiteral("<none>"));
  }
  // Writes under the same project key that Value reads, so a test can plant a setting before a
  // dialog loads it.
  static void Store(const char* name, const QString& value) {
    KVRegItems().WriteString(kv::CurrentProjectKeyName(), QString::fromLatin1(name), value);
  }
  QString Path(const char* name) const { return tmp_.filePath(QString::fromLatin1(name)); }

  // Every message shown, and whether a preview or a file request came.
  struct Watch {
    // The starting values are chosen so that a hook that never ran fails the checks: previewPages
    // is -1, which no real count equals, and buttonsEnabledInRun is true although the test expects
    // false.
    std::vector<QString> messages;
    int previews = 0;
    int previewPages = -1;
    bool buttonsEnabledInRun = true;
    int fileRequests = 0;
  };
};

// ---------------------------------------------------------------- settings

TEST_F(ItemTagDialogTest, AFreshProjectShowsTheDefaults) {
  // The dialog has to be shown before its edits are read. The expected numbers are the defaults
  // for a project with nothing stored, and other tests build on them: 6 rows, 2 columns, labels of
  // 84 x 42, margins 22.50 and 19.00.
  TItemDisplayPrintForm dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("現品票印刷"));
  EXPECT_TRUE(dialog.AllDataRBtn->isChecked());
  EXPECT_TRUE(dialog.OnePrintRBtn->isChecked());
  EXPECT_EQ(dialog.RowNumEdit->text(), QStringLiteral("6"));
  EXPECT_EQ(dialog.ColNumEdit->text(), QStringLiteral("2"));
  const std::pair<TBaseEdit*, const char*> lengths[] = {
      {dialog.TopMarginEdit, "22.50"},        {dialog.LeftMarginEdit, "19.00"},
      {dialog.LabelWidthEdit, "84.00"},       {dialog.LabelHeightEdit, "42.00"},
      {dialog.LabelToLabelWidthEdit, "4.00"}, {dialog.LabelToLabelHeightEdit, "0.00"}};
  for (const auto& [edit, shown] : lengths) EXPECT_EQ(edit->text(), QString::fromLatin1(shown)) << shown;
  const std::pair<TBaseEdit*, const char*> titles[] = {
      {dialog.Title1Edit, "現品票"}, {dialog.Title2Edit, "商品名"}, {dialog.Title3Edit, "形式"},
      {dialog.Title4Edit, "商品コード"}, {dialog.Title5Edit, "入庫日"}, {dialog.Title6Edit, "○●株式会社△▲課"}};
  for (const auto& [edit, shown] : titles) EXPECT_EQ(edit->text(), QString::fromUtf8(shown));
  EXPECT_TRUE(dialog.NoteRBtn->isChecked());
  EXPECT_TRUE(dialog.GoodsTurnRBtn->isChecked());
  EXPECT_EQ(dialog.BarTypeCBox->GetText(), QStringLiteral("JAN(EAN)/短縮"));
  // Nothing is stored by showing.
  EXPECT_EQ(Value("ITEMDISPLAY_LABELHEIGHT"), QStringLiteral("<none>"));
}

TEST_F(ItemTagDialogTest, LengthsRoundTripWithAPointWhateverTheLocale) {
  // A German locale writes the decimal mark as a comma, which is what could spoil the stored
  // numbers. setlocale returns null when the locale is missing and then changes nothing, so
  // skipping here leaves nothing to undo.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  // The locale belongs to the whole process, so the destructor puts "C" back however the test
  // ends; otherwise later tests would run with the comma.
  struct RestoreLocale {
    ~RestoreLocale() { std::setlocale(LC_ALL, "C"); }
  } restore;
  {
    // The first dialog is gone at the end of this block, so the second one further down can only
    // get its values from the registry.
    TItemDisplayPrintForm dialog;
    dialog.show();
    dialog.TopMarginEdit->setText(QStringLiteral("22.5"));
    dialog.LabelWidthEdit->setText(QStringLiteral("63.25"));
    // Empty edits are treated differently: an empty length is stored as 0.000000, while an empty
    // row count falls back to 6.
    dialog.LabelToLabelHeightEdit->setText(QString());
    dialog.RowNumEdit->setText(QString());   // no number: 6
    dialog.ColNumEdit->setText(QStringLiteral("3"));
    dialog.Title2Edit->setText(QStringLiteral("  品名 "));
    dialog.StockNumPrintRBtn->setChecked(true);
    dialog.Keihi2RBtn->setChecked(true);
    dialog.GoodsIDRBtn->setChecked(true);
    dialog.StoreSettings();
  }
  // Lengths are stored with a point and six decimals but shown with two, so 22.5 typed becomes
  // 22.500000 in the registry and 22.50 in the next dialog.
  EXPECT_EQ(Value("ITEMDISPLAY_TOPMARGIN"), QStringLiteral("22.500000"));
  EXPECT_EQ(Value("ITEMDISPLAY_LABELWIDTH"), QStringLiteral("63.250000"));
  EXPECT_EQ(Value("ITEMDISPLAY_LABELTOLABELHEIGHT"), QStringLiteral("0.000000"));
  EXPECT_EQ(Value("ITEMDISPLAY_ROWNUM"), QStringLiteral("6"));
  EXPECT_EQ(Value("ITEMDISPLAY_COLNUM"), QStringLiteral("3"));
  // The stock-count choice is stored as 0, so the flag is true for one tag per item and not for
  // the stock count.
  EXPECT_EQ(Value("ITEMDISPLAY_PRINTNUMTYPE"), QStringLiteral("0"));
  // The title was typed with blanks around it and is stored trimmed.
  EXPECT_EQ(Value("ITEMDISPLAY_LABEL_ROW2_TITLE"), QStringLiteral("品名"));
  EXPECT_EQ(Value("ITEMDISPLAY_LABEL_ROW3_DATA"), QStringLiteral("2"));
  EXPECT_EQ(Value("ITEMDISPLAY_LABEL_ROW4_DATA"), QStringLiteral("1"));

  // A text that is no number reads 0; a missing value its default.
  Store("ITEMDISPLAY_LEFTMARGIN", QStringLiteral("19,5"));
  KVRegItems().DeleteKey(kv::CurrentProjectKeyName(), QStringLiteral("ITEMDISPLAY_LABELHEIGHT"));
  TItemDisplayPrintForm again;
  again.show();
  EXPECT_EQ(again.TopMarginEdit->text(), QStringLiteral("22.50"));
  EXPECT_EQ(again.LabelWidthEdit->text(), QStringLiteral("63.25"));
  EXPECT_EQ(again.LabelToLabelHeightEdit->text(), QStringLiteral("0.00"));
  EXPECT_EQ(again.LeftMarginEdit->text(), QStringLiteral("0.00"));
  EXPECT_EQ(again.LabelHeightEdit->text(), QStringLiteral("42.00"));
  EXPECT_EQ(again.ColNumEdit->text(), QStringLiteral("3"));
  EXPECT_TRUE(again.StockNumPrintRBtn->isChecked());
  EXPECT_TRUE(again.Keihi2RBtn->isChecked());
  EXPECT_TRUE(again.GoodsIDRBtn->isChecked());
}

// Each row is stored from the box and loaded back. The entries are in alphabetical order while the
// stored codes are not, so index and code must never be mixed: index 6 stores 0, and index 0
// stores 10. An empty selection, index -1, also stores 10 and therefore comes back as index 0.
TEST_F(ItemTagDialogTest, TheBarTypeBoxMapsItsEntriesBothWays) {
  const struct {
    int index;
    const char* text;
    int stored;
  } entries[] = {{0, "CODE-128", 10}, {1, "CODE-39", 2}, {2, "CODE-93", 11}, {3, "CTF", 5},
                 {4, "IATA", 6},      {5, "ITF", 4},     {6, "JAN(EAN)/短縮", 0}, {7, "MATRIX", 7},
                 {8, "NW-7", 3},      {9, "UPC", 1},     {-1, "", 10}};
  TItemDisplayPrintForm dialog;
  dialog.show();
  for (const auto& e : entries) {
    dialog.BarTypeCBox->SetItemIndex(e.index);
    EXPECT_EQ(dialog.BarTypeCBox->GetText(), QString::fromUtf8(e.text));
    dialog.StoreSettings();
    EXPECT_EQ(Value("ITEMDISPLAY_BARTYPE"), QString::number(e.stored)) << e.text;
    dialog.ShowSettings();
    EXPECT_EQ(dialog.BarTypeCBox->GetItemIndex(), e.index == -1 ? 0 : e.index) << e.text;
  }
  // No entry stores 8 or 9. Loading such a code leaves the box without a selection instead of
  // picking a neighbouring entry.
  for (int unlisted : {8, 9}) {
    Store("ITEMDISPLAY_BARTYPE", QString::number(unlisted));
    dialog.ShowSettings();
    EXPECT_EQ(dialog.BarTypeCBox->GetItemIndex(), -1) << unlisted;
  }
}

// Keys are sent one by one so that the edits filter them. In "1a.-23" the letter, point and minus
// are dropped, 1 and 2 are taken, and 3 is one digit too many. In "12x3.4567" the x is dropped and
// 123.45 fills the six characters, so 67 is lost.
TEST_F(ItemTagDialogTest, TheCountEditsTakeTwoDigitsAndTheLengthsSixCharacters) {
  TItemDisplayPrintForm dialog;
  dialog.show();
  dialog.RowNumEdit->clear();
  dialog.RowNumEdit->setFocus();
  QTest::keyClicks(dialog.RowNumEdit, QStringLiteral("1a.-23"));
  EXPECT_EQ(dialog.RowNumEdit->text(), QStringLiteral("12"));
  dialog.LabelWidthEdit->clear();
  dialog.LabelWidthEdit->setFocus();
  QTest::keyClicks(dialog.LabelWidthEdit, QStringLiteral("12x3.4567"));
  EXPECT_EQ(dialog.LabelWidthEdit->text(), QStringLiteral("123.45"));
  EXPECT_EQ(dialog.Title2Edit->GetMaxLength(), 10);
  EXPECT_EQ(dialog.Title6Edit->GetMaxLength(), 32);
}

// ---------------------------------------------------------------- runs

TEST_F(ItemTagDialogTest, ABadSheetIsRefusedBeforeAnyRun) {
  // A code the default bar type (JAN) carries: no question about barcodes.
  ShowItems({Tag(QStringLiteral("4901234567894"))});
  // Each case changes one setting of the default sheet. Width 95 gives 19 + 2 x 95 + 4 = 213, over
  // the 210 mm of A4. A gap of 5 between rows gives 22.5 + 6 x 42 + 5 x 5 = 299.5, over its 297
  // mm. An empty label height counts as 0 and is refused as well.
  const struct {
    const char* what;
    std::function<void(TItemDisplayPrintForm&)> set;
    QString message;
  } cases[] = {
      {"no rows", [](TItemDisplayPrintForm& d) { d.RowNumEdit->setText(QStringLiteral("0")); }, kNoRows},
      {"no columns", [](TItemDisplayPrintForm& d) { d.ColNumEdit->setText(QStringLiteral("00")); }, kNoRows},
      {"too wide", [](TItemDisplayPrintForm& d) { d.LabelWidthEdit->setText(QStringLiteral("95")); },
       kNotOnSheet},
      {"too long", [](TItemDisplayPrintForm& d) { d.LabelToLabelHeightEdit->setText(QStringLiteral("5")); },
       kNotOnSheet},
      {"negative margin", [](TItemDisplayPrintForm& d) { d.TopMarginEdit->setText(QStringLiteral("-1")); },
       kNotOnSheet},
      {"no label height", [](TItemDisplayPrintForm& d) { d.LabelHeightEdit->setText(QString()); },
       kNotOnSheet},
  };
  std::vector<QString> messages;
  // Answers Yes to everything, so a run that does not start was stopped by the sheet check and not
  // by a declined question.
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages.push_back(r.text);
    return kv::kAnswerYes;
  });
  for (const auto& c : cases) {
    // A new dialog for each case starts from the defaults again, which holds only because a
    // refused sheet stores nothing.
    TItemDisplayPrintForm dialog;
    dialog.show();
    c.set(dialog);
    messages.clear();
    int previews = 0, requests = 0;
    kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++previews; });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++requests;
      return QString();
    });
    dialog.StockListPrintBtn->click();
    dialog.StockListPDFBtn->click();
    // The same message is expected twice, once for the print button and once for the PDF button.
    EXPECT_EQ(messages, (std::vector<QString>{c.message, c.message})) << c.what;
    EXPECT_EQ(previews, 0) << c.what;
    EXPECT_EQ(requests, 0) << c.what;
    // An empty collector shows that the report was not even laid out, which the missing preview
    // alone would not prove.
    EXPECT_TRUE(form_->Collector().Pages().empty()) << c.what;
    EXPECT_TRUE(dialog.StockListPrintBtn->isEnabled()) << c.what;
    // Nothing of a refused sheet is stored.
    EXPECT_EQ(Value("ITEMDISPLAY_ROWNUM"), QStringLiteral("<none>")) << c.what;
    EXPECT_EQ(Value("ITEMDISPLAY_LABELWIDTH"), QStringLiteral("<none>")) << c.what;
  }
  // A sheet filled exactly still runs: 38 + 2 x 84 + 4 = 210.
  TItemDisplayPrintForm dialog;
  // The presenter from above is still installed, so the message list is emptied before the click
  // and has to stay empty. The left margin goes from 19 to 38 to use up the sheet's width to the
  // last millimetre.
  dialog.show();
  dialog.LeftMarginEdit->setText(QStringLiteral("38"));
  messages.clear();
  int previews = 0;
  kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++previews; });
  dialog.StockListPrintBtn->click();
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Value("ITEMDISPLAY_LEFTMARGIN"), QStringLiteral("38.000000"));
}

TEST_F(ItemTagDialogTest, PrintShowsThePreviewAndPdfWritesTheFileWithTheControlsOffMeanwhile) {
  ShowItems({Tag(QStringLiteral("A1")), Tag(QStringLiteral("A2"))});
  TItemDisplayPrintForm dialog;
  dialog.show();
  // The default JAN type carries digits only. With codes such as A1 it would raise the question
  // about missing barcodes, and no presenter is installed here to answer it.
  dialog.BarTypeCBox->SetItemIndex(0);
  Watch w;
  // Runs while the click is still being handled, the only moment at which the disabled controls
  // can be seen. One enabled control of the two is enough to fail the check.
  kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
    ++w.previews;
    w.previewPages = report.PageCount();
    w.buttonsEnabledInRun = dialog.StockListPDFBtn->isEnabled() || dialog.Title1Edit->isEnabled();
  });
  const QString written = Path("tags.pdf");
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest& request) {
    ++w.fileRequests;
    EXPECT_EQ(request.filter, QStringLiteral("PDFファイル(*.pdf)"));
    EXPECT_FALSE(dialog.CancelBtn->isEnabled());
    return written;
  });
  dialog.StockListPrintBtn->click();
  EXPECT_EQ(w.previews, 1);
  // Two tags fit easily on a sheet of 6 x 2 = 12 labels.
  EXPECT_EQ(w.previewPages, 1);
  EXPECT_FALSE(w.buttonsEnabledInRun);
  dialog.StockListPDFBtn->click();
  EXPECT_EQ(w.fileRequests, 1);
  ASSERT_TRUE(QFile::exists(written));
  EXPECT_EQ(pdftest::PageCount(written), 1);
  QString fonts;
  EXPECT_TRUE(pdftest::AllFacesEmbedded(written, &fonts)) << fonts.toStdString();
  const QString text = pdftest::Text(written);
  for (const char* shown : {"現品票", "商品名", "商品コード", "商品A1", "A2", "○●株式会社△▲課"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
  EXPECT_TRUE(dialog.StockListPrintBtn->isEnabled());
  EXPECT_TRUE(dialog.Title1Edit->isEnabled());
  // Index 0 of the box is stored as 10. StoreSettings was not called by the test, so the run
  // itself saved it.
  EXPECT_EQ(Value("ITEMDISPLAY_BARTYPE"), QStringLiteral("10"));
}

// Before a print or a PDF, one question names the items whose tags would
// carry no barcode; only Yes prints, and their tags then come without bars.
TEST_F(ItemTagDialogTest, TagsWithoutABarcodeAreAskedAboutFirst) {
  // Nine items, of which only the first has a valid JAN code. That leaves 8 without a barcode: six
  // BP numbers, the wrong check digit and NONE. The digits 490123456789 give a weighted sum of
  // 126, so the check digit must be 4 and not 0. In the stock-count run NONE gets no tag, which
  // makes it 7.
  std::vector<StockRecord> items = {Tag(QStringLiteral("4901234567894"))};
  for (int i = 1; i <= 6; ++i) items.push_back(Tag(QStringLiteral("BP-%1").arg(i, 4, 10, QLatin1Char('0'))));
  items.push_back(Tag(QStringLiteral("4901234567890")));  // its check digit is wrong
  items.push_back(Tag(QStringLiteral("NONE"), 0));        // no tag in the stock-count run
  ShowItems(items);
  const QString question = QStringLiteral(
      "バーコードを印刷できない在庫が%1件あります。\n品番: %2\n"
      "（バーコードの種類で表せないか、現品票の枠に収まらない長さのコードです。）\n"
      "これらの現品票はバーコードなしで印刷されます。続行しますか。");
  // The message names five items and counts the others, 8 - 5 = 3 or 7 - 5 = 2. The field runs
  // adds up previews and file requests: No leaves both out, Yes gives one of each.
  const struct {
    bool stockCount;
    int answer;
    QString asked;
    int runs;
  } cases[] = {
      {false, kv::kAnswerNo, question.arg(QStringLiteral("8"), QStringLiteral("BP-0001、BP-0002、BP-0003、BP-0004、BP-0005 ほか3件")), 0},
      {true, kv::kAnswerNo, question.arg(QStringLiteral("7"), QStringLiteral("BP-0001、BP-0002、BP-0003、BP-0004、BP-0005 ほか2件")), 0},
      {true, kv::kAnswerYes, question.arg(QStringLiteral("7"), QStringLiteral("BP-0001、BP-0002、BP-0003、BP-0004、BP-0005 ほか2件")), 2},
  };
  for (const auto& c : cases) {
    TItemDisplayPrintForm dialog;
    dialog.show();
    (c.stockCount ? dialog.StockNumPrintRBtn : dialog.OnePrintRBtn)->setChecked(true);
    std::vector<kv::MessageRequest> asked;
    kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
      asked.push_back(r);
      return c.answer;
    });
    int runs = 0;
    kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++runs; });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++runs;
      return Path("blank.pdf");
    });
    dialog.StockListPrintBtn->click();
    dialog.StockListPDFBtn->click();
    // Each button asks once for itself; a Yes to the print does not carry over to the PDF. The
    // assertion ends the test here if the count is off.
    ASSERT_EQ(asked.size(), 2u);
    for (const kv::MessageRequest& r : asked) {
      EXPECT_EQ(r.text, c.asked);
      EXPECT_EQ(r.buttons, kv::MessageButtons::YesNo);
    }
    EXPECT_EQ(runs, c.runs);
    // The settings were stored all the same.
    EXPECT_EQ(KVRegItems().ReadBool(kv::CurrentProjectKeyName(), QStringLiteral("ITEMDISPLAY_PRINTNUMTYPE"), c.stockCount),
              !c.stockCount);
    if (c.runs == 0) continue;
    // The PDF's tags: every item's tag, one of them with bars.
    EXPECT_TRUE(QFile::exists(Path("blank.pdf")));
    // The collector now holds the PDF run, the last one made. Its eight tags fit on one page of
    // twelve, so looking at page 0 is enough. Only the first item's code can be drawn, hence one
    // picture.
    int bars = 0;
    for (const typQRepPDFData& item : form_->Collector().Pages().at(0))
      if (item.Kind == 6 && !item.Picture.isNull()) ++bars;
    EXPECT_EQ(bars, 1);
    // Items refused a barcode still get their tag and number, in grid order. NONE is absent
    // because its count is 0.
    EXPECT_EQ(CollectedTexts(form_->T_1_3).at(0),
              (QStringList{"4901234567894", "BP-0001", "BP-0002", "BP-0003", "BP-0004", "BP-0005", "BP-0006",
                           "4901234567890"}));
  }
}

// Names of up to 20 UTF-16 units are shown whole; longer ones are cut to 19 and an ellipsis. The
// letters A to U are 21 units, so A to S remain. The 𠮷 takes two units, 19 and 20, so a cut after
// 19 would split it; the whole character is dropped and 18 letters remain.
TEST(ItemNumberListText, NamesTheFirstItemsShortAndCountsTheRest) {
  const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQR𠮷");  // a pair at the cut
  const struct {
    QStringList items;
    QString text;
  } cases[] = {
      {{"A1"}, "A1"},
      {{"A1", "A2", "A3"}, "A1、A2、A3"},
      {{"A1", "A2", "A3", "A4", "A5", "A6", "A7"}, "A1、A2、A3、A4、A5 ほか2件"},
      {{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSTU"}, "ABCDEFGHIJKLMNOPQRST、ABCDEFGHIJKLMNOPQRS…"},
      {{twenty + "X"}, "ABCDEFGHIJKLMNOPQR…"},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::ItemNumberListText(c.items, 5), c.text) << c.items.join(',').toStdString();
}

// With no items there is nothing to ask or refuse, and a run still yields a page. A null ink box
// means that nothing at all is drawn on it, neither titles nor frames.
TEST_F(ItemTagDialogTest, AnEmptyGridGivesOneEmptyPageOnBothOutputs) {
  ShowItems({});
  TItemDisplayPrintForm dialog;
  dialog.show();
  Watch w;
  QImage page;
  // The page image is taken inside the hook, while the report is at hand, and checked after the
  // click.
  kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
    w.previewPages = report.PageCount();
    page = report.PageImage(0, 96);
  });
  const QString written = Path("empty.pdf");
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return written; });
  dialog.StockListPrintBtn->click();
  dialog.StockListPDFBtn->click();
  EXPECT_EQ(w.previewPages, 1);
  EXPECT_TRUE(pdftest::InkBox(page).isNull());
  EXPECT_EQ(pdftest::PageCount(written), 1);
  EXPECT_TRUE(pdftest::InkBox(pdftest::Render(written, 1, 72)).isNull());
}

TEST_F(ItemTagDialogTest, FailuresAreToldAndTheDialogStaysUsable) {
  // Both codes have a correct JAN check digit, so no barcode question gets into the message list
  // and the counts below are failures only.
  ShowItems({Tag(QStringLiteral("4901234567894")), Tag(QStringLiteral("4512345678906"))});
  TItemDisplayPrintForm dialog;
  dialog.show();
  std::vector<QString> messages;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages.push_back(r.text);
    return kv::kAnswerYes;
  });

  // An unwritable file.
  const QString missing = Path("no/such/folder/tags.pdf");
  {
    // The block limits this file choice to one click; the next block installs another.
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return missing; });
    dialog.StockListPDFBtn->click();
  }
  // Stops the test when no message came, since the next line reads the first element.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("PDFファイル[%1]の保存に失敗しました。").arg(missing));
  EXPECT_TRUE(dialog.StockListPDFBtn->isEnabled());

  // A cancelled file dialog does nothing further.
  messages.clear();
  {
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return QString(); });
    dialog.StockListPDFBtn->click();
  }
  EXPECT_TRUE(messages.empty());

  // More pages than the report may make: one tag per page here.
  dialog.RowNumEdit->setText(QStringLiteral("1"));
  // One row and one column make one label per page, so the two items need two pages, one more than
  // the limit set next.
  dialog.ColNumEdit->setText(QStringLiteral("1"));
  Report().SetPageLimit(1);
  // The limit must stop the run before anything is shown. The chooser below does offer a path, and
  // the check that no file exists proves that no partial PDF stays behind.
  kv::ScopedListPrintPreviewer preview([](TQuickRep&) { FAIL() << "no preview after a failed run"; });
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return Path("limit.pdf"); });
  dialog.StockListPrintBtn->click();
  dialog.StockListPDFBtn->click();
  EXPECT_EQ(messages, (std::vector<QString>{kTooMany, kTooMany}));
  EXPECT_FALSE(QFile::exists(Path("limit.pdf")));
  EXPECT_TRUE(dialog.StockListPrintBtn->isEnabled());
  EXPECT_TRUE(dialog.RowNumEdit->isEnabled());
  // The sheet is still one label per page here. With the limit left at 1, each case below would
  // end in the page limit message before its own error could be thrown.
  Report().SetPageLimit(kv::kReportPageLimit);

  // Any other error of a run is named as it is, on both paths; only the
  // page limit reads as too much data.
  struct Case {
    // One case: which button is clicked, what its hook throws, and the single message expected.
    const char* name;
    bool pdf;
    std::function<void()> fail;  // thrown from the preview or the file choice
    QString shown;
  };
  // A std::exception is shown with its text under a fixed first line, running out of memory has
  // wording of its own, and a thrown int reads as an unknown error. A ReportError is replaced
  // entirely by the too-much-data message, and its own text is not shown.
  const Case cases[] = {
      {"print, an error of its own", false, [] { throw std::runtime_error("プリンタに接続できません。"); },
       QStringLiteral("現品票の印刷に失敗しました。\nプリンタに接続できません。")},
      {"print, no memory", false, [] { throw std::bad_alloc(); },
       QStringLiteral("現品票の印刷に失敗しました。\nメモリが不足しています。")},
      {"print, no std::exception", false, [] { throw 42; },
       QStringLiteral("現品票の印刷に失敗しました。\n不明なエラーが発生しました。")},
      {"print, the page limit", false, [] { throw kv::ReportError(QStringLiteral("印刷するページ数が多すぎます。")); },
       kTooMany},
      {"pdf, an error of its own", true, [] { throw std::runtime_error("フォルダを読めません。"); },
       QStringLiteral("現品票の印刷に失敗しました。\nフォルダを読めません。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // These hooks take over from the two installed above for the length of one loop pass. The
    // exception starts in the hook and has to be caught inside the dialog, since nothing around
    // the click catches it.
    kv::ScopedListPrintPreviewer failingPreview([&](TQuickRep&) { c.fail(); });
    kv::ScopedFileChooser failingChooser([&](kv::FileChoice, const kv::FileRequest&) -> QString {
      c.fail();
      return QString();
    });
    (c.pdf ? dialog.StockListPDFBtn : dialog.StockListPrintBtn)->click();
    EXPECT_EQ(messages, std::vector<QString>{c.shown});
    // The dialog is shared by all cases. Clicking a disabled Qt button does nothing, so controls
    // left off by one failure would also silence the cases that follow.
    EXPECT_TRUE(dialog.StockListPrintBtn->isEnabled());
  }
}

// ---------------------------------------------------------------- opener and start-up

TEST_F(ItemTagDialogTest, TheOpenerShowsTheDialogAndTheReportFormIsFoundByName) {
  // The opener creates the dialog through this factory, so it must be registered first. The
  // registered name starts with a T, while the object name searched for below does not.
  kv::RegisterDialogFactory(QStringLiteral("TItemDisplayPrintForm"),
                            [](QWidget* parent) { return std::make_unique<TItemDisplayPrintForm>(parent); });
  QString title, rows;
  // This has to be set up before the opener is called, because the opener returns only when the
  // dialog closes. The action runs once the dialog is found by name, copies what is checked later,
  // and closes it with Cancel, which gives the opener's result.
  kvtest::WhenModal([] { return FindFormByName(QStringLiteral("ItemDisplayPrintForm")); }, [&] {
    auto* dialog = static_cast<TItemDisplayPrintForm*>(FindFormByName(QStringLiteral("ItemDisplayPrintForm")));
    title = dialog->windowTitle();
    rows = dialog->RowNumEdit->text();
    dialog->CancelBtn->click();
  });
  EXPECT_EQ(ShowItemDisplayPrintDialog(), kv::mrCancel);
  EXPECT_EQ(title, QStringLiteral("現品票印刷"));
  EXPECT_EQ(rows, QStringLiteral("6"));

  EXPECT_EQ(ItemDisplayQRForm(), form_.get());
  const std::vector<QString>& order = kv::LongLivedWindowOrder();
  EXPECT_NE(std::find(order.begin(), order.end(), QStringLiteral("TItemDisplayQRForm")), order.end());
  // The fixture's form goes first so that the lookup by name can only find the newly created one.
  // The pointer created keeps that form alive for the checks that follow.
  form_.reset();
  std::unique_ptr<QWidget> created = kv::CreateItemDisplayQRForm();
  EXPECT_EQ(ItemDisplayQRForm(), created.get());
  EXPECT_EQ(created->objectName(), QStringLiteral("ItemDisplayQRForm"));
}

}  // namespace
