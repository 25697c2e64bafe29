// The message routines shown in the real message window, answered the ways
// a user answers them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <vector>

#include "BitBtn2.h"
#include "Graphics.h"
#include "MessageRoutines.h"
#include "yxDAODataBase.h"
#include "yxMsgFrm.h"

namespace {

// Once the next message window is on screen, does to it what a user would.
void WhenShown(std::function<void(TyxMsgForm&)> action) {
  QTimer::singleShot(0, [action = std::move(action)] {
    auto* form = qobject_cast<TyxMsgForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr) << "no message window is open";
    action(*form);
  });
}

// What the user sees of a window.
struct Seen {
  QString caption;
  QStringList memoLines;
  QStringList buttons;  // visible, right to left
  QString focused;
  int icon = -1;
  QSize client;
  QSize memo;
  QPoint memoAt;  // in the client area
};

Seen Look(TyxMsgForm& form) {
  Seen seen;
  seen.caption = form.windowTitle();
  for (QTextBlock b = form.MessageArea()->document()->begin(); b.isValid(); b = b.next()) seen.memoLines << b.text();
  for (TBitBtn2* button : {form.R1Btn(), form.R2Btn(), form.R3Btn()})
    if (button->isVisible()) seen.buttons << button->GetCaption();
  if (auto* focused = qobject_cast<TBitBtn2*>(form.focusWidget())) seen.focused = focused->GetCaption();
  seen.icon = form.Icon();
  seen.client = form.size() - QSize(0, form.TitleBarHeight());
  seen.memo = form.MessageArea()->size();
  seen.memoAt = form.MessageArea()->pos() - QPoint(0, form.TitleBarHeight());
  return seen;
}

void Press(TyxMsgForm& form, Qt::Key key) { QTest::keyClick(form.focusWidget(), key); }

// The distance between two lines of the memo as it draws them.
int LinePitch() {
  int pitch = 0;
  WhenShown([&](TyxMsgForm& form) {
    const QPlainTextEdit* memo = form.MessageArea();
    const QTextBlock first = memo->document()->begin();
    pitch = memo->cursorRect(QTextCursor(first.next())).top() - memo->cursorRect(QTextCursor(first)).top();
    form.R1Btn()->click();
  });
  ShowInfoMessage(nullptr, "%s", QStringLiteral("a\nb"));
  return pitch;
}

TEST(MessageWindow, SizesItselfToTheText) {
  const QFontMetrics metrics(TyxMsgForm().font());
  const int lineHeight = LinePitch();
  EXPECT_GE(lineHeight, metrics.height());
  // Wide, yet within the room of the test screen.
  const QString wide(24, u'在');
  struct Case {
    QString text;
    QStringList lines;
    QSize memo;
  } cases[] = {
      {"短い", {"短い"}, {200, std::max(lineHeight, 30)}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}, {200, std::max(4 * lineHeight, 30)}},
      {"一行目\r\n\r\n三行目\n", {"一行目", "", "三行目"}, {200, std::max(3 * lineHeight, 30)}},
      {wide + "\n短い", {wide, "短い"}, {metrics.horizontalAdvance(wide) + 50, std::max(2 * lineHeight, 30)}},
      {"", {}, {200, 30}},
  };
  for (const Case& c : cases) {
    Seen seen;
    WhenShown([&](TyxMsgForm& form) {
      seen = Look(form);
      form.R1Btn()->click();
    });
    ShowInfoMessage(nullptr, "%s", c.text);
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(seen.memoLines, c.lines.isEmpty() ? QStringList{QString()} : c.lines);
    EXPECT_EQ(seen.memo, c.memo);
    EXPECT_EQ(seen.client, c.memo + QSize(80, 120));
    EXPECT_EQ(seen.memoAt, QPoint(66, 51));
  }
}

