/*
 * Builds the two windows of a scan. The chooser keeps its own copy of the device list and maps the
 * selected row back to a device name. The scan dialog does not scan itself: its buttons call the
 * component, while SetScanning(), SetProgress() and CloseQuietly() let outside code drive its
 * state. As long as the component lives and quiet_ is not set, an attempt to close the dialog
 * first goes to the component as a request.
 */
#include "ScanDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ModalResult.h"
#include "yxZTWAIN.h"

namespace kv {

// Rows are added in the order of devices_, which ChosenDevice() relies on, so the list must not be
// sorted. Without a match row 0 is current; if a name occurs twice, the last match wins.
ScannerChoiceDialog::ScannerChoiceDialog(const std::vector<ScanDevice>& devices, const QString& preselected,
                                         QWidget* parent)
    : ModalDialog(parent), list_(new QListWidget(this)), devices_(devices) {
  setObjectName(QStringLiteral("ScannerChoiceDialog"));
  setWindowTitle(QStringLiteral("スキャン"));
  int current = 0;
  for (size_t i = 0; i < devices_.size(); ++i) {
    const ScanDevice& d = devices_[i];
    // The three-argument arg() replaces the markers in one pass, so a "%2" inside a vendor name
    // stays as text.
    list_->addItem(QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name));
    if (d.name == preselected) current = static_cast<int>(i);
  }
  list_->setCurrentRow(current);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &ModalDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ModalDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &ModalDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

QString ScannerChoiceDialog::ChosenDevice() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(devices_.size()) ? devices_[static_cast<size_t>(row)].name : QString();
}

namespace {

// Inactive or read-only options count as missing, so they get no row. The pointer refers into
// `options` and is valid only as long as that vector is unchanged.
const ScanOption* FindOption(const std::vector<ScanOption>& options, const char* name) {
  for (const ScanOption& o : options)
    if (o.name == QLatin1String(name) && o.active && o.settable) return &o;
  return nullptr;
}

QComboBox* StringBox(const ScanOption& o, const QString& current, const char* objectName, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(objectName));
  box->addItems(o.strings);
  // indexOf() gives -1 for a value the device does not list; max() turns that into the first
  // entry.
  box->setCurrentIndex(std::max<int>(0, o.strings.indexOf(current)));
  return box;
}

}  // namespace

ScanDialog::ScanDialog(yxZTWAIN* component, const std::vector<ScanOption>& options, const QString& mode,
                       int resolution, const QString& source, QWidget* parent)
    : QDialog(parent), component_(component) {
  setObjectName(QStringLiteral("ScanDialog"));
  setWindowTitle(QStringLiteral("スキャン"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout;
  if (const ScanOption* o = FindOption(options, "mode"); o && o->constraint == ScanConstraint::StringList) {
    modeBox_ = StringBox(*o, mode, "ModeBox", this);
    form->addRow(QStringLiteral("モード"), modeBox_);
  }
  if (const ScanOption* o = FindOption(options, "resolution");
      o && (o->type == ScanValueType::Int || o->type == ScanValueType::Fixed)) {
    resolutionFixed_ = o->type == ScanValueType::Fixed;
    // Fixed values are 16.16, so the shift leaves whole units: 19660800 >> 16 is 300. A fraction
    // is dropped. Integer options are not shifted.
    const int shift = resolutionFixed_ ? 16 : 0;
    const int now = resolution >> shift;
    if (o->constraint == ScanConstraint::WordList) {
      resolutionBox_ = new QComboBox(this);
      resolutionBox_->setObjectName(QStringLiteral("ResolutionBox"));
      for (int w : o->words) resolutionBox_->addItem(QString::number(w >> shift), w >> shift);
      resolutionBox_->setCurrentIndex(std::max(0, resolutionBox_->findData(now)));
      form->addRow(QStringLiteral("解像度"), resolutionBox_);
    } else {
      resolutionSpin_ = new QSpinBox(this);
      resolutionSpin_->setObjectName(QStringLiteral("ResolutionSpin"));
      if (o->constraint == ScanConstraint::Range) {
        // The range is set before setValue(), which clamps to it; the spin box's default maximum
        // of 99 would cut 300 down.
        resolutionSpin_->setRange(std::max(1, o->rangeMin >> shift), o->rangeMax >> shift);
        if ((o->rangeQuant >> shift) > 1) resolutionSpin_->setSingleStep(o->rangeQuant >> shift);
      } else {
        resolutionSpin_->setRange(1, 100000);
      }
      resolutionSpin_->setValue(now);
      form->addRow(QStringLiteral("解像度"), resolutionSpin_);
    }
  }
  if (const ScanOption* o = FindOption(options, "source"); o && o->constraint == ScanConstraint::StringList) {
    sourceBox_ = StringBox(*o, source, "SourceBox", this);
    form->addRow(QStringLiteral("原稿"), sourceBox_);
  }
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("Progress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  scanButton_ = new QPushButton(QStringLiteral("スキャン"), this);
  scanButton_->setObjectName(QStringLiteral("ScanButton"));
  cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(scanButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(progress_);
  layout->addLayout(buttons);
  connect(scanButton_, &QPushButton::clicked, this, [this] {
    if (component_) component_->StartScan();
  });
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    if (component_) component_->CloseRequested();
  });
}

QString ScanDialog::Mode() const { return modeBox_ ? modeBox_->currentText() : QString(); }

// Whole units for both kinds of option; when ResolutionIsFixed() is true, the 16.16 word is this
// value shifted left by 16.
int ScanDialog::Resolution() const {
  if (resolutionBox_) return resolutionBox_->currentData().toInt();
  if (resolutionSpin_) return resolutionSpin_->value();
  return 0;
}

QString ScanDialog::Source() const { return sourceBox_ ? sourceBox_->currentText() : QString(); }

// The cancel button is left enabled so that a running scan can be stopped. Rows the dialog does
// not have are null and skipped.
void ScanDialog::SetScanning(bool scanning) {
  scanning_ = scanning;
  scanButton_->setEnabled(!scanning);
  for (QWidget* w : {static_cast<QWidget*>(modeBox_), static_cast<QWidget*>(resolutionBox_),
                     static_cast<QWidget*>(resolutionSpin_), static_cast<QWidget*>(sourceBox_)})
    if (w) w->setEnabled(!scanning);
}

void ScanDialog::SetProgress(int percent) {
  if (percent < 0) {
    // A 0..0 range shows a busy bar; the normal range must be back before setValue() can show a
    // percentage.
    progress_->setRange(0, 0);
  } else {
    progress_->setRange(0, 100);
    progress_->setValue(percent);
  }
}

void ScanDialog::CloseQuietly() {
  // Set before close(), since closeEvent() and reject() both read it, and QDialog's closeEvent()
  // calls reject() on a visible dialog.
  quiet_ = true;
  close();
}

void ScanDialog::closeEvent(QCloseEvent* event) {
  if (!quiet_ && component_) {
    // The user closed the dialog: a running scan is cancelled, an idle
    // source asks to be closed.
    component_->CloseRequested();
    // The request may have destroyed the component; the QPointer is then null, so it is tested
    // again. While the source is still enabled the window stays open.
    if (component_ && component_->IsSourceEnabled()) {
      event->ignore();
      return;
    }
  }
  QDialog::closeEvent(event);
}

// Escape comes here as well. With a live component this only sends the request and closes nothing
// itself; without one the dialog closes directly.
void ScanDialog::reject() {
  if (!quiet_ && component_) {
    component_->CloseRequested();
    return;
  }
  QDialog::reject();
}

}  // namespace kv
