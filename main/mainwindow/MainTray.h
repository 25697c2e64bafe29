#pragma once

// Whether the desktop offers a notification area for the main window's
// tray icon. Desktops without one would leave a window hidden in the tray
// unreachable, so the window minimises normally there. Tests replace the
// probe; an empty function restores the desktop's answer.

#include <functional>

namespace kv {

bool TrayAvailable();
void SetTrayAvailableProbe(std::function<bool()> probe);

}  // namespace kv