// Every line of a longer message shows whole: the last line, descenders and
// underscore included, is drawn as the first one is.
TEST(MessageWindow, EveryLineOfALongMessageIsDrawnWhole) {
  const QString line = QStringLiteral("一括出庫処理_gjpy(Qg)");
  for (int count : {3, 4, 6}) {
    SCOPED_TRACE(count);
    QImage picture;
    QRect memo;
    std::vector<int> tops;
    WhenShown([&](TyxMsgForm& form) {
      const QPlainTextEdit* area = form.MessageArea();
      memo = QRect(area->mapTo(&form, QPoint(0, 0)), area->size());
      for (QTextBlock b = area->document()->begin(); b.isValid(); b = b.next())
        tops.push_back(memo.top() + area->cursorRect(QTextCursor(b)).top());
      picture = form.grab().toImage();
      form.R1Btn()->click();
    });
    QStringList lines;
    for (int i = 0; i < count; ++i) lines << line;
    ShowWarningMessage(nullptr, "%s", lines.join(u'\n'));
    ASSERT_EQ(tops.size(), std::size_t(count));
    const int pitch = tops[1] - tops[0];
    // The dark pixels of a line's band (a face whose glyphs reach a little
    // past their line leaves a faint edge in the next band).
    auto band = [&](int i) {
      QImage ink(memo.width(), pitch, QImage::Format_Mono);
      for (int y = 0; y < pitch; ++y)
        for (int x = 0; x < memo.width(); ++x)
          ink.setPixel(x, y, qGray(picture.pixel(memo.left() + x, tops[i] + y)) < 128 ? 1 : 0);
      return ink;
    };
    const QImage first = band(0);
    int ink = 0;
    for (int y = 0; y < first.height(); ++y)
      for (int x = 0; x < first.width(); ++x) ink += first.pixelIndex(x, y);
    EXPECT_GT(ink, 100);
    EXPECT_TRUE(band(count - 1) == first);
    EXPECT_LE(tops.back() + pitch, memo.bottom() + 1);
  }
}

