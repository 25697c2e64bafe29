#include <gtest/gtest.h>

#include "ShippedZipList.h"
#include "BitBtn2.h"
#include "CompanyInfoFrm.h"
#include "DialogOpeners.h"
#include "DocumentFrm.h"
#include "DocumentHistory.h"
#include "FileChooser.h"
#include "FoundationRegistration.h"
#include "Graphics.h"
#include "LabelModifyFrm.h"
#include "MessageRoutines.h"
#include "NumberBoxTestSupport.h"
#include "PixelTest.h"
#include "PreviewWindow.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SeikyuPrintFrm.h"
#include "ReportsRegistration.h"
#include "SettingsStore.h"
#include "SpeedButton2.h"
#include "TitleBar.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TWinLabel.h"
#include "XyxGrid.h"
#include "Yxqreppdf.h"
#include "ZipList.h"
#include "yxResizeCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QMenu>
#include <QScrollArea>
#include <QToolTip>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

const QString kYen = QString(QChar(kv::kYenSign));

// A settings file and a project of the test's own, the tax rate at 10 %.
class DocumentWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    kv::SetSettingsFilePath(dir_.filePath(QStringLiteral("Morvane.ini")));
    kv::RegisterFoundationLibrary();
    kv::RegisterReportsLibrary();
    ProjectSettings = ProjectSettingsRecord();
    ProjectSettings.COMPANY_TAXRATIO = 10;
    CurrentProject.Symbol = QStringLiteral("P1");
    // Questions are answered by `answer` (Yes unless a test says otherwise)
    // and kept in `asked`.
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      asked_ << r.text;
      return answer_;
    });
  }
  void TearDown() override {
    presenter_.reset();
    ProjectRecordInit(CurrentProject);
    ProjectSettings = ProjectSettingsRecord();
    kv::SetSettingsFilePath(QString());
  }

  // Opens the window through its opener and runs `body` on it once shown.
  void WithWindow(bool invalid, const MovementRow& row, const StockRecord& stock,
                  const std::function<void(TDocumentForm&)>& body) {
    QTimer::singleShot(0, [&] {
      auto* form = kv::OpenDialogAs<TDocumentForm>(QStringLiteral("TDocumentForm"));
      if (!form) {
        ADD_FAILURE() << "the document window is not open";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      QApplication::setActiveWindow(form);
      body(*form);
      form->close();
    });
    ShowDocumentDialog(invalid, row, stock);
  }
  void WithBlankWindow(const std::function<void(TDocumentForm&)>& body) {
    MovementRow row;
    StockRecord stock;
    WithWindow(true, row, stock, body);
  }
  // The next modal window gets `action` once it is on screen.
  static void WhenShown(std::function<void(QWidget&)> action) {
    QTimer::singleShot(0, [action = std::move(action)] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) {
        ADD_FAILURE() << "no modal window";
        return;
      }
      action(*w);
    });
  }
  QString Bitmap(const QString& name, int w, int h, const char* format = "BMP") {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  static QString Text(TDocumentForm& f, const char* edit) { return f.Edit(QString::fromLatin1(edit))->text(); }

  // A click in the middle of a cell.
  static void ClickCell(XyxGrid* g, int col, int row) {
    const TRect r = g->CellRect(col, row);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // Keys as a user types them: each to the control that has the focus then.
  static void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
  }
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  static std::pair<int, int> CellOf(XyxGrid* g) { return {g->Col(), g->Row()}; }
  // A shipment of 青いカップ (A-1) to 山田商店 on 2024/1/5 and its goods.
  static std::pair<MovementRow, StockRecord> Shipment(double quantity, double price) {
    std::pair<MovementRow, StockRecord> s;
    auto& [row, stock] = s;
    MovementRowInit(row);
    row.ID = QStringLiteral("{1}");
    row.品番 = QStringLiteral("A-1");
    row.日付 = QStringLiteral("2024/01/05");
    row.出庫先 = QStringLiteral("山田商店");
    row.出庫数 = quantity;
    row.販売価格 = price;
    StockRecordInit(stock);
    stock.品番 = QStringLiteral("A-1");
    stock.商品名 = QStringLiteral("青いカップ");
    return s;
  }
  static QString TipShown() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }

  QTemporaryDir dir_;
  int answer_ = kv::kAnswerYes;
  QStringList asked_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
};

// Line 1 bills the shipment's quantity and price as they are, fractions
// included (the four decimals a stored figure has).
TEST_F(DocumentWindow, OpeningFromAShipmentFillsLineOneAndTheTotals) {
  const struct {
    double quantity, price;
    const char *shownQuantity, *shownPrice, *amount, *tax, *total;
  } shipments[] = {
      {3, 1234.567, "3", "1,234.567", "3,703", "370", "4,073"},
      // A price with the four decimals a shipment keeps bills what it booked.
      {1000, 1.125, "1,000", "1.125", "1,125", "112", "1,237"},
      {2.5, 1000, "2.5", "1,000", "2,500", "250", "2,750"},
      {0.5, 13579.5, "0.5", "13,579.5", "6,789", "678", "7,467"},
  };
  for (const auto& shipment : shipments) {
    SCOPED_TRACE(testing::Message() << shipment.quantity << " x " << shipment.price);
    const auto [row, stock] = Shipment(shipment.quantity, shipment.price);
    bool ran = false;
    WithWindow(false, row, stock, [&](TDocumentForm& f) {
      ran = true;
      EXPECT_EQ(Text(f, "YearEdit"), QStringLiteral("2024"));
      EXPECT_EQ(Text(f, "MonthEdit"), QStringLiteral("1"));
      EXPECT_EQ(Text(f, "DayEdit"), QStringLiteral("5"));
      EXPECT_EQ(Text(f, "NameEdit"), QStringLiteral("山田商店"));
      XyxGrid* g = f.Grid();
      EXPECT_EQ(g->GetStr(1, 0), QStringLiteral("１"));
      EXPECT_EQ(g->GetStr(1, 1), QStringLiteral("青いカップ"));
      EXPECT_EQ(g->GetDispStr(1, 2), QString::fromUtf8(shipment.shownQuantity));
      EXPECT_EQ(g->GetDispStr(1, 3), QString::fromUtf8(shipment.shownPrice));
      EXPECT_EQ(g->GetDispStr(1, 4), QString::fromUtf8(shipment.amount));
      EXPECT_EQ(Text(f, "SubtotalEdit"), QString::fromUtf8(shipment.amount));
      EXPECT_EQ(Text(f, "TaxEdit"), QString::fromUtf8(shipment.tax));
      EXPECT_EQ(Text(f, "TotalEdit"), QString::fromUtf8(shipment.total));
      EXPECT_EQ(Text(f, "MoneyEdit"), kYen + QString::fromUtf8(shipment.total) + u'-');
      EXPECT_EQ(g->GetStr(0, 1), QStringLiteral("品 目 名"));
    });
    EXPECT_TRUE(ran);
  }

  MovementRow row;
  MovementRowInit(row);
  row.ID = QStringLiteral("{1}");
  row.品番 = QStringLiteral("A-1");
  row.出庫数 = 2;
  StockRecord stock;
  StockRecordInit(stock);
  stock.品番 = QStringLiteral("A-1");
  WithWindow(true, row, stock, [&](TDocumentForm& f) {
    EXPECT_EQ(f.Grid()->GetStr(1, 1), QString());
    EXPECT_EQ(Text(f, "SubtotalEdit"), QString());
    EXPECT_EQ(Text(f, "NameEdit"), QString());
  });
}

