/*
 * Captures windows from a 5 ms timer. CaptureModal puts an expectation on waiting_ and runs code
 * that blocks in a window's own event loop; Poll, fired inside that loop, finds the window, and
 * Handle prepares, captures and closes it, so the blocked call returns. Nested openings rest on
 * two stacks, waiting_ and handling_: a poll inside a poll tries the newest expectation first and
 * passes over windows already in hand. Capture gathers pictures, class names and layout findings,
 * which the accessors hand out after the walk.
 */
#include "Gallery.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kvtest {

void CloseWindow(QWidget* window) {
  if (!window->isVisible()) return;
  if (auto* dialog = qobject_cast<QDialog*>(window))
    dialog->reject();
  else
    window->hide();
}

Gallery::Gallery(QString folder) : folder_(std::move(folder)) {
  // Only this run's pictures: none of a window since renamed or removed.
  QDir(folder_).removeRecursively();
  QDir().mkpath(folder_);
  timer_ = new QTimer;
  timer_->setInterval(5);
  QObject::connect(timer_, &QTimer::timeout, [this] { Poll(); });
  timer_->start();
}

Gallery::~Gallery() { delete timer_; }

void Gallery::Settle() {
  // Several passes, because handling one event can post others, such as a layout request that
  // leads to a resize and a repaint.
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

void Gallery::Capture(QWidget* window, const QString& name, const QStringList& emptyByDesign) {
  window->ensurePolished();
  Settle();
  if (window->size().isEmpty()) {
    unexpected_ << name + QStringLiteral(": the window has no size");
    return;
  }
  QImage image(window->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  image.save(QDir(folder_).filePath(name + QStringLiteral(".png")));
  captured_ << name;
  // Windows that live inside this one (docked panels) are shown with it.
  classes_.insert(QString::fromLatin1(window->metaObject()->className()));
  for (const QWidget* inside : window->findChildren<QWidget*>())
    if (inside->isVisible()) classes_.insert(QString::fromLatin1(inside->metaObject()->className()));
  for (LayoutFinding& f : CheckLayout(window, name, emptyByDesign)) findings_.push_back(std::move(f));
  if (window->isWindow())
    for (LayoutFinding& f : CheckFitsScreen(window, name)) findings_.push_back(std::move(f));
  if (onCapture_) onCapture_(window, name);
}

bool Gallery::CaptureModal(const QString& name, const QString& expected, const std::function<void()>& open,
                           const std::function<void(QWidget*)>& prepare) {
  Expectation e{name, expected, prepare};
  // The stack holds a pointer to this local, through which Handle sets `seen`, so it has to come
  // out again before the function returns.
  waiting_.push_back(&e);
  // current_ names a window nobody expected after the step that was running. An inner CaptureModal
  // puts the outer step's name back when it is done.
  const QString before = current_;
  current_ = name;
  open();
  current_ = before;
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &e), waiting_.end());
  return e.seen;
}

bool Gallery::Answers(const Expectation& e, const QWidget* window) {
  return !e.seen && (e.expected == window->objectName() ||
                     e.expected == QString::fromLatin1(window->metaObject()->className()));
}

void Gallery::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) {
    // A window shown by its own event loop without being modal.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || std::find(handling_.begin(), handling_.end(), top) != handling_.end()) continue;
      for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (Answers(**it, top)) return Handle(top, *it);
    }
    return;
  }
  // Handle runs events while it works on a window, so without this check its inner timer would
  // start on the same window again.
  if (std::find(handling_.begin(), handling_.end(), modal) != handling_.end()) return;
  // The innermost waiting expectation the window answers.
  Expectation* match = nullptr;
  for (auto it = waiting_.rbegin(); it != waiting_.rend() && !match; ++it)
    if (Answers(**it, modal)) match = *it;
  Handle(modal, match);
}

void Gallery::Handle(QWidget* window, Expectation* expectation) {
  handling_.push_back(window);
  // The poll that called this is busy until it returns (a timer does not
  // fire inside its own slot): windows that `prepare` opens modally are
  // found by a poll of their own.
  QTimer inner;
  inner.setInterval(5);
  QObject::connect(&inner, &QTimer::timeout, [this] { Poll(); });
  inner.start();
  Settle();
  if (expectation) {
    // Set before `prepare` runs, so that a second window of the same class opened from there is
    // not matched to this expectation. It also stays true when `prepare` closes the window and no
    // picture is taken here.
    expectation->seen = true;
    if (expectation->prepare) expectation->prepare(window);
    if (window->isVisible()) Capture(window, expectation->name);
  } else {
    const QString name = (current_.isEmpty() ? QStringLiteral("start") : current_) + QStringLiteral("-unexpected-") +
                         window->objectName();
    Capture(window, name);
    QString text = window->windowTitle();
    if (auto* area = window->findChild<QPlainTextEdit*>()) text += QStringLiteral(" ") + area->toPlainText();
    unexpected_ << name + QStringLiteral(": ") + text;
  }
  CloseWindow(window);
  handling_.erase(std::remove(handling_.begin(), handling_.end(), window), handling_.end());
}

}  // namespace kvtest
