// The goods-master window, headless: selecting, editing, adding, deleting,
// the import result, its position and the windows it depends on.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterEditFrm.h"
#include "GoodsMasterFrm.h"
#include "GoodsMasterTestSupport.h"
#include "MastersRegistration.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "RegistrySettings.h"
#include "TBaseEdit.h"
#include "XyxGrid.h"

namespace {

using gmtest::U;
namespace fp = kv::FormParamName;

// Each test drives the window through Open(), with the goods masters A1, B2 and C3 in the
// database. Messages are collected and answered with answer_, so no test waits for a user.
class GoodsMasterFormTest : public gmtest::GoodsMasterDbTest {
 protected:
  void SetUp() override {
    gmtest::GoodsMasterDbTest::SetUp();
    kv::RegisterMastersLibrary();
    // The sort keys are global; starting them afresh keeps an order set by an earlier test from
    // moving the rows.
    SortKeyInit(GoodsMasterHeaderSort);
    for (const char* id : {"A1", "B2", "C3"}) AddMaster(Master(id, id));
  }

  // Opens the window; `action` runs once it is modal. Returns the opener's
  // result and the chosen goods ID.
  std::pair<int, QString> Open(bool selectMode, const QString& defaultId, std::function<void(TGoodsMasterForm&)> action) {
    FormParams::SetString(fp::DefaultGoodsID, defaultId);
    // The global pointer is read anew at each check, because the window is created by the opener
    // further down.
    kvtest::WhenModal([] { return static_cast<QWidget*>(GoodsMasterForm); }, [action] {
      TGoodsMasterForm* form = GoodsMasterForm;
      action(*form);
      // The action may have closed the window already, so the pointer is checked first. A window
      // left open would keep the opener from returning.
      if (GoodsMasterForm && GoodsMasterForm->isVisible()) GoodsMasterForm->CancelBtnClick();
    });
    // A marker no goods master uses: after a cancel it must still be there, which shows that the
    // opener left the argument alone.
    QString chosen = U("unchanged");
    const int result = ShowGoodsMasterDialog(selectMode, chosen);
    return {result, chosen};
  }
  // Clicks the middle of a cell. Row 0 holds the captions and the records start at row 1. A double
  // click is sent after a single one, as a real mouse does.
  static void ClickCell(XyxGrid* grid, int col, int row, bool twice) {
    const TRect r = grid->CellRect(col, row);
    const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    if (twice) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
  }
  static QString RowId(TGoodsMasterForm& form, int row) {
    GoodsMasterRecord r;
    return form.List().GetRowRecord(row, r) ? r.商品ID : QString();
  }

  // Declared before presenter_, whose lambda uses both, so they outlive it when the fixture is
  // destroyed.
  std::vector<kv::MessageRequest> messages_;
  int answer_ = kv::kAnswerYes;
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    messages_.push_back(r);
    return answer_;
  }};
};

