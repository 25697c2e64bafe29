/*
 * Drives the stock list and stock-taking list print dialogs through their real widgets and
 * compares what they show with what they store and what they hand to the print engine. A test that
 * needs stored settings writes them before it builds the dialog, then clicks, types or runs a
 * print and reads the settings back. Modal windows are answered by a callback given to WhenModal
 * before the call that opens them, and messages are caught by a scoped presenter that answers yes.
 * The fixture's width form is shared by the tests that edit a width, and the last test destroys
 * the fixture's forms to see the start-up table make new ones.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTest>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "InventoryListPrintFrm.h"
#include "ListPrintRegistration.h"
#include "ListPrintTestSupport.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "StavrokStart.h"
#include "StockListPrintFrm.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TRadioGroup2.h"

namespace {

// The two lists lay out their columns differently, which is why the helpers take a column number:
// the stock list has the caption in column 0 and the width in 1, the stock-taking list the caption
// in 1 and the width in 2. The tick is on column 0 in both.
class ListPrintDialogsTest : public kvtest::ListPrintFixture {
 protected:
  static QString Stored(const QString& section, const QString& name) {
    return KVRegAnken(kv::CurrentProjectKeyName()).ReadString(section, name, QStringLiteral("<none>"));
  }
  // Here the project's key name is itself the section, unlike in Stored, so the two helpers look
  // in different places and are not interchangeable.
  static QString Value(const QString& name) {
    return KVRegItems().ReadString(kv::CurrentProjectKeyName(), name, QStringLiteral("<none>"));
  }
  // Gives the first line whose text in the column equals the caption, or -1. Ticked and ClickLine
  // hand their line straight to topLevelItem, which returns null for -1, so they need a caption
  // that is present.
  static int LineOf(TListView2* list, const QString& caption, int column = 0) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(column) == caption) return i;
    return -1;
  }
  static QStringList Captions(TListView2* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }
  static bool Ticked(TListView2* list, int line) {
    return list->topLevelItem(line)->checkState(0) == Qt::Checked;
  }
  // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
  // the list. The height comes from the line's middle; x is the caller's, as it decides whether
  // the press lands in the tick zone.
  static void ClickLine(TListView2* list, int line, int x) {
    const QRect r = list->visualItemRect(list->topLevelItem(line));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
  }
};

// ---------------------------------------------------------------- stock list

TEST_F(ListPrintDialogsTest, StockListFirstUseShowsTheDefaults) {
  TStockListPrintForm dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("在庫一覧印刷"));
  TListView2* list = dialog.ReadDataLV();
  ASSERT_EQ(list->topLevelItemCount(), 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_FALSE(Ticked(list, i)) << i;
    const ItemDef& def = StockListItems[std::size_t(i)];
    // Looked up by name because the lines are sorted by display order and need not stand in the
    // table's order.
    const int line = LineOf(list, def.displayName);
    ASSERT_GE(line, 0) << def.key.toStdString();
    EXPECT_EQ(list->topLevelItem(line)->text(1), QString::number(def.width));
  }
  EXPECT_EQ(dialog.PaperSizeRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.PrintDirRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.GridWidthRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.CenteringRGroup()->GetItemIndex(), 0);
  EXPECT_EQ(dialog.PageNumRGroup()->GetItemIndex(), 0);
  EXPECT_EQ(dialog.FolderNameRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.DayRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.PhotoRowHeightEdit()->text(), QStringLiteral("60"));
  EXPECT_EQ(dialog.RowHeightEdit()->text(), QStringLiteral("20"));
  EXPECT_EQ(dialog.TitleRowHeightEdit()->text(), QStringLiteral("20"));
  EXPECT_EQ(dialog.FontsCBox()->GetText(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(dialog.FontSizeCBox()->GetText(), QStringLiteral("9"));
  EXPECT_TRUE(dialog.AllDataRBtn()->isChecked());
  // isVisible is false for every child of a window that is not shown, so this check says something
  // only because the dialog was shown above.
  EXPECT_FALSE(dialog.AllSelectBtn()->isVisible());
}

TEST_F(ListPrintDialogsTest, StockListReadsStoredLinesAndSortsByDisplayOrder) {
  // A stored line is "tick,width". "0,abc" has a width that is no number and comes out as 5; "1"
  // has no width and keeps the default 128; "1,123" is ticked and 123 wide.
  KVRegAnken reg(kv::CurrentProjectKeyName());
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("品番"), QStringLiteral("0,abc"));
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品名"), QStringLiteral("1"));
  reg.WriteString(QStringLiteral("SPRINTITEMS"), QStringLiteral("在庫数"), QStringLiteral("1,123"));
  KVRegItems().WriteString(kv::CurrentProjectKeyName(), QStringLiteral("STOCKLIST_FONTNAME"),
                           QStringLiteral("存在しない書体"));
  // The user moved 在庫数 to the front of the main grid and renamed it.
  StockListItems[14].order = 0;
  // The stored line stays under the name 在庫数, so the renamed column must still pick up its tick
  // and its width of 123.
  StockListItems[14].displayName = QStringLiteral("残数");
  TStockListPrintForm dialog;
  dialog.show();
  TListView2* list = dialog.ReadDataLV();
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("残数"));
  EXPECT_TRUE(Ticked(list, 0));
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("123"));
  const int goodsTurn = LineOf(list, QStringLiteral("品番"));
  EXPECT_FALSE(Ticked(list, goodsTurn));
  EXPECT_EQ(list->topLevelItem(goodsTurn)->text(1), QStringLiteral("5"));
  const int name = LineOf(list, QStringLiteral("商品名"));
  EXPECT_TRUE(Ticked(list, name));
  EXPECT_EQ(list->topLevelItem(name)->text(1), QStringLiteral("128"));
  EXPECT_EQ(dialog.FontsCBox()->GetText(), QStringLiteral("ＭＳ ゴシック"));
  // StockListItems is not owned by the dialog and was changed in place above, so it is loaded
  // again before the test ends.
  LoadStockListItems(true);
}

TEST_F(ListPrintDialogsTest, ATickInTheTickZoneIsSavedAtOnce) {
  TStockListPrintForm dialog;
  dialog.show();
  TListView2* list = dialog.ReadDataLV();
  const int line = LineOf(list, QStringLiteral("商品ID"));
  // The presses at 15 and 16 pin the edge of the tick zone: x up to 15 toggles, 16 and beyond does
  // not.
  const struct {
    int x;
    bool toggles;
  } clicks[] = {{3, true}, {15, true}, {16, false}, {60, false}};
  bool ticked = false;
  for (const auto& c : clicks) {
    ClickLine(list, line, c.x);
    if (c.toggles) ticked = !ticked;
    EXPECT_EQ(Ticked(list, line), ticked) << "x " << c.x;
  }
  // The presses at 3 and 15 ticked and unticked the line, so it is off here and this press leaves
  // it on, as the stored "1" below requires.
  ClickLine(list, line, 3);
  EXPECT_TRUE(Ticked(list, line));
  EXPECT_EQ(Stored(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品ID")), QStringLiteral("1,85"));
  // A line that was never pressed is stored as well, with 0 for no tick and its width of 85.
  EXPECT_EQ(Stored(QStringLiteral("SPRINTITEMS"), QStringLiteral("品番")), QStringLiteral("0,85"));
  EXPECT_EQ(Value(QStringLiteral("STOCKLIST_TITLE")), QStringLiteral("在庫一覧表"));
}

// Space on the current line ticks and unticks it as a press on its box
// does, in both column lists; the stock list keeps it at once.
TEST_F(ListPrintDialogsTest, SpaceTicksTheCurrentLineAsAPressOnItsBoxDoes) {
  TStockListPrintForm stock;
  stock.show();
  TInventoryListPrintForm taking;
  taking.show();
  const struct {
    const char* dialog;
    TListView2* list;
    int line;
  } lists[] = {{"stock list", stock.ReadDataLV(), LineOf(stock.ReadDataLV(), QStringLiteral("商品ID"))},
               {"stock-taking list", taking.ListView(), LineOf(taking.ListView(), QStringLiteral("確認"), 1)}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.dialog);
    ASSERT_GE(l.line, 0);
    ClickLine(l.list, l.line, 100);  // selects only
    // Read after the selecting click, since the two lists start differently: 商品ID is unticked in
    // the stock list, 確認 is ticked in the stock-taking list.
    const bool ticked = Ticked(l.list, l.line);
    ASSERT_EQ(l.list->GetItemIndex(), l.line);
    QTest::keyClick(l.list, Qt::Key_Space);
    EXPECT_EQ(Ticked(l.list, l.line), !ticked);
    QTest::keyClick(l.list, Qt::Key_Space);
    EXPECT_EQ(Ticked(l.list, l.line), ticked);
    // The third press leaves the stock line changed: off, on, off, on. After two presses the value
    // checked below would be "0,85".
    QTest::keyClick(l.list, Qt::Key_Space);
  }
  EXPECT_EQ(Stored(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品ID")), QStringLiteral("1,85"));
}

TEST_F(ListPrintDialogsTest, APictureColumnMakesEveryRowThePictureHeight) {
  TStockListPrintForm dialog;
  dialog.show();
  TListView2* list = dialog.ReadDataLV();
  dialog.ToggleLine(LineOf(list, QStringLiteral("品番")));
  // With no picture column ticked the rows take the plain height, 20 by default; once 写真１ is
  // ticked the same call gives the picture height, 60.
  ASSERT_TRUE(dialog.ApplyToLayout(false));
  EXPECT_EQ(kv::ListPrintEngine().RowHeight(), 20);
  const int photo = LineOf(list, QStringLiteral("写真１"));
  dialog.ToggleLine(photo);
  ASSERT_TRUE(dialog.ApplyToLayout(false));
  EXPECT_EQ(kv::ListPrintEngine().RowHeight(), 60);
  dialog.TitleRowHeightEdit()->setText(QStringLiteral("40"));
  ASSERT_TRUE(dialog.ApplyToLayout(false));
  EXPECT_EQ(kv::ListPrintEngine().TitleRowHeight(), 40);
  EXPECT_EQ(kv::ListPrintEngine().Title(), QStringLiteral("在庫一覧表"));
}

TEST_F(ListPrintDialogsTest, TheWidthEditorChangesALineAndRefusesNoWidth) {
  TStockListPrintForm dialog;
  dialog.show();
  TListView2* list = dialog.ReadDataLV();
  const int line = LineOf(list, QStringLiteral("商品名"));
  list->SetItemIndex(line);
  std::vector<QString> messages;
  // The presenter answers in place of a message box, so a refusal inside the modal callback does
  // not wait for a user.
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages.push_back(r.text);
    return kv::kAnswerYes;
  });
  TPrintWidthForm* width = widthForm_.get();
  QString shown;
  bool stillOpen = false;
  // Set up before the click on EditBtn further down, because that click does not return until the
  // width window has closed.
  kvtest::WhenModal([width] { return width; }, [&] {
    shown = width->PrintWidthEdit()->text();
    // hasFocus needs an active window, which a test run may not have; focusWidget still names the
    // edit in that case.
    EXPECT_TRUE(width->PrintWidthEdit()->hasFocus() || width->focusWidget() == width->PrintWidthEdit());
    // An empty text and a zero are both refused with a message and leave the window open, hence
    // two messages before 150 is accepted.
    for (const char* text : {"", "0"}) {
      width->PrintWidthEdit()->setText(QString::fromLatin1(text));
      width->SettingBtn()->click();
    }
    stillOpen = width->isVisible();
    width->PrintWidthEdit()->setText(QStringLiteral("150"));
    width->SettingBtn()->click();
  });
  dialog.EditBtn()->click();
  EXPECT_EQ(shown, QStringLiteral("128"));
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], QStringLiteral("印刷幅が入力されていません。"));
  EXPECT_EQ(list->topLevelItem(line)->text(1), QStringLiteral("150"));
  // The new width is stored without a print, and the tick flag stays 0: selecting a line for
  // editing does not tick it.
  EXPECT_EQ(Stored(QStringLiteral("SPRINTITEMS"), QStringLiteral("商品名")), QStringLiteral("0,150"));

  // Cancel keeps the width.
  kvtest::WhenModal([width] { return width; }, [&] {
    width->PrintWidthEdit()->setText(QStringLiteral("99"));
    width->CancelBtn()->click();
  });
  dialog.EditBtn()->click();
  EXPECT_EQ(list->topLevelItem(line)->text(1), QStringLiteral("150"));
}

// A text typed into a height field and whether leaving the field with it must raise the message.
struct HeightCase {
  const char* text;
  bool refused;
};

TEST_F(ListPrintDialogsTest, RowHeightsOutsideFiveToNineHundredNinetyNineAreRefused) {
  // Both limits are inclusive: 5 and 999 pass, 4 and 1000 do not, and an empty field is refused
  // like a number out of range.
  const HeightCase cases[] = {{"4", true}, {"2.5", true}, {"", true}, {"1000", true}, {"5", false}, {"999", false}};
  TStockListPrintForm stockDialog;
  TInventoryListPrintForm inventoryDialog;
  for (kv::ListPrintDialogBase* dialog : {static_cast<kv::ListPrintDialogBase*>(&stockDialog),
                                          static_cast<kv::ListPrintDialogBase*>(&inventoryDialog)}) {
    dialog->show();
    for (TBaseEdit* edit : {dialog->RowHeightEdit(), dialog->TitleRowHeightEdit()}) {
      for (const HeightCase& c : cases) {
        // Fresh for each case, so that the count below belongs to one text alone.
        std::vector<QString> messages;
        kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
          messages.push_back(r.text);
          return kv::kAnswerYes;
        });
        edit->setText(QString::fromLatin1(c.text));
        // Focus is moved away first; finding it on the edit afterwards shows that the refusal
        // brought it back. sendEvent delivers the leave event before it returns, so the message
        // can be counted straight after it.
        dialog->CancelBtn()->setFocus();
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &leave);
        EXPECT_EQ(messages.size(), c.refused ? 1u : 0u) << edit->objectName().toStdString() << " '" << c.text << "'";
        if (c.refused && !messages.empty()) {
          EXPECT_EQ(messages[0], QStringLiteral("行の高さの設定は５～９９９の範囲で設定してください。"));
          EXPECT_EQ(dialog->focusWidget(), edit) << c.text;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- stock-taking list

TEST_F(ListPrintDialogsTest, StockTakingFirstUseShowsSevenTickedColumnsInOrder) {
  TInventoryListPrintForm dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("棚卸支援表印刷"));
  TListView2* list = dialog.ListView();
  EXPECT_EQ(Captions(list, 1), (QStringList{"品番", "商品ID", "保管場所", "商品名", "在庫数", "実在庫数", "確認"}));
  EXPECT_EQ(Captions(list, 2), (QStringList{"85", "85", "75", "128", "75", "75", "75"}));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Ticked(list, i)) << i;
  EXPECT_EQ(dialog.PaperSizeRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.PrintDirRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.GridWidthRGroup()->GetItemIndex(), 1);
  EXPECT_EQ(dialog.CenteringRGroup()->GetItemIndex(), 0);
  EXPECT_EQ(dialog.PageNumRGroup()->GetItemIndex(), 0);
  // This dialog has no field for a picture row's height, and the accessor answers null.
  EXPECT_EQ(dialog.PhotoRowHeightEdit(), nullptr);
}

TEST_F(ListPrintDialogsTest, StockTakingTicksShowTheirOwnStoredFlags) {
  // 実在庫数 and 確認 get opposite flags, so a tick read from the other column's setting would show.
  // Nothing is written for 品番, which keeps its default tick.
  KVRegItems reg;
  reg.WriteBool(kv::CurrentProjectKeyName(), QStringLiteral("INVENTORYLIST_STOCKNUMPRINT"), true);
  reg.WriteBool(kv::CurrentProjectKeyName(), QStringLiteral("INVENTORYLIST_CHECKPRINT"), false);
  reg.WriteBool(kv::CurrentProjectKeyName(), QStringLiteral("INVENTORYLIST_GOODSIDPRINT"), false);
  TInventoryListPrintForm dialog;
  dialog.show();
  TListView2* list = dialog.ListView();
  const struct {
    const char* caption;
    bool ticked;
  } expected[] = {{"実在庫数", true}, {"確認", false}, {"商品ID", false}, {"品番", true}};
  for (const auto& e : expected)
    EXPECT_EQ(Ticked(list, LineOf(list, QString::fromUtf8(e.caption), 1)), e.ticked) << e.caption;
  // The tick zone is 38 pixels wide; ticks wait for a print.
  const int check = LineOf(list, QStringLiteral("確認"), 1);
  // Takes 確認 from off to on at the last pixel of the zone; the press at 38 must then leave it on.
  // The stored flag is still the "0" written above.
  ClickLine(list, check, 37);
  EXPECT_TRUE(Ticked(list, check));
  ClickLine(list, check, 38);
  EXPECT_TRUE(Ticked(list, check));
  EXPECT_EQ(Value(QStringLiteral("INVENTORYLIST_CHECKPRINT")), QStringLiteral("0"));
}

TEST_F(ListPrintDialogsTest, MovedColumnsAreKeptByAPrintAndForgottenByClosing) {
  const QStringList before{"品番", "商品ID", "保管場所", "商品名", "在庫数", "実在庫数", "確認"};
  const QStringList moved{"商品名", "品番", "商品ID", "保管場所", "在庫数", "実在庫数", "確認"};
  {
    TInventoryListPrintForm dialog;
    dialog.show();
    dialog.ListView()->SetItemIndex(3);
    for (int i = 0; i < 3; ++i) dialog.UpBtn()->click();
    EXPECT_EQ(Captions(dialog.ListView(), 1), moved);
    EXPECT_EQ(dialog.ListView()->GetItemIndex(), 0);
    dialog.UpBtn()->click();  // already first
    EXPECT_EQ(Captions(dialog.ListView(), 1), moved);
  }
  {
    TInventoryListPrintForm dialog;  // closed without printing
    dialog.show();
    EXPECT_EQ(Captions(dialog.ListView(), 1), before);
    dialog.ListView()->SetItemIndex(3);
    for (int i = 0; i < 3; ++i) dialog.UpBtn()->click();
    // A previewer that does nothing lets RunPrint go through to its end, where the order is kept,
    // without opening a preview.
    kv::ScopedListPrintPreviewer preview([](TQuickRep&) {});
    dialog.RunPrint(false);
  }
  // Ranks count from 0 in the moved order, and all seven are checked: the columns that 商品名 passed
  // have shifted down by one.
  const struct {
    const char* word;
    int rank;
  } ranks[] = {{"TRADENAME", 0}, {"GOODSTURN", 1}, {"GOODSID", 2}, {"STOCKPLACE", 3},
               {"NUMBERREMAIN", 4}, {"STOCKNUM", 5}, {"CHECK", 6}};
  for (const auto& r : ranks)
    EXPECT_EQ(Value(QStringLiteral("INVENTORYLIST_%1RANK").arg(QLatin1String(r.word))), QString::number(r.rank))
        << r.word;
  TInventoryListPrintForm reopened;
  reopened.show();
  EXPECT_EQ(Captions(reopened.ListView(), 1), moved);
  EXPECT_EQ(kv::ListPrintEngine().PrintItems().front().Caption, QStringLiteral("商品名"));
}

TEST_F(ListPrintDialogsTest, AWidthEditSavesTheStockTakingColumns) {
  TInventoryListPrintForm dialog;
  dialog.show();
  dialog.ToggleLine(6);  // 確認 off, not saved yet
  EXPECT_EQ(Value(QStringLiteral("INVENTORYLIST_CHECKPRINT")), QStringLiteral("<none>"));
  TPrintWidthForm* width = widthForm_.get();
  kvtest::WhenModal([width] { return width; }, [&] {
    width->PrintWidthEdit()->setText(QStringLiteral("90"));
    width->SettingBtn()->click();
  });
  dialog.EditWidth(5);
  EXPECT_EQ(dialog.ListView()->topLevelItem(5)->text(2), QStringLiteral("90"));
  EXPECT_EQ(Value(QStringLiteral("INVENTORYLIST_STOCKNUMWIDTH")), QStringLiteral("90"));
  EXPECT_EQ(Value(QStringLiteral("INVENTORYLIST_CHECKPRINT")), QStringLiteral("0"));
}

TEST_F(ListPrintDialogsTest, NoTickedStockTakingColumnRefusesToPrint) {
  TInventoryListPrintForm dialog;
  dialog.show();
  // All seven columns start ticked, so one toggle each leaves none.
  for (int i = 0; i < 7; ++i) dialog.ToggleLine(i);
  std::vector<QString> messages;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages.push_back(r.text);
    return kv::kAnswerYes;
  });
  bool previewed = false;
  kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { previewed = true; });
  dialog.RunPrint(false);
  EXPECT_FALSE(previewed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("印刷対象の項目は１個以上必要です"));
  // The refusal comes before anything is stored, so the cleared ticks do not replace the project's
  // settings.
  EXPECT_EQ(Value(QStringLiteral("INVENTORYLIST_CHECKPRINT")), QStringLiteral("<none>"));
}

// ---------------------------------------------------------------- openers and start-up

TEST_F(ListPrintDialogsTest, OpenersShowTheDialogsAndTheStartUpTableHoldsTheForms) {
  kv::RegisterListPrint();
  const struct {
    const char* name;
    int (*open)();
  } openers[] = {{"StockListPrintForm", [] { return ShowStockListPrintDialog(); }},
                 {"InventoryListPrintForm", [] { return ShowInventoryListPrintDialog(); }}};
  for (const auto& o : openers) {
    QString title;
    // There is no pointer to the form before the opener runs, so it is looked up by name. The cast
    // to ListPrintDialogBase below holds because both dialogs derive from it.
    kvtest::WhenModal([&] { return FindFormByName(QString::fromLatin1(o.name)); }, [&] {
      QWidget* form = FindFormByName(QString::fromLatin1(o.name));
      title = form->windowTitle();
      static_cast<kv::ListPrintDialogBase*>(form)->CancelBtn()->click();
    });
    EXPECT_EQ(o.open(), kv::mrCancel) << o.name;
    EXPECT_FALSE(title.isEmpty()) << o.name;
  }

  // The width goes in and comes back through the same variable: 42 is shown in the field, and 70
  // replaces it when the dialog ends with mrOk.
  int width = 42;
  TPrintWidthForm* form = widthForm_.get();
  QString shown;
  kvtest::WhenModal([form] { return form; }, [&] {
    shown = form->PrintWidthEdit()->text();
    form->PrintWidthEdit()->setText(QStringLiteral("70"));
    form->SettingBtn()->click();
  });
  EXPECT_EQ(ShowPrintWidthDialog(width), kv::mrOk);
  EXPECT_EQ(shown, QStringLiteral("42"));
  EXPECT_EQ(width, 70);

  const std::vector<QString>& order = kv::LongLivedWindowOrder();
  for (const char* name : {"TStockListQRListForm", "TInventoryQRListForm", "TPrintWidthForm"})
    EXPECT_NE(std::find(order.begin(), order.end(), QString::fromLatin1(name)), order.end()) << name;
  // The fixture's own forms go first, so that the lookups below can find only windows made by the
  // start-up table. The pointer taken from widthForm_ above is dead from here on.
  widthForm_.reset();
  stockForm_.reset();
  inventoryForm_.reset();
  // The vector owns the new windows and must stay alive while they are looked up.
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  EXPECT_NE(StockListQRListForm(), nullptr);
  EXPECT_NE(InventoryQRListForm(), nullptr);
  EXPECT_NE(qobject_cast<TPrintWidthForm*>(FindFormByName(QStringLiteral("PrintWidthForm"))), nullptr);
  // The table outlives this test, so the three names are registered again with null in place of
  // what makes the forms.
  for (const char* name : {"TStockListQRListForm", "TInventoryQRListForm", "TPrintWidthForm"})
    kv::RegisterLongLivedWindow(QString::fromLatin1(name), nullptr);
}

}  // namespace
