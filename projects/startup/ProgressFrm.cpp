/*
 * Draws the window shown during an opening and runs its logo animation on timers. StartLogo arms
 * DispLogoTimer, whose timeout has BuildAnimation queue the whole animation as small actions in
 * steps_; RunNextStep then takes one action per LogoStepTimer timeout, with nextStep_ marking the
 * place. The opening calls SetProgress between its steps, and the events processed there let these
 * timers fire while the opening holds the thread. After StepAsideForDialogs an application-wide
 * event filter hides the window behind modal dialogs, and dialogs_ and steppedAside_ tell
 * SetProgress when to show it again.
 */
#include "ProgressFrm.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>
#include <QtMath>

#include "Graphics.h"
#include "Picture.h"
#include "TAALabel.h"
#include "yxPaintBox.h"

TProgressForm* ProgressForm = nullptr;

namespace {

// A TColor holds red in its low byte: 103 * 65536 + 58 * 256 + 48 = 6765104.
constexpr TColor kFormColor = 6765104;  // red 48, green 58, blue 103
constexpr int kBackSize = 720;
constexpr int kLogoWidth = 127;
constexpr int kLogoHeight = 123;

// The large background: soft rings of light on the window colour.
QImage BackgroundPicture() {
  QImage image(kBackSize, kBackSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(kBackSize / 2.0, kBackSize / 2.0);
  QRadialGradient glow(centre, kBackSize / 2.0);
  glow.setColorAt(0.0, QColor(120, 140, 210, 200));
  glow.setColorAt(0.6, QColor(70, 84, 150, 120));
  // The outer stop is the window colour at alpha 0, so the glow ends without a visible edge.
  glow.setColorAt(1.0, QColor(48, 58, 103, 0));
  p.setBrush(glow);
  p.setPen(Qt::NoPen);
  p.drawEllipse(centre, kBackSize / 2.0, kBackSize / 2.0);
  p.setBrush(Qt::NoBrush);
  // Radii run 60, 105 and so on up to 330; the next, 375, would pass the picture's half width of
  // 360.
  for (int r = 60; r < kBackSize / 2; r += 45) {
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.drawEllipse(centre, r, r);
  }
  return image;
}

// One frame of the small logo: a ring that closes as the frames go on, with
// a box in its middle.
QImage LogoPicture(int frame) {
  QImage image(kLogoWidth, kLogoHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF ring(8, 6, kLogoWidth - 16, kLogoHeight - 12);
  p.setPen(QPen(QColor(255, 255, 255, 60), 6));
  p.drawEllipse(ring);
  p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
  // Qt measures arcs in sixteenths of a degree: frame 0 gives 192, which is 12 degrees, and frame
  // 29 gives 5760, the full circle. The arc starts at 12 o'clock (90 * 16), and the negative span
  // turns it clockwise.
  const int span = (frame + 1) * 360 * 16 / TProgressForm::kLogoFrames;
  p.drawArc(ring, 90 * 16, -span);
  p.setPen(Qt::NoPen);
  // The box's alpha rises from 80 at frame 0 to 80 + 29 * 175 / 29 = 255 at frame 29; a higher
  // frame would leave the valid alpha range.
  p.setBrush(QColor(255, 255, 255, 80 + frame * 175 / (TProgressForm::kLogoFrames - 1)));
  p.drawRoundedRect(QRectF(kLogoWidth / 2.0 - 22, kLogoHeight / 2.0 - 18, 44, 36), 4, 4);
  return image;
}

TAALabel* MakeText(QWidget* parent, const char* name, const QString& text, int top, int height) {
  auto* label = new TAALabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(0, top, 300, 24);
  label->SetCaption(text);
  label->SetAlignment(taCenter);
  label->SetAlphaBlend(true);
  label->SetColor(kFormColor);
  kv::VclFont font;
  font.name = QStringLiteral("メイリオ");
  font.height = height;
  font.color = clWhite;
  label->SetFont(font);
  // Hidden explicitly, so that showing the parent does not show the text; the animation shows it
  // later.
  label->hide();
  return label;
}

}  // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ProgressForm"));
  setFixedSize(300, 290);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kv::toQColor(kFormColor));
  setPalette(pal);

  BackImage = new TyxPaintBox(this);
  BackImage->setObjectName(QStringLiteral("BackImage"));
  // The picture is larger than the 300 x 290 window, which clips it; the negative position leaves
  // room for the slide down and right.
  BackImage->setGeometry(-148, -157, kBackSize, kBackSize);
  kv::Picture back;
  // The paint boxes draw bitmaps only: the pictures are handed over as such.
  back.SetImage(BackgroundPicture(), kv::GraphicKind::Bitmap);
  BackImage->SetPicture(back);
  BackImage->SetAlpha(1.0f);

  yxPaintBox = new TyxPaintBox(this);
  yxPaintBox->setObjectName(QStringLiteral("yxPaintBox"));
  yxPaintBox->setGeometry(86, 86, kLogoWidth, kLogoHeight);

