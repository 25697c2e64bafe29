/*
 * Checks the key filters, first as plain functions and then installed on edit boxes. A filter
 * takes one character and returns it to pass it or a null QChar to refuse it; kv::InstallKeyFilter
 * puts it in front of a box's key input and input-method commits, but not of pasting. Type turns a
 * text into key presses through Press, so the box tests run the same path as real typing. The last
 * test combines a filter with a number box, which turns full-width figures into ASCII before the
 * filter judges them.
 */
#include "Kvcheckkeydef.h"
#include "TBaseEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

using Filter = QChar (*)(QChar);

// The order is binding: kNames and each string of marks in the table below use the same index.
const Filter kFilters[] = {FilterKeyNoEnter,      FilterKeyDigitsDot,    FilterKeyDigitsDotAlt, FilterKeyIdent,
                           FilterKeyDigitsSlash,  FilterKeyAlnumSymbols, FilterKeyDigitsHyphen, FilterKeyDigitsSigns};
const char* const kNames[] = {"NoEnter", "DigitsDot",    "DigitsDotAlt", "Ident",
                              "DigitsSlash", "AlnumSymbols", "DigitsHyphen", "DigitsSigns"};

TEST(KeyFilters, EachCodeIsPassedOrRefusedAsTheTableSays) {
  // One mark per filter in the order of kFilters: 1 passes, 0 refuses.
  const std::pair<char16_t, const char*> cases[] = {
      {0x08, "11111111"},   {0x09, "11111111"},   {0x0D, "00000001"}, {0x20, "10000000"}, {u'%', "10000100"},
      {u'*', "10000100"},   {u'+', "10000100"},   {u',', "10000001"}, {u'-', "10010111"}, {u'.', "11100101"},
      {u'/', "10001000"},   {u'0', "11111111"},   {u'9', "11111111"}, {u'A', "10010100"}, {u'z', "10010100"},
      {u'_', "10010100"},   {0x7F, "10000000"},   {0xE9, "11111111"}, {0x30A2, "11111111"},
      {0x3042, "11111111"}, {0xFF11, "11111111"},
  };
  for (const auto& [code, marks] : cases) {
    for (int f = 0; f < 8; ++f) {
      // For '%' the marks 10000100 mean that NoEnter and AlnumSymbols return the character and the
      // other six return null. The codes above ASCII in the table pass all eight.
      const QChar out = kFilters[f](QChar(code));
      if (marks[f] == '1')
        EXPECT_EQ(out, QChar(code)) << kNames[f] << " refuses U+" << std::hex << int(code);
      else
        EXPECT_TRUE(out.isNull()) << kNames[f] << " passes U+" << std::hex << int(code);
    }
  }
}

void Press(QWidget& w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(&w, &release);
}

void Type(QWidget& w, const QString& text) {
  for (QChar c : text) {
    // Qt's key codes for digits and capital letters equal their ASCII codes, so 'x' is sent as
    // Key_X with the text "x". Any other character, a full-width digit included, goes as
    // Key_unknown and is known by its text alone.
    const char16_t u = c.toUpper().unicode();
    const bool keyed = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z');
    Press(w, keyed ? int(u) : int(Qt::Key_unknown), QString(c));
  }
}

TEST(KeyFilters, AFilteredBoxKeepsOnlyAcceptedCharacters) {
  QLineEdit box;
  kv::InstallKeyFilter(&box, FilterKeyDigitsDot);
  Type(box, QStringLiteral("1a.2"));
  EXPECT_EQ(box.text(), QStringLiteral("1.2"));

  // Full-width and kana characters are judged whole, as are input-method commits.
  Type(box, QStringLiteral("ア"));
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("あ"));
  QApplication::sendEvent(&box, &commit);
  EXPECT_EQ(box.text(), QStringLiteral("1.2アあ"));

  QLineEdit ident;
  kv::InstallKeyFilter(&ident, FilterKeyIdent);
  Type(ident, QStringLiteral("ab c-_"));
  EXPECT_EQ(ident.text(), QStringLiteral("abc-_"));

  // A second installation replaces the filter, a null one removes it.
  kv::InstallKeyFilter(&ident, FilterKeyDigitsHyphen);
  Type(ident, QStringLiteral("x-1"));
  // The x is refused, so "-1" is added to what the box already held; changing the filter does not
  // judge the old text again.
  EXPECT_EQ(ident.text(), QStringLiteral("abc-_-1"));
  kv::InstallKeyFilter(&ident, nullptr);
  Type(ident, QStringLiteral("x"));
  EXPECT_EQ(ident.text(), QStringLiteral("abc-_-1x"));
}

