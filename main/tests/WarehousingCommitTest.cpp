// The receiving panel's three movements committed through the panel in the
// real main window: what each writes, every check that stops it with
// nothing written, set goods composed or received as they are, and what
// another running copy changes between the start and the commit.

#include <QApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTreeWidgetItem>

#include <functional>
#include <stdexcept>
#include <utility>

#include "BitBtn2.h"
#include "ColumnNames.h"
#include "EntryInputGuard.h"
#include "MainWindowTestSupport.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MovementScope.h"
#include "ProjectSettings.h"
#include "SetMethodFrm.h"
#include "StockGridBinding.h"
#include "StockMovementScope.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "TListView2.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

QString Cell(const QString& sql) {
  const QStringList rows = kvtest::Rows(sql);
  return rows.isEmpty() ? QStringLiteral("<none>") : rows.front();
}

QString Counter() { return Cell(QStringLiteral("SELECT 番号 FROM 通し番号テーブル")); }

class WarehousingCommitTest : public kvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    savedTimeout_ = kv::TheDatabase().BusyTimeout();
    kv::TheDatabase().SetBusyTimeout(100);
  }
  void TearDown() override {
    kv::TheDatabase().SetBusyTimeout(savedTimeout_);
    MainWindowTest::TearDown();
  }

  void OpenWithPanel() {
    Open();
    panel_ = new TWarehousingForm;
    Form().SetReceivingPanelWidget(panel_);
    Form().ShowBottomPanel(true);
    Settle();
    ASSERT_TRUE(panel_->isVisible());
    panel_->window()->activateWindow();
  }

  void Select(const QString& goodsTurn) {
    ASSERT_TRUE(GlobalStockGrid.SelectGoodsTurn(goodsTurn));
    Form().ShowCurrentStock();
  }

  // A receiving started from the panel's button, with a new item typed.
  void StartNewItem(const QString& goodsTurn, const QString& quantity = QStringLiteral("3")) {
    P().WarehousingManagementBtn->click();
    ASSERT_EQ(P().Mode(), 2);
    P().GoodsTurnEdit->setText(goodsTurn);
    P().TradeNameEdit->setText(U("新しい商品"));
    P().NStockEdit->setText(quantity);
  }

  void AddSetRow(const QString& part, const QString& count) {
    auto* row = new QTreeWidgetItem(P().SetListView);
    row->setText(0, part);
    row->setText(2, count);
  }

  // The set-method dialog answered with one of its buttons once it shows.
  static void ChooseSetMethod(bool collect) {
    kvtest::WhenModal([] { return static_cast<QWidget*>(SetMethodForm()); },
                      [collect] { (collect ? SetMethodForm()->CollectBtn() : SetMethodForm()->NormalBtn())->click(); });
  }

  // The text the grid shows for the item in the column of a stock key.
  QString GridText(const QString& goodsTurn, const QString& key) {
    const int row = GlobalStockGrid.FindRowOfGoodsTurn(goodsTurn);
    for (const ItemDef& def : GlobalStockList.ColumnDefs())
      if (def.key == key && def.gridColumn >= 0) return Grid().GetDispStr(row, def.gridColumn);
    return QStringLiteral("<no column>");
  }

  // A new script; the old driver goes first, so that its presenter is put
  // back before the new one takes over.
  void FreshMessages() {
    messages_.reset();
    messages_ = std::make_unique<kvtest::MessageDriver>();
  }

  QString LastShown() const {
    return messages_->Shown().isEmpty() ? QString() : messages_->Shown().back();
  }

  TWarehousingForm& P() { return *panel_; }
  TWarehousingForm* panel_ = nullptr;
  int savedTimeout_ = 0;
};

// ---------------------------------------------------------------- receiving