TEST_F(GoodsMasterFormTest, DefaultRowAndTheThreeWaysToSelect) {
  struct Way {
    const char* name;
    std::function<void(TGoodsMasterForm&)> act;
  };
  // In select mode the edit button and a double click choose the row just as the select button
  // does, instead of opening the editor.
  const Way ways[] = {
      {"選択", [](TGoodsMasterForm& f) { f.findChild<QWidget*>(U("SelectBtn"))->setFocus(); f.SelectBtnClick(); }},
      {"編集", [](TGoodsMasterForm& f) { f.EditBtnClick(false); }},
      {"double click", [](TGoodsMasterForm& f) { ClickCell(f.Grid(), 1, f.Grid()->Row(), true); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    bool selectShown = false;
    const auto [result, chosen] = Open(true, U("B2"), [&](TGoodsMasterForm& f) {
      selectShown = f.findChild<QWidget*>(U("SelectBtn"))->isVisible();
      EXPECT_EQ(RowId(f, f.Grid()->Row()), U("B2"));
      way.act(f);
    });
    EXPECT_TRUE(selectShown);
    EXPECT_EQ(result, kv::mrOk);
    EXPECT_EQ(chosen, U("B2"));
  }
  // A listed default that is not there leaves the current row alone; a
  // double click on the header neither selects nor edits.
  const auto [result, chosen] = Open(true, U("ZZ"), [&](TGoodsMasterForm& f) {
    // ZZ is not in the list, so the first record stays current.
    EXPECT_EQ(f.Grid()->Row(), 1);
    ClickCell(f.Grid(), 1, 0, true);
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_EQ(result, kv::mrCancel);
  EXPECT_EQ(chosen, U("unchanged"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GoodsMasterFormTest, SeveralRowsAndEmptyListMessages) {
  Open(true, QString(), [&](TGoodsMasterForm& f) {
    // The numbers are left, top, right and bottom: columns 0 to 3 of rows 1 and 2, so two records
    // are selected.
    f.Grid()->SetSelection({0, 1, 3, 2});
    f.SelectBtnClick();
    f.EditBtnClick(false);
  });
  ASSERT_EQ(messages_.size(), 2u);
  for (const auto& m : messages_) EXPECT_EQ(m.text, U("商品マスタを一件だけ選択してください。"));

  messages_.clear();
  ASSERT_TRUE(Exec(U("DELETE FROM 商品マスタ")));
  Open(true, QString(), [&](TGoodsMasterForm& f) {
    // The grid shows its column captions, as it does around one goods master.
    EXPECT_TRUE(f.Grid()->isVisible());
    EXPECT_EQ(f.Grid()->GetStr(0, 0), U("商品ID"));
    EXPECT_TRUE(f.findChild<QWidget*>(U("SelectBtn"))->isHidden());
    // 編集 and 削除 are off, and drawn so.
    for (const char* name : {"EditBtn", "DeleteBtn"}) {
      auto* button = f.findChild<TBitBtn2*>(U(name));
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(button->isEnabled()) << name;
      // The button keeps a state of its own beside Qt's; both must say disabled.
      EXPECT_FALSE(button->GetEnabled()) << name;
    }
    // The handlers are called directly, since a disabled button takes no click. Each must cope
    // with an empty list and answer with its own message.
    f.EditBtnClick(false);
    f.DeleteBtnClick();
  });
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, U("商品マスタが一件も表示されていません。"));
  EXPECT_EQ(messages_[1].text, U("商品マスタが表示されていません。"));
}

TEST_F(GoodsMasterFormTest, EnterInASearchFieldFiltersAndAnAddStandsAtTheEnd) {
  Open(false, QString(), [&](TGoodsMasterForm& f) {
    auto* idEdit = f.findChild<TBaseEdit*>(U("GoodsIDEdit"));
    idEdit->setText(U("B"));
    QTest::keyClick(idEdit, Qt::Key_Return);
    // The caption row counts too, so 2 means that only B2 passed the filter.
    ASSERT_EQ(f.Grid()->RowCount(), 2);
    EXPECT_EQ(RowId(f, 1), U("B2"));

    // The editor saves a new goods master that the filter excludes.
    kvtest::WhenModal([] { return static_cast<QWidget*>(GoodsMasterEditForm()); }, [] {
      TGoodsMasterEditForm* editor = GoodsMasterEditForm();
      editor->ShowAfterTimerTimer();
      editor->findChild<TBaseEdit*>(U("GoodsIDEdit"))->setText(U("Z9"));
      editor->findChild<TBaseEdit*>(U("TradeNameEdit"))->setText(U("新しい商品"));
      editor->OKBtnClick();
    });
    // Blocks until the editor closes, so the action that fills and saves the editor had to be
    // arranged first.
    f.AddBtnClick();
    EXPECT_TRUE(GoodsMasterExists(U("Z9")));
    // Captions, B2 and Z9: the new entry is shown and made current although the filter B does not
    // match it, so the user sees what was added.
    ASSERT_EQ(f.Grid()->RowCount(), 3);
    EXPECT_EQ(RowId(f, 2), U("Z9"));
    EXPECT_EQ(f.Grid()->Row(), 2);
    // The next reload applies the filter again.
    QTest::keyClick(idEdit, Qt::Key_Return);
    EXPECT_EQ(f.Grid()->RowCount(), 2);
  });
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GoodsMasterFormTest, EditWritesTheSavedRecordIntoItsRow) {
  Open(false, U("C3"), [&](TGoodsMasterForm& f) {
    kvtest::WhenModal([] { return static_cast<QWidget*>(GoodsMasterEditForm()); }, [] {
      TGoodsMasterEditForm* editor = GoodsMasterEditForm();
      editor->ShowAfterTimerTimer();
      EXPECT_EQ(editor->findChild<TBaseEdit*>(U("GoodsIDEdit"))->text(), U("C3"));
      editor->findChild<TBaseEdit*>(U("TradeNameEdit"))->setText(U("変えた名前"));
      editor->OKBtnClick();
    });
    f.EditBtnClick(false);
    EXPECT_EQ(f.Grid()->GetStr(3, 1), U("変えた名前"));
  });
  // The grid and the database are checked apart, as the row could show a name that was never
  // stored.
  EXPECT_EQ(GoodsCell(U("C3"), "商品名"), "変えた名前");
}

TEST_F(GoodsMasterFormTest, DeleteStopsAtTheFirstFailure) {
  // The trigger makes SQLite refuse to delete B2 only, so a deletion of all three fails in the
  // middle.
  RawExec("CREATE TRIGGER refuse_b BEFORE DELETE ON 商品マスタ WHEN OLD.商品ID='B2' "
          "BEGIN SELECT RAISE(ABORT,'refused'); END");
  answer_ = kv::kAnswerNo;
  Open(false, QString(), [&](TGoodsMasterForm& f) {
    f.Grid()->SetSelection({0, 1, 3, 3});
    f.DeleteBtnClick();  // declined
  });
  EXPECT_EQ(GoodsRowCount(), 3);
  answer_ = kv::kAnswerYes;
  // Drops the question that was declined, leaving only the messages of the second attempt.
  messages_.clear();
  Open(false, QString(), [&](TGoodsMasterForm& f) {
    f.Grid()->SetSelection({0, 1, 3, 3});
    f.DeleteBtnClick();
    EXPECT_EQ(f.Grid()->RowCount(), 3);  // reloaded: B2 and C3
  });
  ASSERT_EQ(messages_.size(), 2u);
  // The question names the entries it deletes.
  EXPECT_EQ(messages_[0].text, U("選択されている商品マスタを削除してもよろしいですか\n"
                                 "商品ID[A1] 商品名[A1]\n商品ID[B2] 商品名[B2]\n商品ID[C3] 商品名[C3]"));
  EXPECT_EQ(messages_[1].text, U("商品マスタ削除処理に失敗しました"));
  // A1 was deleted before the failure and stays deleted, B2 was refused, and C3 was not tried any
  // more.
  EXPECT_FALSE(GoodsMasterExists(U("A1")));
  EXPECT_TRUE(GoodsMasterExists(U("B2")));
  EXPECT_TRUE(GoodsMasterExists(U("C3")));
}

// Stands in for the import window and ends with result 3, which the goods-master window reports as
// a file that could not be opened.
class FailingImport : public kv::ModalDialog {
 public:
  explicit FailingImport(QWidget* parent) : ModalDialog(parent) {
    // Runs from the event loop, once the dialog is being executed; calling done() in the
    // constructor would come before exec() and be lost.
    QTimer::singleShot(0, this, [this] { done(3); });
  }
};

TEST_F(GoodsMasterFormTest, ImportResultThreeNamesTheFile) {
  kv::RegisterDialogFactory(U("TGoodsMasterInportForm"),
                            [](QWidget* parent) { return std::make_unique<FailingImport>(parent); });
  kv::ScopedFileChooser chooser([](kv::FileChoice, const kv::FileRequest& r) {
    EXPECT_TRUE(r.filter.contains(U("*.csv")));
    return U("/data/マスタ.csv");
  });
  Open(false, QString(), [&](TGoodsMasterForm& f) { f.CSVInputBtnClick(); });
  // The registration outlives the test, so it is taken back to keep later tests from getting the
  // failing window.
  kv::WithdrawDialogFactory(U("TGoodsMasterInportForm"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text,
            U("CSVファイル[/data/マスタ.csv]のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。"));
}

TEST_F(GoodsMasterFormTest, PositionIsWrittenOnCloseAndMissingWindowsDoNothing) {
  Open(true, QString(), [&](TGoodsMasterForm& f) {
    f.move(123, 45);
    f.resize(800, 500);
    f.CSVOutputBtnClick();  // no export window: nothing happens
    // Starts as a pointer that is not null, so that null afterwards can only have come from the
    // parameter.
    void* list = &f;
    FormParams::GetPointer(fp::GoodsMasterDataList, list);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(f.isVisible());
  });
  KVRegIni ini;
  // The size must be stored exactly. For the left edge it is enough that a value was written: the
  // default of -1 would come back if the key were missing.
  EXPECT_EQ(ini.ReadInteger(U("STANDARD"), U("WINWIDTH_GOODMASTER"), 0), 800);
  EXPECT_EQ(ini.ReadInteger(U("STANDARD"), U("WINHEIGHT_GOODMASTER"), 0), 500);
  EXPECT_NE(ini.ReadInteger(U("STANDARD"), U("WINLEFT_GOODMASTER"), -1), -1);
  // The next opening starts with the stored size.
  Open(false, QString(), [&](TGoodsMasterForm& f) { EXPECT_EQ(f.width(), 800); });
  EXPECT_TRUE(kv::HasDialogFactory(U("TGoodsMasterForm")));
  EXPECT_TRUE(messages_.empty());
}

// The export window belongs to a higher library and registers itself under
// its class: it is shown over the window's list, which is let go afterwards.
TEST_F(GoodsMasterFormTest, CsvOutputShowsTheExportWindowOverTheShownList) {
  // Takes the place of the export window. Its exec() returns at once and only notes which list the
  // parameter holds at that moment.
  struct ExportStandIn : QDialog {
    int exec() override {
      FormParams::GetPointer(fp::GoodsMasterDataList, seen);
      return Rejected;
    }
    void* seen = nullptr;
  } exportWindow;
  // The registry gets a pointer to a local object, so the entry must be cleared before this test
  // ends.
  kv::RegisterLongLivedDialog(U("TGoodsMasterExportForm"), &exportWindow);
  void* shown = nullptr;
  Open(true, QString(), [&](TGoodsMasterForm& f) {
    // Kept only to compare addresses; the list itself is not used after the window has closed.
    shown = &f.List();
    f.CSVOutputBtnClick();
  });
  kv::RegisterLongLivedDialog(U("TGoodsMasterExportForm"), nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(exportWindow.seen, shown);
  // Preset to the old address, so the check fails unless the parameter was really emptied.
  void* left = shown;
  FormParams::GetPointer(fp::GoodsMasterDataList, left);
  EXPECT_EQ(left, nullptr);
}

}  // namespace