TEST(KeyFilters, EditingKeysAndShortcutsStillActInAFilteredBox) {
  QLineEdit box;
  kv::InstallKeyFilter(&box, FilterKeyDigitsDot);
  Type(box, QStringLiteral("123"));
  Press(box, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(box.text(), QStringLiteral("12"));
  Press(box, Qt::Key_Left);
  // Left puts the cursor before the 2, which Delete then removes. The key carries 0x7F, a
  // character this filter refuses, so the editing action must not depend on the character passing.
  Press(box, Qt::Key_Delete, QString(QChar(0x7F)));
  EXPECT_EQ(box.text(), QStringLiteral("1"));
  Press(box, Qt::Key_Home);
  Type(box, QStringLiteral("9"));
  EXPECT_EQ(box.text(), QStringLiteral("91"));

  // Shortcuts carry a control character as their text, 1 for Ctrl+A, and have to act without
  // anything being typed into the box.
  Press(box, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
  EXPECT_EQ(box.selectedText(), QStringLiteral("91"));
  Press(box, Qt::Key_C, QString(QChar(3)), Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("91"));
  QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
  Press(box, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);  // pastes are not filtered here
  EXPECT_EQ(box.text(), QStringLiteral("ab"));
  // One undo step brings back "91", the selected text that the paste had replaced.
  Press(box, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
  EXPECT_EQ(box.text(), QStringLiteral("91"));
}

TEST(KeyFilters, TheBoxSeesARefusedKeyWithoutItsCharacter) {
  TBaseEdit box;
  std::vector<int> keys;
  QString pressed;
  box.SetOnKeyDown([&](QObject*, int& key, TShiftState) { keys.push_back(key); });
  box.SetOnKeyPress([&](QObject*, QChar& c) { pressed += c; });
  kv::InstallKeyFilter(&box, FilterKeyDigitsHyphen);
  Type(box, QStringLiteral("1x-"));
  EXPECT_EQ(box.text(), QStringLiteral("1-"));
  EXPECT_EQ(pressed, QStringLiteral("1-"));
  // Key_X appears among the key-down events although its character never reaches the key-press
  // handler or the text. The hyphen shows as Key_unknown because Type sends it that way.
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_1, Qt::Key_X, Qt::Key_unknown}));
}

}  // namespace

namespace {

// In a number box a window's filter judges what the box takes: a full-width
// figure as its ASCII form ('－' is refused where '-' is), and its refusal
// is said in the box's tip.
TEST(KeyFilters, ANumberBoxsFilterJudgesTheAsciiFormAndSaysItsRefusal) {
  const struct {
    const char* what;
    TEditKeyFilter boxFilter;
    Filter filter;
    const char16_t* typed;
    const char16_t* text;
    bool tip;
  } cases[] = {
      {"full-width digits and point", TEditKeyFilter::RealNumber, FilterKeyDigitsDot, u"１２．５", u"12.5", false},
      {"a full-width minus the window refuses", TEditKeyFilter::RealNumber, FilterKeyDigitsDot, u"－１", u"1", true},
      {"a minus the window refuses", TEditKeyFilter::RealNumber, FilterKeyDigitsDot, u"-1", u"1", true},
      {"no number box: the window's filter alone", TEditKeyFilter::None, FilterKeyDigitsDot, u"-１", u"１", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Qt has one tool tip for the whole application, so a tip left by the case before could be
    // taken for this one's.
    QToolTip::hideText();
    TBaseEdit box;
    box.SetKeyFilter(c.boxFilter);
    kv::InstallKeyFilter(&box, c.filter);
    box.show();
    Type(box, QString::fromUtf16(c.typed));
    // In the last row the box is no number box: '１' stays full-width and passes, while '-' is
    // refused by the filter without a tip.
    EXPECT_EQ(box.text(), QString::fromUtf16(c.text));
    EXPECT_EQ(QToolTip::isVisible() && QToolTip::text() == TBaseEdit::kNumberRefusedText, c.tip);
  }
  QToolTip::hideText();
}

}  // namespace
