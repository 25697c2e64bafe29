#pragma once

// TAboutBox: "Morvane Professional Edition のバージョン情報" - the program's
// name, edition and version, the maker's rights line, links to the maker's
// home page and the product page, and gauges of the memory and processor
// load, refreshed every 500 ms while the box is open. The processor gauge
// shows once the load counter has started; a reading below 0 is passed over.

#include <QLabel>
#include <functional>

#include "ModalDialog.h"

class QProgressBar;
class QTimer;
class TBitBtn2;

namespace kv {

// The machine probes of the box; an empty member uses the machine's own
// (StartCpuCounter, GetCpuUsage, kv::GetMemoryLoad).
struct AboutBoxProbes {
  std::function<bool()> startCpuCounter;
  std::function<int()> cpuUsage;
  std::function<int()> memoryLoad;
};

// Replaces the probes; returns the previous ones.
AboutBoxProbes SetAboutBoxProbes(AboutBoxProbes probes);

// A label showing a web address that opens it when clicked (blue,
// underlined, hand cursor, the address as its hint).
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(QWidget* parent = nullptr);
  void SetAddress(const QString& address);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kv

class TAboutBox : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  void FormCreate();
  void FormShow();
  void FormClose();
  void TimerTimer();
  void OKButtonClick();

  QTimer* Timer() const { return timer_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* verLbl_ = nullptr;
  QLabel* rightsLbl_ = nullptr;
  QLabel* memoryLbl_ = nullptr;
  QProgressBar* memoryProgressBar_ = nullptr;
  QLabel* cpuLbl_ = nullptr;
  QProgressBar* cpuProgressBar_ = nullptr;
  TBitBtn2* okButton_ = nullptr;
  QTimer* timer_ = nullptr;
};
