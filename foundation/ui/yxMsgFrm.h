#pragma once

// TyxMsgForm: the window of the program's messages (MessageRoutines.h).
//
// An icon at the left, the text in a borderless read-only memo, and up to
// three buttons at the bottom right: R1 the rightmost, then R2, then R3. The
// window sizes itself to the text when shown and gives the focus to R3, else
// R2, else R1 (はい in the questions, OK otherwise). Left arrow on R1 moves
// to R2; Escape and the close button close the window with the answer the
// entry preset. After closing, all three buttons are visible again.
// However long the text, the window stays within about 60 % of the
// screen's width and within its height: lines break, a run that cannot
// break is shortened in the middle with "…", and lines beyond the screen's
// height scroll in the memo.

#include <QImage>
#include <QRect>
#include <QStringList>

#include "ModalDialog.h"

class QFont;
class QLabel;
class QPlainTextEdit;
class QWidget;
class TBitBtn2;

class TyxMsgForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TyxMsgForm(QWidget* parent = nullptr);
  ~TyxMsgForm() override;

  // Entries: each sets the buttons and the text and shows the window
  // modally. The icon of AskYesNoCancel is the one set last.
  void ShowMessage(int icon, const QString& text);
  int AskYesNo(int icon, const QString& text);
  int AskYesNoCancel(const QString& text);

  // The icon shown (0 error, 1 information, 2 warning).
  void SetIcon(int icon);
  int Icon() const { return icon_; }
  int Answer() const { return answer_; }
  // 0 one button, 1 Yes/No, 2 Yes/No/Cancel.
  int ButtonMode() const { return mode_; }
  // The text split into lines at CR, LF and CR LF.
  const QStringList& MessageLines() const { return lines_; }

  // The 32 x 32 picture of an icon index (invalid for another index).
  static QImage IconImage(int icon);
  // The text split as the window splits it.
  static QStringList SplitLines(const QString& text);
  // The lines as the memo shows them in `width` pixels of `font`: a wider
  // line breaks where its text may break, and a run that cannot break and
  // is wider alone keeps its start and end around "…".
  static QStringList FitLines(const QStringList& lines, const QFont& font, int width);
  // The part of the screen the window is placed on.
  static QRect ScreenArea();

  TBitBtn2* R1Btn() const { return r1_; }
  TBitBtn2* R2Btn() const { return r2_; }
  TBitBtn2* R3Btn() const { return r3_; }
  QPlainTextEdit* MessageArea() const { return messageArea_; }
  // Height of the house title bar above the client area (0 with the window
  // manager's decorations).
  int TitleBarHeight() const;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetLines(const QString& text);
  void LayOutToText();
  void R1BtnClick();
  void R2BtnClick();
  void R3BtnClick();

  QLabel* iconLabel_ = nullptr;
  QPlainTextEdit* messageArea_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  QWidget* bottomRightPanel_ = nullptr;
  TBitBtn2* r1_ = nullptr;
  TBitBtn2* r2_ = nullptr;
  TBitBtn2* r3_ = nullptr;
  QStringList lines_;
  int answer_ = 0;
  int mode_ = 0;
  int icon_ = 1;
};
