#pragma once

// TButtonEx: a push button that, while it has an OnKeyDown handler, takes
// Tab, Enter, Escape and the arrow keys itself: they reach the handler
// instead of moving the focus or clicking the window's Default or Cancel
// button. Without a handler it is a plain push button.

#include "ButtonEvents.h"

#include <QPushButton>

class TButtonEx : public QPushButton {
  Q_OBJECT
 public:
  explicit TButtonEx(QWidget* parent = nullptr);

  const kv::KeyEvent& GetOnKeyDown() const { return onKeyDown_; }
  void SetOnKeyDown(kv::KeyEvent handler) { onKeyDown_ = std::move(handler); }

  // Whether the button takes the key itself.
  bool WantsKey(int key) const;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  kv::KeyEvent onKeyDown_;
};
