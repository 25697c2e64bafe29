/*
 * Carries windows between their stored bounds and the screens present now, and turns a dock
 * preview into screen coordinates. Restoring reads the record kept under the object name, places
 * it against the monitor union and the primary work area, fits the result into one screen, and
 * only then moves and resizes. Saving pairs pos(), which includes the frame, with size(), which
 * does not; restoring applies the same pair, so both sides must change together.
 */
#include "FormPosition.h"

#include "DisplayFonts.h"
#include "SystemProbes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv {

QRect MonitorUnion() {
  yxMultiDisplay display;
  display.Refresh();
  QRect all;
  for (int i = 0; i < display.GetCount(); ++i) {
    QRect monitor;
    // A monitor that gives no rectangle is skipped; with none at all the union stays a null QRect.
    if (display.GetMonitorRect(i, monitor)) all = all.united(monitor);
  }
  return all;
}

QRect PrimaryWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QRect FitIntoScreen(const QRect& bounds, const QWidget* window) {
  const QScreen* screen = QGuiApplication::screenAt(bounds.center());
  if (!screen && window) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return bounds;
  return FitIntoWorkArea(bounds, window ? window->minimumSize() : QSize(), screen->availableGeometry());
}

}  // namespace kv

bool RestoreFormPosition(QWidget* window, bool keepSize) {
  if (!window) return true;
  const kv::StoredFormPosition stored = kv::ReadFormPosition(window->objectName());
  const QRect placed = kv::FitIntoScreen(
      kv::PlaceForm(stored, window->size(), kv::MonitorUnion(), kv::PrimaryWorkArea(), keepSize), window);
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) window->move(placed.topLeft());
  if (placed.size() != window->size()) window->resize(placed.size());
  return true;
}

bool SaveFormPosition(QWidget* window, bool positionOnly) {
  if (!window) return true;
  return kv::WriteFormPosition(window->objectName(), QRect(window->pos(), window->size()), positionOnly);
}

kv::DockAlign GetDockDropZone(QWidget* site, const QPoint& point, QRect& rect) {
  QRect preview;
  const kv::DockAlign align = kv::DockDropZone(site ? site->size() : QSize(), point, &preview);
  QPoint a = preview.topLeft();
  // QRect::right() is one less than left plus width, so the far corner is computed: left 10 and
  // width 100 give 110, not 109.
  QPoint b(preview.left() + preview.width(), preview.top() + preview.height());
  if (site) {
    a = site->mapToGlobal(a);
    b = site->mapToGlobal(b);
  }
  rect = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
  return align;
}
