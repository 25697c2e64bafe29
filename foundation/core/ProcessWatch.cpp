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
    if (process.state() == QProcess::NotRunning) return true;
    if (limitMs >= 0 && waited.elapsed() >= limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

bool StartAndWatch(const QString& program, const QStringList& arguments, qint64 watchMs) {
  if (program.isEmpty()) return false;
  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  if (!process->waitForStarted(-1)) return false;
  if (!WaitWhileRunning(*process, watchMs)) {
    // Still running: it goes when it has ended.
    QProcess* running = process.release();
    running->setParent(QCoreApplication::instance());
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    return true;
  }
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

}  // namespace kv