TEST_F(WarehousingCommitTest, ReceivingANewItemWritesItsReceiptStockRowAndGoodsMasterAndShowsIt) {
  OpenWithPanel();
  ASSERT_TRUE(ProjectSettings.ISUPDATEGOODSMASTER);
  const int counter = Counter().toInt();
  StartNewItem(QStringLiteral("K0001"));
  P().GoodsIDEdit->setText(QStringLiteral("GID-K1"));
  P().StockingFeeEdit->setText(QStringLiteral("1000"));
  P().SupplierEdit->setText(U("  丸山商店  "));
  P().ChargePersonEdit->setText(U("佐藤"));
  Messages().Answer(U("品番[K0001] 商品名[新しい商品]を入庫してもよろしいですか"), kv::kAnswerYes);
  P().WarehousingManagementBtn->click();

  EXPECT_EQ(Counter().toInt(), counter + 2);
  const QStringList receipts = kvtest::Rows(
      QStringLiteral("SELECT ID,種別,入庫数,日付,時刻,入庫先,担当者,仕入,通し番号 FROM 入庫履歴 WHERE 品番='K0001'"));
  ASSERT_EQ(receipts.size(), 1);
  const QStringList r = receipts.front().split('\t');
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(r[0]).hasMatch()) << r[0].toStdString();
  EXPECT_EQ(r[1], QStringLiteral("0"));
  EXPECT_EQ(r[2], QStringLiteral("3"));
  EXPECT_EQ(r[3], Today());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(r[4]).hasMatch()) << r[4].toStdString();
  EXPECT_EQ(r[5], U("丸山商店"));
  EXPECT_EQ(r[6], U("佐藤"));
  EXPECT_EQ(r[7], QStringLiteral("1000"));
  const QStringList stock = kvtest::Rows(QStringLiteral(
      "SELECT 在庫数,仕入個数,仕入日,初回仕入日,フォルダＩＤ,通し番号 FROM 在庫データ WHERE 品番='K0001'"));
  ASSERT_EQ(stock.size(), 1);
  const QStringList s = stock.front().split('\t');
  EXPECT_EQ(s[0], QStringLiteral("3"));
  EXPECT_EQ(s[1], QStringLiteral("3"));
  EXPECT_EQ(s[2], Today());
  EXPECT_EQ(s[3], Today());
  EXPECT_EQ(s[4].toInt(), kv::ScopeFolderId());
  // Two numbers drawn, one for the item and one for its receipt.
  EXPECT_NE(s[5], r[8]);
  EXPECT_LT(std::max(s[5].toInt(), r[8].toInt()), counter + 2);
  EXPECT_GE(std::min(s[5].toInt(), r[8].toInt()), counter);
  EXPECT_EQ(Cell(QStringLiteral("SELECT 商品名 FROM 商品マスタ WHERE 商品ID='GID-K1'")), U("新しい商品"));
  EXPECT_EQ(GlobalStockGrid.SelectedGoodsTurn(), QStringLiteral("K0001"));
  EXPECT_EQ(GridText(QStringLiteral("K0001"), U("在庫数")), QStringLiteral("3"));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("K0001")}}).isEmpty());
}

TEST_F(WarehousingCommitTest, ShiftEnterCommitsAReceiving) {
  OpenWithPanel();
  StartNewItem(QStringLiteral("K0002"), QStringLiteral("1"));
  Messages().Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
  QApplication::sendEvent(P().NoteEdit, &press);
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='K0002'")), QStringLiteral("1"));
}

