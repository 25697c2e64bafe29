#pragma once

// Opening a project for the main window: the database, the project
// settings, the password gate and, under the progress window, every table
// the main window needs. Then RunMainForm shows the main window modally and
// closes the database when it has closed.
//
// Windows of higher libraries take part through kv::ProjectOpenHooks; a
// missing hook is passed over.

#include <QString>

#include <functional>

struct ProjectOpenContext;

// The whole opening; true when the main window may be shown. The caller
// has put the project in use. After a successful opening the progress
// window stays on the screen until the main window (MainWindowWidget) has
// painted itself, or until RunMainForm ends.
bool OpenProject(ProjectOpenContext& context);
// Opens "<Dir>/kvpro.mdb" of the context's project and makes that project
// current (CurrentProject, the project in use). Shows the failure itself.
bool OpenProjectDatabaseFile(ProjectOpenContext& context);
// Ends an opening that failed once the progress window was up: the window
// goes, the database is closed and the failure is shown with `step`.
bool StartupFailed(ProjectOpenContext& context, const QString& step);
// Shows the main window modally, then closes the progress window if it is
// still up, frees the postcode list and closes the database. True.
bool RunMainForm();
// The password gate: true when the project has no password or the right
// one was entered; false when the entry was cancelled or the user table
// cannot be read.
bool ProjectLogin();

namespace kv {

// What other libraries add to the opening. Each library fills its own
// fields at start-up (kv::ProjectOpenHooksFor().X = ...).
struct ProjectOpenHooks {
  // Creates a new postcode list and fills it; the previous one is freed.
  std::function<void()> LoadPostcodeList;
  // Frees the postcode list after the main window has closed.
  std::function<void()> FreePostcodeList;
  // The receiving panel refills its storage-place list.
  std::function<void()> RefreshStockPlaces;
  // The last item number and the goods-master header sort of CurrentProject.
  std::function<void()> LoadLastGoodsTurn;
  std::function<void()> LoadGoodsMasterSort;
  // Shows the main window modally and returns when it has closed.
  std::function<void()> RunMainWindow;
};
ProjectOpenHooks& ProjectOpenHooksFor();

// A cache that is filled on demand and must not outlive the project it was
// read from; every opening empties it first.
void AddProjectCacheReset(std::function<void()> reset);

// Whether a main window can be shown: a registered runner or a registered
// main window (kv::MainWindowHooks).
bool MainWindowAvailable();

// The main window's orderly close marks the run as ended (INI_ERROR_END 0)
// and keeps CurrentProject; for the main window's close handler.
void EndRunNormally();

}  // namespace kv