// However long the text, the window keeps to about 60 % of the screen's
// width and to its height, with its buttons on the screen: lines break
// where they may, a run that cannot break loses its middle to "…", and
// more lines than the screen holds scroll.
TEST(MessageWindow, ALongTextFitsTheScreenAndItsButtonsStayOnIt) {
  const QRect screen = TyxMsgForm::ScreenArea();
  ASSERT_FALSE(screen.isEmpty());
  const QString ellipsis(QChar(0x2026));
  QString japanese;
  while (japanese.size() < 400) japanese += QStringLiteral("北海道産ゆめぴりか新米、特別栽培。");
  QStringList manyLines;
  for (int i = 0; i < 120; ++i) manyLines << QStringLiteral("A%1").arg(i);
  struct Case {
    const char* name;
    std::function<void()> show;
    QString head;  // the text shown starts so
    QString tail;  // and ends so
    bool elided;
    bool scrolls;
  } cases[] = {
      {"a pasted name without blanks",
       [] { AskYesNo(nullptr, "品番[%s] 商品名[%s]を入庫してもよろしいですか", QStringLiteral("K1"), QString(10000, u'a')); },
       QStringLiteral("品番[K1] 商品名[aaa"), QStringLiteral("aaa]を入庫してもよろしいですか"), true, false},
      {"a long Japanese text", [&] { ShowInfoMessage(nullptr, "%s", japanese); }, japanese.left(8), japanese.right(8),
       false, false},
      {"more lines than the screen holds", [&] { ShowWarningMessage(nullptr, "%s", manyLines.join(u'\n')); },
       QStringLiteral("A0"), QStringLiteral("A119"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRect window;
    QStringList memoLines;
    std::vector<QRect> buttons;
    bool scrolls = false;
    QImage picture;
    WhenShown([&](TyxMsgForm& form) {
      window = form.geometry();
      for (QTextBlock b = form.MessageArea()->document()->begin(); b.isValid(); b = b.next()) memoLines << b.text();
      for (TBitBtn2* button : {form.R1Btn(), form.R2Btn(), form.R3Btn()})
        if (button->isVisible()) buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
      scrolls = form.MessageArea()->verticalScrollBar()->isVisible();
      picture = form.grab().toImage();
      form.R1Btn()->click();
    });
    c.show();
    ASSERT_FALSE(memoLines.isEmpty());
    EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x" << window.height() << " in " << screen.x() << "," << screen.y() << " " << screen.width() << "x" << screen.height();
    EXPECT_LE(window.width(), screen.width() * 3 / 5);
    ASSERT_FALSE(buttons.empty());
    for (const QRect& b : buttons) {
      EXPECT_TRUE(screen.contains(b));
      EXPECT_TRUE(window.contains(b));
      // The button is drawn: its caption leaves dark ink in its middle.
      const QRect inside = b.translated(-window.topLeft()).adjusted(8, 4, -8, -4);
      int ink = 0;
      for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ink += qGray(picture.pixel(x, y)) < 128;
      EXPECT_GT(ink, 5);
    }
    // The words around a shortened run stay whole.
    const QString shown = memoLines.join(QString());
    EXPECT_TRUE(shown.startsWith(c.head)) << memoLines.front().toStdString();
    EXPECT_TRUE(shown.endsWith(c.tail)) << memoLines.back().toStdString();
    EXPECT_EQ(shown.contains(ellipsis), c.elided);
    EXPECT_EQ(scrolls, c.scrolls);
    if (!c.elided && !c.scrolls) {
      // Broken into lines, nothing lost.
      EXPECT_GT(memoLines.size(), 1);
      EXPECT_EQ(shown, japanese);
    }
  }
}

struct AnswerCase {
  const char* what;
  kv::MessageButtons buttons;
  std::function<void(TyxMsgForm&)> act;
  int expected;
};

int Ask(kv::MessageButtons buttons) {
  switch (buttons) {
    case kv::MessageButtons::YesNo: return AskYesNo(nullptr, "続けますか？");
    case kv::MessageButtons::YesNoCancel: return AskYesNoCancel(nullptr, "保存しますか？");
    case kv::MessageButtons::Ok: break;
  }
  ShowErrorMessage(nullptr, "失敗しました。");
  return -1;
}

TEST(MessageWindow, AnswersAsTheUserChose) {
  using B = kv::MessageButtons;
  auto click = [](TBitBtn2* (TyxMsgForm::*button)() const) {
    return [button](TyxMsgForm& f) { (f.*button)()->click(); };
  };
  const AnswerCase cases[] = {
      {"Yes/No はい", B::YesNo, click(&TyxMsgForm::R2Btn), 0},
      {"Yes/No いいえ", B::YesNo, click(&TyxMsgForm::R1Btn), 1},
      {"Yes/No Escape", B::YesNo, [](TyxMsgForm& f) { Press(f, Qt::Key_Escape); }, 1},
      {"Yes/No close button", B::YesNo, [](TyxMsgForm& f) { f.close(); }, 1},
      {"Yes/No Enter on the focused はい", B::YesNo, [](TyxMsgForm& f) { Press(f, Qt::Key_Return); }, 0},
      {"Yes/No Left on いいえ then Enter", B::YesNo,
       [](TyxMsgForm& f) {
         f.R1Btn()->setFocus();
         Press(f, Qt::Key_Left);
         Press(f, Qt::Key_Return);
       },
       0},
      {"Yes/No/Cancel はい", B::YesNoCancel, click(&TyxMsgForm::R3Btn), 0},
      {"Yes/No/Cancel いいえ", B::YesNoCancel, click(&TyxMsgForm::R2Btn), 1},
      {"Yes/No/Cancel ｷｬﾝｾﾙ", B::YesNoCancel, click(&TyxMsgForm::R1Btn), 2},
      {"Yes/No/Cancel Escape", B::YesNoCancel, [](TyxMsgForm& f) { Press(f, Qt::Key_Escape); }, 2},
      {"Yes/No/Cancel close button", B::YesNoCancel, [](TyxMsgForm& f) { f.close(); }, 2},
  };
  for (const AnswerCase& c : cases) {
    WhenShown(c.act);
    EXPECT_EQ(Ask(c.buttons), c.expected) << c.what;
  }
}

// A question answered いいえ by a click: the next question draws the button
// that Return presses (はい, with the focus frame) and no other button
// highlighted, although the first window closed under the mouse, and Return
// answers はい.
TEST(MessageWindow, AfterANoClickedWithTheMouseTheNextQuestionDrawsOnlyWhatReturnPresses) {
  // The face of a button drawn neither hovered nor pressed, and the frame
  // of the one that has the focus.
  const auto look = [](TBitBtn2* button) {
    const QImage drawn = button->grab().toImage();
    const QRect face(4, 4, 4, drawn.height() - 8);  // left of the caption, inside the focus frame
    bool plain = true;
    for (int y = face.top(); y <= face.bottom(); ++y)
      for (int x = face.left(); x <= face.right(); ++x)
        plain = plain && QColor(drawn.pixel(x, y)) == kv::toQColor(button->GetColor());
    bool framed = false;
    for (int y = 2; y < drawn.height() - 2; ++y) framed = framed || qGray(drawn.pixel(2, y)) < 200;
    return std::make_pair(plain, framed);
  };
  WhenShown([&](TyxMsgForm& form) {
    TBitBtn2* no = form.R1Btn();
    // The mouse comes over いいえ, as the window system tells it, and clicks.
    const QPointF at(no->rect().center());
    QEnterEvent enter(at, at, no->mapToGlobal(at));
    QApplication::sendEvent(no, &enter);
    EXPECT_FALSE(look(no).first) << "the mouse over いいえ shows no hover face";
    QTest::mouseClick(no, Qt::LeftButton);
  });
  ASSERT_EQ(AskYesNo(nullptr, "削除してもよろしいですか"), 1);

  std::pair<bool, bool> no, yes;
  QString focused;
  WhenShown([&](TyxMsgForm& form) {
    no = look(form.R1Btn());
    yes = look(form.R2Btn());
    focused = Look(form).focused;
    Press(form, Qt::Key_Return);
  });
  EXPECT_EQ(AskYesNo(nullptr, "閉じてもよろしいですか"), 0) << "Return answers はい";
  EXPECT_EQ(focused, QStringLiteral("はい"));
  EXPECT_TRUE(no.first) << "いいえ is drawn highlighted";
  EXPECT_FALSE(no.second);
  EXPECT_TRUE(yes.first);
  EXPECT_TRUE(yes.second) << "はい shows no focus frame";
}

TEST(MessageWindow, ShowsTheButtonsAndFocusOfEachKind) {
  using B = kv::MessageButtons;
  const struct {
    B buttons;
    QStringList captions;
    QString focused;
  } cases[] = {
      {B::YesNoCancel, {"ｷｬﾝｾﾙ", "いいえ", "はい"}, "はい"},
      // After a three-button question, a message has one button again.
      {B::Ok, {"OK"}, "OK"},
      {B::YesNo, {"いいえ", "はい"}, "はい"},
      {B::Ok, {"OK"}, "OK"},
  };
  for (const auto& c : cases) {
    Seen seen;
    WhenShown([&](TyxMsgForm& form) {
      seen = Look(form);
      form.close();
    });
    Ask(c.buttons);
    EXPECT_EQ(seen.buttons, c.captions);
    EXPECT_EQ(seen.focused, c.focused);
  }
}

TEST(MessageWindow, EachKindShowsItsIconAndYesNoCancelKeepsThePreviousOne) {
  const struct {
    std::function<void()> show;
    int icon;
  } steps[] = {
      {[] { ShowWarningMessage(nullptr, "注意"); }, kv::kIconWarning},
      {[] { AskYesNoCancel(nullptr, "保存しますか？"); }, kv::kIconWarning},
      {[] { ShowErrorMessage(nullptr, "エラー"); }, kv::kIconError},
      {[] { AskYesNoCancel(nullptr, "保存しますか？"); }, kv::kIconError},
      {[] { AskYesNo(nullptr, "続けますか？"); }, kv::kIconInformation},
      {[] { AskYesNoWarning(nullptr, "削除しますか？"); }, kv::kIconWarning},
      {[] { ShowInfoMessage(nullptr, "完了"); }, kv::kIconInformation},
  };
  for (const auto& step : steps) {
    QImage shown;
    WhenShown([&](TyxMsgForm& form) {
      shown = form.findChild<QLabel*>(QStringLiteral("MsgIconSpBtn"))->pixmap().toImage();
      form.close();
    });
    step.show();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), TyxMsgForm::IconImage(step.icon));
  }
  // The three pictures tell apart by their colour at the centre of the sign.
  const QColor error = TyxMsgForm::IconImage(kv::kIconError).pixelColor(6, 16);
  const QColor info = TyxMsgForm::IconImage(kv::kIconInformation).pixelColor(6, 16);
  const QColor warning = TyxMsgForm::IconImage(kv::kIconWarning).pixelColor(16, 26);
  EXPECT_GT(error.red(), 2 * error.blue());
  EXPECT_GT(info.blue(), 2 * info.red());
  EXPECT_GT(warning.green(), 2 * warning.blue());
}