TEST_F(WarehousingCommitTest, EachFailedCheckShowsItsTextFocusesItsInputAndWritesNothing) {
  OpenWithPanel();
  struct Case {
    const char* name;
    std::function<void(TWarehousingForm&)> arrange;
    const char* text;
    std::function<void(kvtest::MessageDriver&)> answers;
  };
  const QString tooLong(33, QLatin1Char('X'));
  const Case cases[] = {
      {"no item number", [](TWarehousingForm& p) { p.GoodsTurnEdit->setText(QStringLiteral("   ")); },
       "品番が入力されていません", {}},
      {"the set's own number in its list", [](TWarehousingForm& p) {
         auto* row = new QTreeWidgetItem(p.SetListView);
         row->setText(0, QStringLiteral("K0001"));
       },
       "セット商品構成の中で同じ品番は設定できません", {}},
      {"a number already stored", [](TWarehousingForm& p) { p.GoodsTurnEdit->setText(QStringLiteral("A001")); },
       "品番[A001]は既に登録済みです。\n以前同じ品番を使用して在庫削除した場合はごみ箱に残っている場合があります。",
       {}},
      {"no goods name", [](TWarehousingForm& p) { p.TradeNameEdit->setText(QString()); },
       "商品名が入力されていません", {}},
      {"no date", [](TWarehousingForm& p) { p.StockingDayEdit->setText(QString()); }, "仕入日が入力されていません",
       {}},
      {"no stock", [](TWarehousingForm& p) { p.NStockEdit->setText(QString()); }, "在庫数が無効です。", {}},
      {"no such date", [](TWarehousingForm& p) { p.StockingDayEdit->setText(QStringLiteral("2024/2/30")); },
       "仕入日[2024/2/30]が不正です。", {}},
      {"an item number longer than its column", [tooLong](TWarehousingForm& p) {
         // As a transfer from elsewhere could bring it.
         p.GoodsTurnEdit->setMaxLength(64);
         p.GoodsTurnEdit->setText(tooLong);
       },
       "品番の文字列が長すぎます。(32文字以内)", {}},
      {"an amount with more decimals than its size keeps",
       [](TWarehousingForm& p) { p.StockingFeeEdit->setText(QStringLiteral("12345678901234.5678")); },
       "仕入[12345678901234.5678]\n小数点以下のある数値が大きすぎるため、正確に格納できません。", {}},
      {"a last decimal the stored amount would lose",
       [](TWarehousingForm& p) { p.Cost1Edit->setText(QStringLiteral("549,755,813,888.0003")); },
       "経費１[549,755,813,888.0003]\n小数点以下のある数値が大きすぎるため、正確に格納できません。", {}},
      {"a quantity beyond the currency range",
       [](TWarehousingForm& p) { p.NStockEdit->setText(QStringLiteral("1000000000000000")); },
       "仕入個数[1000000000000000]\n値が通貨型の範囲を超えています。", {}},
      {"a negative stock answered いいえ", [](TWarehousingForm& p) { p.NStockEdit->setText(QStringLiteral("-2")); },
       "在庫数が0未満になります。\n処理を続行しますか。",
       [](kvtest::MessageDriver& m) {
         m.Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
         m.Answer(U("0未満になります"), kv::kAnswerNo);
       }},
  };
  QWidget* const focus[] = {P().GoodsTurnEdit,   P().GoodsTurnEdit, P().GoodsTurnEdit, P().TradeNameEdit,
                            P().StockingDayEdit, P().StockNumEdit,  P().StockingDayEdit, P().GoodsTurnEdit,
                            P().StockingFeeEdit, P().Cost1Edit,     P().NStockEdit,      P().StockNumEdit};
  // The edit itself takes no more than the column.
  P().StartReceiving();
  P().GoodsTurnEdit->setText(tooLong);
  EXPECT_EQ(P().GoodsTurnEdit->text().size(), 32);
  const QString before = kvtest::DumpTouchedTables();
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessages();
    P().CancelBtnClick();
    StartNewItem(QStringLiteral("K0001"));
    c.arrange(P());
    if (c.answers) c.answers(Messages());
    P().setFocus();
    P().WarehousingBtnClick(P().WarehousingManagementBtn);
    EXPECT_EQ(LastShown(), U(c.text));
    EXPECT_EQ(QApplication::focusWidget(), focus[i++]);
    EXPECT_EQ(P().Mode(), 2);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }

  // The front refuses a set of one part before any dialog.
  FreshMessages();
  P().CancelBtnClick();
  StartNewItem(QStringLiteral("K0001"));
  AddSetRow(QStringLiteral("P001"), QStringLiteral("1"));
  P().WarehousingManagementBtn->click();
  EXPECT_EQ(LastShown(), U("セット商品を構成する場合は、２個以上の商品を設定してください"));
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(WarehousingCommitTest, ACompactDateIsStoredInFullAndAQuotedNumberIsReceived) {
  OpenWithPanel();
  StartNewItem(QStringLiteral("K'9"));
  P().StockingDayEdit->setText(QStringLiteral("20240105"));
  Messages().Answer(U("品番[K'9]"), kv::kAnswerYes);
  P().WarehousingManagementBtn->click();
  EXPECT_EQ(Cell(QStringLiteral("SELECT 仕入日 || '/' || 初回仕入日 FROM 在庫データ WHERE 品番='K''9'")),
            QStringLiteral("2024/01/05/2024/01/05"));
  EXPECT_EQ(Cell(QStringLiteral("SELECT 日付 FROM 入庫履歴 WHERE 品番='K''9'")), QStringLiteral("2024/01/05"));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("K'9")}}).isEmpty());
}

