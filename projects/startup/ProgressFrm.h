#pragma once

// TProgressForm: the small frameless window shown while a project is being
// loaded: a background picture that slides and fades away, an animated logo,
// four texts that slide into place, the version and a one-pixel progress bar.
//
// The animation runs on the user-interface thread as a chain of timer steps
// (DispLogoTimer 100 ms after StartLogo, then LogoStepTimer); closing the
// window stops it. Tests drive it with RunLogoToEnd instead of waiting.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTimer;
class TAALabel;
class TyxPaintBox;

class TProgressForm : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* parent = nullptr);
  ~TProgressForm() override;

  TyxPaintBox* BackImage = nullptr;
  TyxPaintBox* yxPaintBox = nullptr;  // the small logo
  TAALabel* T1 = nullptr;
  TAALabel* T2 = nullptr;
  TAALabel* T3 = nullptr;
  TAALabel* T4 = nullptr;
  QLabel* VerLbl = nullptr;
  QLabel* BaseLabel = nullptr;
  QLabel* ProgressLabel = nullptr;
  QTimer* DispLogoTimer = nullptr;
  QTimer* LogoStepTimer = nullptr;

  // Shows the window and paints it before returning: the opening works
  // without returning to the event loop, so a window the window system
  // exposes only some event rounds after the show would stay unpainted.
  // Waits at most kExposeWaitMs for the exposure.
  void ShowPainted();
  static constexpr int kExposeWaitMs = 1000;

  // From now on, while a modal dialog (a question, the password) is up,
  // this window, which stays on top, is hidden; it comes back with the next
  // SetProgress after the last of them has gone.
  void StepAsideForDialogs();

  // Width of the bar = percent x BaseLabel's width / 100; repaints at once.
  void SetProgress(int percent);
  // The same for a step that holds a write open: the bar is painted, and no
  // event is processed (no timer, no input), so nothing else reads or
  // writes the project meanwhile.
  void PaintProgress(int percent);
  // Starts the logo animation 100 ms from now.
  void StartLogo();
  // Runs the rest of the animation at once (tests, and a window that is
  // about to close).
  void RunLogoToEnd();
  bool AnimationFinished() const { return animationFinished_; }
  bool AnimationRunning() const { return !steps_.empty(); }
  // Frame of the logo animation shown now, 0 to 29.
  int LogoFrame() const { return logoFrame_; }

  static constexpr int kLogoFrames = 30;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Step {
    int delayMs;  // wait after the action
    std::function<void()> action;
  };
  void BuildAnimation();
  void RunNextStep();
  void ShowLogoFrame(int frame);
  void StopAnimation();

  std::vector<Step> steps_;
  std::size_t nextStep_ = 0;
  int logoFrame_ = 0;
  bool animationFinished_ = false;
  bool closing_ = false;
  bool watchingDialogs_ = false;
  bool steppedAside_ = false;
  // The modal windows up now that this window stepped aside for.
  std::vector<QPointer<QWidget>> dialogs_;
  QPoint backStart_;
  QSize logoSize_;
};

// The progress window of the opening in progress; null when none.
extern TProgressForm* ProgressForm;