// The quantity, price and amount cells take full-width figures typed,
// committed by the input method or pasted, as the number boxes do; a
// character they cannot read is refused and said under the cell, and the
// line bills what was typed.
TEST_F(DocumentWindow, FigureCellsTakeFullWidthFiguresAndSayWhatTheyRefuse) {
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    const struct {
      int col;
      const char* how;
      const char* text;
      const char* stored;
      bool said;
    } cases[] = {
        {2, "typed", "１２３", "123", false},        {2, "typed", "１．５", "1.5", false},
        {2, "typed", "２ａ", "2", true},             {2, "typed", "３個", "3", true},
        {3, "committed", "１，０００", "1000", false}, {3, "committed", "－５", "-5", false},
        {3, "committed", "７円", "7", true},          {3, "pasted", "１２，３４５．５", "12345.5", false},
        {3, "pasted", "12a", "", true},              {4, "typed", "５００", "500", false},
        {4, "pasted", "９８７", "987", false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.col << " " << c.how << " " << c.text);
      const QString text = QString::fromUtf8(c.text);
      g->setFocus();
      g->FocusCell(c.col, 1, true);
      kvtest::HideTipNow();
      if (QLatin1String(c.how) == QLatin1String("typed")) {
        for (QChar ch : text) {
          QWidget* target = g->IsEditing() ? static_cast<QWidget*>(g->InplaceEditor()) : g;
          QKeyEvent press(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
          QApplication::sendEvent(target, &press);
        }
      } else {
        g->StartEdit(true);
        ASSERT_TRUE(g->IsEditing());
        if (QLatin1String(c.how) == QLatin1String("committed")) {
          QInputMethodEvent commit;
          commit.setCommitString(text);
          QApplication::sendEvent(g->InplaceEditor(), &commit);
        } else {
          QApplication::clipboard()->setText(text);
          g->InplaceEditor()->paste();
        }
      }
      const bool said = kvtest::RefusalSaid();
      g->EndEdit();
      EXPECT_EQ(g->GetStr(1, c.col), QString::fromUtf8(c.stored));
      EXPECT_EQ(said, c.said);
    }
    kvtest::HideTipNow();

    // Typed in full width, a line bills what was typed.
    for (const auto& [col, text] : {std::pair{2, "２．５"}, std::pair{3, "１，０００"}}) {
      g->FocusCell(col, 2, true);
      g->StartEdit(true);
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8(text));
      QApplication::sendEvent(g->InplaceEditor(), &commit);
      g->EndEdit();
    }
    EXPECT_EQ(g->GetDispStr(2, 2), QStringLiteral("2.5"));
    EXPECT_EQ(g->GetDispStr(2, 4), QStringLiteral("2,500"));
    // The names keep whatever is typed.
    g->FocusCell(1, 3, true);
    g->StartEdit(true);
    QInputMethodEvent name;
    name.setCommitString(QStringLiteral("ａ４用紙"));
    QApplication::sendEvent(g->InplaceEditor(), &name);
    g->EndEdit();
    EXPECT_EQ(g->GetStr(3, 1), QStringLiteral("ａ４用紙"));
  });
}

// A click on a cell and typing edit it with every key typed; Tab and
// Shift+Tab go from cell to cell, ending the edit with what was typed, and
// leave the grid past its last cell and before its first.
TEST_F(DocumentWindow, AClickAndTypingEditTheCellAndTabGoesCellToCell) {
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    ClickCell(g, 2, 1);
    Type("1.5");
    Press(Qt::Key_Tab);
    Type("1000");
    Press(Qt::Key_Tab);
    EXPECT_EQ(g->GetStr(1, 2), QStringLiteral("1.5"));
    EXPECT_EQ(g->GetStr(1, 3), QStringLiteral("1000"));
    EXPECT_EQ(g->GetDispStr(1, 4), QStringLiteral("1,500"));
    EXPECT_EQ(Text(f, "SubtotalEdit"), QStringLiteral("1,500"));
    EXPECT_EQ(CellOf(g), std::make_pair(4, 1));
    Press(Qt::Key_Tab);
    EXPECT_EQ(CellOf(g), std::make_pair(0, 2)) << "on to the next line";
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CellOf(g), std::make_pair(4, 1));

    // A name typed after a click, left with Shift+Tab.
    ClickCell(g, 1, 3);
    Type("Box A");
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g->GetStr(3, 1), QStringLiteral("Box A"));
    EXPECT_EQ(CellOf(g), std::make_pair(0, 3));

    ClickCell(g, 4, 14);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(f.Edit(QStringLiteral("SubtotalEdit"))->hasFocus());
    ClickCell(g, 0, 1);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.Edit(QStringLiteral("MoneyEdit"))->hasFocus());
  });
}

// Esc while a cell is edited only leaves the cell, keeping what was typed.
// Closing the window by Esc, 閉じる or the title bar's close button asks
// first when what was typed is kept nowhere (いいえ keeps the window and the
// lines), and closes at once when nothing was typed or all was saved.
TEST_F(DocumentWindow, EscLeavesTheCellAndClosingAsksBeforeTypedLinesAreLost) {
  const QString question = QStringLiteral("入力した内容は保存されていません。\n閉じてもよろしいですか？");
  enum How { EscKey, CloseButton, TitleBarClose };
  const struct {
    const char* typed;
    bool saved;
    How how;
  } cases[] = {{"", false, EscKey},       {"3", false, EscKey}, {"3", false, CloseButton},
               {"3", false, TitleBarClose}, {"3", true, EscKey},  {"", false, TitleBarClose}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "' saved " << c.saved << " how " << c.how);
    const bool asks = c.typed[0] && !c.saved;
    asked_.clear();
    WithBlankWindow([&](TDocumentForm& f) {
      XyxGrid* g = f.Grid();
      if (c.typed[0]) {
        ClickCell(g, 2, 1);
        Type(c.typed);
        ASSERT_TRUE(g->IsEditing());
        Press(Qt::Key_Escape);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_TRUE(f.isVisible()) << "Esc in a cell closed the window";
        EXPECT_EQ(g->GetStr(1, 2), QString::fromLatin1(c.typed));
        EXPECT_TRUE(asked_.isEmpty());
      }
      if (c.saved) {
        f.Edit(QStringLiteral("YearEdit"))->setText(QStringLiteral("2025"));
        f.Edit(QStringLiteral("MonthEdit"))->setText(QStringLiteral("3"));
        f.Edit(QStringLiteral("DayEdit"))->setText(QStringLiteral("4"));
        QTest::mouseClick(f.Button(QStringLiteral("SaveBtn")), Qt::LeftButton);
      }
      const auto close = [&] {
        switch (c.how) {
          case EscKey:
            g->setFocus();
            Press(Qt::Key_Escape);
            break;
          case CloseButton:
            QTest::mouseClick(f.Button(QStringLiteral("CloseBtn")), Qt::LeftButton);
            break;
          case TitleBarClose: {
            kv::TitleBar* bar = kv::TitleBar::Find(&f);
            ASSERT_NE(bar, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->ButtonRect(kv::TitleBar::CloseButton).center());
            break;
          }
        }
      };
      answer_ = kv::kAnswerNo;
      close();
      if (asks) {
        EXPECT_EQ(asked_, QStringList{question});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(g->GetStr(1, 2), QString::fromLatin1(c.typed));
        answer_ = kv::kAnswerYes;
        close();
        EXPECT_EQ(asked_.size(), 2);
      } else {
        EXPECT_TRUE(asked_.isEmpty());
      }
      EXPECT_FALSE(f.isVisible());
      answer_ = kv::kAnswerYes;
    });
  }
}