// ---------------------------------------------------------------- stock add and change

// The stored columns that a stock add leaves alone (仕入個数 is stored
// with the totals, as the list shows it).
const QString kKeptColumns = QStringLiteral(
    "SELECT 品番,商品名,仕入,仕入税,経費１,経費２,原価,初回仕入日,写真１,備考,棚卸,フォルダＩＤ,URL,"
    "通し番号,追加１,保管場所,担当者,仕入先 FROM 在庫データ WHERE 品番='A001'");

TEST_F(WarehousingCommitTest, StockAddWritesOneReceiptAndChangesOnlyTheDateAndTheTotals) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  const QString kept = Cell(kKeptColumns);
  const int receipts = Cell(QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A001'")).toInt();
  P().AddStockBtnClick();
  ASSERT_EQ(P().Mode(), 4);
  P().NStockEdit->setText(QStringLiteral("5"));
  P().StockingDayEdit->setText(QStringLiteral("2024/06/30"));
  P().SupplierEdit->setText(QStringLiteral("Z"));
  Messages().Answer(U("在庫追加してもよろしいですか"), kv::kAnswerYes);
  const qsizetype asked = Messages().Shown().size();
  P().AddStockBtnClick();
  // The question names the item by its number and its name.
  ASSERT_GT(Messages().Shown().size(), asked);
  EXPECT_EQ(Messages().Shown()[asked], U("品番[A001] 商品名[青いカップ]の在庫追加してもよろしいですか"));
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A001'")).toInt(), receipts + 1);
  EXPECT_EQ(Cell(QStringLiteral("SELECT 入庫数 || '/' || 種別 || '/' || 入庫先 || '/' || 日付 FROM 入庫履歴 "
                                "WHERE 品番='A001' ORDER BY 日付 DESC")),
            QStringLiteral("5/0/Z/2024/06/30"));
  EXPECT_EQ(Cell(kKeptColumns), kept);
  EXPECT_EQ(Cell(QStringLiteral("SELECT 仕入日 || '/' || 在庫数 || '/' || 仕入個数 FROM 在庫データ WHERE 品番='A001'")),
            QStringLiteral("2024/06/30/17/20"));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("A001")}}).isEmpty());
}

TEST_F(WarehousingCommitTest, ContinuousAddAsksNothingAndAppendsAnItemTheSearchHid) {
  OpenWithPanel();
  const int row = GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("B001"));
  ASSERT_GE(row, 1);
  ASSERT_TRUE(GlobalStockGrid.ClearRow(row));
  ASSERT_LT(GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("B001")), 1);
  P().StartStockAdd(QStringLiteral("B001"), true);
  EXPECT_TRUE(Messages().Shown().isEmpty()) << Messages().Shown().join('|').toStdString();
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='B001'")), QStringLiteral("7"));
  EXPECT_GE(GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("B001")), 1);
}

// A continuous add of an item the list shows in another row: that row is
// chosen, and the panel shows the item as stored now, in reference.
TEST_F(WarehousingCommitTest, ContinuousAddChoosesTheItemsRowAndThePanelShowsIt) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  const int row = GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("B001"));
  ASSERT_GE(row, 1);
  ASSERT_NE(Grid().Row(), row);
  P().StartStockAdd(QStringLiteral("B001"), true);
  EXPECT_TRUE(Messages().Shown().isEmpty()) << Messages().Shown().join('|').toStdString();
  EXPECT_EQ(Grid().Row(), row);
  EXPECT_EQ(GlobalStockGrid.ChosenGoodsTurn(), QStringLiteral("B001"));
  EXPECT_EQ(P().Mode(), 1);
  EXPECT_EQ(P().ShownGoodsTurn(), QStringLiteral("B001"));
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("7"));
}

