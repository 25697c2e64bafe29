/*
 * Tells whether a tray icon can be shown, by a replaceable function if one is set, else by asking
 * Qt.
 */
#include "MainTray.h"

#include <QSystemTrayIcon>

namespace {

std::function<bool()>& Probe() {
  static std::function<bool()> probe;
  return probe;
}

}  // namespace

bool kv::TrayAvailable() {
  if (const auto& probe = Probe()) return probe();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void kv::SetTrayAvailableProbe(std::function<bool()> probe) { Probe() = std::move(probe); }
