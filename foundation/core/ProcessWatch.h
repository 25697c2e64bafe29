#pragma once

// Starting another program and watching it for a while, the application
// still processing its events.

#include <QString>
#include <QStringList>

class QProcess;

namespace kv {

// Waits until the started process ends or `limitMs` (-1: no limit) has
// passed, letting the application process its events every 100 ms. True
// when it has ended.
bool WaitWhileRunning(QProcess& process, qint64 limitMs);

// Starts `program` with `arguments` and watches it for up to `watchMs`: a
// program that ends in that time has started only when it ended normally
// with exit code 0; one still running then counts as started and is left to
// run (its process object goes when it ends). False when it cannot be
// started at all.
bool StartAndWatch(const QString& program, const QStringList& arguments, qint64 watchMs);

}  // namespace kv