TEST(MessageWindow, AMessageFromATimerWhileOneIsOpenGetsItsOwnWindow) {
  int innerAnswer = -1;
  Seen outerAfter;
  WhenShown([&](TyxMsgForm& outer) {
    // A timer asks a question while the first one waits.
    WhenShown([&](TyxMsgForm& inner) {
      EXPECT_NE(&inner, &outer);
      EXPECT_EQ(Look(inner).memoLines, QStringList{"タイマーからの質問"});
      inner.R2Btn()->click();  // いいえ
    });
    innerAnswer = AskYesNoCancel(nullptr, "タイマーからの質問");
    outerAfter = Look(outer);
    outer.R2Btn()->click();  // はい
  });
  EXPECT_EQ(AskYesNo(nullptr, "最初の質問"), 0);
  EXPECT_EQ(innerAnswer, 1);
  EXPECT_EQ(outerAfter.memoLines, QStringList{"最初の質問"});
  EXPECT_EQ(outerAfter.buttons, (QStringList{"いいえ", "はい"}));
}

TEST(MessageWindow, CaptionAndValuesAsGiven) {
  SetMessageBoxCaption(QStringLiteral("在庫管理テスト"));
  Seen seen;
  WhenShown([&](TyxMsgForm& form) {
    seen = Look(form);
    form.close();
  });
  ShowErrorMessage(nullptr, "%s[%s]の在庫情報が見つかりません。", QStringLiteral("品番"), QStringLiteral("%s%d"));
  SetMessageBoxCaption(QStringLiteral("Morvane Professional Edition"));
  EXPECT_EQ(seen.caption, QStringLiteral("在庫管理テスト"));
  EXPECT_EQ(seen.memoLines, QStringList{"品番[%s%d]の在庫情報が見つかりません。"});
}

