// The shipment import window on a real project: mandatory links, item
// numbers matched as the database matches them, conversions, the check
// pass, cancel and refused writes, and the long-lived window's wiring.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "TListView2.h"
#include "XyxGrid.h"
#include "DelivImportFrm.h"
#include "DialogOpeners.h"
#include "ImportWindowTestSupport.h"
#include "ImportPatterns.h"
#include "MessageRoutines.h"
#include "SalesDataList.h"
#include "StavrokStart.h"
#include "QtTestPrinters.h"

using namespace kvtest;

namespace {

class DelivImportTest : public ImportWindowTest {
 protected:
  void SetUp() override {
    ImportWindowTest::SetUp();
    ASSERT_TRUE(AddItem(QStringLiteral("A1"), QStringLiteral("甲"), 100));
    ASSERT_TRUE(AddReceipt(QStringLiteral("A1"), 50));
    ASSERT_TRUE(AddItem(QStringLiteral("B2"), QStringLiteral("乙"), 10));
    ASSERT_TRUE(AddReceipt(QStringLiteral("B2"), 50));
    GlobalStockList.ClearItems();
  }
  std::unique_ptr<TDelivImportForm> Open(const QString& csv) {
    SetFileParams(WriteCsv(csv));
    auto w = std::make_unique<TDelivImportForm>();
    EXPECT_TRUE(w->PrepareShow());
    return w;
  }
  // The window as showing it opens it, to be driven by clicks.
  std::unique_ptr<TDelivImportForm> Show(const QString& csv) {
    SetFileParams(WriteCsv(csv));
    auto w = std::make_unique<TDelivImportForm>();
    w->show();
    QApplication::processEvents();
    return w;
  }
  static std::string Sales(const char* where) {
    return Scalar(std::string("SELECT COUNT(*) FROM 販売データ WHERE ") + where);
  }
};

TEST_F(DelivImportTest, MandatoryLinksInOrder) {
  const QString before = Dump();
  auto w = Open(QStringLiteral("品番,x\nA1,1\n"));
  w->OkBtnClick();
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("出庫データの[出庫数]が割り付けられていません。\nこのデータ割り付けは必須です。"));
  auto v = Open(QStringLiteral("品番,出庫数\nA1,1\n"));
  v->OkBtnClick();
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("出庫データの[販売日]が割り付けられていません。\nこのデータ割り付けは必須です。"));
  EXPECT_EQ(Dump(), before);
}

TEST_F(DelivImportTest, ShipsByStoredItemNumbers) {
  auto w = Open(QStringLiteral("品番,出庫数,販売日,出庫先,出庫先詳細\n"
                               "a1,\"1,000\",2023/03/04,東京,二階\n"
                               "B2,2,2023/02/30,大阪,\n"
                               "B2,3,,,\n"
                               "ZZ,4,2023/03/04,,\n"));
  messages.Answer(QStringLiteral("変換して取り込む値：1件"), kv::kAnswerYes);
  w->OkBtnClick();
  const QString question = messages.Shown().at(messages.Shown().size() - 2);
  EXPECT_TRUE(question.contains(QStringLiteral("取り込めない行：1行（"))) << question.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("5行目 品番 [ZZ] 在庫データにありません"))) << question.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("3行目 販売日 [2023/02/30] 日付ではありません → 2024/06/07として取り込みます")))
      << question.toStdString();
  // "a1" ships on the stored "A1", under "A1".
  EXPECT_EQ(Sales("品番='A1' AND 出庫数=1000 AND 販売日='2023/03/04' AND 出庫先='東京' AND 出庫情報='二階' AND 種別=2"), "1");
  EXPECT_EQ(Scalar("SELECT 品番 FROM 販売データ WHERE 出庫数=1000"), "A1");
  EXPECT_EQ(Sales("品番='B2' AND 出庫数=2 AND 販売日='2024/06/07'"), "1");
  EXPECT_EQ(Sales("品番='B2' AND 出庫数=3 AND (販売日 IS NULL OR 販売日='')"), "1");
  EXPECT_EQ(Sales("品番='ZZ'"), "0");
  EXPECT_TRUE(CheckConsistency({{"A1", "B2"}}).isEmpty()) << CheckConsistency({{"A1", "B2"}}).join('\n').toStdString();
  EXPECT_EQ(Scalar("SELECT 出庫数 FROM 在庫データ WHERE 品番='A1'"), "1000");
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("CSVファイルから出庫データの取り込みが終了しました。\n"
                           "取り込んだ行：3行\n取り込まなかった行：1行\n変換して取り込んだ値：1件"));
}

