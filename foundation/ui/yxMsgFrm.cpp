#include "yxMsgFrm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

#include "BitBtn2.h"
#include "Graphics.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "TitleBar.h"

namespace {

constexpr int kMemoLeft = 66;
constexpr int kMemoTop = 51;
constexpr int kBottomHeight = 32;
constexpr int kBottomRightWidth = 282;
// The memo is the text's width plus this much, the window the memo's plus
// kClientExtraWidth; the window's height is the memo's plus kClientExtraHeight.
constexpr int kMemoExtraWidth = 50;
constexpr int kClientExtraWidth = 80;
constexpr int kClientExtraHeight = 120;
constexpr int kMemoMinWidth = 200;
constexpr int kMemoMinHeight = 30;

// Drops the blanks at the end of a piece of a line.
QString TrimmedRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// The pieces of a line between the places where it may break (after a blank,
// between two kanji, ...), each with the blanks that follow it.
QStringList BreakableRuns(const QString& line) {
  QStringList runs;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
  qsizetype start = 0;
  while (finder.toNextBoundary() >= 0) {
    const qsizetype at = finder.position();
    if (at > start) runs << line.mid(start, at - start);
    start = at;
  }
  if (start < line.size()) runs << line.mid(start);
  return runs;
}

}  // namespace

QStringList TyxMsgForm::FitLines(const QStringList& lines, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(TrimmedRight(text)) <= width; };
  QStringList fitted;
  for (const QString& line : lines) {
    if (fits(line)) {
      fitted << line;
      continue;
    }
    // A run that cannot break anywhere and is wider than the room alone (a
    // pasted name without blanks) keeps its start and end around "…";
    // everything else breaks where the text allows.
    QString current;
    for (QString run : BreakableRuns(line)) {
      if (!fits(run)) run = metrics.elidedText(TrimmedRight(run), Qt::ElideMiddle, width);
      if (!current.isEmpty() && !fits(current + run)) {
        fitted << TrimmedRight(current);
        current.clear();
      }
      current += run;
    }
    fitted << TrimmedRight(current);
  }
  return fitted;
}

QRect TyxMsgForm::ScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

TyxMsgForm::TyxMsgForm(QWidget* parent) : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("yxMsgForm"));
  setWindowTitle(QStringLiteral("Morvane Professional Edition"));
  kv::VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  kv::ApplyVclFont(this, font);

  iconLabel_ = new QLabel(this);
  iconLabel_->setObjectName(QStringLiteral("MsgIconSpBtn"));
  iconLabel_->setGeometry(16, 40, 32, 32);

  messageArea_ = new QPlainTextEdit(this);
  messageArea_->setObjectName(QStringLiteral("MessageArea"));
  messageArea_->setReadOnly(true);
  messageArea_->setFrameShape(QFrame::NoFrame);
  messageArea_->setFocusPolicy(Qt::NoFocus);
  messageArea_->setLineWrapMode(QPlainTextEdit::NoWrap);
  messageArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  messageArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  messageArea_->document()->setDocumentMargin(0);
  messageArea_->viewport()->setAutoFillBackground(false);
  messageArea_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  messageArea_->setGeometry(kMemoLeft, kMemoTop, 200, 24);

  bottomPanel_ = new QWidget(this);
  bottomPanel_->setObjectName(QStringLiteral("BottomPanel"));
  bottomRightPanel_ = new QWidget(bottomPanel_);
  bottomRightPanel_->setObjectName(QStringLiteral("BottomRightPanel"));

  auto makeButton = [this](const char* name, int x) {
    auto* button = new TBitBtn2(bottomRightPanel_);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 4, 72, 20);
    button->installEventFilter(this);
    return button;
  };
  r1_ = makeButton("R1Btn", 200);
  r2_ = makeButton("R2Btn", 120);
  r3_ = makeButton("R3Btn", 40);
  r1_->SetOnClick([this](QObject*) { R1BtnClick(); });
  r2_->SetOnClick([this](QObject*) { R2BtnClick(); });
  r3_->SetOnClick([this](QObject*) { R3BtnClick(); });
  // The window sees the keys before its controls.
  messageArea_->installEventFilter(this);

  SetIcon(1);
  resize(334, 230);
  bottomPanel_->setGeometry(0, 230 - kBottomHeight, 334, kBottomHeight);
  bottomRightPanel_->setGeometry(334 - kBottomRightWidth, 0, kBottomRightWidth, kBottomHeight);
  StyleForm(this);
  StylePanel(bottomPanel_);
  StylePanel(bottomRightPanel_);
  for (TBitBtn2* button : {r1_, r2_, r3_}) StyleButton(button);
  StyleTitleBar(this);
}

int TyxMsgForm::TitleBarHeight() const {
  const kv::TitleBar* bar = kv::TitleBar::Find(this);
  return bar ? bar->GetHeight() : 0;
}

TyxMsgForm::~TyxMsgForm() = default;

QImage TyxMsgForm::IconImage(int icon) {
  if (icon < 0 || icon > 2) return QImage();
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (icon == 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD9, 0x2B, 0x2B));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
  } else if (icon == 1) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x5F, 0xD0));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 6, 4, 4));
    p.drawRoundedRect(QRectF(14, 12, 4, 14), 1, 1);
  } else {
    QPainterPath triangle;
    triangle.moveTo(16, 1);
    triangle.lineTo(31, 29);
    triangle.lineTo(1, 29);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x8A, 0x6D, 0x00), 1));
    p.setBrush(QColor(0xF5, 0xC5, 0x18));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(14.5, 9, 3, 12), 1, 1);
    p.drawEllipse(QRectF(14.5, 23, 3, 3));
  }
  return image;
}