  T1 = MakeText(this, "T1", QStringLiteral("Inventory Management System"), 150, 12);
  T2 = MakeText(this, "T2", QStringLiteral("Morvane Professional Edition"), 172, 16);
  T3 = MakeText(this, "T3", QStringLiteral("Ferrowyn"), 205, 12);
  T4 = MakeText(this, "T4", QStringLiteral("Ferrowyn Systems"), 225, 11);

  VerLbl = new QLabel(this);
  VerLbl->setObjectName(QStringLiteral("VerLbl"));
  VerLbl->setGeometry(0, 250, 300, 16);
  VerLbl->setAlignment(Qt::AlignCenter);
  VerLbl->setStyleSheet(QStringLiteral("color: white;"));

  BaseLabel = new QLabel(this);
  BaseLabel->setObjectName(QStringLiteral("BaseLabel"));
  BaseLabel->setGeometry(4, 273, 292, 2);
  BaseLabel->setAutoFillBackground(true);
  BaseLabel->setStyleSheet(QStringLiteral("background-color: grey;"));

  ProgressLabel = new QLabel(this);
  ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
  ProgressLabel->setGeometry(3, 281, 1, 1);
  ProgressLabel->setAutoFillBackground(true);
  ProgressLabel->setStyleSheet(QStringLiteral("background-color: white;"));

  DispLogoTimer = new QTimer(this);
  DispLogoTimer->setObjectName(QStringLiteral("DispLogoTimer"));
  DispLogoTimer->setSingleShot(true);
  DispLogoTimer->setInterval(100);
  connect(DispLogoTimer, &QTimer::timeout, this, [this] {
    BuildAnimation();
    RunNextStep();
  });
  LogoStepTimer = new QTimer(this);
  LogoStepTimer->setObjectName(QStringLiteral("LogoStepTimer"));
  LogoStepTimer->setSingleShot(true);
  connect(LogoStepTimer, &QTimer::timeout, this, [this] { RunNextStep(); });

  // Kept before anything moves: BuildAnimation computes the slide from this start, not from where
  // the picture currently is.
  backStart_ = BackImage->pos();
  logoSize_ = yxPaintBox->size();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

TProgressForm::~TProgressForm() {
  if (watchingDialogs_) qApp->removeEventFilter(this);
  StopAnimation();
  // Cleared only while it still points here, so that destroying this window cannot drop a pointer
  // to another one.
  if (ProgressForm == this) ProgressForm = nullptr;
}

void TProgressForm::ShowPainted() {
  show();
  // The timer both ends the loop and wakes it: WaitForMoreEvents sleeps until something arrives,
  // so without the timeout an exposure that never comes would block here for good.
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(kExposeWaitMs);
  // Mapped: the window system has exposed it and Qt can paint it.
  while (!testAttribute(Qt::WA_Mapped) && limit.isActive())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
  repaint();
}

void TProgressForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral(MORVANE_VERSION_TEXT);
  VerLbl->setText(QStringLiteral("- ") + version + QStringLiteral(" -"));
  // Runs on every show, also on the return after a dialog, so the texts are hidden and the logo
  // and bar go back to their start.
  for (QWidget* w : {static_cast<QWidget*>(T1), static_cast<QWidget*>(T2), static_cast<QWidget*>(T3),
                     static_cast<QWidget*>(T4), static_cast<QWidget*>(VerLbl)})
    w->hide();
  BackImage->show();
  yxPaintBox->show();
  ShowLogoFrame(0);
  ProgressLabel->resize(1, 1);
  ProgressLabel->show();
  BaseLabel->show();
  QCoreApplication::processEvents();
}

void TProgressForm::closeEvent(QCloseEvent* e) {
  StopAnimation();
  // Never reset: from here on SetProgress no longer brings the window back.
  closing_ = true;
  QWidget::closeEvent(e);
}

void TProgressForm::StepAsideForDialogs() {
  if (!watchingDialogs_) qApp->installEventFilter(this);
  watchingDialogs_ = true;
}

bool TProgressForm::eventFilter(QObject* watched, QEvent* e) {
  // Installed on the application, the filter sees the events of every object, so the cheap type
  // test comes first.
  if (e->type() != QEvent::Show && e->type() != QEvent::Hide) return QWidget::eventFilter(watched, e);
  auto* window = qobject_cast<QWidget*>(watched);
  // Dialogs and messages only: the main window, modal as well, is what
  // this window stays up for.
  if (!window || window == this || !qobject_cast<QDialog*>(window) || !window->isModal())
    return QWidget::eventFilter(watched, e);
  // A window deleted while it was up is gone as well.
  std::erase_if(dialogs_, [](const QPointer<QWidget>& d) { return d.isNull(); });
  // A dialog is entered once even if it gets several Show events. With a second dialog opened over
  // a first, hiding the second leaves one entry, and only hiding the first as well sets
  // steppedAside_.
  const auto it = std::find(dialogs_.begin(), dialogs_.end(), window);
  if (e->type() == QEvent::Show && it == dialogs_.end()) {
    // A question or a password asked during the opening comes up where this
    // window stands, which stays on top: it steps aside until it is done.
    dialogs_.push_back(window);
    hide();
  } else if (e->type() == QEvent::Hide && it != dialogs_.end()) {
    // It comes back with the opening's next step, not after the message
    // that ends a failed one.
    dialogs_.erase(it);
    if (dialogs_.empty()) steppedAside_ = true;
  }
  return QWidget::eventFilter(watched, e);
}

