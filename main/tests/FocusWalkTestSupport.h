#pragma once

// The keyboard walk of a window as a user sees it: where Tab (or another
// key) takes the focus, and whether one control stands before another in
// reading order (row by row, left to right).
//
// Header only: every test file of the runner may include it.

#include <QApplication>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kvtest {

// The focused controls from `from` on, pressing `key` steps − 1 times.
inline std::vector<QWidget*> FocusWalk(QWidget* from, Qt::Key key, Qt::KeyboardModifiers mods, std::size_t steps) {
  std::vector<QWidget*> seen{from};
  from->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 1; i < steps; ++i) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
    seen.push_back(QApplication::focusWidget());
  }
  return seen;
}

// Whether `b` comes after `a` reading `frame` row by row, left to right:
// on the same row (their middles apart by less than half the lower one's
// height) further right, else lower.
inline bool StandsAfter(const QWidget* frame, const QWidget* a, const QWidget* b) {
  const QRect ra(a->mapTo(frame, QPoint(0, 0)), a->size());
  const QRect rb(b->mapTo(frame, QPoint(0, 0)), b->size());
  const bool sameRow = std::abs(ra.center().y() - rb.center().y()) < std::min(ra.height(), rb.height()) / 2;
  return sameRow ? rb.left() > ra.right() : rb.top() > ra.top();
}

}  // namespace kvtest
