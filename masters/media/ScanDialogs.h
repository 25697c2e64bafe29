#pragma once

// The windows of a scan: the choice of the scanner, and the scan dialog
// of an enabled source ("スキャン").

#include <QDialog>
#include <QPointer>

#include <vector>

#include "ModalDialog.h"
#include "ScannerBackend.h"

class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class yxZTWAIN;

namespace kv {

// Lists the scanners (vendor, model, name) with `preselected` (a device
// name) or else the first one current. OK gives the chosen device.
class ScannerChoiceDialog : public ModalDialog {
  Q_OBJECT
 public:
  ScannerChoiceDialog(const std::vector<ScanDevice>& devices, const QString& preselected, QWidget* parent = nullptr);
  QString ChosenDevice() const;
  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_;
  std::vector<ScanDevice> devices_;
};

// The dialog of an enabled source, built from the device's standard options
// "mode", "resolution" and "source" where they exist. Closing it without
// scanning is the source's close request; it closes by itself when the
// source is disabled.
class ScanDialog : public QDialog {
  Q_OBJECT
 public:
  ScanDialog(yxZTWAIN* component, const std::vector<ScanOption>& options, const QString& mode, int resolution,
             const QString& source, QWidget* parent = nullptr);

  QComboBox* ModeBox() const { return modeBox_; }
  QComboBox* ResolutionBox() const { return resolutionBox_; }
  QSpinBox* ResolutionSpin() const { return resolutionSpin_; }
  QComboBox* SourceBox() const { return sourceBox_; }
  QPushButton* ScanButton() const { return scanButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QProgressBar* Progress() const { return progress_; }

  // The choices of the dialog, empty or 0 for a row it does not have.
  QString Mode() const;
  int Resolution() const;
  QString Source() const;
  bool ResolutionIsFixed() const { return resolutionFixed_; }

  void SetScanning(bool scanning);
  void SetProgress(int percent);  // below 0: unknown
  // Closes the dialog without a close request.
  void CloseQuietly();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QPointer<yxZTWAIN> component_;
  QComboBox* modeBox_ = nullptr;
  QComboBox* resolutionBox_ = nullptr;
  QSpinBox* resolutionSpin_ = nullptr;
  QComboBox* sourceBox_ = nullptr;
  QPushButton* scanButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool resolutionFixed_ = false;
  bool scanning_ = false;
  bool quiet_ = false;
};

}  // namespace kv
