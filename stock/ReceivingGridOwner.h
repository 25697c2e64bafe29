#pragma once

// The receiving window as the in/out grid it owns sees it. The window
// (main library) implements this beside its form class; an in/out list
// whose owner implements it offers the movement popups on a right click on
// the line the press chose.

#include <QString>

class QAction;
class QMenu;

namespace kv {

class ReceivingGridOwner {
 public:
  virtual ~ReceivingGridOwner() = default;

  // The window's panel mode: 0 receiving, 1 stock reference, 2 to 4 the
  // others.
  virtual int ReceivingPanelMode() const = 0;
  // The window's popup menu or menu item of that object name; null when it
  // has none.
  virtual QMenu* MovementMenu(const QString& name) = 0;
  virtual QAction* MovementMenuItem(const QString& name) = 0;
};

}  // namespace kv
