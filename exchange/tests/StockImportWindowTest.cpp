// The stock import window on a real project: conversions, the check pass,
// the all-or-nothing import (cancel and a refused write), and what the user
// sees during an import.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "ImportWindowTestSupport.h"
#include "InportFrm.h"
#include "NullMainWindow.h"
#include "MessageRoutines.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "TListView2.h"
#include "QtTestPrinters.h"

using namespace kvtest;

namespace {

class StockImportTest : public ImportWindowTest {
 protected:
  void SetUp() override {
    ImportWindowTest::SetUp();
    ASSERT_TRUE(AddItem(QStringLiteral("A1"), QStringLiteral("既存"), 100));
    // 5 received: the stored 仕入個数 is what its rows give.
    ASSERT_TRUE(AddReceipt(QStringLiteral("A1"), 5));
    ASSERT_EQ(Col("仕入個数", "A1"), "5");
    // The item is not in the main list: the import must still keep its totals.
    GlobalStockList.ClearItems();
  }
  std::unique_ptr<TInportForm> Open(const QString& csv) {
    SetFileParams(WriteCsv(csv));
    auto w = std::make_unique<TInportForm>();
    EXPECT_TRUE(w->PrepareShow());
    return w;
  }
  static std::string Col(const char* column, const char* goodsTurn) {
    return Scalar(std::string("SELECT ") + column + " FROM 在庫データ WHERE 品番='" + goodsTurn + "'");
  }
};

TEST_F(StockImportTest, ConvertsCellsAndKeepsTotals) {
  const QString digits65(65, u'9');
  auto w = Open(QStringLiteral("品番,商品名,仕入個数,仕入,仕入税,経費１,仕入日\n"
                               "ａ１,既存,10,,,,2023-1-5\n"
                               "N1,新品,,\"1,200\",12abc,abc,\n"
                               "n1,新品,3,\"1,200\",12,0,\n"
                               "N2,長い,,%1,,,\n")
                    .arg(digits65));
  messages.Answer(QStringLiteral("変換して取り込む値：3件"), kv::kAnswerYes);
  w->OkBtnClick();
  const QString question = messages.Shown().at(messages.Shown().size() - 2);
  EXPECT_TRUE(question.contains(QStringLiteral("仕入税 [12abc] 数値として読めない文字があります → 12として取り込みます")))
      << question.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("経費１ [abc] 数値ではありません → 0として取り込みます")));
  EXPECT_TRUE(question.contains(QStringLiteral("5行目 仕入 [99999999999999999999…] 数値として長すぎます（64文字まで） → 空欄で取り込みます")));

  // The full-width lower-case key found the stored item and kept its number.
  EXPECT_EQ(Col("仕入個数", "A1"), "15");
  EXPECT_EQ(Col("仕入日", "A1"), "2023/01/05");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A1' AND 入庫数=10 AND 日付='2023/01/05'"), "1");
  // A new item without 原価 gets the sum of its costs; "1,200" is 1200,
  // "12abc" 12 and letters 0.
  EXPECT_EQ(Col("仕入", "N1"), "1200");
  EXPECT_EQ(Col("仕入税", "N1"), "12");
  EXPECT_EQ(Col("経費１", "N1"), "0");
  EXPECT_EQ(Col("原価", "N1"), "1212");
  // The repeated key updated the item the first row created.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='N1'"), "1");
  EXPECT_EQ(Col("仕入個数", "N1"), "3");
  EXPECT_EQ(Col("仕入日", "N1"), "2024/06/07");
  // 65 digits are no value (and the question said so).
  EXPECT_EQ(Col("仕入", "N2"), "");
  EXPECT_EQ(Col("在庫数", "N2"), "");
  // Every item with a receiving row has its totals; N2 got no movement and
  // keeps them unset.
  const QStringList faults = CheckConsistency({{"A1", "N1"}}).filter(QRegularExpression("^(?!totals: N2 )"));
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  ASSERT_FALSE(messages.Shown().isEmpty());
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("CSVファイルから在庫データの取り込みが終了しました。\n取り込んだ行：4行\n変換して取り込んだ値：3件"));
  EXPECT_EQ(w->result(), kv::mrOk);
}