// A figure cell keeps what it holds exactly or refuses the input whole,
// saying why under the cell and naming it: typed, the key that would go too
// far is refused alone and the figure typed before it stays (a 16th digit
// emptied the 15 typed); pasted, the paste is refused and the cell keeps
// what its editor had. A character no figure has is dropped and said. No
// digit or decimal is dropped unsaid.
TEST_F(DocumentWindow, FigureCellsKeepWhatTheyHoldOrRefuseTheInputWhole) {
  const QString tooLong = QStringLiteral("%1の数値が長すぎます。(15桁以内)");
  const QString decimals = QStringLiteral("%1の小数点以下は4桁までです。");
  const struct {
    int col;
    bool pasted;
    QString text;
    const char* stored;  // what the cell then holds; it held "5" before
    QString tip;         // empty: none
  } cases[] = {
      {2, false, QString(15, u'9'), "999999999999999", {}},
      {2, false, QString(16, u'9'), "999999999999999", tooLong.arg(u"数量")},
      {2, false, QStringLiteral("12345678901234567890"), "123456789012345", tooLong.arg(u"数量")},
      {2, true, QString(16, u'9'), "7", tooLong.arg(u"数量")},
      {2, true, QString(30, u'1'), "7", tooLong.arg(u"数量")},
      {2, true, QString(400, u'9'), "7", tooLong.arg(u"数量")},
      {2, true, QStringLiteral("１２３，４５６，７８９，０１２．３４"), "123456789012.34", {}},
      {3, false, QStringLiteral("12.3456"), "12.3456", {}},
      {3, false, QStringLiteral("12.34567"), "12.3456", decimals.arg(u"単価")},
      {3, true, QStringLiteral("12.34567"), "7", decimals.arg(u"単価")},
      {3, false, QStringLiteral("-1-2"), "-12", TBaseEdit::kNumberRefusedText},
      {4, false, QStringLiteral("1.2.3"), "1.23", TBaseEdit::kNumberRefusedText},
      {4, true, QStringLiteral("１２３４５６７８９０１２３４５．６"), "7", tooLong.arg(u"金額")},
  };
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.col << (c.pasted ? " pasted " : " typed ") << c.text.left(20).toStdString());
      g->SetStr(1, c.col, QStringLiteral("5"));
      ClickCell(g, c.col, 1);
      kvtest::HideTipNow();
      if (c.pasted) {
        Type("7");
        g->InplaceEditor()->selectAll();
        QApplication::clipboard()->setText(c.text);
        g->InplaceEditor()->paste();
      } else {
        Type(qPrintable(c.text));
      }
      const QString tip = TipShown();
      Press(Qt::Key_Return);
      EXPECT_EQ(g->GetStr(1, c.col), QString::fromLatin1(c.stored));
      EXPECT_EQ(tip, c.tip);
    }
    kvtest::HideTipNow();
  });
}

// The keys and the clipboard on the lines, as on a real display: Backspace
// and Delete (X11 sends it with the character 0x7F) edit a figure being
// typed without a tip; Ctrl+V on a chosen cell pastes into it through the
// figure rule (a paste too long is refused whole and said); a cell left
// holding no figure ("." or "-" alone, then Esc) is empty, not 0.
TEST_F(DocumentWindow, DeleteBackspaceCtrlVAndCellsWithoutAFigure) {
  // A key with the character the window system sends with it.
  const auto key = [](Qt::Key k, const char* text, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m, QString::fromLatin1(text));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, k, m, QString::fromLatin1(text));
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  };
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    kvtest::HideTipNow();
    ClickCell(g, 2, 1);
    Type("12345");
    key(Qt::Key_Backspace, "\b");
    key(Qt::Key_Home, "");
    key(Qt::Key_Delete, "\x7f");
    EXPECT_EQ(TipShown(), QString()) << "Delete was refused as a character";
    Press(Qt::Key_Return);
    EXPECT_EQ(g->GetStr(1, 2), QStringLiteral("234"));

    // Ctrl+V on the price of line 1, chosen and not being edited.
    g->FocusCell(3, 1, true);
    ASSERT_FALSE(g->IsEditing());
    QApplication::clipboard()->setText(QStringLiteral("1,500"));
    key(Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->GetStr(1, 3), QStringLiteral("1500"));
    EXPECT_EQ(g->GetDispStr(1, 4), QStringLiteral("351,000"));
    QApplication::clipboard()->setText(QString(16, u'9'));
    key(Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(TipShown(), QStringLiteral("単価の数値が長すぎます。(15桁以内)"));
    EXPECT_EQ(g->GetStr(1, 3), QStringLiteral("1500"));
    kvtest::HideTipNow();

    // "." or "-" alone, left with Esc: no figure, an empty cell.
    for (int col : {3, 4}) {
      for (const char* typed : {".", "-"}) {
        SCOPED_TRACE(testing::Message() << col << " " << typed);
        ClickCell(g, col, 2);
        Type(typed);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(g->GetStr(2, col), QString());
        EXPECT_EQ(g->GetStr(2, 4), QString());
      }
    }
    EXPECT_EQ(Text(f, "SubtotalEdit"), QStringLiteral("351,000"));
  });
}

// A figure cell refuses a figure whose line amount, or the subtotal or
// total it makes, would leave what the page works out exactly
// (9,999,999,999,999): the key is refused and said, the figure typed before
// it stays (0.02 keeps 0.0).
TEST_F(DocumentWindow, AFigureThatWouldMakeAnAmountTooLargeIsRefused) {
  const QString limit = QStringLiteral("%1が大きすぎます。(9,999,999,999,999まで)");
  const struct {
    double taxRate;
    const char* quantity;
    const char* otherLine;  // an amount on line 2
    const char* typed;      // into line 1's price
    const char* amount;     // line 1's amount then
    QString tip;
  } cases[] = {
      {kv::kUnsetDouble, "999999999999999", "", "0.01", "9,999,999,999,999", {}},
      {kv::kUnsetDouble, "999999999999999", "", "0.02", "0", limit.arg(u"金額")},
      {10, "1280000", "", "13579.5", "17,381,760,000", {}},
      {kv::kUnsetDouble, "9000000000000", "1000000000000", "1", "", limit.arg(u"小計")},
      {10, "9500000000000", "", "1", "", limit.arg(u"合計金額")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.typed);
    ProjectSettings.COMPANY_TAXRATIO = c.taxRate;
    WithBlankWindow([&](TDocumentForm& f) {
      XyxGrid* g = f.Grid();
      g->SetStr(1, 2, QString::fromLatin1(c.quantity));
      g->SetStr(2, 4, QString::fromLatin1(c.otherLine));
      f.RecalcSubtotal();
      ClickCell(g, 3, 1);
      kvtest::HideTipNow();
      Type(c.typed);
      const QString tip = TipShown();
      Press(Qt::Key_Return);
      EXPECT_EQ(g->GetDispStr(1, 4), QString::fromLatin1(c.amount));
      EXPECT_EQ(tip, c.tip);
      kvtest::HideTipNow();
    });
  }
}

// A figure of the page that paper prints (whole, smaller down to 70 %)
// shows on screen, whole or smaller down to 70 %; one paper cannot print
// shows as every figure does: whole, smaller or "#" (printing then says
// which). Never cut with "…" (the boxes showed "17,381,7…"); 128,000 x
// 13,579.5 showed "####" and "#######" while paper printed them smaller.
TEST_F(DocumentWindow, WhatPaperPrintsOfALargeLineShowsOnScreen) {
  for (const char* quantity : {"128000", "1280000"}) {
    SCOPED_TRACE(quantity);
    WithBlankWindow([&](TDocumentForm& f) {
      XyxGrid* g = f.Grid();
      ClickCell(g, 2, 1);
      Type(quantity);
      Press(Qt::Key_Tab);
      Type("13579.5");
      Press(Qt::Key_Tab);
      // The figures the paper cannot print whole, by name.
      const QStringList hashed = f.BuildPrintBand();
      const auto printsWhole = [&](const QString& name, const QString& value) {
        return !hashed.contains(name + u' ' + value);
      };
      const auto expectAsPrinted = [&](const QString& name, const QString& value, const QString& drawn, double scale) {
        SCOPED_TRACE(name.toStdString() + " " + value.toStdString() + " drawn as " + drawn.toStdString() + " at " +
                     std::to_string(scale));
        EXPECT_FALSE(drawn.contains(u'…'));
        if (drawn == value || printsWhole(name, value)) {
          EXPECT_EQ(drawn, value);
          EXPECT_GE(scale, 0.7);
          EXPECT_LE(scale, 1.0);
        } else {
          EXPECT_EQ(drawn, QString(drawn.size(), u'#'));
        }
      };
      std::map<int, std::pair<QString, double>> cells;
      g->SetOnTextDrawn([&](int col, int row, const QString& drawn, double scale) {
        if (row == 1) cells[col] = {drawn, scale};
      });
      kv::test::Render(*g);
      const char* names[] = {"", "", "数量", "単価", "金額"};
      for (int col : {2, 3, 4})
        expectAsPrinted(QStringLiteral("1行目の") + QString::fromUtf8(names[col]), g->GetDispStr(1, col),
                        cells[col].first, cells[col].second);
      for (const auto& [box, name] : {std::pair{"SubtotalEdit", "小計"}, std::pair{"TaxEdit", "消費税"},
                                      std::pair{"TotalEdit", "合計金額"}}) {
        TBaseEdit* edit = f.Edit(QString::fromLatin1(box));
        ASSERT_FALSE(edit->hasFocus());
        QString drawn;
        double scale = 0;
        edit->SetOnTextDrawn([&](const QString& d, double s) {
          drawn = d;
          scale = s;
        });
        kv::test::Render(*edit);
        expectAsPrinted(QString::fromUtf8(name), edit->text(), drawn, scale);
      }
    });
  }
}