QStringList TyxMsgForm::SplitLines(const QString& text) {
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r' || c == u'\n') {
      lines << line;
      line.clear();
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    } else {
      line += c;
    }
  }
  // A break at the very end opens no further line.
  if (!line.isEmpty()) lines << line;
  return lines;
}

void TyxMsgForm::SetIcon(int icon) {
  if (icon < 0 || icon > 2) return;
  icon_ = icon;
  iconLabel_->setPixmap(QPixmap::fromImage(IconImage(icon)));
}

void TyxMsgForm::SetLines(const QString& text) { lines_ = SplitLines(text); }

void TyxMsgForm::ShowMessage(int icon, const QString& text) {
  mode_ = 0;
  SetIcon(icon);
  r1_->SetCaption(QStringLiteral("OK"));
  r2_->setVisible(false);
  r3_->setVisible(false);
  SetLines(text);
  LayOutToText();
  exec();
}

int TyxMsgForm::AskYesNo(int icon, const QString& text) {
  answer_ = 1;
  mode_ = 1;
  SetIcon(icon);
  r1_->SetCaption(QStringLiteral("いいえ"));
  r2_->SetCaption(QStringLiteral("はい"));
  r3_->setVisible(false);
  SetLines(text);
  LayOutToText();
  exec();
  return answer_;
}

int TyxMsgForm::AskYesNoCancel(const QString& text) {
  answer_ = 2;
  mode_ = 2;
  r1_->SetCaption(QStringLiteral("ｷｬﾝｾﾙ"));
  r2_->SetCaption(QStringLiteral("いいえ"));
  r3_->SetCaption(QStringLiteral("はい"));
  SetLines(text);
  LayOutToText();
  exec();
  return answer_;
}

void TyxMsgForm::LayOutToText() {
  // The memo's font is settled by the style at its first polish.
  ensurePolished();
  // The window takes at most about 60 % of the screen's width: longer lines
  // break, and the buttons stay on the screen.
  const QRect area = ScreenArea();
  const int top = TitleBarHeight();
  int textRoom = std::numeric_limits<int>::max();
  if (!area.isEmpty())
    textRoom = std::max(kMemoMinWidth - kMemoExtraWidth, area.width() * 3 / 5 - kClientExtraWidth - kMemoExtraWidth);
  const QStringList shown = FitLines(lines_, messageArea_->font(), textRoom);
  messageArea_->clear();
  for (const QString& line : shown) messageArea_->appendPlainText(line);
  messageArea_->moveCursor(QTextCursor::Start);

  const QFontMetrics metrics(messageArea_->font());
  int widest = -1;
  for (const QString& line : shown) widest = std::max(widest, metrics.horizontalAdvance(line));
  // The height the memo gives its lines: its text layout puts every line on
  // whole pixels, which is more than the font's height, so lines times the
  // font's height would cut the last lines.
  qreal textHeight = 0;
  if (!shown.isEmpty()) {
    QAbstractTextDocumentLayout* layout = messageArea_->document()->documentLayout();
    for (QTextBlock b = messageArea_->document()->begin(); b.isValid(); b = b.next())
      textHeight += layout->blockBoundingRect(b).height();
    const QMargins frame = messageArea_->contentsMargins();
    textHeight += 2 * messageArea_->document()->documentMargin() + frame.top() + frame.bottom();
  }
  const int height = static_cast<int>(std::ceil(textHeight));
  const int w = widest < 0 ? 0 : widest + kMemoExtraWidth;
  const int memoWidth = std::max(w, kMemoMinWidth);
  int memoHeight = std::max(height, kMemoMinHeight);
  // More lines than the screen holds scroll in the memo, below which the
  // buttons stay in sight.
  const int memoRoom = area.height() - top - kClientExtraHeight;
  const bool scrolls = !area.isEmpty() && memoHeight > memoRoom && memoRoom >= kMemoMinHeight;
  if (scrolls) memoHeight = memoRoom;
  messageArea_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The house title bar, when drawn, stands above the client area.
  messageArea_->setGeometry(kMemoLeft, top + kMemoTop, memoWidth, memoHeight);
  const int clientWidth = memoWidth + kClientExtraWidth;
  const int clientHeight = memoHeight + kClientExtraHeight;
  setFixedSize(clientWidth, top + clientHeight);
  bottomPanel_->setGeometry(0, top + clientHeight - kBottomHeight, clientWidth, kBottomHeight);
  // The buttons' panel never reaches beyond the window's left edge.
  const int buttonsWidth = std::min(kBottomRightWidth, clientWidth);
  bottomRightPanel_->setGeometry(clientWidth - buttonsWidth, 0, buttonsWidth, kBottomHeight);
  if (!area.isEmpty())
    move(area.left() + (area.width() - this->width()) / 2, area.top() + (area.height() - this->height()) / 2);
}

void TyxMsgForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  if (r3_->isVisibleTo(this)) r3_->setFocus();
  else if (r2_->isVisibleTo(this)) r2_->setFocus();
  else r1_->setFocus();
}

bool TyxMsgForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Left && watched == r1_ && r2_->isVisible()) {
      r2_->setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return kv::ModalDialog::eventFilter(watched, event);
}

void TyxMsgForm::R1BtnClick() {
  if (mode_ == 1) answer_ = 1;
  else if (mode_ == 2) answer_ = 2;
  reject();
}

void TyxMsgForm::R2BtnClick() {
  if (mode_ == 1) answer_ = 0;
  else if (mode_ == 2) answer_ = 1;
  reject();
}

void TyxMsgForm::R3BtnClick() {
  if (mode_ == 2) answer_ = 0;
  reject();
}

void TyxMsgForm::done(int result) {
  kv::ModalDialog::done(result);
  r1_->setVisible(true);
  r2_->setVisible(true);
  r3_->setVisible(true);
}
