#pragma once

// The base every dialog of the program is built on. Escape, the title bar's
// close button and reject() end a dialog with Cancel (2), where a plain
// QDialog would give 0; accept() ends it with OK (1).

#include <QDialog>

#include "ModalResult.h"

namespace kv {

class ModalDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ModalDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  // Ends the modal loop with the given result (a ModalResult or any other
  // value, which reaches the opener unchanged).
  void SetModalResult(int result);

  void accept() override;
  void reject() override;
};

}  // namespace kv
