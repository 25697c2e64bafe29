/*
 * Drives a one-line edit box with keys, pastes, input-method commits and focus changes, then
 * checks its text, events, tips and rendered pixels. Most tests walk a table of cases and build a
 * new box for each, so that no text or setting carries over. The clipboard and the tip are shared
 * by the whole application, so the clipboard is filled before pasting and an old tip is hidden
 * before a case that looks for one. Number displays are rewritten when the focus comes and goes;
 * those tests pair the box with a second widget and skip where the platform gives no focus.
 */
#include "EditTestSupport.h"
#include "FieldCaption.h"
#include "NumberBoxTestSupport.h"
#include "PixelTest.h"
#include "TBaseEdit.h"
#include "UnsetMarkers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <memory>

using kv::test::AreaIs;
using kv::test::BoundsOf;
using kv::test::Commit;
using kv::test::PressKey;
using kv::test::Render;
using kv::test::SetClipboard;
using kv::test::Type;
using kv::toQColor;

namespace {

// --- key filters ------------------------------------------------------------------

struct FilterCase {
  TEditKeyFilter filter;
  // Must survive whole and in this order, whether typed, pasted or committed.
  const char16_t* accepted;
  // Each character here has to be refused by itself, since the paste check adds them one at a
  // time. An empty string leaves that check with nothing to do.
  const char16_t* refused;
};

// Every filter: what it takes and a selection of what it refuses (the
// full-width digit and other characters beyond ASCII among them; the number,
// postcode and telephone boxes take a full-width figure as its ASCII form,
// see below).
const FilterCase kFilterCases[] = {
    {TEditKeyFilter::None, u"aZ1-@１あ漢", u""},
    {TEditKeyFilter::Alphanumeric, u"09AZaz-_", u".@ ＡⅠ１"},
    {TEditKeyFilter::Number, u"0129.", u"-+a,ａ－"},
    {TEditKeyFilter::RealNumber, u"0129.-", u"+e,ｅ，"},
    {TEditKeyFilter::PostCode, u"0129-", u"./〒ａ"},
    {TEditKeyFilter::Date, u"0129/", u"-.年１"},
    {TEditKeyFilter::Code, u"09AZaz-_%+.*", u"/@#１"},
    {TEditKeyFilter::Telephone, u"0129-", u"()+（"},
    {TEditKeyFilter::Mail, u"09az!#$%&'*+-/=?^_`{|}~.@", u"AZ ,;１ａ"},
};

TEST(BaseEditKeys, FiltersJudgeTypedPastedAndCommittedCharacters) {
  for (const auto& c : kFilterCases) {
    const QString accepted = QString::fromUtf16(c.accepted);
    const QString refused = QString::fromUtf16(c.refused);
    SCOPED_TRACE(testing::Message() << "filter " << int(c.filter));
    TBaseEdit edit;
    edit.SetKeyFilter(c.filter);

    Type(edit, accepted);
    EXPECT_EQ(edit.text(), accepted) << "typed";
    edit.clear();
    // The refused characters are typed in a row into an empty box, so a single one that slips
    // through shows up in the text.
    Type(edit, refused);
    EXPECT_EQ(edit.text(), QString()) << "typed refused characters";

    SetClipboard(accepted);
    edit.paste();
    EXPECT_EQ(edit.text(), accepted) << "pasted";
    // A paste is taken whole or not at all: for the Number filter "0129." followed by "-" leaves
    // the box empty, though five of the six characters are fine. The box is cleared each time
    // because the paste before may have left text in it.
    for (QChar bad : refused) {
      edit.clear();
      SetClipboard(accepted + bad);
      edit.paste();
      EXPECT_EQ(edit.text(), QString()) << "pasted with " << QString(bad).toStdString();
    }

    // The input method's commit string: each character is judged on its own.
    edit.clear();
    // The refused characters come first, so the accepted ones must get through after a refusal.
    // For Number "-+a," and the rest are dropped and "0129." stays, where a paste of the same
    // string would leave nothing.
    Commit(edit, refused + accepted);
    EXPECT_EQ(edit.text(), accepted) << "committed";
  }
}

// The number boxes (Number, RealNumber) take the full-width figures an
// input method types in full-width mode as their ASCII forms, typed, pasted
// or committed alike; what they still refuse is said in a tip at the box.
// The postcode and telephone boxes do so too, and take every dash an input
// method gives as '-'. Boxes of other filters keep their rule.
TEST(BaseEditKeys, NumberBoxesTakeFullWidthFiguresAndSayWhatTheyRefuse) {
  enum How { kTyped, kPasted, kCommitted };
  struct Case {
    const char* what;
    TEditKeyFilter filter;
    How how;
    const char16_t* input;
    const char16_t* text;
    // Whether a refusal tip must be showing after the input; false also means that none may
    // appear.
    bool tip;
  };
  // The way in decides what a refused character costs. Typed "１，０００" loses just the comma and
  // leaves "1000", but pasted "１，２３４" leaves nothing. The filter decides about look-alikes: the
  // long vowel mark becomes '-' in a postcode box and is refused in a number box. The code box
  // refuses full-width digits without a tip, as the tip belongs to the boxes that convert figures.
  const Case cases[] = {
      {"typed digits", TEditKeyFilter::Number, kTyped, u"１２３", u"123", false},
      {"typed decimals", TEditKeyFilter::Number, kTyped, u"１２．５", u"12.5", false},
      {"committed digits", TEditKeyFilter::Number, kCommitted, u"１２３", u"123", false},
      {"pasted digits", TEditKeyFilter::Number, kPasted, u"１２３．５", u"123.5", false},
      {"typed minus", TEditKeyFilter::RealNumber, kTyped, u"－１２．５", u"-12.5", false},
      {"pasted minus", TEditKeyFilter::RealNumber, kPasted, u"－７", u"-7", false},
      {"a comma the box does not take", TEditKeyFilter::Number, kTyped, u"１，０００", u"1000", true},
      {"a minus the box does not take", TEditKeyFilter::Number, kTyped, u"－１", u"1", true},
      {"letters typed", TEditKeyFilter::RealNumber, kTyped, u"ａ１ｂ２", u"12", true},
      {"a long vowel mark is no minus", TEditKeyFilter::RealNumber, kCommitted, u"ー５", u"5", true},
      {"a paste with a refused character", TEditKeyFilter::Number, kPasted, u"１，２３４", u"", true},
      {"ASCII letters pasted", TEditKeyFilter::RealNumber, kPasted, u"12a", u"", true},
      {"a postcode box takes full-width figures", TEditKeyFilter::PostCode, kTyped, u"１２３－４５６７", u"123-4567",
       false},
      {"a postcode box takes the long vowel mark as a dash", TEditKeyFilter::PostCode, kCommitted, u"１２３ー４５６７",
       u"123-4567", false},
      {"a telephone box takes the dashes", TEditKeyFilter::Telephone, kPasted, u"０３‐１２３４−５６７８",
       u"03-1234-5678", false},
      {"a telephone box says what it refuses", TEditKeyFilter::Telephone, kTyped, u"（０３）１２", u"0312", true},
      {"a number box takes no dash", TEditKeyFilter::RealNumber, kTyped, u"‐５", u"5", true},
      {"a code box keeps its rule", TEditKeyFilter::Code, kTyped, u"１２３", u"", false},
      {"a box without a filter keeps the characters", TEditKeyFilter::None, kTyped, u"１２３", u"１２３", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A tip left by the case before would otherwise count as a refusal in this one.
    kvtest::HideTipNow();
    TBaseEdit edit;
    edit.SetKeyFilter(c.filter);
    edit.show();
    const QString input = QString::fromUtf16(c.input);
    switch (c.how) {
      case kTyped: Type(edit, input); break;
      case kPasted:
        SetClipboard(input);
        // Goes through the box's own key handling, so the shortcut is covered here, while the
        // filter test above calls paste() directly.
        PressKey(edit, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
        break;
      case kCommitted: Commit(edit, input); break;
    }
    EXPECT_EQ(edit.text(), QString::fromUtf16(c.text));
    EXPECT_EQ(kvtest::RefusalSaid(), c.tip);
  }
  // Keeps the last tip from being seen by a later test in the same process.
  kvtest::HideTipNow();
}

TEST(BaseEditKeys, ControlKeysPassEveryFilter) {
  TBaseEdit edit;
  edit.SetKeyFilter(TEditKeyFilter::Number);
  Type(edit, QStringLiteral("123"));
  // Backspace and Delete arrive with a control character as their text, which is no digit. The
  // filter has to let them by, or a number box could not be corrected.
  PressKey(edit, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(edit.text(), QStringLiteral("12"));
  PressKey(edit, Qt::Key_Home);
  // Home has put the caret before "12", so Delete takes the 1 and leaves "2". The digits typed
  // next go in front of it, which gives "452".
  PressKey(edit, Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(edit.text(), QStringLiteral("2"));
  Type(edit, QStringLiteral("45"));
  // The key carries the text "a", which the Number filter refuses as a character. With Ctrl held
  // it must still select everything, and the 7 typed next then replaces the whole selection.
  PressKey(edit, Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);  // select all
  EXPECT_EQ(edit.selectedText(), QStringLiteral("452"));
  Type(edit, QStringLiteral("7"));
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
}

TEST(BaseEditKeys, EnterIsSeenByKeyDownOnlyWhileBlocked) {
  TBaseEdit edit;
  std::vector<int> down;
  QString pressed;
  // Records the keys by code and the characters separately, so the test can tell which of the two
  // handlers Enter reached.
  edit.SetOnKeyDown([&](QObject*, int& key, TShiftState) { down.push_back(key); });
  edit.SetOnKeyPress([&](QObject*, QChar& key) { pressed += key; });
  edit.setText(QStringLiteral("ab"));

  PressKey(edit, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(down, std::vector<int>{Qt::Key_Return});
  EXPECT_EQ(pressed, QString()) << "Enter reached OnKeyPress while blocked";
  EXPECT_EQ(edit.text(), QStringLiteral("ab"));

  // Blocking is on in a new box. Once it is off, the carriage return reaches the key press handler
  // too, but it is still not put into the text.
  edit.SetBlockReturnKey(false);
  PressKey(edit, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(pressed, QStringLiteral("\r"));
  EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST(BaseEditKeys, KeyPressMaySwapOrDropAndSeesOnlyAcceptedCharacters) {
  TBaseEdit edit;
  edit.SetKeyFilter(TEditKeyFilter::Number);
  QString seen;
  // The filter runs before this handler, so '-' and 'a' are not seen. Of "1-9.a5" it sees "19.5",
  // turns '.' into '0' and drops '9' by setting a null character, which leaves "105".
  edit.SetOnKeyPress([&](QObject*, QChar& key) {
    seen += key;
    if (key == QChar(u'.')) key = QChar(u'0');
    if (key == QChar(u'9')) key = QChar();
  });
  Type(edit, QStringLiteral("1-9.a5"));
  EXPECT_EQ(seen, QStringLiteral("19.5"));
  EXPECT_EQ(edit.text(), QStringLiteral("105"));

  // A key handler that clears the key stops it before anything else.
  edit.SetOnKeyDown([](QObject*, int& key, TShiftState) {
    // Key down comes before the filter and the key press handler, so a key set to 0 here adds no
    // character and the text stays "105".
    if (key == Qt::Key_5) key = 0;
  });
  Type(edit, QStringLiteral("5"));
  EXPECT_EQ(edit.text(), QStringLiteral("105"));
}

TEST(BaseEditKeys, MaxLengthLimitsTypingAndPasteOnly) {
  TBaseEdit edit;
  // Without a number filter the limit cuts the input: the sixth typed character is lost, and a
  // paste of "abcdef" after "12" has room for three characters and adds "abc".
  edit.SetMaxLength(5);
  Type(edit, QStringLiteral("123456"));
  EXPECT_EQ(edit.text(), QStringLiteral("12345"));
  edit.setText(QStringLiteral("12"));
  SetClipboard(QStringLiteral("abcdef"));
  edit.end(false);
  edit.paste();
  EXPECT_EQ(edit.text(), QStringLiteral("12abc"));
  edit.setText(QStringLiteral("1234567890"));  // the program's own text is never cut
  EXPECT_EQ(edit.text(), QStringLiteral("1234567890"));
}

// A number box never keeps a part of a figure: typed keys, an input-method
// commit or a paste that would leave more characters in it than it holds
// (its MaxLength, or the longest figure the program stores when it has
// none) are refused whole, the text stays as it was and a tip under the box
// names it. A box of text still keeps what fits.
TEST(BaseEditKeys, NumberBoxesRefuseInputLongerThanTheyHoldWhole) {
  // Full-width digits become ASCII one for one, so this is 10,000 characters of valid figures. It
  // has to be refused for its length, not for its characters.
  const QString fullWidth10000(10000, QChar(u'１'));
  const QString digits25(25, QChar(u'9'));
  struct Case {
    const char* what;
    TEditKeyFilter filter;
    // 0 stands for no limit set by the program; a number box then falls back to kNumberBoxLength.
    int maxLength;
    QString before;
    int how;  // 0 typed, 1 pasted, 2 committed
    QString input;
    QString after;
    // True when the tip about the length must be showing with its exact text.
    bool told;
  };
  // The limit applies to the text that would result. With a limit of 9, "12" plus eight digits
  // makes 10 and is refused, while "12" plus seven makes 9 and fits. Without a limit,
  // "-922337203685477.58070000" has 25 characters and is taken, and 26 nines are refused, so the
  // two cases fix the fallback at 25.
  const Case cases[] = {
      {"10,000 full-width digits pasted", TEditKeyFilter::Number, 9, QStringLiteral("7"), 1, fullWidth10000,
       QStringLiteral("7"), true},
      {"a paste one character too long", TEditKeyFilter::Number, 9, QStringLiteral("12"), 1,
       QStringLiteral("12345678"), QStringLiteral("12"), true},
      {"a paste that fits", TEditKeyFilter::Number, 9, QStringLiteral("12"), 1, QStringLiteral("1234567"),
       QStringLiteral("121234567"), false},
      {"a key typed into a full box", TEditKeyFilter::Number, 3, QStringLiteral("123"), 0, QStringLiteral("4"),
       QStringLiteral("123"), true},
      {"a commit too long", TEditKeyFilter::RealNumber, 4, QString(), 2, QStringLiteral("１２３４５"), QString(),
       true},
      {"no MaxLength: 10,000 digits", TEditKeyFilter::RealNumber, 0, QStringLiteral("5"), 1, fullWidth10000,
       QStringLiteral("5"), true},
      {"no MaxLength: the longest stored figure", TEditKeyFilter::RealNumber, 0, QString(), 1,
       QStringLiteral("-922,337,203,685,477.5807").remove(QLatin1Char(',')) + QStringLiteral("0000"),
       QStringLiteral("-922337203685477.58070000"), false},
      {"no MaxLength: one more", TEditKeyFilter::RealNumber, 0, QString(), 1, digits25 + QStringLiteral("9"),
       QString(), true},
      {"a text box keeps what fits", TEditKeyFilter::None, 5, QString(), 1, QStringLiteral("abcdefg"),
       QStringLiteral("abcde"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QToolTip::hideText();
    QWidget window;
    // The label on the same row gives the box its name in the tip. Without it the expected message
    // below would lack its first words.
    auto* label = new QLabel(QStringLiteral("出庫数"), &window);
    label->setGeometry(10, 10, 60, 24);
    auto* edit = new TBaseEdit(&window);
    edit->setGeometry(80, 10, 160, 24);
    edit->SetKeyFilter(c.filter);
    edit->SetMaxLength(c.maxLength);
    // The program's own text is not filtered or limited, so a case can start from a full box.
    edit->setText(c.before);
    window.show();
    // Puts the caret at the end with nothing selected, so the input is added to the old text and
    // does not replace it. A replaced text would be shorter and could fit.
    edit->end(false);
    switch (c.how) {
      case 0: Type(*edit, c.input); break;
      case 1:
        SetClipboard(c.input);
        PressKey(*edit, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
        break;
      default: Commit(*edit, c.input); break;
    }
    EXPECT_EQ(edit->text(), c.after);
    // The tip names the limit that really applies, for example 9 for a box with MaxLength 9 and
    // kNumberBoxLength for one without.
    const int holds = c.maxLength > 0 ? c.maxLength : TBaseEdit::kNumberBoxLength;
    const QString tip = QStringLiteral("出庫数の数値が長すぎます。(%1文字以内)").arg(holds);
    // Visibility and the full text are compared together, so a tip about something else counts as
    // not told. The message prints the tip that was found.
    EXPECT_EQ(QToolTip::isVisible() && QToolTip::text() == tip, c.told) << QToolTip::text().toStdString();
  }
  QToolTip::hideText();
}

// The name the tip gives a box: the window's own name for it, the label it
// is the buddy of, the label to its left on its row, or the one above it.
TEST(BaseEditKeys, ABoxIsNamedByTheLabelBesideOrAboveIt) {
  QWidget window;
  // Moves a widget into the window at a given place with a fixed height of 24, so that boxes and
  // labels with the same y share a row. It returns a plain QWidget, hence the casts at the calls.
  auto place = [&](QWidget* w, int x, int y, int width) {
    w->setParent(&window);
    w->setGeometry(x, y, width, 24);
    return w;
  };
  // Two labels stand left of the box at x = 80: this one ends at 70, the other at 8. The nearer
  // one has to win, and its closing colon is not part of the name.
  auto* left = static_cast<QLabel*>(place(new QLabel(QStringLiteral("仕入個数：")), 10, 10, 60));
  auto* farLeft = static_cast<QLabel*>(place(new QLabel(QStringLiteral("遠い")), 0, 10, 8));
  auto* beside = static_cast<TBaseEdit*>(place(new TBaseEdit, 80, 10, 100));
  // Ends at y = 64, just above the box that starts at 66 in the same column, which has no label on
  // its own row.
  auto* over = static_cast<QLabel*>(place(new QLabel(QStringLiteral("数量")), 200, 40, 60));
  auto* below = static_cast<TBaseEdit*>(place(new TBaseEdit, 200, 66, 100));
  // Has no label on its row, above it or as a buddy, so its name is empty.
  auto* lone = static_cast<TBaseEdit*>(place(new TBaseEdit, 400, 200, 100));
  auto* buddied = static_cast<TBaseEdit*>(place(new TBaseEdit, 400, 10, 100));
  auto* named = static_cast<TBaseEdit*>(place(new TBaseEdit, 400, 100, 100));
  // This box shares its row with the two labels at the far left, yet the buddy's text is expected.
  // The same label still names the box below it.
  over->setBuddy(buddied);
  named->setAccessibleName(QStringLiteral("単価"));
  Q_UNUSED(left);
  Q_UNUSED(farLeft);
  EXPECT_EQ(kv::FieldCaptionOf(beside), QStringLiteral("仕入個数"));
  EXPECT_EQ(kv::FieldCaptionOf(below), QStringLiteral("数量"));
  EXPECT_EQ(kv::FieldCaptionOf(buddied), QStringLiteral("数量"));
  EXPECT_EQ(kv::FieldCaptionOf(named), QStringLiteral("単価"));
  EXPECT_EQ(kv::FieldCaptionOf(lone), QString());
  lone->SetKeyFilter(TEditKeyFilter::Number);
  lone->SetMaxLength(3);
  // Without a name the message starts with the figure itself and drops the name and the particle
  // after it.
  EXPECT_EQ(lone->TooLongText(), QStringLiteral("数値が長すぎます。(3文字以内)"));
}

// --- paste ----------------------------------------------------------------------

TEST(BaseEditPaste, FirstLineOnlyAndAllOrNothing) {
  struct Case {
    const char* name;
    TEditKeyFilter filter;
    bool readOnly;
    const char16_t* before;
    const char16_t* clipboard;
    const char16_t* after;
    // Whether OnAfterPaste must fire. It tells a paste that happened from one that was refused or
    // had nothing to insert, even where the text ends up empty.
    bool afterPaste;
  };
  // The filter judges just the line that is used: "1234\nabc" gives "1234" although letters
  // follow. A leading line break makes that line empty, so the paste replaces the selected "abc"
  // with nothing and still counts as a paste. An empty clipboard changes nothing and fires
  // nothing.
  const Case cases[] = {
      {"refused character", TEditKeyFilter::Number, false, u"", u"12-34", u"", false},
      {"first line only", TEditKeyFilter::Number, false, u"", u"1234\nabc", u"1234", true},
      {"CR LF", TEditKeyFilter::None, false, u"", u"ab\r\ncd", u"ab", true},
      {"read-only", TEditKeyFilter::None, true, u"5", u"1234", u"5", false},
      {"leading line break removes the selection", TEditKeyFilter::None, false, u"abc", u"\nxyz", u"", true},
      {"empty clipboard", TEditKeyFilter::None, false, u"abc", u"", u"abc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseEdit edit;
    edit.SetKeyFilter(c.filter);
    edit.setText(QString::fromUtf16(c.before));
    // The old text is selected, so a paste that goes through replaces it and a refused one must
    // leave it standing.
    edit.selectAll();
    edit.SetReadOnly(c.readOnly);
    bool fired = false;
    // Comparing the sender as well makes a call with some other object count as not fired.
    edit.SetOnAfterPaste([&](QObject* sender) { fired = sender == &edit; });
    SetClipboard(QString::fromUtf16(c.clipboard));
    PressKey(edit, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QString::fromUtf16(c.after));
    EXPECT_EQ(fired, c.afterPaste);
    if (c.afterPaste) {
      EXPECT_FALSE(edit.hasSelectedText());
    }
  }
}

TEST(BaseEditPaste, ContextMenuPasteIsFilteredToo) {
  TBaseEdit edit;
  edit.SetKeyFilter(TEditKeyFilter::Number);
  edit.show();
  SetClipboard(QStringLiteral("1"));  // the menu offers paste only with text to paste
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&edit, &event);
  // The event opens the menu as a popup and does not return it, so it is picked up from the
  // application. The assertion stops the test before a missing menu is used.
  std::unique_ptr<QMenu> menu(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  ASSERT_TRUE(menu);
  QAction* pasteAction = nullptr;
  // An action's text may carry its shortcut after a tab, which is cut off before comparing. Qt's
  // own translation of the label is used, so the search also works in other languages.
  for (QAction* a : menu->actions())
    if (a->text().section(QChar(u'\t'), 0, 0) == QLineEdit::tr("&Paste")) pasteAction = a;
  ASSERT_TRUE(pasteAction);
  // The clipboard is exchanged while the menu is open, because the action reads it when triggered.
  // "12-34" is then refused whole just as with the keyboard, and the same action takes "1234".
  SetClipboard(QStringLiteral("12-34"));
  pasteAction->trigger();
  EXPECT_EQ(edit.text(), QString());
  SetClipboard(QStringLiteral("1234"));
  pasteAction->trigger();
  EXPECT_EQ(edit.text(), QStringLiteral("1234"));
  menu->close();
}

// --- number display -------------------------------------------------------------

struct DisplayCase {
  const char* name;
  TEditDataType type;
  bool useComma;
  // A printf-style format for the number. It is used with a single conversion that suits the data
  // type; otherwise the plain number is shown, as for "%d" on a real or "%d%d" on an integer.
  const char* format;
  const char16_t* text;
  // Shown without separators, since this is the form the user edits.
  const char16_t* entered;  // after the box got the focus
  // Worked out from the text the box held while it had the focus, not from the text set at first.
  // "No.00042" is no integer, so that box ends up empty.
  const char16_t* left;     // after it lost it again
};

// Reals are read leniently and integers strictly: "12kg" gives 12 and "abc" gives 0 in a real box,
// while "12a" or "12.5" empties an integer box. Decimals are cut, not rounded, so 12.349 becomes
// 12.34. Numbers that are too large, or a real of 65 characters, empty the box. With separators
// on, leaving ignores the format: "1234.500" becomes "1,234.5".
const DisplayCase kDisplayCases[] = {
    {"real separators", TEditDataType::Real, false, "", u"1,234.50", u"1234.5", u"1234.5"},
    {"real cuts to 2 decimals", TEditDataType::Real, false, "", u"12.349", u"12.34", u"12.34"},
    {"real negative", TEditDataType::Real, false, "", u"-0.5", u"-0.5", u"-0.5"},
    {"real no number", TEditDataType::Real, false, "", u"abc", u"0", u"0"},
    {"real leading number", TEditDataType::Real, false, "", u"12kg", u"12", u"12"},
    {"real empty", TEditDataType::Real, true, "", u"", u"", u""},
    {"real 65 characters", TEditDataType::Real, false, "",
     u"11111111111111111111111111111111111111111111111111111111111111111", u"", u""},
    {"real beyond a double", TEditDataType::Real, false, "", u"1e999", u"", u""},
    {"int separators", TEditDataType::Integer, false, "", u"1,234,567", u"1234567", u"1234567"},
    {"int with a point", TEditDataType::Integer, false, "", u"12.5", u"", u""},
    {"int leading blank", TEditDataType::Integer, false, "", u" 12", u"", u""},
    {"int negative", TEditDataType::Integer, false, "", u"-12", u"-12", u"-12"},
    {"int beyond 32 bits", TEditDataType::Integer, true, "", u"99999999999", u"", u""},
    {"int comma", TEditDataType::Integer, true, "", u"-1234", u"-1234", u"-1,234"},
    {"int comma refused", TEditDataType::Integer, true, "", u"12a", u"", u""},
    {"real comma", TEditDataType::Real, true, "", u"1234.5", u"1234.5", u"1,234.5"},
    {"real comma whole", TEditDataType::Real, true, "", u"1234", u"1234", u"1,234"},
    {"real comma cut", TEditDataType::Real, true, "", u"-1234.567", u"-1234.56", u"-1,234.56"},
    {"real format", TEditDataType::Real, false, "%.3f", u"1.5", u"1.500", u"1.500"},
    {"real format with comma", TEditDataType::Real, true, "%.3f", u"1234.5", u"1234.500", u"1,234.5"},
    {"real format of the wrong kind", TEditDataType::Real, false, "%d", u"1.5", u"1.5", u"1.5"},
    {"int format", TEditDataType::Integer, false, "No.%05d", u"42", u"No.00042", u""},
    {"int format unsigned 32 bits", TEditDataType::Integer, false, "%x", u"-1", u"ffffffff", u""},
    {"two conversions ignored", TEditDataType::Integer, false, "%d%d", u"42", u"42", u"42"},
    {"string conversion ignored", TEditDataType::Integer, false, "%s", u"42", u"42", u"42"},
    {"string box untouched", TEditDataType::String, true, "%d", u"1,2 x", u"1,2 x", u"1,2 x"},
};

TEST(BaseEditNumbers, EnteringAndLeavingRewriteTheDisplay) {
  for (const auto& c : kDisplayCases) {
    SCOPED_TRACE(c.name);
    auto* edit = new TBaseEdit;
    kv::test::FocusHost host(edit, new QLineEdit);
    edit->SetDataType(c.type);
    edit->SetUseComma(c.useComma);
    edit->SetFormat(QString::fromUtf8(c.format));
    edit->setText(QString::fromUtf16(c.text));
    // Without the focus nothing is rewritten and the comparisons would mean nothing. The skip
    // leaves the whole test, not just this case.
    if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(edit->text(), QString::fromUtf16(c.entered)) << "entered";
    // Leaving has to work once entering did, so a failure here is an error and not a reason to
    // skip.
    ASSERT_TRUE(host.Leave());
    EXPECT_EQ(edit->text(), QString::fromUtf16(c.left)) << "left";
  }
}

// A box set to hold four decimals (a money figure) shows them entering and
// leaving; two stay the least, so a box set to fewer still cuts at two.
TEST(BaseEditNumbers, ABoxOfFourDecimalsKeepsThemEnteringAndLeaving) {
  // The fifth decimal is cut and not rounded: 1,234.56789 gives 1234.5678. The value -0.0001 must
  // not shrink to zero, and with 0 decimals set 1.125 still keeps two and shows 1.12.
  const struct {
    int decimals;
    bool useComma;
    const char16_t* text;
    // What the box shows entered, then left.
    const char16_t* shown[2];
  } cases[] = {
      {4, true, u"1.125", {u"1.125", u"1.125"}},
      {4, true, u"1,234.56789", {u"1234.5678", u"1,234.5678"}},
      {4, false, u"-0.0001", {u"-0.0001", u"-0.0001"}},
      {0, true, u"1.125", {u"1.12", u"1.12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    auto* edit = new TBaseEdit;
    kv::test::FocusHost host(edit, new QLineEdit);
    edit->SetDataType(TEditDataType::Real);
    edit->SetUseComma(c.useComma);
    edit->SetNumberOfDecimal(c.decimals);
    edit->setText(QString::fromUtf16(c.text));
    if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(edit->text(), QString::fromUtf16(c.shown[0])) << "entered";
    ASSERT_TRUE(host.Leave());
    EXPECT_EQ(edit->text(), QString::fromUtf16(c.shown[1])) << "left";
  }
}

TEST(BaseEditNumbers, SeparatorsComeAndGoWithTheFocus) {
  auto* edit = new TBaseEdit;
  kv::test::FocusHost host(edit, new QLineEdit);
  edit->SetDataType(TEditDataType::Integer);
  edit->SetUseComma(true);
  // Exactly the ten digits fit. With separators the text has 13 characters, so the box must not
  // apply the limit to its own rewriting.
  edit->SetMaxLength(10);
  int changes = 0;
  edit->SetOnChange([&](QObject*) { ++changes; });
  edit->setText(QStringLiteral("1234567890"));
  if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
  EXPECT_EQ(edit->GetIntValue(), 1234567890);
  host.Leave();
  EXPECT_EQ(edit->text(), QStringLiteral("1,234,567,890")) << "not cut to MaxLength";
  // Reading the value ignores the separators, so the program gets the same number with and without
  // the focus.
  EXPECT_EQ(edit->GetIntValue(), 1234567890);
  host.Enter();
  EXPECT_EQ(edit->text(), QStringLiteral("1234567890"));
  // Setting the text, leaving and entering again make three. The first entry finds the digits
  // already without separators, so the text stays the same and no change is reported.
  EXPECT_EQ(changes, 3) << "each rewrite is a change";
}

TEST(BaseEditNumbers, LongNumbersAreShownWhole) {
  auto* edit = new TBaseEdit;
  kv::test::FocusHost host(edit, new QLineEdit);
  edit->SetDataType(TEditDataType::Real);
  edit->SetUseComma(true);
  // 64 digits whose nearest double stays below 10^64 (that of 64 nines lies
  // above it and has 65 digits written out).
  const QString digits(64, QChar(u'5'));
  edit->setText(digits);
  if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
  const QString entered = edit->text();
  EXPECT_EQ(entered.size(), 64);  // the nearest double written out
  // A double holds about 17 significant digits, so the later digits differ from the fives that
  // were set. For that reason just the length and the start are checked.
  EXPECT_TRUE(entered.startsWith(QStringLiteral("55555555555555555"))) << entered.toStdString();
  host.Leave();
  EXPECT_EQ(edit->text().remove(QChar(u',')), entered);
  // 64 digits in groups of three from the right need (64 - 1) / 3 = 21 separators. The line before
  // has already shown that leaving changes nothing else.
  EXPECT_EQ(edit->text().count(QChar(u',')), 21);
}

TEST(BaseEditNumbers, Getters) {
  struct Case {
    const char16_t* text;
    std::int32_t intValue;
    double realValue;
  };
  // The markers are compared with ==, so both must be ordinary values that equal themselves.
  const std::int32_t unsetInt = kv::kUnsetInt;
  const double unset = kv::kUnsetDouble;
  // Separators are dropped wherever they stand, so "1,2,3" reads as 123, and blanks around the
  // number do not matter. An integer out of range is clamped to the nearest 32-bit limit, but a
  // text with a point or an exponent is no integer at all, not even "1.0". Full-width digits are
  // not read here; converting them is the work of the number filters at input.
  const Case cases[] = {
      {u"1,2,3", 123, 123},
      {u"+7", 7, 7},
      {u" 12 ", 12, 12},
      {u"7 kg", unsetInt, unset},
      {u"1.0", unsetInt, 1.0},
      {u"99999999999", 2147483647, 99999999999.0},
      {u"-99999999999", -2147483647 - 1, -99999999999.0},
      // The text of the marker reads as the marker: stored data relies on it.
      {u"-2147483647", unsetInt, -2147483647.0},
      {u"1e3", unsetInt, 1000},
      {u"1,234.5", unsetInt, 1234.5},
      {u"-.5", unsetInt, -0.5},
      {u"1e999", unsetInt, unset},
      {u"", unsetInt, unset},
      {u"   ", unsetInt, unset},
      {u"１２", unsetInt, unset},
  };
  // One box serves the whole table. It has no filter, and setText replaces the text completely, so
  // the cases do not affect each other.
  TBaseEdit edit;
  for (const auto& c : cases) {
    edit.setText(QString::fromUtf16(c.text));
    SCOPED_TRACE(edit.text().toStdString());
    EXPECT_EQ(edit.GetIntValue(), c.intValue);
    EXPECT_EQ(edit.GetRealValue(), c.realValue);
  }
}

TEST(BaseEditNumbers, Setters) {
  struct Case {
    const char* name;
    double value;
    int decimals;
    TEditRound round;
    bool useComma;
    const char* format;
    const char16_t* expected;
  };
  // At two decimals 1.231 becomes 1.24 with Revalue and with Round, since both go up even for a
  // small remainder; Omit cuts to 1.23. The format is applied after that step, so "%.3f" shows
  // 1.230 and not 1.231. With separators on, the format is not used.
  const Case cases[] = {
      {"revalue rounds up", 1.231, 2, TEditRound::Revalue, true, "", u"1.24"},
      {"round rounds up too", 1.231, 2, TEditRound::Round, true, "", u"1.24"},
      {"omit cuts", 1.231, 2, TEditRound::Omit, true, "", u"1.23"},
      {"zeros stripped", 2.0, 2, TEditRound::Omit, true, "", u"2"},
      {"separators", 1234567.891, 2, TEditRound::Omit, true, "", u"1,234,567.89"},
      {"no separators", 1234567.891, 2, TEditRound::Omit, false, "", u"1234567.89"},
      {"format", 1.231, 2, TEditRound::Omit, false, "%.3f", u"1.230"},
      {"format not used with separators", 1.231, 2, TEditRound::Omit, true, "%.3f", u"1.23"},
      {"unset", kv::kUnsetDouble, 2, TEditRound::Omit, true, "", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseEdit edit;
    // The old text shows that the setter replaces it, above all for the unset marker, which has to
    // empty the box.
    edit.setText(QStringLiteral("old"));
    edit.SetNumberOfDecimal(c.decimals);
    edit.SetRoundType(c.round);
    edit.SetUseComma(c.useComma);
    edit.SetFormat(QString::fromUtf8(c.format));
    // The value goes in last, so that decimals, rounding, separators and format are already in
    // place when it is written out.
    edit.SetRealValue(c.value);
    EXPECT_EQ(edit.text(), QString::fromUtf16(c.expected));
  }
  TBaseEdit edit;
  bool changed = false;
  edit.SetOnChange([&](QObject*) { changed = true; });
  edit.SetIntValue(1234567);
  // A value set by the program is reported as a change just like one the user types.
  EXPECT_TRUE(changed);
  EXPECT_EQ(edit.text(), QStringLiteral("1234567"));
  edit.SetUseComma(true);
  edit.SetIntValue(-1234567);
  EXPECT_EQ(edit.text(), QStringLiteral("-1,234,567"));
  // The marker stands for no value and is shown as an empty box, not as its digits.
  edit.SetIntValue(kv::kUnsetInt);
  EXPECT_EQ(edit.text(), QString());
}

TEST(BaseEditNumbers, SplitToList) {
  // The old entry must be gone afterwards, because the list is replaced and not added to.
  QStringList list{QStringLiteral("stale")};
  EXPECT_TRUE(TBaseEdit::SplitToList(list, QStringLiteral("a,,b, c ,d "), QStringLiteral(",")));
  // Blanks inside the text stay, as in " c ", and so does an empty piece in the middle. The blank
  // at the very end is dropped, so the last piece is "d".
  EXPECT_EQ(list, (QStringList{"a", "", "b", " c ", "d"}));
  EXPECT_TRUE(TBaseEdit::SplitToList(list, QStringLiteral("a, "), QStringLiteral(",")));
  // A last piece of nothing but blanks gives no entry. An empty text returns false and still
  // clears the list.
  EXPECT_EQ(list, QStringList{"a"});
  EXPECT_FALSE(TBaseEdit::SplitToList(list, QString(), QStringLiteral(",")));
  EXPECT_TRUE(list.isEmpty());
}

// --- what the box looks like -------------------------------------------------------

constexpr TColor kBorder = 0x0000FF, kReadOnlyBorder = 0x00FF00, kDisableBorder = 0x008080, kExit = 0x00FFFF,
                 kEnter = 0xFF00FF, kReadOnlyBg = 0xFFFF00, kDisableFont = 0x0080FF;

// Gives the box a different colour for each setting, none of them black. A pixel then tells which
// setting was used, and black is left to the text.
void Paint(TBaseEdit& edit) {
  edit.SetBorderColor(kBorder);
  edit.SetReadOnlyBorderColor(kReadOnlyBorder);
  edit.SetDisableBorderColor(kDisableBorder);
  edit.SetExitColor(kExit);
  edit.SetEnterColor(kEnter);
  edit.SetReadOnlyColor(kReadOnlyBg);
  edit.SetDisableFontColor(kDisableFont);
}

::testing::AssertionResult FrameIs(const QImage& img, TColor colour) {
  const QColor c = toQColor(colour);
  const int w = img.width(), h = img.height();
  // Checks the four outer lines of one pixel, corners included, and returns the first failure, so
  // the message belongs to the edge that is wrong.
  for (QRect edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
    if (auto r = AreaIs(img, edge, c); !r) return r;
  return ::testing::AssertionSuccess();
}

TEST(BaseEditLook, FrameAndBackgroundFollowTheState) {
  struct Case {
    const char* name;
    bool readOnly, enabled, focused;
    TColor frame, background;
  };
  // The frame and the background are chosen separately. Disabled comes first for the frame, then
  // read-only, and the focus does not change it. For the background read-only comes first, even in
  // a disabled box, and the focus colour shows just in an editable one.
  const Case cases[] = {
      {"editable", false, true, false, kBorder, kExit},
      {"focused", false, true, true, kBorder, kEnter},
      {"read-only", true, true, false, kReadOnlyBorder, kReadOnlyBg},
      {"read-only wins over the focus", true, true, true, kReadOnlyBorder, kReadOnlyBg},
      {"disabled", false, false, false, kDisableBorder, kExit},
      {"disabled read-only", true, false, false, kDisableBorder, kReadOnlyBg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = new TBaseEdit;
    kv::test::FocusHost host(edit, new QLineEdit);
    Paint(*edit);
    edit->SetReadOnly(c.readOnly);
    edit->setEnabled(c.enabled);
    // Only the focused cases ask for the focus; the cases before them run on any platform.
    if (c.focused && !host.Enter()) GTEST_SKIP() << "the platform gives no focus";
    const QImage img = Render(*edit);
    EXPECT_TRUE(FrameIs(img, c.frame));
    // Right of the caret, which a focused box draws inverted at the text's start.
    EXPECT_TRUE(AreaIs(img, QRect(6, 1, img.width() - 7, img.height() - 2), toQColor(c.background)));
    // The column just inside the left frame, which lies left of the caret. The columns between
    // here and x = 6 are left out for the caret's sake.
    EXPECT_TRUE(AreaIs(img, QRect(1, 1, 1, img.height() - 2), toQColor(c.background)));
    // The colour the box reports must be the one it paints.
    EXPECT_EQ(edit->GetStateColor(), c.background);
  }
}

TEST(BaseEditLook, WithoutBorderTheBackgroundFillsTheBox) {
  TBaseEdit edit;
  Paint(edit);
  edit.SetBeBorder(false);
  const QImage img = Render(edit);
  // The whole image is checked, outer lines included, so a frame that is still drawn would be
  // found.
  EXPECT_TRUE(AreaIs(img, img.rect(), toQColor(kExit)));
}

TEST(BaseEditLook, DisabledTextUsesTheDisabledFontColour) {
  TBaseEdit edit;
  Paint(edit);
  edit.setText(QStringLiteral("剛123"));
  const QColor black = toQColor(clBlack);
  // Proves first that the enabled text is drawn in pure black. Otherwise finding no black after
  // disabling would prove nothing.
  EXPECT_FALSE(BoundsOf(Render(edit), black).isNull());
  edit.setEnabled(false);
  const QImage img = Render(edit);
  EXPECT_TRUE(BoundsOf(img, black).isNull());
  EXPECT_FALSE(BoundsOf(img, toQColor(kDisableFont)).isNull());
}

TEST(BaseEditLook, FocusedAndUnfocusedTextStandOnTheSameRow) {
  for (TTextLayout layout : {tlTop, tlCenter, tlBottom}) {
    SCOPED_TRACE(int(layout));
    auto* edit = new TBaseEdit;
    kv::test::FocusHost host(edit, new QLineEdit);
    edit->resize(160, 30);
    edit->SetLayout(layout);
    edit->setText(QStringLiteral("剛剛剛"));
    // Measured before the box gets the focus, because the text is drawn in a different way after
    // that. The two ways must agree within a pixel, or the text would jump when the user enters
    // the box.
    const QRect shown = kv::test::InkBoundsOf(Render(*edit), toQColor(clBlack));
    if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
    edit->end(false);
    // Text selected on entering would be drawn in the selection's colours and upset the search for
    // black ink.
    edit->deselect();
    QImage focused = Render(*edit);
    // Leave the caret (at the text's end) out of the comparison.
    const QRect typed = kv::test::InkBoundsOf(focused.copy(0, 0, shown.right() - 1, focused.height()), toQColor(clBlack));
    // An empty rectangle on either side would make the comparisons below meaningless, so both
    // drawings must contain ink.
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(typed.isNull());
    EXPECT_NEAR(typed.top(), shown.top(), 1);
    EXPECT_NEAR(typed.bottom(), shown.bottom(), 1);
    EXPECT_NEAR(typed.left(), shown.left(), 1);
  }
}

TEST(BaseEditLook, TextRectangleByLayout) {
  TBaseEdit edit;  // height 20, margins 3, 12-pixel font with a line height of 13
  edit.SetLayout(tlTop);
  EXPECT_EQ(edit.GetEditRect().top(), 2);
  edit.SetBeBorder(false);
  // Setting the same layout again forces the new calculation; SetBeBorder alone does not move the
  // rectangle. Without the frame the top goes from 2 to 1.
  edit.SetLayout(tlTop);  // the frame counts when the rectangle is computed
  EXPECT_EQ(edit.GetEditRect().top(), 1);
  edit.SetLayout(tlCenter);
  // The top is (20 - 13) / 2 = 3, rounded down. Both corners belong to a QRect, so row 16 is part
  // of it.
  EXPECT_EQ(edit.GetEditRect(), QRect(QPoint(3, 3), QPoint(117, 16)));
  edit.SetLayout(tlBottom);
  // Rows 4 to 16 are the 13 rows of one text line, with the margin of 3 left below them.
  EXPECT_EQ(edit.GetEditRect().top(), 4);
  EXPECT_EQ(edit.GetEditRect().bottom(), 16);
}

TEST(BaseEditLook, ReadOnlyTextAlignsByAlignmentReadOnly) {
  TBaseEdit edit;
  edit.resize(200, 20);
  edit.setText(QStringLiteral("剛"));
  edit.SetAlignmentReadOnly(taRightJustify);
  // The box is still editable, so the read-only alignment must have no effect and the text stands
  // at the left.
  EXPECT_LT(BoundsOf(Render(edit), toQColor(clBlack)).left(), 20);
  edit.SetReadOnly(true);
  const QRect text = BoundsOf(Render(edit), toQColor(clBlack));
  EXPECT_GT(text.left(), 170);
  // With a width of 200 and a margin of 3, the last column open to the text is 196.
  EXPECT_LE(text.right(), 196);
  edit.SetReadOnly(false);
  edit.SetAlignmentEdit(taCenter);
  // The other alignment takes over as soon as the box is editable again; 100 is the middle of the
  // box, give or take the character's own spacing.
  EXPECT_NEAR(BoundsOf(Render(edit), toQColor(clBlack)).center().x(), 100, 3);
}

TEST(BaseEditLook, SearchIconShowsInAnEmptyUnfocusedBox) {
  auto* edit = new TBaseEdit;
  kv::test::FocusHost host(edit, new QLineEdit);
  Paint(*edit);
  // A fixed size keeps the host from resizing the box, as the position expected below is worked
  // out from 100 x 20.
  edit->setFixedSize(100, 20);
  // A 12 x 10 icon: a dark blue square on a green ground; the green of the
  // bottom-left pixel is transparent.
  const QColor square(0, 0, 200);
  QImage icon = kv::test::Solid(12, 10, QColor(0, 255, 0));
  // Fills columns 3 to 8 and rows 2 to 7, a square of 6 x 6 that leaves the bottom-left pixel
  // green.
  for (int y = 2; y < 8; ++y)
    for (int x = 3; x < 9; ++x) icon.setPixel(x, y, square.rgb());
  edit->SetSrchIcon(icon);
  edit->SetUseSrchIcon(true);

  QImage img = Render(*edit);
  // The icon stands at the right, one pixel from the edge: 100 - 12 - 1 = 87. Its top is (20 - 10)
  // / 2 = 5. The square starts 3 and 2 pixels further in, at (90, 7).
  EXPECT_EQ(BoundsOf(img, square), QRect(100 - 12 - 1 + 3, 5 + 2, 6, 6));
  EXPECT_TRUE(BoundsOf(img, QColor(0, 255, 0)).isNull()) << "the key colour was drawn";

  edit->setText(QStringLiteral("a"));
  EXPECT_TRUE(BoundsOf(Render(*edit), square).isNull()) << "shown with text";
  // The box is emptied again, so that the focus alone can be what hides the icon.
  edit->clear();
  if (!host.Enter()) GTEST_SKIP() << "the platform gives no focus";
  EXPECT_TRUE(BoundsOf(Render(*edit), square).isNull()) << "shown with the focus";
}

// A box drawing its own text (read-only, or without the focus) shows a text
// wider than its room as a start ending with "…" inside the box, never cut at
// the edge: the two item numbers read apart.
TEST(BaseEditLook, ATextWiderThanTheBoxEndsWithAnEllipsis) {
  // The longer text starts with the whole shorter one, so a plain cut at the edge could make the
  // two look alike.
  const QString whole = QStringLiteral("HKD-2026-0001");
  const QString longer = QStringLiteral("HKD-2026-0001-ITEM-NUMBER-0001");
  // Draws a text in a new box that has no focus, so the box draws the text itself in both the
  // read-only and the editable case.
  const auto drawn = [](const QString& text, int width, bool readOnly) {
    TBaseEdit edit;
    edit.resize(width, 22);
    edit.SetReadOnly(readOnly);
    edit.setText(text);
    return Render(edit);
  };
  const int width = 120;
  // The right edge is left out because the narrow box has its frame there, while the wide one is
  // still showing its background.
  const QRect inside(0, 0, width - 1, 22);  // the box less its right edge
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "editable");
    const QImage shown = drawn(longer, width, readOnly);
    EXPECT_NE(shown, drawn(whole, width, readOnly));
    // Which start of the text, with the mark, drawn whole in a wide box
    // inside the narrow box's room, looks the same.
    qsizetype kept = 0;
    // Tries the longest start first and stops at the first match, so the result is the greatest
    // number of characters that could have been kept.
    for (qsizetype n = longer.size() - 1; n > 0 && kept == 0; --n) {
      const QImage wide = drawn(longer.left(n) + QStringLiteral("…"), 400, readOnly);
      // The candidate must fit the narrow box's room before the pictures are compared. Otherwise a
      // longer text that was merely cut off by the copy could pass as a match.
      if (kv::test::InkBoundsOf(wide, toQColor(clBlack)).right() < width - 3 &&
          wide.copy(inside) == shown.copy(inside))
        kept = n;
    }
    // At least the 13 characters of the shorter number must remain before the mark. A result of 0
    // means that no start of the text matched.
    EXPECT_GE(kept, whole.size()) << "no start of the text with \"…\" is drawn so";
  }
}

TEST(BaseEditLook, PasswordCharReplacesTheText) {
  TBaseEdit secret, plain;
  secret.setText(QStringLiteral("abc"));
  secret.SetPasswordChar(QChar(u'*'));
  plain.setText(QStringLiteral("***"));
  // Comparing with a box that really holds "***" shows that one mark is drawn for each character
  // and that nothing of "abc" is visible.
  EXPECT_EQ(Render(secret), Render(plain));
  // The mask concerns the drawing alone; the program still reads the real text.
  EXPECT_EQ(secret.text(), QStringLiteral("abc"));
}

}  // namespace
