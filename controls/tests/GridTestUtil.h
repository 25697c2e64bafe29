#pragma once

// Input helpers for the grid tests: keys and mouse events delivered the way
// the platform delivers them (keys to the focused widget, mouse events to the
// viewport in its own coordinates).

#include "XyxGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <map>
#include <utility>

#include "PixelTest.h"

namespace gridtest {

inline void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
}

// Types one character: its key code and its text.
inline void Type(QWidget* target, QChar ch, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const int key = ch.isLetter() && ch.unicode() < 0x80 ? ch.toUpper().unicode() : ch.unicode();
  Key(target, key, mods, QString(ch));
}

// The widget that receives keys typed on the grid now: the editor while it
// is shown, otherwise the grid.
inline QWidget* KeyTarget(XyxGrid& grid) {
  if (grid.InplaceEditor() && grid.InplaceEditor()->isVisible()) return grid.InplaceEditor();
  return &grid;
}

inline void Mouse(QWidget* viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, buttons, mods);
  QApplication::sendEvent(viewport, &e);
}

inline void Click(StringGridBase& grid, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
  Mouse(grid.viewport(), QEvent::MouseButtonPress, pos, button, mods);
  Mouse(grid.viewport(), QEvent::MouseButtonRelease, pos, button, mods);
}

// The centre of a visible cell, in viewport coordinates.
inline QPoint CellCentre(const StringGridBase& grid, int col, int row) {
  const TRect r = grid.CellRect(col, row);
  return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

inline bool Wheel(QWidget* viewport, int deltaY) {
  const QPointF pos(5, 5);
  QWheelEvent e(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, deltaY), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &e);
  return e.isAccepted();
}

// The text each cell drew in one rendering of the grid, by (column, row).
inline std::map<std::pair<int, int>, QString> DrawnTexts(XyxGrid& grid) {
  std::map<std::pair<int, int>, QString> drawn;
  grid.SetOnTextDrawn([&drawn](int col, int row, const QString& text, double) { drawn[{col, row}] = text; });
  kv::test::Render(grid);
  grid.SetOnTextDrawn(nullptr);
  return drawn;
}

}  // namespace gridtest