TEST_F(WarehousingCommitTest, StockChangeWithANewNumberChangesAllFourTables) {
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S001"), 2));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("S001"), 1));
  OpenWithPanel();
  Select(QStringLiteral("S001"));
  P().ChangeStockBtnClick();
  ASSERT_EQ(P().Mode(), 3);
  EXPECT_EQ(P().SetListView->topLevelItemCount(), 2);
  P().GoodsTurnEdit->setText(QStringLiteral("S'NEW"));
  P().ChangeStockBtnClick();
  EXPECT_TRUE(Messages().Shown().isEmpty()) << Messages().Shown().join('|').toStdString();
  for (const char* table : {"在庫データ", "販売データ", "入庫履歴"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 品番='S001'").arg(U(table))), QStringLiteral("0"));
    EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 品番='S''NEW'").arg(U(table))), QStringLiteral("1"));
  }
  EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT 子品番 FROM 群体マスタ WHERE 親品番='S''NEW' ORDER BY 順位")),
            (QStringList{QStringLiteral("P001"), QStringLiteral("P002")}));
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番='S001'")), QStringLiteral("0"));
  EXPECT_GE(GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("S'NEW")), 1);
  EXPECT_EQ(GlobalStockList.FindItem(QStringLiteral("S001")), nullptr);
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("S'NEW")}}).isEmpty());
}

// An error while a stock change starts is told, not dropped: here the
// message of an item another copy deleted cannot be shown.
TEST_F(WarehousingCommitTest, AnErrorWhileAChangeStartsIsTold) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("DELETE FROM 在庫データ WHERE 品番='A001'")));
  kvtest::ScopedProgramErrorDisplay display;
  QStringList shown;
  bool failed = false;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    if (!std::exchange(failed, true)) throw std::runtime_error("メッセージを表示できません。");
    shown << r.text;
    return kv::kAnswerYes;
  });
  P().ChangeStockBtnClick();
  EXPECT_EQ(shown, QStringList{U("在庫変更を開始できませんでした。\nメッセージを表示できません。")});
  EXPECT_NE(P().Mode(), 3);
}

TEST_F(WarehousingCommitTest, StockChangeToAnotherStoredNumberIsRefused) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  P().ChangeStockBtnClick();
  P().GoodsTurnEdit->setText(QStringLiteral("B001"));
  const QString before = kvtest::DumpTouchedTables();
  P().ChangeStockBtnClick();
  EXPECT_EQ(LastShown(), U("品番[B001]は既に登録済みです。\n\n以前同じ品番を使用して在庫削除した場合はごみ箱に残っている場合があります。"));
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_EQ(P().Mode(), 3);
}

TEST_F(WarehousingCommitTest, ASetKeepsItsCompositionThroughAChangeThatLeftItsListAlone) {
  OpenWithPanel();
  const QStringList parts = kvtest::Rows(QStringLiteral("SELECT * FROM 群体マスタ ORDER BY 親品番,順位"));
  Select(QStringLiteral("S001"));
  P().ChangeStockBtnClick();
  P().TradeNameEdit->setText(U("名前だけ変えたセット"));
  P().ChangeStockBtnClick();
  EXPECT_EQ(Cell(QStringLiteral("SELECT 商品名 FROM 在庫データ WHERE 品番='S001'")), U("名前だけ変えたセット"));
  QStringList after = kvtest::Rows(QStringLiteral("SELECT * FROM 群体マスタ ORDER BY 親品番,順位"));
  // The list writes the ranks from 0 again; parts and counts stay.
  ASSERT_EQ(after.size(), parts.size());
  for (int i = 0; i < parts.size(); ++i)
    EXPECT_EQ(after[i].section('\t', 0, 2), parts[i].section('\t', 0, 2));
}

// ---------------------------------------------------------------- set goods

