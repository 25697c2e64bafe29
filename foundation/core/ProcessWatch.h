#pragma once

// Starting another program and watching it for a while, the application
// still processing its events.

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace kv {

// Waits until the started process ends or `limitMs` (-1: no limit) has
// passed, letting the application process its events every 100 ms. True
// when it has ended.
bool WaitWhileRunning(QProcess& process, qint64 limitMs);

// Starts `program` with `arguments` and returns at once: false when it
// cannot be started at all. A program that ends within `watchMs` otherwise
// than normally with exit code 0 has refused: `refused` is called then,
// later, from the event loop. One still running after `watchMs` counts as
// started and is left to run; its process object goes when it ends.
bool StartWatched(const QString& program, const QStringList& arguments, qint64 watchMs,
                  std::function<void()> refused);

}  // namespace kv