// A value the currency column cannot hold is refused with what is wrong
// with it: out of range, or decimals it could not keep at that size.
TEST_F(StockImportTest, AmountsTheCurrencyColumnsCannotHoldAreRefusedWithTheirReason) {
  auto w = Open(QStringLiteral("品番,商品名,仕入\n"
                               "P1,精密,12345678901234.5678\n"
                               "R1,範囲,1000000000000000\n"
                               "W1,整数,12345678901234\n"));
  messages.Answer(QStringLiteral("取り込めない行：2行"), kv::kAnswerYes);
  w->OkBtnClick();

  const QStringList asked = messages.Shown().filter(QStringLiteral("取り込めない行：2行"));
  ASSERT_EQ(asked.size(), 1) << messages.Shown().join(u'\n').toStdString();
  EXPECT_TRUE(asked[0].contains(
      QStringLiteral("2行目 仕入 [12345678901234.5678] 小数点以下のある数値が大きすぎるため、正確に格納できません。")))
      << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains(QStringLiteral("3行目 仕入 [1000000000000000] 数値の範囲外です")))
      << asked[0].toStdString();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番 IN ('P1','R1')"), "0");
  EXPECT_EQ(Col("仕入", "W1"), "12345678901234");
}

// A main window that searches again as the real one does: the list read
// from the database.
class SearchingWindow : public kvtest::NullMainWindow {
 public:
  void RunStockSearch(bool, bool) override {
    ++searches;
    EXPECT_EQ(kv::TheDatabase().TransactionDepth(), 0) << "a search while the import holds the write lock";
    EXPECT_TRUE(LoadStockList(GlobalStockList, QStringLiteral("SELECT * FROM 在庫データ"), true));
  }
  int searches = 0;
};

// The import keeps no copies of the items it writes; once it has ended the
// main window searches again and its list shows them with their stock.
TEST_F(StockImportTest, AfterAnImportTheMainWindowListsTheItemsItWrote) {
  auto window = std::make_unique<SearchingWindow>();
  auto w = Open(QStringLiteral("品番,商品名,仕入個数\nN1,新品,3\nA1,既存,2\n"));
  messages.Answer(QStringLiteral("登録済みの商品1件の在庫数に"), kv::kAnswerYes);
  w->OkBtnClick();
  EXPECT_GT(window->searches, 0);
  window.reset();
  ASSERT_NE(GlobalStockList.FindItem(QStringLiteral("N1")), nullptr);
  EXPECT_EQ(GlobalStockList.FindItem(QStringLiteral("N1"))->在庫数, 3);
  ASSERT_NE(GlobalStockList.FindItem(QStringLiteral("A1")), nullptr);
  EXPECT_EQ(GlobalStockList.FindItem(QStringLiteral("A1"))->仕入個数, 7);
  EXPECT_EQ(w->result(), kv::mrOk);
}

TEST_F(StockImportTest, RefusalsBeforeWritingChangeNothing) {
  const QString before = Dump();
  {  // no 品番 link
    auto w = Open(QStringLiteral("番号,商品名\nA1,x\n"));
    w->OkBtnClick();
    EXPECT_EQ(messages.Shown().back(),
              QStringLiteral("在庫情報の[品番]が割り付けられていません。\nこのデータ割り付けは必須です。"));
  }
  {  // the name dialog of "新規パターン" cancelled
    auto w = Open(QStringLiteral("品番,商品名\nA1,x\nZ9,y\n"));
    names.cancel = {true};
    w->OkBtnClick();
    EXPECT_EQ(names.asked, 1);
    EXPECT_TRUE(w->ProgressBar->isHidden());
  }
  {  // findings answered No
    auto w = Open(QStringLiteral("品番,仕入\nZ1,12abc\n"));
    messages.Answer(QStringLiteral("数値として読めない文字があります"), kv::kAnswerNo);
    w->OkBtnClick();
    EXPECT_EQ(names.asked, 1);  // asked for no pattern name
  }
  EXPECT_EQ(Dump(), before);
}