TEST_F(WarehousingCommitTest, ComposingASetShipsItsPartsAndReceivesItAsComposed) {
  OpenWithPanel();
  StartNewItem(QStringLiteral("SET1"));
  AddSetRow(QStringLiteral("P001"), QStringLiteral("1"));
  AddSetRow(QStringLiteral("B001"), QStringLiteral("2"));  // B001 holds 6
  ChooseSetMethod(true);
  Messages().Answer(U("品番[SET1]"), kv::kAnswerYes);
  P().WarehousingManagementBtn->click();
  EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT 品番 || '/' || 出庫数 || '/' || 種別 FROM 販売データ "
                                        "WHERE 種別=7 ORDER BY 品番")),
            (QStringList{QStringLiteral("B001/6/7"), QStringLiteral("P001/3/7")}));
  EXPECT_EQ(Cell(QStringLiteral("SELECT 種別 || '/' || 入庫数 FROM 入庫履歴 WHERE 品番='SET1'")),
            QStringLiteral("5/3"));
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='B001'")), QStringLiteral("0"));
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番='SET1'")), QStringLiteral("2"));
  EXPECT_GE(GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("SET1")), 1);
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("SET1"), QStringLiteral("P001"), QStringLiteral("B001")}})
                  .isEmpty());
}

TEST_F(WarehousingCommitTest, SetGoodsCasesThatWriteNothingOrNoPartRows) {
  OpenWithPanel();
  struct Case {
    const char* name;
    const char* item;
    bool collect;
    const char* partB;  // the second part
    std::function<void(kvtest::MessageDriver&)> answers;
    std::function<void()> betweenStartAndCommit;
    const char* lastText;  // empty: written
  };
  const Case cases[] = {
      {"received as it is", "SET2", false, "A001",
       [](kvtest::MessageDriver& m) { m.Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes); }, {}, ""},
      {"a short part answered いいえ", "SET3", true, "B001",
       [](kvtest::MessageDriver& m) {
         m.Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
         m.Answer(U("品番[B001]の在庫数が0未満になります。\n処理を続行しますか。"), kv::kAnswerNo);
       },
       {}, "「いいえ」を選択しましたので、処理を中止します。"},
      {"a part deleted before the commit", "SET4", true, "B001",
       [](kvtest::MessageDriver& m) { m.Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes); },
       [] { ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("DELETE FROM 在庫データ WHERE 品番='P001'"))); },
       "セット商品の構成要素(品番:P001)の在庫情報が取得できません。\n処理を中止します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessages();
    P().CancelBtnClick();
    StartNewItem(U(c.item), QStringLiteral("3"));
    AddSetRow(QStringLiteral("P001"), QStringLiteral("1"));
    AddSetRow(U(c.partB), QStringLiteral("4"));
    if (c.betweenStartAndCommit) c.betweenStartAndCommit();
    const QString before = kvtest::DumpTouchedTables();
    c.answers(Messages());
    ChooseSetMethod(c.collect);
    P().WarehousingManagementBtn->click();
    if (*c.lastText) {
      EXPECT_EQ(LastShown(), U(c.lastText));
      EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    } else {
      EXPECT_EQ(Cell(QStringLiteral("SELECT 種別 || '/' || 入庫数 FROM 入庫履歴 WHERE 品番='SET2'")),
                QStringLiteral("0/3"));
      EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 種別=7")), QStringLiteral("0"));
      EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番='SET2'")), QStringLiteral("2"));
    }
  }
}

TEST_F(WarehousingCommitTest, StockAddOfASetCollectsOrReceivesAsItIs) {
  OpenWithPanel();
  for (const bool collect : {false, true}) {
    SCOPED_TRACE(collect ? "collected" : "as it is");
    FreshMessages();
    Select(QStringLiteral("S001"));
    P().AddStockBtnClick();
    ASSERT_EQ(P().Mode(), 4);
    P().NStockEdit->setText(QStringLiteral("2"));
    Messages().Answer(U("品番[S001] 商品名[セット S001]の在庫追加してもよろしいですか"), kv::kAnswerYes);
    ChooseSetMethod(collect);
    P().AddStockBtnClick();
    EXPECT_EQ(Cell(QStringLiteral("SELECT 種別 FROM 入庫履歴 WHERE 品番='S001' ORDER BY 種別 DESC")),
              collect ? QStringLiteral("5") : QStringLiteral("0"));
    EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 種別=7")),
              collect ? QStringLiteral("2") : QStringLiteral("0"));
  }
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='P001'")), QStringLiteral("3"));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("S001"), QStringLiteral("P001"), QStringLiteral("P002")}})
                  .isEmpty());
}

