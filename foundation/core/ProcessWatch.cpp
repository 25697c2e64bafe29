/*
 * Runs other programs through QProcess: one function holds its caller while events still get
 * processed, the other hands a started program over to a finished handler. They share no state.
 */
#include "ProcessWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <memory>

namespace kv {

bool WaitWhileRunning(QProcess& process, qint64 limitMs) {
  QElapsedTimer waited;
  waited.start();
  while (!process.waitForFinished(100)) {
    // waitForFinished also gives false for a process that is not running, so the state tells that
    // from a mere timeout.
    if (process.state() == QProcess::NotRunning) return true;
    // Checked only between waits: a limit of 250 ends at about 300 ms.
    if (limitMs >= 0 && waited.elapsed() >= limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

bool StartWatched(const QString& program, const QStringList& arguments, qint64 watchMs,
                  std::function<void()> refused) {
  if (program.isEmpty()) return false;
  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  // Only the start itself is waited for (the system's answer to it), no
  // event is processed meanwhile.
  if (!process->waitForStarted(-1)) return false;
  // From here the application object owns the process, until the handler below deletes it.
  QProcess* running = process.release();
  running->setParent(QCoreApplication::instance());
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(running, &QProcess::finished, running,
                   [running, started, watchMs, refused = std::move(refused)](int code, QProcess::ExitStatus status) {
                     const bool failed = status != QProcess::NormalExit || code != 0;
                     if (failed && refused && started->elapsed() <= watchMs) refused();
                     // Deferred because the process is still emitting finished.
                     running->deleteLater();
                   });
  return true;
}

}  // namespace kv