// A bill prints every figure it bills: a large line and its totals print
// whole, smaller where they must; a line whose figures would print as "#"
// is printed neither on paper nor as PDF, and the user is told which
// figures do not fit.
TEST_F(DocumentWindow, ABillPrintsEveryFigureItBillsOrIsNotPrinted) {
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    ClickCell(g, 2, 1);
    Type("128000");
    Press(Qt::Key_Tab);
    Type("13579.5");
    Press(Qt::Key_Return);
    const QString path = dir_.filePath(QStringLiteral("bill.pdf"));
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return path; });
    asked_.clear();
    QTest::mouseClick(f.Button(QStringLiteral("MakePDFBtn")), Qt::LeftButton);
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(path));
    QStringList printed;
    for (const typQRepPDFData& item : SeikyuPrintForm()->Collector().Pages().at(0)) {
      EXPECT_FALSE(!item.Text.isEmpty() && item.Text.count(u'#') == item.Text.size()) << "a figure printed as #";
      printed << item.Text;
    }
    for (const QString& figure : {QStringLiteral("128,000"), QStringLiteral("13,579.5"), QStringLiteral("1,738,176,000"),
                                  Text(f, "SubtotalEdit"), Text(f, "TaxEdit"), Text(f, "TotalEdit")})
      EXPECT_TRUE(printed.contains(figure)) << figure.toStdString();

    ClickCell(g, 2, 1);
    Type("1280000");
    Press(Qt::Key_Return);
    QFile::remove(path);
    const QString notFitting = QStringLiteral("1行目の数量 1,280,000\n1行目の金額 17,381,760,000\n"
                                              "小計 17,381,760,000\n合計金額 19,119,936,000");
    asked_.clear();
    QTest::mouseClick(f.Button(QStringLiteral("MakePDFBtn")), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(asked_, QStringList{QStringLiteral("次の数値が欄に収まらないため、PDF保存できません。\n") + notFitting});
    // 印刷 opens no preview: one would be closed here and counted.
    asked_.clear();
    int previews = 0;
    QTimer::singleShot(0, [&] {
      if (QWidget* w = QApplication::activeModalWidget(); w && w != &f) {
        ++previews;
        w->close();
      }
    });
    QTest::mouseClick(f.Button(QStringLiteral("PrintBtn")), Qt::LeftButton);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(asked_, QStringList{QStringLiteral("次の数値が欄に収まらないため、印刷できません。\n") + notFitting});
    QApplication::processEvents();
  });
}

TEST_F(DocumentWindow, GridKeysMoveStayAndLeave) {
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    g->setFocus();
    g->FocusCell(4, 14, true);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(4, 14)) << "Enter in the last cell stays";
    g->FocusCell(4, 2, true);
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 3));
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(4, 2));
    g->FocusCell(0, 1, true);
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 1)) << "Left in the first cell stays";
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_TRUE(f.Edit(QStringLiteral("MoneyEdit"))->hasFocus());
    g->setFocus();
    g->FocusCell(2, 14, true);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_TRUE(f.Edit(QStringLiteral("SubtotalEdit"))->hasFocus());

    // Backspace on a price empties the line amount and the totals follow.
    g->SetStr(1, 2, QStringLiteral("2"));
    g->SetStr(1, 3, QStringLiteral("100"));
    g->SetStr(1, 4, QStringLiteral("200"));
    g->SetStr(2, 4, QStringLiteral("50"));
    f.RecalcSubtotal();
    EXPECT_EQ(Text(f, "SubtotalEdit"), QStringLiteral("250"));
    g->setFocus();
    g->FocusCell(3, 1, true);
    QTest::keyClick(g, Qt::Key_Backspace);
    EXPECT_EQ(g->GetStr(1, 3), QString());
    EXPECT_EQ(g->GetStr(1, 4), QString());
    EXPECT_EQ(Text(f, "SubtotalEdit"), QStringLiteral("50"));
    EXPECT_EQ(Text(f, "MoneyEdit"), kYen + QStringLiteral("55-"));
    // In the name column Backspace changes nothing.
    g->SetStr(1, 1, QStringLiteral("品"));
    g->FocusCell(1, 1, true);
    QTest::keyClick(g, Qt::Key_Backspace);
    EXPECT_EQ(g->GetStr(1, 1), QStringLiteral("品"));
  });
}

// A bill of 3 x 1,200 (¥3,960) kept for 山田商店, 12月分, on 2025/12/1.
void KeepYamadasBill(TDocumentForm& f) {
  f.Edit(QStringLiteral("YearEdit"))->setText(QStringLiteral("2025"));
  f.Edit(QStringLiteral("MonthEdit"))->setText(QStringLiteral("12"));
  f.Edit(QStringLiteral("DayEdit"))->setText(QStringLiteral("1"));
  f.Edit(QStringLiteral("NameEdit"))->setText(QStringLiteral("山田商店"));
  f.Edit(QStringLiteral("ItemEdit"))->setText(QStringLiteral("12月分"));
  f.Grid()->SetStr(1, 2, QStringLiteral("3"));
  f.Grid()->SetStr(1, 3, QStringLiteral("1200"));
  f.Grid()->SetStr(1, 4, QStringLiteral("3600"));
  f.RecalcSubtotal();
  QTest::mouseClick(f.Button(QStringLiteral("SaveBtn")), Qt::LeftButton);
}

kv::HistoryDocument StoredYamadasBill() {
  return kv::ReadHistoryDocument(kv::HistorySectionName(QStringLiteral("20251201"), QStringLiteral("山田商店"),
                                                        QStringLiteral("12月分")),
                                 QDate::currentDate());
}

// 新規作成 and a click on a kept document in the list give the page up only
// when the user lets typed lines go: いいえ keeps them (and the list shows
// no other document chosen); はい goes on. Nothing asks when nothing typed
// is lost.
TEST_F(DocumentWindow, NewAndAListClickAskBeforeTypedLinesAreLost) {
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    KeepYamadasBill(f);
    asked_.clear();
    QTest::mouseClick(f.Button(QStringLiteral("NewBtn")), Qt::LeftButton);
    EXPECT_TRUE(asked_.isEmpty()) << "the kept bill asked";
    ASSERT_EQ(f.HistListView()->topLevelItemCount(), 1);
    const auto clickTheKeptBill = [&] {
      const QRect item = f.HistListView()->visualItemRect(f.HistListView()->topLevelItem(0));
      QTest::mouseClick(f.HistListView()->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    };
    const struct {
      const char* how;
      std::function<void()> act;
      QString question;
    } ways[] = {
        {"新規作成", [&] { QTest::mouseClick(f.Button(QStringLiteral("NewBtn")), Qt::LeftButton); },
         QStringLiteral("入力した内容は保存されていません。\n新規作成してもよろしいですか？")},
        {"a list click", clickTheKeptBill,
         QStringLiteral("入力した内容は保存されていません。\n選択した文書を開いてもよろしいですか？")},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.how);
      QTest::mouseClick(f.Button(QStringLiteral("NewBtn")), Qt::LeftButton);
      ClickCell(g, 2, 1);
      Type("7");
      Press(Qt::Key_Tab);
      Type("700");
      Press(Qt::Key_Return);
      ASSERT_EQ(Text(f, "TotalEdit"), QStringLiteral("5,390"));
      asked_.clear();
      answer_ = kv::kAnswerNo;
      way.act();
      EXPECT_EQ(asked_, QStringList{way.question});
      EXPECT_EQ(g->GetStr(1, 2), QStringLiteral("7"));
      EXPECT_EQ(Text(f, "TotalEdit"), QStringLiteral("5,390"));
      EXPECT_EQ(f.HistListView()->GetItemIndex(), -1);
      answer_ = kv::kAnswerYes;
      way.act();
      EXPECT_EQ(asked_.size(), 2);
      EXPECT_NE(g->GetStr(1, 2), QStringLiteral("7")) << "はい kept the typed lines";
    }
    EXPECT_EQ(g->GetStr(1, 3), QStringLiteral("1200")) << "the list's bill is open";
  });
}