// An import adds the quantities of its rows to the items already stored
// (re-importing one's own export adds them again): before writing, the
// window says to how many stored items, and No writes nothing.
TEST_F(StockImportTest, AsksBeforeAddingStockToStoredItemsAndNamesHowMany) {
  ASSERT_TRUE(AddItem(QStringLiteral("B1"), QStringLiteral("既存二"), 100));
  const QString longName(256, u'長');
  struct Case {
    const char* name;
    QString csv;
    QString question;  // empty: nothing is asked and the import runs
    QString done;      // the end message then
  };
  const QString head = QStringLiteral("取り込みデータを確認しました。\n");
  const Case cases[] = {
      {"two stored items and a new one", QStringLiteral("品番,仕入個数\nA1,3\nb1,2\nN1,5\n"),
       head + QStringLiteral("登録済みの商品2件の在庫数に、取り込む仕入個数を加算します。\n取り込みますか？"), QString()},
      {"one stored item in two rows, spelt otherwise", QStringLiteral("品番,仕入個数\nA1,3\nａ１,4\n"),
       head + QStringLiteral("登録済みの商品1件の在庫数に、取り込む仕入個数を加算します。\n取り込みますか？"), QString()},
      {"a refused row adds nothing",
       QStringLiteral("品番,仕入個数,商品名\nA1,3,%1\nB1,2,x\n").arg(longName),
       head + QStringLiteral("取り込めない行：1行（次の行は取り込みません）\n"
                             "　2行目 商品名 [%1…] 長すぎます（255文字まで）\n"
                             "登録済みの商品1件の在庫数に、取り込む仕入個数を加算します。\n"
                             "取り込めない行を除いて取り込みますか？")
                  .arg(longName.left(20)),
       QString()},
      {"quantities of 0 or none", QStringLiteral("品番,仕入個数\nA1,0\nB1,\n"), QString(), QStringLiteral("2行")},
      {"no quantity column", QStringLiteral("品番,商品名\nA1,更新\n"), QString(), QStringLiteral("1行")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectSettings.STOCKCSVPATTERN.clear();
    const QString before = Dump();
    const qsizetype shown = messages.Shown().size();
    auto w = Open(c.csv);
    if (!c.question.isEmpty()) messages.Answer(head, kv::kAnswerNo);
    w->OkBtnClick();
    const QStringList texts = messages.Shown().mid(shown);
    ASSERT_FALSE(texts.isEmpty());
    if (c.question.isEmpty()) {
      EXPECT_EQ(texts, QStringList{QStringLiteral("CSVファイルから在庫データの取り込みが終了しました。\n取り込んだ行：") + c.done});
      continue;
    }
    EXPECT_EQ(texts, QStringList{c.question});
    EXPECT_EQ(Dump(), before);
    EXPECT_NE(w->result(), kv::mrOk);
  }
  EXPECT_EQ(Col("仕入個数", "A1"), "5");
  // Answered Yes, the quantities are added as before.
  ProjectSettings.STOCKCSVPATTERN.clear();
  auto w = Open(QStringLiteral("品番,仕入個数\nA1,3\nb1,2\n"));
  messages.Answer(QStringLiteral("登録済みの商品2件"), kv::kAnswerYes);
  w->OkBtnClick();
  EXPECT_EQ(Col("仕入個数", "A1"), "8");
  EXPECT_EQ(Col("仕入個数", "B1"), "2");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番 IN ('A1','B1') AND 入庫数 IN (3,2)"), "2");
}

TEST_F(StockImportTest, NewItemsAreRefusedInAVirtualFolder) {
  CurrentFolder.virtualId = QStringLiteral("SRCH1");
  auto w = Open(QStringLiteral("品番,商品名\nA1,更新\nV1,新規\n"));
  messages.Answer(QStringLiteral("3行目 品番 [V1] 仮想フォルダ選択中は新規登録できません"), kv::kAnswerYes);
  w->OkBtnClick();
  EXPECT_EQ(Col("商品名", "A1"), "更新");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='V1'"), "0");
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("CSVファイルから在庫データの取り込みが終了しました。\n取り込んだ行：1行\n取り込まなかった行：1行"));
}