// Quantities that ship nothing are left out and named, each with its own
// reason (no number, 0, 0 once rounded to four decimals); one rounded to
// four decimals and a negative one are named and shipped; the end counts
// what was left out. Nothing of 0 pieces is booked.
TEST_F(DelivImportTest, QuantitiesThatShipNothingAreLeftOutAndANegativeOneIsNamed) {
  auto w = Show(QStringLiteral("品番,出庫数,販売日\nA1,abc,2023/03/04\nA1,0,2023/03/04\nA1,-2,2023/03/04\n"
                               "B2,3,2023/03/04\nA1,0.00001,2023/03/04\nA1,1.23456,2023/03/04\nA1,0x10,2023/03/04\n"));
  messages.Answer(QStringLiteral("取り込めない行：4行"), kv::kAnswerYes);
  QTest::mouseClick(w->OkBtn, Qt::LeftButton);
  ASSERT_GE(messages.Shown().size(), 2);
  EXPECT_EQ(messages.Shown().at(messages.Shown().size() - 2),
            QStringLiteral("取り込みデータを確認しました。\n"
                           "取り込めない行：4行（次の行は取り込みません）\n"
                           "　2行目 出庫数 [abc] 数値ではありません\n"
                           "　3行目 出庫数 [0] 0では出庫できません\n"
                           "　6行目 出庫数 [0.00001] 小数点以下4桁に丸めると0です（0では出庫できません）\n"
                           "　8行目 出庫数 [0x10] 数値ではありません\n"
                           "変換して取り込む値：1件\n"
                           "　7行目 出庫数 [1.23456] 小数点以下は4桁までです → 1.2346として取り込みます\n"
                           "確認が必要な値：1件（そのまま取り込みます）\n"
                           "　4行目 出庫数 [-2] マイナスの出庫数です → 在庫数に2を加えて取り込みます\n"
                           "取り込めない行を除いて取り込みますか？"));
  EXPECT_EQ(messages.Shown().back(), QStringLiteral("CSVファイルから出庫データの取り込みが終了しました。\n"
                                                    "取り込んだ行：3行\n取り込まなかった行：4行\n"
                                                    "変換して取り込んだ値：1件"));
  EXPECT_EQ(Sales("品番='A1' AND 販売日='2023/03/04'"), "2");
  EXPECT_EQ(Sales("品番='A1' AND 出庫数=-2"), "1");
  EXPECT_EQ(Sales("品番='A1' AND 出庫数=1.2346"), "1");
  EXPECT_EQ(Sales("品番='B2' AND 出庫数=3"), "1");
  EXPECT_EQ(Sales("出庫数 IS NULL OR 出庫数=0"), "0");
  EXPECT_EQ(Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='A1'"), "50.7654");
}

// A file that reads both ways (here UTF-8 "ð", which Shift_JIS reads as
// "ﾃｰ") is read as the likelier, and one click reads it the other way: the
// preview shows what is then stored, and the pattern keeps the reading
// chosen for the next file that reads both ways, which opens in it.
TEST_F(DelivImportTest, TheOtherReadingIsOneClickAwayAndKeptWithThePattern) {
  ImportPattern pattern;
  pattern.ID = QStringLiteral("{P1}");
  pattern.FORM_NAME = QStringLiteral("DelivImportForm");
  pattern.RANK = 1;
  pattern.NAME = QStringLiteral("取込1");  // what the name dialog proposes and enters
  for (const auto& [from, to] : {std::pair{"code", "品番"}, {"qty", "出庫数"}, {"date", "販売日"}, {"note", "備考"}})
    pattern.Links.push_back({ItemDef(), QString::fromUtf8(from), QString::fromUtf8(to)});
  ASSERT_TRUE(SaveImportPattern(pattern));
  ProjectSettings.DELIVCSVPATTERN = pattern.ID;

  SetFileParams(WriteBytes(QStringLiteral("code,qty,date,note\nA1,1,2023/03/04,ð\n").toUtf8(), QStringLiteral("a.csv")));
  auto w = std::make_unique<TDelivImportForm>();
  w->show();
  QApplication::processEvents();
  ASSERT_EQ(w->PatternCBox->currentIndex(), 1);
  EXPECT_EQ(w->Grid->GetStr(2, 3), QStringLiteral("ﾃｰ"));
  EXPECT_EQ(w->EncodingLabel->text(),
            QStringLiteral("文字コード: Shift_JIS（UTF-8とも読めます。UTF-8なら2行目「…3/03/04,ð」）"));
  ASSERT_TRUE(w->ReadingBtn->isVisible());
  EXPECT_EQ(w->ReadingBtn->GetCaption(), QStringLiteral("UTF-8で読む"));
  // The label ends before the button.
  EXPECT_LE(w->EncodingLabel->geometry().right(), w->ReadingBtn->geometry().left());
  EXPECT_LE(w->EncodingLabel->fontMetrics().horizontalAdvance(w->EncodingLabel->text()), w->EncodingLabel->width());

  QTest::mouseClick(w->ReadingBtn, Qt::LeftButton);
  EXPECT_EQ(w->Grid->GetStr(2, 3), QStringLiteral("ð"));
  EXPECT_EQ(w->EncodingLabel->text(),
            QStringLiteral("文字コード: UTF-8（Shift_JISとも読めます。Shift_JISなら2行目「…3/03/04,ﾃｰ」）"));
  EXPECT_EQ(w->ReadingBtn->GetCaption(), QStringLiteral("Shift_JISで読む"));
  EXPECT_EQ(w->Grid->GetStr(0, 3), QStringLiteral("備考")) << "the pattern's links are applied again";
  EXPECT_TRUE(w->LinksModified());
  QTest::mouseClick(w->OkBtn, Qt::LeftButton);
  EXPECT_EQ(names.asked, 1) << "the changed pattern is saved under its name";
  EXPECT_EQ(Scalar("SELECT 備考 FROM 販売データ WHERE 販売日='2023/03/04'"), "ð");
  EXPECT_EQ(Scalar("SELECT ENCODING FROM 取込パターンマスタ WHERE ID='{P1}'"), "chosen:UTF-8");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 取込パターンマスタ"), "1");

  // The next file of the pattern opens in the reading it keeps; a file
  // that reads one way only is read so whatever the pattern keeps, and the
  // label says so.
  SetFileParams(WriteBytes(QStringLiteral("code,qty,date,note\nA1,2,2023/03/05,ð\n").toUtf8(), QStringLiteral("b.csv")));
  auto v = std::make_unique<TDelivImportForm>();
  v->show();
  QApplication::processEvents();
  EXPECT_EQ(v->Grid->GetStr(2, 3), QStringLiteral("ð"));
  EXPECT_EQ(v->ReadingBtn->GetCaption(), QStringLiteral("Shift_JISで読む"));
  EXPECT_FALSE(v->LinksModified());
  QTest::mouseClick(v->OkBtn, Qt::LeftButton);
  EXPECT_EQ(names.asked, 1);
  EXPECT_EQ(Scalar("SELECT 備考 FROM 販売データ WHERE 販売日='2023/03/05'"), "ð");

  SetFileParams(WriteCsv(QStringLiteral("code,qty,date,note\nA1,3,2023/03/06,ﾗｼﾞｵ\n"), QStringLiteral("c.csv")));
  auto u = std::make_unique<TDelivImportForm>();
  u->show();
  QApplication::processEvents();
  EXPECT_EQ(u->Grid->GetStr(2, 3), QStringLiteral("ﾗｼﾞｵ"));
  EXPECT_EQ(u->EncodingLabel->text(),
            QStringLiteral("文字コード: Shift_JIS（パターンの指定はUTF-8ですが、このファイルはShift_JISです）"));
  EXPECT_FALSE(u->ReadingBtn->isVisible());
}

TEST_F(DelivImportTest, AllOrNothing) {
  const QString csv = QStringLiteral("品番,出庫数,販売日\nA1,1,2023/03/04\nB2,2,2023/03/04\nA1,3,2023/03/04\n");
  struct Case {
    const char* name;
    bool cancel;
    QString text;
  };
  const Case cases[] = {
      {"cancel", true,
       QStringLiteral("出庫データ取り込みはユーザによって中断されました。\n出庫情報に変更はありません。")},
      {"refused write", false,
       QStringLiteral("3行目（品番[B2]）の書き込みに失敗しました。\n出庫情報に変更はありません。")},
  };
  const QString before = Dump();
  const std::size_t salesBefore = GlobalSalesDataList.Records().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondConnection other(DbPath());
    if (!c.cancel) {
      ASSERT_EQ(other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON 販売データ WHEN NEW.品番='B2' "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END"),
                0);
    }
    auto w = Open(csv);
    w->SetRowObserver([&](int row) {
      if (c.cancel && row == 4) w->CancelBtnClick();
    });
    w->OkBtnClick();
    if (!c.cancel) {
      ASSERT_EQ(other.Exec("DROP TRIGGER refuse"), 0);
    }
    EXPECT_EQ(messages.Shown().back(), c.text);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(GlobalSalesDataList.Records().size(), salesBefore);
  }
}