// Saving (保存, and PDF保存, which saves first) over another kept document of
// the same date, customer and subject asks first: いいえ keeps the kept bill
// and writes no PDF; はい replaces it. The document the page was opened
// from or last saved as is saved again without a question.
TEST_F(DocumentWindow, SavingOverAnotherKeptDocumentAsksFirst) {
  const QString question = QStringLiteral(
      "日付[2025/12/1] 客先名[山田商店] 件名[12月分]の文書はすでに保存されています。\n上書きしてもよろしいですか？");
  const QString pdf = dir_.filePath(QStringLiteral("bill.pdf"));
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    KeepYamadasBill(f);
    QTest::mouseClick(f.Button(QStringLiteral("NewBtn")), Qt::LeftButton);
    asked_.clear();
    // Another bill of the same date, customer and subject: 1 x 500.
    for (const auto& [edit, text] : {std::pair{"YearEdit", "2025"}, std::pair{"MonthEdit", "12"},
                                     std::pair{"DayEdit", "1"}, std::pair{"NameEdit", "山田商店"},
                                     std::pair{"ItemEdit", "12月分"}})
      f.Edit(QString::fromLatin1(edit))->setText(QString::fromUtf8(text));
    ClickCell(g, 2, 1);
    Type("1");
    Press(Qt::Key_Tab);
    Type("500");
    Press(Qt::Key_Return);
    answer_ = kv::kAnswerNo;
    for (const char* button : {"SaveBtn", "MakePDFBtn"}) {
      SCOPED_TRACE(button);
      asked_.clear();
      QTest::mouseClick(f.Button(QString::fromLatin1(button)), Qt::LeftButton);
      EXPECT_EQ(asked_, QStringList{question});
      EXPECT_EQ(StoredYamadasBill().total, QStringLiteral("3,960"));
      EXPECT_EQ(f.HistListView()->topLevelItemCount(), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));
    answer_ = kv::kAnswerYes;
    asked_.clear();
    QTest::mouseClick(f.Button(QStringLiteral("SaveBtn")), Qt::LeftButton);
    EXPECT_EQ(asked_, QStringList{question});
    EXPECT_EQ(StoredYamadasBill().total, QStringLiteral("550"));
    // Saved again as the document the page now is: no question.
    ClickCell(g, 2, 1);
    Type("2");
    Press(Qt::Key_Return);
    asked_.clear();
    QTest::mouseClick(f.Button(QStringLiteral("SaveBtn")), Qt::LeftButton);
    EXPECT_TRUE(asked_.isEmpty());
    EXPECT_EQ(StoredYamadasBill().total, QStringLiteral("1,100"));
  });
}

// Runs `act`; a print preview that comes up meanwhile is closed at once.
// Whether one came up.
bool PreviewCameUp(const std::function<void()>& act) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* preview = qobject_cast<kv::PreviewWindow*>(QApplication::activeModalWidget())) {
      seen = true;
      preview->reject();
    }
  });
  poll.start();
  act();
  return seen;
}

// 印刷 and PDF保存 keep the page as a document first: over another kept
// document of the same date, customer and subject they ask, and いいえ
// prints nothing, writes no PDF and keeps the kept bill; はい replaces it
// and prints.
TEST_F(DocumentWindow, PrintingOverAnotherKeptDocumentAsksFirst) {
  const QString question = QStringLiteral(
      "日付[2025/12/1] 客先名[山田商店] 件名[12月分]の文書はすでに保存されています。\n上書きしてもよろしいですか？");
  const QString pdf = dir_.filePath(QStringLiteral("bill.pdf"));
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
  // What each button leaves when it printed: 印刷 its print preview, PDF保存
  // the file.
  const struct {
    const char* button;
    std::function<bool(bool previewed)> printed;
  } ways[] = {
      {"PrintBtn", [](bool previewed) { return previewed; }},
      {"MakePDFBtn", [&](bool) { return QFile::exists(pdf); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.button);
    WithBlankWindow([&](TDocumentForm& f) {
      XyxGrid* g = f.Grid();
      KeepYamadasBill(f);
      QTest::mouseClick(f.Button(QStringLiteral("NewBtn")), Qt::LeftButton);
      // Another bill of the same date, customer and subject: 1 x 500.
      for (const auto& [edit, text] : {std::pair{"YearEdit", "2025"}, std::pair{"MonthEdit", "12"},
                                       std::pair{"DayEdit", "1"}, std::pair{"NameEdit", "山田商店"},
                                       std::pair{"ItemEdit", "12月分"}})
        f.Edit(QString::fromLatin1(edit))->setText(QString::fromUtf8(text));
      ClickCell(g, 2, 1);
      Type("1");
      Press(Qt::Key_Tab);
      Type("500");
      Press(Qt::Key_Return);
      TBitBtn2* button = f.Button(QString::fromLatin1(way.button));
      const auto click = [&] { QTest::mouseClick(button, Qt::LeftButton); };
      answer_ = kv::kAnswerNo;
      asked_.clear();
      const bool previewedAfterNo = PreviewCameUp(click);
      EXPECT_FALSE(previewedAfterNo) << "いいえ printed";
      EXPECT_EQ(asked_, QStringList{question});
      EXPECT_FALSE(way.printed(previewedAfterNo));
      EXPECT_EQ(StoredYamadasBill().total, QStringLiteral("3,960"));
      answer_ = kv::kAnswerYes;
      asked_.clear();
      const bool previewed = PreviewCameUp(click);
      EXPECT_EQ(asked_.value(0), question);
      EXPECT_TRUE(way.printed(previewed)) << "はい printed nothing";
      EXPECT_EQ(StoredYamadasBill().total, QStringLiteral("550"));
      QFile::remove(pdf);
    });
    EXPECT_TRUE(kv::EraseHistory(kv::HistorySectionName(QStringLiteral("20251201"), QStringLiteral("山田商店"),
                                                        QStringLiteral("12月分"))));
  }
}

// コピー of a kept document opens the copy in the page: typed lines not
// saved are given up only when the user says so. いいえ keeps them and
// copies nothing; はい makes the copy, dated today, and opens it.
TEST_F(DocumentWindow, CopyAsksBeforeTypedLinesAreLost) {
  WithBlankWindow([&](TDocumentForm& f) {
    XyxGrid* g = f.Grid();
    KeepYamadasBill(f);
    QTest::mouseClick(f.Button(QStringLiteral("NewBtn")), Qt::LeftButton);
    ClickCell(g, 2, 1);
    Type("7");
    Press(Qt::Key_Tab);
    Type("700");
    Press(Qt::Key_Return);
    ASSERT_EQ(f.HistListView()->topLevelItemCount(), 1);
    // コピー from the kept bill's menu, opened by a right click on it.
    const auto copy = [&] {
      QWidget* viewport = f.HistListView()->viewport();
      const QPoint at = f.HistListView()->visualItemRect(f.HistListView()->topLevelItem(0)).center();
      QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
      QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &menuEvent);
      ASSERT_TRUE(f.HistMenu()->isVisible());
      QTest::keyClick(f.HistMenu(), Qt::Key_C);
    };
    const QString question = QStringLiteral("入力した内容は保存されていません。\n選択した文書を開いてもよろしいですか？");
    answer_ = kv::kAnswerNo;
    asked_.clear();
    copy();
    EXPECT_EQ(asked_, QStringList{question});
    EXPECT_EQ(g->GetStr(1, 2), QStringLiteral("7"));
    EXPECT_EQ(Text(f, "TotalEdit"), QStringLiteral("5,390"));
    EXPECT_EQ(f.HistListView()->topLevelItemCount(), 1) << "いいえ copied";
    answer_ = kv::kAnswerYes;
    asked_.clear();
    copy();
    EXPECT_EQ(asked_, QStringList{question});
    EXPECT_EQ(f.HistListView()->topLevelItemCount(), 2);
    EXPECT_EQ(g->GetStr(1, 3), QStringLiteral("1200")) << "the copy is open";
    EXPECT_EQ(Text(f, "DayEdit"), QString::number(QDate::currentDate().day()));
  });
}