// A write the database refused for a character it cannot store: the next
// error the window shows names the field, once; other messages do not.
TEST(MessageWindow, TheErrorAfterARefusedTextNamesItsField) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("t.db"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  yxDAODataBase& db = kv::TheDatabase();
  ASSERT_TRUE(db.CreateEngine());
  ASSERT_TRUE(db.Open(file, false, false));
  (void)db.Execute("CREATE TABLE 在庫データ (品番 VarChar(32),商品名 VarChar(255))");  // a definition changes no row
  yxDAOStatement insert;
  ASSERT_TRUE(db.Prepare("INSERT INTO 在庫データ (品番,商品名) VALUES (?,?)", insert));
  const QString lone = QStringLiteral("s") + QChar(0xD800) + QStringLiteral("t");
  std::vector<Seen> seen;
  const auto look = [&] {
    WhenShown([&](TyxMsgForm& form) {
      seen.push_back(Look(form));
      form.close();
    });
  };
  EXPECT_FALSE(insert.Execute({DbValue::Text("A1"), DbValue::Text(lone)}));
  look();
  ShowInfoMessage(nullptr, "入庫処理を開始します。");
  look();
  ShowErrorMessage(nullptr, "入庫処理に失敗しました。");
  look();
  ShowErrorMessage(nullptr, "入庫処理に失敗しました。");
  EXPECT_FALSE(db.Execute(QStringLiteral("UPDATE 在庫データ SET 品番='") + QChar(0) + QStringLiteral("'")));
  look();
  ShowErrorMessage(nullptr, "在庫情報の更新に失敗しました。");
  db.Close();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].memoLines, QStringList{"入庫処理を開始します。"});
  // The field's line may be broken to the window's width: its lines are
  // compared joined.
  const auto joinedFrom = [](const QStringList& lines, qsizetype from) { return lines.mid(from).join(QString()); };
  ASSERT_GE(seen[1].memoLines.size(), 3);
  EXPECT_EQ(seen[1].memoLines.mid(0, 2), (QStringList{"入庫処理に失敗しました。", ""}));
  EXPECT_EQ(joinedFrom(seen[1].memoLines, 2),
            QStringLiteral("「商品名」に保存できない文字(NUL文字または対になっていないサロゲート)が含まれています。"));
  EXPECT_EQ(seen[2].memoLines, QStringList{"入庫処理に失敗しました。"});
  ASSERT_GE(seen[3].memoLines.size(), 3);
  EXPECT_EQ(joinedFrom(seen[3].memoLines, 2),
            QStringLiteral("「品番」に保存できない文字(NUL文字または対になっていないサロゲート)が含まれています。"));
}

TEST(MessagePresenter, AnswersWithoutAWindowAndSeesWhatTheUserWouldSee) {
  std::vector<kv::MessageRequest> seen;
  {
    kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
      seen.push_back(r);
      return r.buttons == kv::MessageButtons::YesNoCancel ? kv::kAnswerCancel : kv::kAnswerYes;
    });
    EXPECT_EQ(AskYesNoWarning(nullptr, "%d件を削除しますか？", 3), 0);
    EXPECT_EQ(AskYesNoCancel(nullptr, "保存しますか？"), 2);
    ShowInfoMessage(nullptr, "%s", QString(600, u'x'));
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, QStringLiteral("3件を削除しますか？"));
  EXPECT_EQ(seen[0].icon, kv::kIconWarning);
  EXPECT_EQ(seen[0].buttons, kv::MessageButtons::YesNo);
  EXPECT_EQ(seen[0].caption, QStringLiteral("Morvane Professional Edition"));
  EXPECT_EQ(seen[1].icon, kv::kIconWarning);
  EXPECT_EQ(seen[2].text.size(), 511);

  // Out of scope, the window answers again.
  WhenShown([](TyxMsgForm& form) { form.R2Btn()->click(); });
  EXPECT_EQ(AskYesNo(nullptr, "窓で答える"), 0);
}

}  // namespace
