#pragma once

// Start-up of the main program: one running copy per machine, the check of
// the database engine, the program's long-lived windows in their fixed
// order, and the event loop with the display of escaping errors.

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

// The lock file of the running copy: "MorvaneProfessional.lock" in the
// machine-wide lock folder (/run/lock, else /var/lock, else the temporary
// folder).
QString SingleInstanceLockPath();

// Takes the lock on `path` for the rest of the process (the descriptor is
// kept open and never closed, the system drops the lock at exit). An
// existing lock file is opened without creating it; a missing one is
// created exclusively (mode 0644). False when another process holds the
// lock or the file cannot be opened.
bool AcquireSingleInstance(const QString& path);
// Gives the lock taken by AcquireSingleInstance back (tests).
void ReleaseSingleInstance();

// The engine check of the start: InitDatabaseEngine, then
// ReleaseDatabaseEngine at once. Replaceable for tests; an empty function
// restores it. Returns the previous one.
using EngineCheck = std::function<bool()>;
EngineCheck SetEngineCheck(EngineCheck check);

// The long-lived windows, by class name, in the order they are created.
// The launcher comes first, so it is the application's main window. A
// window whose library has not registered its factory is passed over.
const std::vector<QString>& LongLivedWindowOrder();
using WindowFactory = std::function<std::unique_ptr<QWidget>()>;
void RegisterLongLivedWindow(const QString& className, WindowFactory factory);
// Creates them in order; the first is the launcher.
std::vector<std::unique_ptr<QWidget>> CreateLongLivedWindows();

// Everything after the application object exists: the engine check (on
// failure only its error is shown), the windows, the launcher shown, the
// event loop until the launcher closes. Errors escaping the loop are shown.
// Returns 0 in every case.
int RunStavrok(QApplication& app);

// Shows an error that escaped an event handler or the loop: its message, or
// an empty text for an object that is no standard exception.
void ShowEscapedError(const char* what);

// The application object of the main program: errors that escape an event
// handler are shown and the program goes on.
class StavrokApplication : public QApplication {
 public:
  StavrokApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kv