// The window opens within the screen's working area, narrower than its
// design where the screen is (the test screen is 800 pixels wide), and at
// 800 x 600 its tool bar, 閉じる and the title bar's close button stay in
// it, whole; the page scrolls to what the keys reach: the last line's
// amount and the totals.
TEST_F(DocumentWindow, TheWindowFitsAnEightHundredBySixHundredScreen) {
  WithBlankWindow([&](TDocumentForm& f) {
    const QRect area = f.screen()->availableGeometry();
    ASSERT_LE(area.width(), 800) << "the test screen holds the whole window";
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    f.resize(800, 600);
    f.move(area.topLeft());
    QApplication::processEvents();
    const QRect window(f.mapToGlobal(QPoint(0, 0)), f.size());
    const auto inWindow = [&](QWidget* w, const QRect& r) {
      return window.contains(QRect(w->mapToGlobal(r.topLeft()), r.size())) && w->isVisible();
    };
    // The tool bar whole, its buttons side by side.
    QRect previous;
    for (const char* name : {"PrintBtn", "MakePDFBtn", "NewBtn", "SaveBtn", "CompanyInfoBtn", "CloseBtn"}) {
      TBitBtn2* b = f.Button(QString::fromLatin1(name));
      EXPECT_TRUE(inWindow(b, b->rect())) << name;
      EXPECT_GE(b->width(), b->minimumSizeHint().width()) << name;
      EXPECT_FALSE(b->geometry().intersects(previous)) << name;
      previous = b->geometry();
    }
    kv::TitleBar* bar = kv::TitleBar::Find(&f);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(inWindow(bar, bar->ButtonRect(kv::TitleBar::CloseButton)));

    // Where the page shows: its box, or the window when it has none.
    auto* box = f.findChild<QScrollArea*>(QStringLiteral("PageScrollBox"));
    QWidget* page = box ? box->viewport() : static_cast<QWidget*>(&f);
    const auto shown = [&](QWidget* w, const QRect& r) {
      return page->rect().contains(QRect(w->mapTo(page, r.topLeft()), r.size())) && inWindow(w, r);
    };
    XyxGrid* g = f.Grid();
    ClickCell(g, 4, 1);
    EXPECT_TRUE(shown(g->viewport(), g->CellRect(4, 1).toQRect())) << "the first line's amount";
    for (int line = 1; line < 14; ++line) Press(Qt::Key_Down);
    ASSERT_EQ(CellOf(g), std::make_pair(4, 14));
    EXPECT_TRUE(shown(g->viewport(), g->CellRect(4, 14).toQRect())) << "the last line's amount";
    for (const char* total : {"SubtotalEdit", "TaxEdit", "TotalEdit"}) {
      Press(Qt::Key_Tab);
      TBaseEdit* box = f.Edit(QString::fromLatin1(total));
      EXPECT_TRUE(box->hasFocus()) << total;
      EXPECT_TRUE(shown(box, box->rect())) << total;
    }
    QTest::mouseClick(f.Button(QStringLiteral("CloseBtn")), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
  });
}

// A bill made from a shipment of 1,000 at 1.125 prints the price's
// decimals and the amount they make, as the page shows them.
TEST_F(DocumentWindow, ABillFromAShipmentPrintsThePriceWithItsDecimals) {
  const auto [row, stock] = Shipment(1000, 1.125);
  const QString path = dir_.filePath(QStringLiteral("bill.pdf"));
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return path; });
  WithWindow(false, row, stock, [&](TDocumentForm& f) {
    QTest::mouseClick(f.Button(QStringLiteral("MakePDFBtn")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));
    QStringList printed;
    for (const typQRepPDFData& item : SeikyuPrintForm()->Collector().Pages().at(0)) printed << item.Text;
    for (const QString& figure : {QStringLiteral("1,000"), QStringLiteral("1.125"), QStringLiteral("1,125"),
                                  QStringLiteral("112"), QStringLiteral("1,237"), kYen + QStringLiteral("1,237-")})
      EXPECT_TRUE(printed.contains(figure)) << figure.toStdString();
  });
}

TEST_F(DocumentWindow, TypedTaxStaysOnlyWithoutATaxRate) {
  ProjectSettings.COMPANY_TAXRATIO = kv::kUnsetDouble;
  WithBlankWindow([&](TDocumentForm& f) {
    f.Grid()->SetStr(1, 4, QStringLiteral("1000"));
    f.RecalcSubtotal();
    f.Edit(QStringLiteral("TaxEdit"))->setText(QStringLiteral("80"));
    EXPECT_EQ(Text(f, "TaxEdit"), QStringLiteral("80"));
    EXPECT_EQ(Text(f, "TotalEdit"), QStringLiteral("1,080"));
    f.Edit(QStringLiteral("TotalEdit"))->setText(QStringLiteral("5"));
    EXPECT_EQ(Text(f, "TotalEdit"), QStringLiteral("1,080")) << "a typed total is replaced";
  });
}