// Cancelled, or refused by the database, at one row: the project, the
// picture folder and the main list are as before, and the user is told.
TEST_F(StockImportTest, AllOrNothing) {
  WritePicture(QStringLiteral("p.png"));
  const QString csv = QStringLiteral("品番,仕入個数,写真１\nA1,10,p.png\nN1,1,p.png\nN2,2,p.png\nN3,3,p.png\n");
  struct Case {
    const char* name;
    bool cancel;
    int row;  // grid row of the cancel or refused write (data rows from 2)
    QString text;
  };
  const Case cases[] = {
      {"cancel at the first row", true, 2,
       QStringLiteral("在庫データ取り込みはユーザによって中断されました。\n在庫情報に変更はありません。")},
      {"cancel at a later row", true, 4,
       QStringLiteral("在庫データ取り込みはユーザによって中断されました。\n在庫情報に変更はありません。")},
      {"refused write", false, 4,
       QStringLiteral("4行目（品番[N2]）の書き込みに失敗しました。\n在庫情報に変更はありません。")},
  };
  const QString before = Dump();
  const QStringList filesBefore = ImageFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondConnection other(DbPath());
    if (!c.cancel) {
      ASSERT_EQ(other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON 入庫履歴 WHEN NEW.品番='N2' "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END"),
                0);
    }
    auto w = Open(csv);
    messages.Answer(QStringLiteral("登録済みの商品1件の在庫数に"), kv::kAnswerYes);
    w->SetRowObserver([&](int row) {
      if (c.cancel && row == c.row) w->CancelBtnClick();
    });
    w->OkBtnClick();
    if (!c.cancel) {
      ASSERT_EQ(other.Exec("DROP TRIGGER refuse"), 0);
    }
    EXPECT_EQ(messages.Shown().back(), c.text);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(ImageFiles(), filesBefore);
    EXPECT_EQ(GlobalStockList.FindItem(QStringLiteral("N1")), nullptr);
    EXPECT_NE(w->result(), kv::mrOk);
    EXPECT_TRUE(w->OkBtn->isEnabled());
  }
  // The same import runs through afterwards and copies the pictures.
  auto w = Open(csv);
  messages.Answer(QStringLiteral("登録済みの商品1件の在庫数に"), kv::kAnswerYes);
  w->OkBtnClick();
  EXPECT_EQ(Col("仕入個数", "A1"), "15");
  EXPECT_EQ(ImageFiles().size(), filesBefore.size() + 4);
  EXPECT_NE(Col("写真１", "N3"), "p.png");
}

TEST_F(StockImportTest, InputsAreDisabledWhileImporting) {
  auto w = Open(QStringLiteral("品番,商品名\nZ1,a\nZ2,b\n"));
  int seen = 0;
  w->SetRowObserver([&](int) {
    ++seen;
    EXPECT_TRUE(w->Importing());
    for (QWidget* input : std::initializer_list<QWidget*>{w->OkBtn, w->LinkBtn, w->UnlinkBtn, w->DeleteBtn,
                                                           w->PatternCBox, w->FirstRowItemNameChkBox,
                                                           w->ReadDataLV, w->RightDataLV})
      EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    EXPECT_TRUE(w->CancelBtn->isEnabled());
    w->OkBtnClick();  // a second import does not start
    w->FirstRowItemNameChkBoxClick();
  });
  w->OkBtnClick();
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番 IN ('Z1','Z2')"), "2");
  EXPECT_EQ(names.asked, 1);
}

