/*
 * Builds the program's version dialog and keeps its memory and CPU gauges moving while it is
 * shown. The constructor creates the widgets at fixed positions and a timer that it does not
 * start. Showing the dialog refreshes the texts, tries to start the CPU counter and starts the
 * timer; hiding it undoes this, so one dialog can be shown repeatedly. Whether the CPU label is
 * hidden doubles as the record of whether the counter started. Readings come from one process-wide
 * set of replaceable probes, with the system functions behind them.
 */
#include "AboutFrm.h"

#include <QDate>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>

#include "BitBtn2.h"
#include "ControlClasses.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "ProductInfo.h"
#include "ShellHelpers.h"
#include "SystemInfo.h"
#include "SystemProbes.h"

namespace {

// Created on first use and returned by reference, so SetAboutBoxProbes replaces the set that every
// later reading uses.
kv::AboutBoxProbes& Probes() {
  static kv::AboutBoxProbes probes;
  return probes;
}

// Each probe falls back by itself: with only cpuUsage filled in, the counter start and the memory
// load still come from the system.
bool StartCpu() {
  return Probes().startCpuCounter ? Probes().startCpuCounter() : StartCpuCounter();
}
int CpuUsage() { return Probes().cpuUsage ? Probes().cpuUsage() : GetCpuUsage(); }
int MemoryLoad() { return Probes().memoryLoad ? Probes().memoryLoad() : kv::GetMemoryLoad(); }

// The program's picture: a stack of boxes.
QPixmap ProgramPicture() {
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x10, 0x61, 0xA5), 2));
  const QColor faces[] = {QColor(0xF5, 0xC5, 0x18), QColor(0x8C, 0xC6, 0x3F),
                          QColor(0x4A, 0x90, 0xD9)};
  // The lower boxes meet at x = 24 and the upper one spans 14 to 34, centred on that seam. The
  // 2-pixel pen adds one pixel outside, so the drawing covers 3 to 45 of the 48.
  const QRectF boxes[] = {QRectF(4, 24, 20, 20), QRectF(24, 24, 20, 20), QRectF(14, 4, 20, 20)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(faces[i]);
    p.drawRoundedRect(boxes[i], 2, 2);
  }
  return QPixmap::fromImage(image);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QLatin1String(name));
  label->setGeometry(rect);
  return label;
}

QProgressBar* MakeGauge(QWidget* parent, const char* name, const QRect& rect) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QLatin1String(name));
  // Percentages go in unscaled; QProgressBar ignores a value outside this range.
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setGeometry(rect);
  return bar;
}

}  // namespace

namespace kv {

// Hands back the former set, so a caller can restore it with a second call.
AboutBoxProbes SetAboutBoxProbes(AboutBoxProbes probes) {
  AboutBoxProbes previous = std::move(Probes());
  Probes() = std::move(probes);
  return previous;
}

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
  VclFont font;
  font.style = fsUnderline;
  font.color = clBlue;
  ApplyVclFont(this, font);
  setCursor(Qt::PointingHandCursor);
}

// The visible text must be the address itself, because a click opens text().
void LinkLabel::SetAddress(const QString& address) {
  setText(address);
  setToolTip(address);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Releasing outside the label cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    OpenDocument(text());
}

}  // namespace kv