TEST_F(DelivImportTest, LongLivedWindowIsFoundByName) {
  kv::RegisterDelivImportForm();
  auto windows = kv::CreateLongLivedWindows();
  auto* w = qobject_cast<TDelivImportForm*>(FindFormByName(QStringLiteral("DelivImportForm")));
  ASSERT_NE(w, nullptr);
  // The main window's opener reaches it under its class name.
  EXPECT_EQ(kv::LongLivedDialog(QStringLiteral("TDelivImportForm")), w);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("入出庫データ取り込み"));
  // Shown again for every file; a pattern change applies its header option.
  SetFileParams(WriteCsv(QStringLiteral("品番,出庫数,販売日\nA1,1,2023/03/04\n")));
  ASSERT_TRUE(w->PrepareShow());
  EXPECT_EQ(w->RightDataLV->topLevelItemCount(), 19);
  EXPECT_EQ(w->RightDataLV->topLevelItem(0)->text(1), QStringLiteral("品番"));
  w->OkBtnClick();
  EXPECT_EQ(Sales("品番='A1' AND 出庫数=1"), "1");
  SetFileParams(WriteCsv(QStringLiteral("品番,出庫数,販売日\nB2,5,2023/03/05\n"), QStringLiteral("b.csv")));
  ASSERT_TRUE(w->PrepareShow());
  EXPECT_EQ(w->PatternCBox->currentIndex(), 1);
  EXPECT_FALSE(w->LinksModified());
  w->OkBtnClick();
  EXPECT_EQ(Sales("品番='B2' AND 出庫数=5"), "1");
  EXPECT_EQ(names.asked, 1);
}

}  // namespace