void TProgressForm::SetProgress(int percent) {
  if (steppedAside_ && dialogs_.empty() && !closing_) {
    // The show resets the bar to one pixel, so it has to come before PaintProgress sets the real
    // width.
    steppedAside_ = false;
    ShowPainted();
  }
  PaintProgress(percent);
  QCoreApplication::processEvents();
}

void TProgressForm::PaintProgress(int percent) {
  // Whole pixels, rounded down: with the 292 pixel base, 50 gives 146 and 1 gives 2.
  ProgressLabel->resize(percent * BaseLabel->width() / 100, 1);
  ProgressLabel->repaint();
}

void TProgressForm::StartLogo() {
  animationFinished_ = false;
  DispLogoTimer->start();
}

void TProgressForm::RunLogoToEnd() {
  // A timer still waiting means the steps are not built yet; without this branch the loop below
  // would find nothing to run.
  if (DispLogoTimer->isActive()) {
    DispLogoTimer->stop();
    BuildAnimation();
  }
  LogoStepTimer->stop();
  while (nextStep_ < steps_.size()) steps_[nextStep_++].action();
  steps_.clear();
  nextStep_ = 0;
}

void TProgressForm::ShowLogoFrame(int frame) {
  logoFrame_ = frame;
  kv::Picture picture;
  picture.SetImage(LogoPicture(frame), kv::GraphicKind::Bitmap);
  yxPaintBox->SetPicture(picture);
}

void TProgressForm::BuildAnimation() {
  steps_.clear();
  nextStep_ = 0;
  const int t = yxPaintBox->y();
  const int left = backStart_.x();
  const int top = backStart_.y();
  const int w = logoSize_.width();
  const int h = logoSize_.height();
  steps_.push_back({0, [this, t] {
                      ShowLogoFrame(0);
                      yxPaintBox->move(yxPaintBox->x(), t + 1);
                      yxPaintBox->move(yxPaintBox->x(), t + 2);
                    }});
  // The background slides down and right while the logo runs its frames.
  for (int i = 1; i <= kLogoFrames; ++i)
    steps_.push_back({12, [=, this] {
                        // Multiplying before dividing keeps the rounding from adding up: across, i
                        // = 1 moves 127 / 30 = 4 pixels, i = 15 moves 63, and i = 30 exactly 127.
                        BackImage->move(left + w * i / kLogoFrames, top + i * h / kLogoFrames);
                        ShowLogoFrame(i - 1);
                      }});
  // An empty action, there for its 10 ms pause.
  steps_.push_back({10, [] {}});
  steps_.push_back({10, [this, t] { yxPaintBox->move(yxPaintBox->x(), t + 1); }});
  steps_.push_back({0, [this, t] { yxPaintBox->move(yxPaintBox->x(), t); }});
  // Eleven steps take the background from opaque to transparent in tenths.
  for (int k = 0; k <= 10; ++k)
    steps_.push_back({10, [this, k] { BackImage->SetAlpha(1.0f - 0.1f * static_cast<float>(k)); }});
  steps_.push_back({0, [this] {
                      // Set before the texts slide, so AnimationFinished can be true while
                      // AnimationRunning still is.
                      animationFinished_ = true;
                      for (TAALabel* label : {T1, T2, T3, T4}) {
                        // The offset is set before the show, so a text first appears at the start
                        // of its slide.
                        label->SetdY(20);
                        label->show();
                      }
                    }});
  // The four texts slide up into place.
  for (int offset = 19; offset >= 0; --offset)
    steps_.push_back({20, [this, offset] {
                        for (TAALabel* label : {T1, T2, T3, T4}) label->SetdY(offset);
                      }});
  steps_.push_back({0, [this] { VerLbl->show(); }});
}

void TProgressForm::RunNextStep() {
  // Reached one timeout after the last step; emptying the list is what turns AnimationRunning
  // false.
  if (nextStep_ >= steps_.size()) {
    steps_.clear();
    nextStep_ = 0;
    return;
  }
  // The reference points into steps_ and is read again after the action, so an action must not add
  // to or clear the list.
  const Step& step = steps_[nextStep_++];
  step.action();
  LogoStepTimer->start(step.delayMs);
}

void TProgressForm::StopAnimation() {
  // Both timers stop before the list is emptied, so no timeout starts it again. Pictures and texts
  // stay as the last step left them, and animationFinished_ keeps its value.
  DispLogoTimer->stop();
  LogoStepTimer->stop();
  steps_.clear();
  nextStep_ = 0;
}