TAboutBox::TAboutBox(QWidget* parent)
    : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("Morvane Professional Edition のバージョン情報"));
  kv::VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  kv::ApplyVclFont(this, font);

  auto* icon = MakeLabel(this, "ProgramIcon", QString(), QRect(16, 16, 48, 48));
  icon->setPixmap(ProgramPicture());
  auto* name = MakeLabel(this, "ProductName", QStringLiteral("Morvane"), QRect(80, 12, 240, 24));
  kv::VclFont nameFont;
  nameFont.name = QStringLiteral("ＭＳ 明朝");
  nameFont.height = 16;
  nameFont.style = fsBold;
  kv::ApplyVclFont(name, nameFont);
  MakeLabel(this, "EditionLbl", QStringLiteral("Professional Edition"), QRect(80, 38, 240, 18));
  verLbl_ = MakeLabel(this, "VerLbl", QString(), QRect(80, 58, 300, 18));
  rightsLbl_ = MakeLabel(this, "CopyrightLbl", QString(), QRect(16, 88, 370, 18));

  MakeLabel(this, "HomePageCaptionLbl", QStringLiteral("ホームページ："), QRect(16, 114, 100, 18));
  auto* homePage = new kv::LinkLabel(this);
  homePage->setObjectName(QStringLiteral("URLLabel"));
  homePage->setGeometry(116, 114, 270, 18);
  homePage->SetAddress(QString::fromLatin1(kv::kMakerHomePage));
  MakeLabel(this, "ProductPageCaptionLbl", QStringLiteral("製品ページ："), QRect(16, 136, 100, 18));
  auto* productPage = new kv::LinkLabel(this);
  productPage->setObjectName(QStringLiteral("ProductURLLabel"));
  productPage->setGeometry(116, 136, 270, 18);
  productPage->SetAddress(QString::fromLatin1(kv::kProductPage));

  memoryLbl_ =
      MakeLabel(this, "MemoryLbl", QStringLiteral("メモリ使用率"), QRect(16, 166, 130, 18));
  memoryProgressBar_ = MakeGauge(this, "MemoryProgressBar", QRect(150, 167, 236, 16));
  cpuLbl_ = MakeLabel(this, "CPULbl", QStringLiteral("CPU使用率"), QRect(16, 190, 130, 18));
  cpuProgressBar_ = MakeGauge(this, "CPUProgressBar", QRect(150, 191, 236, 16));
  // The CPU row stays hidden until FormShow has started the counter.
  cpuLbl_->setVisible(false);
  cpuProgressBar_->setVisible(false);

  okButton_ = new TBitBtn2(this);
  okButton_->setObjectName(QStringLiteral("OKButton"));
  okButton_->SetCaption(QStringLiteral("OK"));
  okButton_->setGeometry(301, 222, 85, 26);
  okButton_->SetDefault(true);
  okButton_->SetCancel(true);
  okButton_->SetOnClick([this](QObject*) { OKButtonClick(); });

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer"));
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &TAboutBox::TimerTimer);

  // Comes last because FormCreate sizes and styles using okButton_, which must exist by then.
  FormCreate();
}

void TAboutBox::FormCreate() {
  SizeFormToButton(this, okButton_);
  StyleTitleBar(this);
  StyleButton(okButton_);
  StyleForm(this);
  kv::SetControlColor(this, clWhite);
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Spontaneous events come from the window system, such as restoring a minimised window, and must
  // not start the counter again.
  if (!event->spontaneous()) FormShow();
  kv::ModalDialog::showEvent(event);
}

void TAboutBox::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) FormClose();
  kv::ModalDialog::hideEvent(event);
}

void TAboutBox::FormShow() {
  verLbl_->setText(GetFileVersionText());
  if (StartCpu()) {
    // Drops the percentage left from an earlier showing.
    cpuLbl_->setText(QStringLiteral("CPU使用率"));
    cpuLbl_->setVisible(true);
    cpuProgressBar_->setVisible(true);
  }
  rightsLbl_->setText(QString::fromLatin1(kv::kRightsLinePrefix) +
                      QString::number(kv::kRightsStartYear) + QLatin1Char('-') +
                      QDate::currentDate().toString(QStringLiteral("yyyy")) + QLatin1Char(' ') +
                      QString::fromLatin1(kv::kMakerName));
  // The first reading comes one interval (500 ms) later; until then the gauges keep their old
  // values.
  timer_->start();
}

void TAboutBox::FormClose() {
  timer_->stop();
  // Hiding the row also clears the record, so a failed counter start at the next showing leaves it
  // hidden.
  cpuLbl_->setVisible(false);
  cpuProgressBar_->setVisible(false);
}

void TAboutBox::TimerTimer() {
  const int memory = MemoryLoad();
  memoryLbl_->setText(QStringLiteral("メモリ使用率 ") + QString::number(memory) + QLatin1Char('%'));
  memoryProgressBar_->setValue(memory);
  // isHidden() tests the label's own flag, whereas isVisible() would also depend on its parents.
  if (!cpuLbl_->isHidden()) {
    const int usage = CpuUsage();
    // A negative reading keeps the previous text and bar; 0 is shown as 0%, 37 as 37%.
    if (usage >= 0) {
      cpuLbl_->setText(QStringLiteral("CPU使用率 ") + QString::number(usage) + QLatin1Char('%'));
      cpuProgressBar_->setValue(usage);
    }
  }
}

// No cleanup is needed here, since hideEvent stops the timer when the dialog is hidden.
void TAboutBox::OKButtonClick() { SetModalResult(kv::mrOk); }
