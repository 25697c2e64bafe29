#pragma once

// Window positions of the windows other than the main window (see
// WindowLayout.h for the stored values and the placement rule), and the dock
// drop rule over a dock site.

#include "ProjectSettings.h"
#include "WindowLayout.h"

#include <QPoint>
#include <QRect>

class QWidget;

// Places the window from its stored position, by its object name: centred on
// the primary monitor's work area when never saved; an axis outside every
// monitor is centred; unless keepSize the stored size is set; then the
// bounds are fitted into the screen's working area (kv::FitIntoScreen).
// Where the window system lets no window place itself (Wayland), only the
// size is restored. True; a settings file that cannot be read raises
// SettingsError.
bool RestoreFormPosition(QWidget* window, bool keepSize);

// Stores the window's position and, unless positionOnly, its size. True;
// false while no project is in use for a window other than the launcher; a
// settings file that cannot be written raises SettingsError.
bool SaveFormPosition(QWidget* window, bool positionOnly);

// The alignment at which a window dropped at point (client coordinates of
// site) docks; rect receives the preview rectangle in screen coordinates.
kv::DockAlign GetDockDropZone(QWidget* site, const QPoint& point, QRect& rect);

namespace kv {

// The union of the rectangles of all monitors.
QRect MonitorUnion();
// The primary monitor's work area.
QRect PrimaryWorkArea();
// A window's kept bounds (left and top of its frame, its size) fitted into
// the working area of the screen that holds their centre (else the window's
// own screen, else the primary one): kv::FitIntoWorkArea with the window's
// minimum size. Every window that restores kept bounds places itself so.
QRect FitIntoScreen(const QRect& bounds, const QWidget* window);

}  // namespace kv