TEST_F(DocumentWindow, LabelsAndCaptionsAreKeptPerKind) {
  WithBlankWindow([&](TDocumentForm& f) {
    TWinLabel* unit = f.Label(QStringLiteral("UnitLabel"));
    WhenShown([](QWidget& w) {
      auto* dialog = qobject_cast<TLabelModifyForm*>(&w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->LabelValEdit()->text(), QStringLiteral("単位:円"));
      dialog->LabelValEdit()->clear();
      dialog->ModifyBtn()->click();
    });
    f.ModifyLabelClick(QStringLiteral("UnitLabel"));
    EXPECT_EQ(unit->GetCaption(), QString());
    EXPECT_EQ(KVRegIni().ReadString(QStringLiteral("BILL_LABELS"), QStringLiteral("UnitLabel"), QStringLiteral("x")),
              QString());

    // An empty column caption brings the default back; 33 characters cannot be typed.
    WhenShown([](QWidget& w) {
      auto* edit = w.findChild<TBaseEdit*>(QStringLiteral("FolderNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->clear();
      QTest::keyClicks(edit, QString(33, u'a'));
      EXPECT_EQ(edit->text().size(), 32);
      w.findChild<TBitBtn2*>(QStringLiteral("ShipmentChangeBtn"))->click();
    });
    f.GridMouseDown(1, 0);
    EXPECT_EQ(f.Grid()->GetStr(0, 1), QString(32, u'a'));
    WhenShown([](QWidget& w) {
      w.findChild<TBaseEdit*>(QStringLiteral("FolderNameEdit"))->setText(QStringLiteral("  "));
      w.findChild<TBitBtn2*>(QStringLiteral("ShipmentChangeBtn"))->click();
    });
    f.GridMouseDown(1, 0);
    EXPECT_EQ(f.Grid()->GetStr(0, 1), QStringLiteral("品 目 名"));

    // To the estimate: no section yet, the page keeps its texts.
    f.KindBtnClick(kv::dkEstimate);
    EXPECT_TRUE(f.KindButton(kv::dkEstimate)->GetDown());
    EXPECT_EQ(f.KindButton(kv::dkEstimate)->GetFont().color, clBlue);
    EXPECT_EQ(f.KindButton(kv::dkBill)->GetFont().color, clBlack);
    EXPECT_EQ(unit->GetCaption(), QString());
    EXPECT_FALSE(KVRegIni().SectionExists(QStringLiteral("ESTIMATE_LABELS")));

    // Moving the logo ends at the next label click, which does nothing else.
    f.MoveLogoImageMenuClick();
    EXPECT_TRUE(f.MoveFrame()->isVisible());
    f.LogoPanel()->move(200, 600);
    f.ModifyLabelClick(QStringLiteral("BillLabel"));
    EXPECT_FALSE(f.MoveFrame()->isVisible());
    EXPECT_EQ(KVRegIni().ReadInteger(QStringLiteral("ESTIMATE_LABELS"), QStringLiteral("LogoImage_X"), 0), 200);
    EXPECT_EQ(KVRegIni().ReadString(QStringLiteral("ESTIMATE_LABELS"), QStringLiteral("UnitLabel"), QStringLiteral("x")),
              QString());
  });
  QFile file(kv::SettingsFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(kv::kLayoutValueNone));
  // The next opening shows the estimate with the logo where it was left.
  WithBlankWindow([&](TDocumentForm& f) {
    EXPECT_TRUE(f.KindButton(kv::dkEstimate)->GetDown());
    EXPECT_EQ(f.LogoPanel()->pos(), QPoint(200, 600));
  });
}

TEST_F(DocumentWindow, PictureChoicesAreCheckedWithTheirMessages) {
  struct Case {
    const char* picture;
    int w, h;
    const char* format;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"StampImage1", 65, 75, "BMP", ""},
      {"StampImage2", 66, 75, "BMP", "横６５ピクセル、縦７５ピクセルを超える画像ファイル[%1]は設定できません。"},
      {"LogoImage", 115, 55, "BMP", ""},
      {"LogoImage", 115, 56, "BMP", "横１１５ピクセル、縦５５ピクセルを超える画像ファイル[%1]は設定できません。"},
      {"StampImage2", 10, 10, "PNG", "画像ファイル[%1]はビットマップ形式ではありません。"},
  };
  WithBlankWindow([&](TDocumentForm& f) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.picture << " " << c.w << "x" << c.h << " " << c.format);
      const QString path = Bitmap(QStringLiteral("%1-%2x%3.bmp").arg(QString::fromLatin1(c.picture)).arg(c.w).arg(c.h),
                                  c.w, c.h, c.format);
      kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return path; });
      QStringList messages;
      kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
        messages << r.text;
        return kv::kAnswerYes;
      });
      f.PictureClick(QString::fromLatin1(c.picture));
      const QString stored = KVRegIni().ReadString(QStringLiteral("BILL_LABELS"), QString::fromLatin1(c.picture), {});
      if (c.message[0]) {
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message).arg(path)});
        EXPECT_NE(stored, path);
      } else {
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(stored, path);
        EXPECT_FALSE(f.Picture(QString::fromLatin1(c.picture))->pixmap().isNull());
      }
    }
    // Removing the logo leaves the empty framed box.
    f.CancelPictureClick(QStringLiteral("LogoImage"));
    EXPECT_EQ(KVRegIni().ReadString(QStringLiteral("BILL_LABELS"), QStringLiteral("LogoImage"), QStringLiteral("x")),
              QString());
    const QImage box = f.Picture(QStringLiteral("LogoImage"))->pixmap().toImage();
    EXPECT_EQ(box.size(), QSize(70, 35));
    EXPECT_EQ(box.pixelColor(35, 17), QColor(Qt::white));
  });
}

TEST_F(DocumentWindow, DateDialogWritesTheThreeDateEdits) {
  WithBlankWindow([&](TDocumentForm& f) {
    WhenShown([](QWidget& w) {
      auto* ok = w.findChild<TBitBtn2*>(QStringLiteral("OKBtn"));
      ASSERT_NE(ok, nullptr);
      ok->click();
    });
    f.YearEditDblClick();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(Text(f, "YearEdit"), QString::number(today.year()));
    EXPECT_EQ(Text(f, "MonthEdit"), QString::number(today.month()));
    EXPECT_EQ(Text(f, "DayEdit"), QString::number(today.day()));
  });
}

// The date boxes of the page show their digits whole, as a wider box shows
// them, with the focus elsewhere and with the focus in them.
TEST_F(DocumentWindow, TheDateBoxesDrawTheirDigitsWhole) {
  WithBlankWindow([&](TDocumentForm& f) {
    const auto drawnWhole = [](TBaseEdit* box) {
      const QSize size = box->size();
      const QImage drawn = kv::test::Render(*box);
      box->resize(size.width() + 100, size.height());
      const QImage wide = kv::test::Render(*box);
      box->resize(size);
      return wide.copy(QRect(QPoint(0, 0), size)) == drawn;
    };
    const char* const boxes[] = {"YearEdit", "MonthEdit", "DayEdit"};
    const char* const texts[] = {"2024", "12", "28"};
    for (int i = 0; i < 3; ++i) f.Edit(QString::fromLatin1(boxes[i]))->setText(QString::fromLatin1(texts[i]));
    for (const char* name : boxes) {
      SCOPED_TRACE(name);
      TBaseEdit* box = f.Edit(QString::fromLatin1(name));
      f.Edit(QStringLiteral("NameEdit"))->setFocus();
      QApplication::processEvents();
      EXPECT_TRUE(drawnWhole(box)) << "without the focus";
      box->setFocus();
      QApplication::processEvents();
      if (box->hasFocus()) {
        EXPECT_TRUE(drawnWhole(box)) << "with the focus";
      }
    }
  });
}

// The own-company dialog ------------------------------------------------------

