#pragma once

// The gallery: captures windows as a user sees them. Each capture writes
// "<name>.png" into the gallery folder and runs the layout check over the
// window; modal windows are captured from inside their own event loop and
// then closed, so the code that opened them goes on as after a Cancel.
//
// A modal window that nobody waits for (a message the script did not
// expect) is captured as well, closed, and reported as unexpected.

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

#include "LayoutCheck.h"

class QTimer;
class QWidget;

namespace kvtest {

class Gallery {
 public:
  explicit Gallery(QString folder);
  ~Gallery();
  Gallery(const Gallery&) = delete;
  Gallery& operator=(const Gallery&) = delete;

  // Lets pending events and layouts run.
  static void Settle();

  // Captures a window that is shown; `emptyByDesign` names the lists its
  // state leaves empty (CheckLayout).
  void Capture(QWidget* window, const QString& name, const QStringList& emptyByDesign = {});

  // Runs `open`, which shows a modal window whose object name or class name
  // is `expected` and returns when that window has closed. Once the window
  // is up, `prepare` runs on it (it may capture further windows, modal ones
  // too), then it is
  // captured as `name` and closed: a dialog is rejected, any other window
  // hidden, unless `prepare` closed it. False when the window never came up.
  bool CaptureModal(const QString& name, const QString& expected, const std::function<void()>& open,
                    const std::function<void(QWidget*)>& prepare = {});

  // Runs on every window captured, after its picture is taken: a further
  // check of what the window shows.
  void SetOnCapture(std::function<void(QWidget* window, const QString& name)> check) {
    onCapture_ = std::move(check);
  }

  const std::vector<LayoutFinding>& Findings() const { return findings_; }
  const QStringList& Captured() const { return captured_; }
  // The class names of the windows captured.
  const std::set<QString>& CapturedClasses() const { return classes_; }
  // Modal windows that came up without being expected: "<while> <object name>: <text>".
  const QStringList& Unexpected() const { return unexpected_; }

 private:
  struct Expectation {
    QString name;
    QString expected;
    std::function<void(QWidget*)> prepare;
    bool seen = false;
  };
  static bool Answers(const Expectation& e, const QWidget* window);
  void Poll();
  void Handle(QWidget* window, Expectation* expectation);

  QString folder_;
  QTimer* timer_ = nullptr;
  std::vector<Expectation*> waiting_;
  std::vector<QWidget*> handling_;
  std::vector<LayoutFinding> findings_;
  QStringList captured_;
  std::set<QString> classes_;
  QStringList unexpected_;
  QString current_;
  std::function<void(QWidget*, const QString&)> onCapture_;
};

// Closes a window captured by the gallery: a dialog is rejected, another
// window hidden.
void CloseWindow(QWidget* window);

}  // namespace kvtest
