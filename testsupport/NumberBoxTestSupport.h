#pragma once

// The number boxes of the windows as a user fills them: full-width figures
// typed (as an input method in full-width mode sends them, one key each),
// committed and pasted, and a letter typed among them. Header-only, for the
// runners of the window libraries (APP widgets).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QToolTip>

#include "TBaseEdit.h"

namespace kvtest {

// What a number box holds after each way of filling it, the box emptied
// before each. One figure each, of 0 to 2, which every number box takes
// (some hold one character, the options' decimal places 0 to 2).
struct NumberBoxFill {
  QString typed;       // "１" typed
  QString committed;   // "２" committed by the input method
  QString pasted;      // "０" pasted
  QString withLetter;  // "ａ１" typed
  bool letterSaid = false;  // the refusal of "ａ" was said in the box's tip
};

inline void TypeKeys(QWidget* box, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &release);
  }
}

// Fills the box in each way; a read-only box is opened for it (its rule is
// the box's own) and locked again.
inline NumberBoxFill FillNumberBox(TBaseEdit* box) {
  NumberBoxFill seen;
  const bool locked = box->isReadOnly();
  box->setReadOnly(false);
  box->setFocus();
  box->clear();
  TypeKeys(box, QStringLiteral("１"));
  seen.typed = box->text();
  box->clear();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("２"));
  QApplication::sendEvent(box, &commit);
  seen.committed = box->text();
  box->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("０"));
  box->paste();
  seen.pasted = box->text();
  box->clear();
  QToolTip::hideText();
  TypeKeys(box, QStringLiteral("ａ１"));
  seen.withLetter = box->text();
  seen.letterSaid = QToolTip::isVisible() && QToolTip::text() == TBaseEdit::kNumberRefusedText;
  QToolTip::hideText();
  box->clear();
  box->setReadOnly(locked);
  return seen;
}

// Every way of filling the box gives its figure; the letter is refused and
// said so.
inline void ExpectFiguresTaken(TBaseEdit* box) {
  const NumberBoxFill fill = FillNumberBox(box);
  EXPECT_EQ(fill.typed, QStringLiteral("1"));
  EXPECT_EQ(fill.committed, QStringLiteral("2"));
  EXPECT_EQ(fill.pasted, QStringLiteral("0"));
  EXPECT_EQ(fill.withLetter, QStringLiteral("1"));
  EXPECT_TRUE(fill.letterSaid);
}

// 10,000 full-width digits pasted into the box while it holds "7": more
// than any number box holds, refused whole, the box keeps "7" and its tip
// names the box and what it holds ("<name>の数値が長すぎます。(<n>文字以内)").
// Gives the name the tip used (empty when the tip did not come).
inline QString OverlongPasteRefusal(TBaseEdit* box) {
  const bool locked = box->isReadOnly();
  box->setReadOnly(false);
  box->setFocus();
  box->setText(QStringLiteral("7"));
  QToolTip::hideText();
  QGuiApplication::clipboard()->setText(QString(10000, QChar(u'１')));
  box->paste();
  EXPECT_EQ(box->text(), QStringLiteral("7")) << "a part of the paste was kept";
  QString name;
  static const QRegularExpression said(QStringLiteral("^(.+)の数値が長すぎます。\\((\\d+)文字以内\\)$"));
  const QRegularExpressionMatch m = said.match(QToolTip::isVisible() ? QToolTip::text() : QString());
  if (m.hasMatch()) {
    name = m.captured(1);
    if (box->GetMaxLength() > 0) {
      EXPECT_EQ(m.captured(2).toInt(), box->GetMaxLength());
    }
  }
  EXPECT_FALSE(name.isEmpty()) << "tip: " << (QToolTip::isVisible() ? QToolTip::text().toStdString() : "none");
  QToolTip::hideText();
  box->clear();
  box->setReadOnly(locked);
  return name;
}

// Hides the tip at once: QToolTip::hideText leaves it on screen for a
// moment, where the next case would read it as its own.
inline void HideTipNow() {
  QToolTip::hideText();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel")) w->hide();
}

inline bool RefusalSaid() { return QToolTip::isVisible() && QToolTip::text() == TBaseEdit::kNumberRefusedText; }

// A box of a code of digits (postcode, telephone, fax) filled with `text`
// typed one key each, committed by the input method at once and pasted, the
// box emptied before each; and whether a refusal was said in its tip.
struct CodeBoxFill {
  QString typed;
  QString committed;
  QString pasted;
  bool refusalSaid = false;
};

inline CodeBoxFill FillCodeBox(TBaseEdit* box, const QString& text) {
  CodeBoxFill seen;
  box->setFocus();
  HideTipNow();
  box->clear();
  TypeKeys(box, text);
  seen.typed = box->text();
  seen.refusalSaid = RefusalSaid();
  HideTipNow();
  box->clear();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(box, &commit);
  seen.committed = box->text();
  box->clear();
  QGuiApplication::clipboard()->setText(text);
  box->paste();
  seen.pasted = box->text();
  HideTipNow();
  box->clear();
  return seen;
}

// The postcodes and telephone numbers an input method in full-width mode
// gives, with each dash it may put between the groups, go in as ASCII in
// every way; a letter is refused, said in the tip, and the paste holding
// it refused whole.
inline void ExpectDigitCodesTaken(TBaseEdit* box) {
  const struct {
    const char* text;
    const char* taken;
  } cases[] = {
      {"１２３－４５６７", "123-4567"}, {"１２３ー４５６７", "123-4567"}, {"１２３‐４５６７", "123-4567"},
      {"１２３−４５６７", "123-4567"},  {"１２３ｰ４５６７", "123-4567"},  {"１２３–４５６７", "123-4567"},
      {"０３-１２", "03-12"},           {"123-4567", "123-4567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CodeBoxFill fill = FillCodeBox(box, QString::fromUtf8(c.text));
    EXPECT_EQ(fill.typed, QString::fromUtf8(c.taken));
    EXPECT_EQ(fill.committed, QString::fromUtf8(c.taken));
    EXPECT_EQ(fill.pasted, QString::fromUtf8(c.taken));
    EXPECT_FALSE(fill.refusalSaid);
  }
  const CodeBoxFill letter = FillCodeBox(box, QString::fromUtf8("１２ａ３"));
  EXPECT_EQ(letter.typed, QStringLiteral("123"));
  EXPECT_TRUE(letter.refusalSaid);
  EXPECT_EQ(letter.committed, QStringLiteral("123"));
  EXPECT_EQ(letter.pasted, QString()) << "a paste with a refused character is refused whole";
}

}  // namespace kvtest