TEST_F(StockImportTest, CloseBoxDuringImportCancels) {
  const QString before = Dump();
  auto w = Open(QStringLiteral("品番,商品名\nZ1,a\nZ2,b\n"));
  w->show();
  w->SetRowObserver([&](int) { w->close(); });
  w->OkBtnClick();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("在庫データ取り込みはユーザによって中断されました。\n在庫情報に変更はありません。"));
}

// While it writes, the window is application-modal: a click on another
// window goes nowhere, a click on 取消 reaches it and rolls back every row.
TEST_F(StockImportTest, OnlyTheImportWindowTakesClicksWhileItWritesAndItsCancelRollsBack) {
  const QString before = Dump();
  QWidget other;
  auto* otherButton = new QPushButton(QStringLiteral("other"), &other);
  otherButton->setGeometry(0, 0, 80, 30);
  int otherClicks = 0;
  QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
  other.show();
  auto w = Open(QStringLiteral("品番,商品名\nZ1,a\nZ2,b\nZ3,c\nZ4,d\n"));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 60000));
  int rows = 0;
  w->SetRowObserver([&](int row) {
    ++rows;
    EXPECT_EQ(QApplication::activeModalWidget(), w.get()) << "row " << row;
    EXPECT_TRUE(kv::StockMovementScope::AnyOpen());
    // Clicks through the window system, as a user's.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(40, 15));
    if (row == 3)
      QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                        w->CancelBtn->mapTo(w.get(), w->CancelBtn->rect().center()));
  });
  w->OkBtnClick();
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(otherClicks, 0);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("在庫データ取り込みはユーザによって中断されました。\n在庫情報に変更はありません。"));
  // Afterwards the window is as it was shown, and other windows take clicks.
  EXPECT_EQ(w->windowModality(), Qt::NonModal);
  EXPECT_TRUE(w->isVisible());
  QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(40, 15));
  EXPECT_EQ(otherClicks, 1);
}

TEST_F(StockImportTest, PatternsAndWindowTexts) {
  auto w = Open(QStringLiteral("品番,商品名\nA1,x\n"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("在庫データ取り込み"));
  EXPECT_EQ(w->RightDataLV->topLevelItemCount(), 28);
  EXPECT_FALSE(w->LinksModified());
  w->DeleteBtnClick();
  EXPECT_EQ(messages.Shown().back(), QStringLiteral("「新規パターン」は削除できません。"));
  // Import once: the pattern is saved and remembered.
  w->OkBtnClick();
  ASSERT_FALSE(ProjectSettings.STOCKCSVPATTERN.isEmpty());
  auto again = Open(QStringLiteral("品番,商品名\nA1,y\n"));
  EXPECT_EQ(again->PatternCBox->currentIndex(), 1);
  messages.Answer(QStringLiteral("関連付けパターン[取込1]を削除してもよろしいですか"), kv::kAnswerYes);
  again->DeleteBtnClick();
  EXPECT_TRUE(ProjectSettings.STOCKCSVPATTERN.isEmpty());
  EXPECT_EQ(again->PatternCBox->currentIndex(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 取込パターンマスタ"), "0");
  // A pasted table.
  namespace fp = kv::FormParamName;
  FormParams::SetBool(fp::import_type, true);
  FormParams::SetString(fp::ClipBoardStr, QStringLiteral("品番\t写真１\r\nP1\tp.png\r\n"));
  TInportForm pasted;
  ASSERT_TRUE(pasted.PrepareShow());
  EXPECT_EQ(pasted.windowTitle(), QStringLiteral("Excelから貼り付け"));
  pasted.OkBtnClick();
  // Without a file's folder, picture names are stored as they stand.
  EXPECT_EQ(Col("写真１", "P1"), "p.png");
}

}  // namespace