class CompanyDialog : public DocumentWindow {
 protected:
  void SetUp() override {
    DocumentWindow::SetUp();
    const QString zip = dir_.filePath(QStringLiteral("zip.csv"));
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" "1234567,東京都,千代田区,丸の内\n");  // UTF-8 needs its mark
    f.close();
    ASSERT_TRUE(kv::LoadZipListFile(kv::TheZipList(), zip));
  }
  int Run(const std::function<void(TCompanyInfoForm&)>& body) {
    QTimer::singleShot(0, [&] {
      auto* form = kv::OpenDialogAs<TCompanyInfoForm>(QStringLiteral("TCompanyInfoForm"));
      if (!form) {
        ADD_FAILURE() << "the company dialog is not open";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      body(*form);
      if (form->isVisible()) form->close();
    });
    return ShowCompanyInfoDialog();
  }
};

TEST_F(CompanyDialog, PostalCodeConversionAndFormatting) {
  QStringList messages;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages << r.text;
    return kv::kAnswerYes;
  });
  Run([&](TCompanyInfoForm& d) {
    struct Case {
      const char* zip;
      const char* before;
      const char* address;
      const char* message;  // null: none
    };
    const Case cases[] = {
        {"１２３－４５６７", "x", "東京都千代田区丸の内", nullptr},
        {"123-456", "そのまま", "そのまま", "郵便番号の桁数が７桁ではありません。\n処理を中止します。"},
        // Not listed: what was typed stays.
        {"7654321", "そのまま", "そのまま", "郵便番号[7654321]に該当する住所が見つかりません。"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.zip);
      messages.clear();
      d.ZipNumberEdit()->setText(QString::fromUtf8(c.zip));
      d.AddressEdit1()->setText(QString::fromUtf8(c.before));
      d.AddressEdit2()->setText(QStringLiteral("二行目"));
      d.ZipToAddressBtn()->click();
      EXPECT_EQ(d.AddressEdit1()->text(), QString::fromUtf8(c.address));
      EXPECT_EQ(d.AddressEdit2()->text(), QStringLiteral("二行目"));
      EXPECT_EQ(messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
  });
  struct Format {
    const char* in;
    const char* out;
  };
  for (const Format& c : {Format{"1234567", "123-4567"}, Format{" 1234567 ", "123-4567"}, Format{"123-4567", "123-4567"},
                          Format{"123456", "123456"}, Format{"12a4567", "12a4567"}}) {
    EXPECT_EQ(TCompanyInfoForm::FormatZipNumber(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

// 郵便番号→住所変換 with the list the program ships: a listed code fills the
// first address line, a code the list does not hold keeps what was typed.
TEST_F(CompanyDialog, TheConversionFillsTheAddressFromTheShippedList) {
  const kvtest::ShippedZipList shipped;
  ASSERT_TRUE(shipped.Loaded());
  QStringList messages;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages << r.text;
    return kv::kAnswerYes;
  });
  Run([&](TCompanyInfoForm& d) {
    const struct {
      const char* zip;
      const char* address;
      const char* message;
    } cases[] = {
        {"1000001", "東京都千代田区千代田", nullptr},
        // As an input method in full-width mode types it.
        {"１００ー０００１", "東京都千代田区千代田", nullptr},
        {"0000000", "手入力の住所", "郵便番号[0000000]に該当する住所が見つかりません。"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.zip);
      messages.clear();
      d.AddressEdit1()->setText(QStringLiteral("手入力の住所"));
      d.ZipNumberEdit()->clear();
      d.ZipNumberEdit()->setFocus();
      kvtest::TypeKeys(d.ZipNumberEdit(), QString::fromUtf8(c.zip));
      QTest::mouseClick(d.ZipToAddressBtn(), Qt::LeftButton);
      EXPECT_EQ(d.AddressEdit1()->text(), QString::fromUtf8(c.address));
      EXPECT_EQ(messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
  });
}

TEST_F(CompanyDialog, RegisterStoresTextsAndTaxRate) {
  ProjectSettings.COMPANY_TAXRATIO = 10;
  EXPECT_EQ(Run([](TCompanyInfoForm& d) {
              EXPECT_EQ(d.TaxEdit()->text(), QStringLiteral("10"));
              d.CompanyNameEdit()->setText(QStringLiteral(" 森商会 "));
              d.TaxEdit()->clear();
              d.ResistBtn()->click();
            }),
            kv::mrOk);
  EXPECT_EQ(ProjectSettings.COMPANY_COMPANYNAME, QStringLiteral(" 森商会 "));
  EXPECT_TRUE(kv::IsUnsetDouble(ProjectSettings.COMPANY_TAXRATIO));
  // Without a tax rate the document computes no tax.
  WithBlankWindow([&](TDocumentForm& f) {
    EXPECT_EQ(f.Label(QStringLiteral("CompanyNameLabel"))->GetCaption(), QStringLiteral(" 森商会 "));
    f.Grid()->SetStr(1, 4, QStringLiteral("1000"));
    f.RecalcSubtotal();
    EXPECT_EQ(Text(f, "TaxEdit"), QString());
    EXPECT_EQ(Text(f, "TotalEdit"), QStringLiteral("1,000"));
  });
  Run([](TCompanyInfoForm& d) {
    d.TaxEdit()->setText(QStringLiteral("8"));
    d.ResistBtn()->click();
  });
  EXPECT_EQ(ProjectSettings.COMPANY_TAXRATIO, 8.0);
  Run([](TCompanyInfoForm& d) { EXPECT_EQ(d.TaxEdit()->text(), QStringLiteral("8")); });
}

TEST_F(CompanyDialog, AFailedWriteKeepsTheDialogOpenWithItsTexts) {
  // A settings file whose folder is a plain file cannot be written.
  const QString blocker = dir_.filePath(QStringLiteral("blocker"));
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  kv::SetSettingsFilePath(blocker + QStringLiteral("/Morvane.ini"));
  QStringList messages;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages << r.text;
    return kv::kAnswerYes;
  });
  const int result = Run([&](TCompanyInfoForm& d) {
    d.CompanyNameEdit()->setText(QStringLiteral("新社名"));
    d.ResistBtn()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.CompanyNameEdit()->text(), QStringLiteral("新社名"));
  });
  EXPECT_EQ(result, kv::mrCancel);
  EXPECT_EQ(messages, QStringList{QStringLiteral("設定の保存に失敗しました。")});
  EXPECT_EQ(ProjectSettings.COMPANY_COMPANYNAME, QString());
}

// The rows that hold the dark pixels of an image (text drawn on a light
// box); null when none.
QRect DarkRows(const QImage& image) {
  QRect rows;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 96) rows = rows.united(QRect(0, y, 1, 1));
  return rows;
}

// The rows `text` takes drawn whole in `font` at `scale` of its size, on a
// page with room to spare.
int WholeTextRows(const QFont& font, const QString& text, double scale) {
  QImage page(1200, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.translate(10, 50);
  painter.scale(scale, scale);
  painter.drawText(QPoint(0, QFontMetrics(font).ascent()), text);
  painter.end();
  return DarkRows(page).height();
}

// The billed amount's figure, 24 pixels high in a box of 21, is drawn
// whole: its glyphs take as many rows in the box as the figure drawn whole
// at the size shown, neither the tops of its figures cut (¥748- read as
// ¥/48-) nor the tails of its commas; typed into, the figure stands whole
// as well.
TEST_F(DocumentWindow, TheBilledAmountIsDrawnWholeInItsBox) {
  WithBlankWindow([&](TDocumentForm& f) {
    TBaseEdit* money = f.Edit(QStringLiteral("MoneyEdit"));
    QFont aliased = kv::toQFont(money->GetFont());
    aliased.setStyleStrategy(QFont::NoAntialias);
    const auto inBox = [&] {
      QImage box = kv::test::Render(*money);
      if (money->GetBeBorder()) box = box.copy(box.rect().adjusted(1, 1, -1, -1));
      return DarkRows(box);
    };
    for (const char* amount : {"748", "13579", "1234567"}) {
      SCOPED_TRACE(amount);
      f.Edit(QStringLiteral("NameEdit"))->setFocus();
      money->setText(kv::BilledAmountForShowing(QString::fromLatin1(amount)));
      ASSERT_FALSE(money->hasFocus());
      QString drawn;
      double scale = 0;
      money->SetOnTextDrawn([&](const QString& d, double s) {
        drawn = d;
        scale = s;
      });
      const QRect shown = inBox();
      money->SetOnTextDrawn(nullptr);
      EXPECT_EQ(drawn, money->text());
      EXPECT_GE(scale, 0.7);
      EXPECT_EQ(shown.height(), WholeTextRows(aliased, drawn, scale))
          << "drawn on rows " << shown.top() << ".." << shown.bottom();

      // Typed into (read-only for the picture: no caret in it).
      money->setFocus();
      QApplication::processEvents();
      ASSERT_TRUE(money->hasFocus());
      money->deselect();
      money->setReadOnly(true);
      const QRect typed = inBox();
      money->setReadOnly(false);
      EXPECT_NEAR(typed.height(), WholeTextRows(kv::toQFont(money->GetFont()), money->text(), 1.0), 1.0)
          << money->text().toStdString() << " drawn on rows " << typed.top() << ".." << typed.bottom();
    }
  });
}

// The billed amount carries the yen sign U+00A5: on screen it must be drawn
// as a yen sign, neither as a backslash nor as the box of a missing glyph.
TEST_F(DocumentWindow, BilledAmountShowsAYenSignOnScreen) {
  WithBlankWindow([&](TDocumentForm& f) {
    TBaseEdit* money = f.Edit(QStringLiteral("MoneyEdit"));
    money->setText(kv::BilledAmountForShowing(QStringLiteral("13579")));
    ASSERT_EQ(money->text(), kYen + QStringLiteral("13,579-"));
    const QImage yen = kv::test::Render(*money);
    money->setText(QStringLiteral("\\13,579-"));
    const QImage backslash = kv::test::Render(*money);
    money->setText(QString(QChar(0xE000)) + QStringLiteral("13,579-"));  // no font has it
    const QImage missing = kv::test::Render(*money);
    EXPECT_NE(yen, backslash);
    EXPECT_NE(yen, missing);
  });
}

}  // namespace