// ---------------------------------------------------------------- another running copy

TEST_F(WarehousingCommitTest, AnItemDeletedByAnotherCopyAfterTheStartIsNotWritten) {
  OpenWithPanel();
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "stock add" : "stock change");
    FreshMessages();
    const QString item = add ? QStringLiteral("A001") : QStringLiteral("B001");
    // The stock add refused before still holds its typed quantity: the
    // list asks before it chooses another item.
    if (!add) Messages().Answer(U(kv::EntryInputGuard::kQuestion), kv::kAnswerYes);
    Select(item);
    add ? P().AddStockBtnClick() : P().ChangeStockBtnClick();
    P().NStockEdit->setText(QStringLiteral("1"));
    {
      kvtest::SecondConnection other(DbPath());
      ASSERT_EQ(other.Exec(QStringLiteral("DELETE FROM 在庫データ WHERE 品番='%1'").arg(item).toStdString()), 0);
    }
    const QString before = kvtest::DumpTouchedTables();
    if (add) Messages().Answer(U("の在庫追加してもよろしいですか"), kv::kAnswerYes);
    add ? P().AddStockBtnClick() : P().ChangeStockBtnClick();
    EXPECT_EQ(LastShown(), U(add ? "指定の品番[A001]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。\n在庫追加を中止します。"
                                 : "指定の品番[B001]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。\n在庫変更を中止します。"));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }
}

TEST_F(WarehousingCommitTest, AnItemAnotherCopyMovedToTheTrashStaysThereThroughAChange) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  P().ChangeStockBtnClick();
  P().NoteEdit->setText(U("変更後"));
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("UPDATE 在庫データ SET フォルダＩＤ=999999 WHERE 品番='A001'"), 0);
  P().ChangeStockBtnClick();
  EXPECT_EQ(Cell(QStringLiteral("SELECT フォルダＩＤ || '/' || 備考 FROM 在庫データ WHERE 品番='A001'")),
            U("999999/変更後"));
}

TEST_F(WarehousingCommitTest, AHeldWriteLockTellsTheBusyTextAndTheCommitSucceedsAfterItsRelease) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  P().AddStockBtnClick();
  P().NStockEdit->setText(QStringLiteral("2"));
  const QString before = kvtest::DumpTouchedTables();
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
  Messages().Answer(U("の在庫追加してもよろしいですか"), kv::kAnswerYes);
  P().AddStockBtnClick();
  EXPECT_EQ(LastShown(), kv::StockBusyMessage());
  ASSERT_EQ(other.Exec("COMMIT"), 0);
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_EQ(P().Mode(), 4);
  Messages().Answer(U("の在庫追加してもよろしいですか"), kv::kAnswerYes);
  P().AddStockBtnClick();
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")), QStringLiteral("14"));
}

TEST_F(WarehousingCommitTest, ANumberAnotherCopyReceivedDuringTheQuestionIsRefused) {
  OpenWithPanel();
  StartNewItem(QStringLiteral("K0005"));
  const QString dbPath = DbPath();
  // The other copy stores the number while the question waits.
  kv::MessagePresenter driver;
  driver = kv::SetMessagePresenter([&](const kv::MessageRequest& request) {
    if (request.text.contains(U("を入庫してもよろしいですか"))) {
      kvtest::SecondConnection other(dbPath);
      EXPECT_EQ(other.Exec("INSERT INTO 在庫データ (品番,商品名) VALUES ('K0005','別の商品')"), 0);
    }
    return driver(request);
  });
  Messages().Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
  const QString before = kvtest::Rows(QStringLiteral("SELECT * FROM 入庫履歴 ORDER BY ID")).join('\n');
  const QString counter = Counter();
  P().WarehousingManagementBtn->click();
  kv::SetMessagePresenter(driver);
  EXPECT_EQ(LastShown(), U("品番[K0005]は既に登録済みです。\n以前同じ品番を使用して在庫削除した場合はごみ箱に残っている場合があります。"));
  EXPECT_EQ(QApplication::focusWidget(), P().GoodsTurnEdit);
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 在庫データ WHERE 品番='K0005'")), QStringLiteral("1"));
  EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT * FROM 入庫履歴 ORDER BY ID")).join('\n'), before);
  EXPECT_EQ(Counter(), counter);
}

}  // namespace

