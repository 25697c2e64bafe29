/*
 * Checks the date box from reading a text to painting it: which forms CheckDate accepts, how a
 * valid date is rewritten on leaving, which colour marks a wrong one, and what keys, paste and
 * mouse may do. Typing and pasting pass a filter, while setText takes any form, so the tables feed
 * their texts through setText. Rewriting and the error colour depend on leaving the field, so
 * those tests use a FocusHost, call Enter before Leave, and skip if the platform gives no focus.
 */
#include "EditTestSupport.h"
#include "PixelTest.h"
#include "TDateEdit.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

using kv::test::AreaIs;
using kv::test::PressKey;
using kv::test::Render;
using kv::test::SetClipboard;
using kv::test::Type;
using kv::toQColor;

namespace {

TEST(DateEditCheck, AcceptedAndRefusedForms) {
  // Pieces are read as year, month, day, and a two-digit year gets 2000 added: 28/2/29 is valid
  // because 2028 is a leap year, 29/2/29 is not. A text without separators needs six or eight
  // digits. Blank text is valid but yields no numbers. A refused date can still report what was
  // read, such as month 13.
  struct Case {
    const char16_t* text;
    bool valid;
    int year, month, day;  // what was read, -1 for nothing
  };
  const Case cases[] = {
      {u"2024/1/5", true, 2024, 1, 5},
      {u"2024/01/05", true, 2024, 1, 5},
      {u"24/1/5", true, 2024, 1, 5},
      {u"2024-01-05", true, 2024, 1, 5},
      {u"20240105", true, 2024, 1, 5},
      {u"240105", true, 2024, 1, 5},
      {u" 20240105", true, 2024, 1, 5},
      {u"2024/1/5/", true, 2024, 1, 5},  // the empty rest is no piece
      {u"28/2/29", true, 2028, 2, 29},
      {u"", true, -1, -1, -1},
      {u"   ", true, -1, -1, -1},
      {u"29/2/29", false, 2029, 2, 29},
      {u"2023/02/29", false, 2023, 2, 29},
      {u"2024/13/01", false, 2024, 13, 1},
      {u"2024/1/", false, -1, -1, -1},
      {u"2024//5", false, 2024, -1, -1},
      {u"2024015", false, -1, -1, -1},
      {u"0", false, -1, -1, -1},
      {u"00000000", false, -1, -1, -1},
      {u"20240105 ", false, -1, -1, -1},  // the whole-number test sees the blank
      {u"2024/1/5/6", false, -1, -1, -1},
      {u"/1/5", false, -1, -1, -1},
      {u"-1/1/5", false, -1, -1, -1},
      {u"2024/1 /5", false, 2024, -1, 5},
      {u"0000/1/1", false, 0, 1, 1},
      {u"１２３４/1/1", false, -1, 1, 1},
  };
  // The control is reused on purpose: after "2024/13/01" has given month 13, "2024/1/" must report
  // -1 for all three numbers, so nothing may remain from the text before.
  TDateEdit edit;
  for (const auto& c : cases) {
    edit.setText(QString::fromUtf16(c.text));
    SCOPED_TRACE(edit.text().toStdString());
    EXPECT_EQ(edit.CheckDate(), c.valid);
    EXPECT_EQ(edit.GetYear(), c.year);
    EXPECT_EQ(edit.GetMonth(), c.month);
    EXPECT_EQ(edit.GetDay(), c.day);
  }
}

TEST(DateEditCheck, RunTimeWholeNumberRules) {
  // Leading blanks, a sign and the hexadecimal prefixes $ and 0x are taken; a trailing blank,
  // full-width digits or a value beyond int give the default. 2147483648 is one above the largest
  // int. The smallest int is written as -2147483647 - 1 because 2147483648 alone is no int
  // literal.
  const std::pair<const char16_t*, int> cases[] = {
      {u"12", 12}, {u"  12", 12}, {u"+12", 12}, {u"-12", -12}, {u"$1F", 31}, {u"0x1f", 31},
      {u"12 ", -1}, {u"1 2", -1}, {u"", -1}, {u"-", -1}, {u"$", -1}, {u"2147483648", -1},
      {u"-2147483648", -2147483647 - 1}, {u"$FFFFFFFF", -1}, {u"１２", -1},
  };
  for (auto [text, value] : cases) EXPECT_EQ(kv::StrToIntDef(QString::fromUtf16(text), -1), value) << QString::fromUtf16(text).toStdString();
}

TEST(DateEditExit, ValidDatesAreRewrittenInDayFormat) {
  struct Case {
    const char* format;
    bool autoFormat;
    const char16_t* text;
    const char16_t* left;
  };
  // In the format, a single m or d drops the leading zero, yy keeps two digits of the year, and
  // capital letters work like small ones. Other characters such as 年 are copied. An invalid or
  // blank text stays exactly as it was, and so does a valid one when ExitAutoFormat is off.
  const Case cases[] = {
      {"yyyy/mm/dd", true, u"20240105", u"2024/01/05"},
      {"yyyy/mm/dd", true, u"240105", u"2024/01/05"},
      {"yyyy/mm/dd", true, u"2024-1-5", u"2024/01/05"},
      {"yyyy/mm/dd", true, u"28/2/29", u"2028/02/29"},
      {"yyyy/mm/dd", true, u"29/2/29", u"29/2/29"},
      {"yyyy/mm/dd", true, u"  ", u"  "},
      {"yy.m.d", true, u"2024/01/05", u"24.1.5"},
      {"YYYY年MM月DD日", true, u"2024/1/5", u"2024年01月05日"},
      {"yyyy/mm/dd", false, u"20240105", u"20240105"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    auto* edit = new TDateEdit;
    kv::test::FocusHost host(edit, new QLineEdit);
    edit->SetDayFormat(QString::fromUtf8(c.format));
    edit->SetExitAutoFormat(c.autoFormat);
    edit->setText(QString::fromUtf16(c.text));
    // The skip returns from the whole test, so the remaining rows are not tried either.
    if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
    host.Leave();
    EXPECT_EQ(edit->text(), QString::fromUtf16(c.left));
  }
}

TEST(DateEditLook, ErrorColourOnlyAfterLeavingAWrongText) {
  constexpr TColor kExit = 0x00FFFF, kEnter = 0xFF00FF, kError = 0x0000C0, kReadOnly = 0xFFFF00;
  auto* edit = new TDateEdit;
  kv::test::FocusHost host(edit, new QLineEdit);
  edit->SetExitColor(kExit);
  edit->SetEnterColor(kEnter);
  edit->SetErrorColor(kError);
  edit->SetReadOnlyColor(kReadOnly);
  // The sample is a strip near the right end, clear of the short texts at the left and of the
  // outermost pixels: it covers x = width - 10 to width - 3.
  const auto backgroundIs = [&](TColor colour) {
    const QImage img = Render(*edit);
    return AreaIs(img, QRect(img.width() - 10, 1, 8, img.height() - 2), toQColor(colour));
  };
  EXPECT_TRUE(backgroundIs(kExit)) << "empty";
  if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
  Type(*edit, QStringLiteral("2024/13/1"));
  EXPECT_TRUE(backgroundIs(kEnter)) << "wrong text while typing";
  host.Leave();
  EXPECT_TRUE(backgroundIs(kError)) << "wrong text after leaving";
  // No new visit to the field is needed: the colour follows the text set by the program at once.
  edit->setText(QStringLiteral("2024/12/1"));
  EXPECT_TRUE(backgroundIs(kExit)) << "valid text";
  // The text is wrong and the box has no focus, so only the read-only state can keep the error
  // colour away.
  edit->setText(QStringLiteral("x"));
  edit->SetReadOnly(true);
  EXPECT_TRUE(backgroundIs(kReadOnly)) << "read-only";
}

TEST(DateEditKeys, OnlyDigitsAndSlashesComeIn) {
  TDateEdit edit;
  QString pressed;
  edit.SetOnKeyPress([&](QObject*, QChar& key) { pressed += key; });
  // The dash, the blank and both letters are dropped before OnKeyPress runs, so the handler sees
  // the same nine characters that reach the text.
  Type(edit, QStringLiteral("2024-01/05 ab"));
  EXPECT_EQ(edit.text(), QStringLiteral("202401/05"));
  EXPECT_EQ(pressed, QStringLiteral("202401/05"));
  PressKey(edit, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(pressed, QStringLiteral("202401/05")) << "Enter reached OnKeyPress";
  // Nine characters are present and ten are allowed, so only the "1" of "123" fits.
  Type(edit, QStringLiteral("123"));
  EXPECT_EQ(edit.text(), QStringLiteral("202401/051")) << "ten characters at most";

  edit.clear();
  // A paste with a dash is refused as a whole and not reduced to its digits. From a text of
  // several lines only the first is taken, so the letters after the break do no harm.
  SetClipboard(QStringLiteral("2024-01-05"));
  edit.paste();
  EXPECT_EQ(edit.text(), QString());
  SetClipboard(QStringLiteral("2024/01/05\nletters"));
  edit.paste();
  EXPECT_EQ(edit.text(), QStringLiteral("2024/01/05"));
  edit.setText(QStringLiteral("2024-01-05"));  // the program may write any form
  EXPECT_TRUE(edit.CheckDate());
}

TEST(DateEditButton, ShowsWhileEditableAndTakesAnyMouseButton) {
  auto* edit = new TDateEdit;
  kv::test::FocusHost host(edit, new QLineEdit);
  edit->setFixedSize(100, 20);
  QApplication::processEvents();
  QToolButton* button = edit->GetButton();
  EXPECT_TRUE(button->isHidden());
  const int fullRight = edit->GetEditRect().right();

  edit->SetButtonUse(true);
  EXPECT_FALSE(button->isHidden());
  // The button keeps one pixel free at the top, right and bottom: in a 100 x 20 box it starts at x
  // = 83 and is 18 high.
  EXPECT_EQ(button->geometry(), QRect(100 - 16 - 1, 1, 16, 18));
  EXPECT_EQ(button->text(), QString(QChar(0x25C7)));
  // The text must end at least three pixels left of the button's edge: with x = 83 the last
  // allowed column is 80.
  EXPECT_LT(edit->GetEditRect().right(), button->x() - 3 + 1);
  EXPECT_LT(edit->GetEditRect().right(), fullRight);

  edit->SetReadOnly(true);
  EXPECT_TRUE(button->isHidden());
  edit->SetReadOnly(false);
  EXPECT_FALSE(button->isHidden());

  int clicks = 0;
  // Adding the comparison counts a click only if the sender is the date box and not the inner
  // button.
  edit->SetOnButtonClick([&](QObject* sender) { clicks += sender == edit; });
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    // Only a press is sent, without a release, so the click has to fire on mouse down, for each of
    // the three buttons.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), b, b,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
  }
  EXPECT_EQ(clicks, 3);
  // Pending events are handled first, so the focus is checked only after the press has had its
  // full effect.
  QApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
}

TEST(DateEditEvents, MouseDownOnlyForTheLeftButtonAndEveryEventToTheHook) {
  TDateEdit edit;
  std::vector<TMouseButton> downs;
  edit.SetOnMouseDown([&](QObject*, TMouseButton b, TShiftState, int, int) { downs.push_back(b); });
  bool sawKey = false;
  // The flag is kept once set; otherwise events that follow the key press would clear it again.
  edit.SetOnWndProc([&](QObject*, QEvent* e) { sawKey = sawKey || e->type() == QEvent::KeyPress; });
  for (Qt::MouseButton b : {Qt::RightButton, Qt::LeftButton, Qt::MiddleButton}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), b, b,
                      Qt::NoModifier);
    QApplication::sendEvent(&edit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), b,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &release);
  }
  EXPECT_EQ(downs, std::vector<TMouseButton>{mbLeft});
  Type(edit, QStringLiteral("1"));
  EXPECT_TRUE(sawKey);
}

TEST(DateEditLook, DefaultsAndTextRectangle) {
  TDateEdit edit;
  EXPECT_EQ(edit.GetMaxLength(), 10);
  EXPECT_EQ(edit.GetImeMode(), imDisable);
  EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_EQ(edit.GetLayout(), tlTop);
  EXPECT_EQ(edit.GetDayFormat(), QStringLiteral("yyyy/mm/dd"));
  EXPECT_EQ(edit.height(), 20);
  // Top layout with margins 3: one pixel below the client top.
  EXPECT_EQ(edit.GetEditRect(), QRect(QPoint(3, 1), QPoint(edit.width() - 4, 18)));
  // A disabled date box keeps its font colour for the text.
  edit.setText(QStringLiteral("2024/01/05"));
  edit.setEnabled(false);
  EXPECT_FALSE(kv::test::BoundsOf(Render(edit), toQColor(clBlack)).isNull());
}

}  // namespace