namespace {

// A writer the database refuses rolls the whole movement back with the
// writer's text; nothing of it stays, the serial counter included.
TEST_F(WarehousingCommitTest, ARefusedWriterUndoesTheWholeMovementAndTellsItsText) {
  OpenWithPanel();
  struct Case {
    const char* name;
    const char* trigger;  // the table and event refused
    std::function<void()> commit;
    const char* text;
  };
  const auto receive = [this] {
    StartNewItem(QStringLiteral("K0009"));
    P().GoodsIDEdit->setText(QStringLiteral("GID-9"));
    Messages().Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
    P().WarehousingManagementBtn->click();
  };
  const auto compose = [this] {
    StartNewItem(QStringLiteral("K0009"));
    AddSetRow(QStringLiteral("P001"), QStringLiteral("1"));
    AddSetRow(QStringLiteral("P002"), QStringLiteral("1"));
    Messages().Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
    ChooseSetMethod(true);
    P().WarehousingManagementBtn->click();
  };
  const auto add = [this] {
    Select(QStringLiteral("A001"));
    P().AddStockBtnClick();
    P().NStockEdit->setText(QStringLiteral("2"));
    Messages().Answer(U("の在庫追加してもよろしいですか"), kv::kAnswerYes);
    P().AddStockBtnClick();
  };
  const auto change = [this] {
    Select(QStringLiteral("A001"));
    P().ChangeStockBtnClick();
    P().GoodsIDEdit->setText(QStringLiteral("GID-A"));
    P().ChangeStockBtnClick();
  };
  const Case cases[] = {
      {"receiving: the goods master", "INSERT ON 商品マスタ", receive, "商品マスタの更新に失敗しました。"},
      {"receiving: the receipt", "INSERT ON 入庫履歴", receive, "入庫履歴の追加に失敗しました。"},
      {"receiving: the stock row", "INSERT ON 在庫データ", receive, "入庫処理に失敗しました。"},
      {"composing: a part's shipment", "INSERT ON 販売データ", compose,
       "セット商品の構成要素(品番:P001)の出庫に失敗しました。\n処理を中止します。"},
      {"composing: the set's receipt", "INSERT ON 入庫履歴", compose, "入庫履歴の追加に失敗しました。"},
      {"stock add: the receipt", "INSERT ON 入庫履歴", add, "入庫履歴の追加に失敗しました。"},
      {"stock add: the totals", "UPDATE OF 在庫数 ON 在庫データ", add, "在庫追加に失敗しました。"},
      {"stock change: the stock row", "UPDATE ON 在庫データ", change, "在庫情報の更新に失敗しました。"},
      {"stock change: the goods master", "INSERT ON 商品マスタ", change, "商品マスタの更新に失敗しました。"},
  };
  const QString before = kvtest::DumpTouchedTables();
  const QString goodsMasters = kvtest::Rows(QStringLiteral("SELECT * FROM 商品マスタ ORDER BY 商品ID")).join('\n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessages();
    P().CancelBtnClick();
    kvtest::SecondConnection other(DbPath());
    ASSERT_EQ(other.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT,'refused'); END")
                             .arg(U(c.trigger))
                             .toStdString()),
              0);
    c.commit();
    ASSERT_EQ(other.Exec("DROP TRIGGER refuse"), 0);
    EXPECT_EQ(LastShown(), U(c.text));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT * FROM 商品マスタ ORDER BY 商品ID")).join('\n'), goodsMasters);
    EXPECT_EQ(GlobalStockList.FindItem(QStringLiteral("K0009")), nullptr);
  }
}

}  // namespace
