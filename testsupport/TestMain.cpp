// Shared main() of the GoogleTest runners. GUI runners use the offscreen
// platform (set by ctest) and the same fonts and locale rules as the program.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>

#if defined(MORVANE_TEST_APP_GUI) || defined(MORVANE_TEST_APP_WIDGETS)
#include "AppEnvironment.h"
#include "DisplayFonts.h"
#endif
#if defined(MORVANE_TEST_APP_GUI)
#include <QGuiApplication>
#elif defined(MORVANE_TEST_APP_WIDGETS)
#include <QApplication>
#endif

#ifdef MORVANE_LSAN_SUPPRESSIONS
// Leak-check options built into every runner, so that a runner started by
// hand checks as it does under ctest; an LSAN_OPTIONS of the environment
// still overrides them.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" MORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

// Undefined-behaviour reports name the place they come from.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  // Test runners are always headless, also when ctest lists their cases.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings written by a test land in a fresh folder of this run, never in
  // the user's own configuration.
  QTemporaryDir configHome;
  if (configHome.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
#if defined(MORVANE_TEST_APP_GUI) || defined(MORVANE_TEST_APP_WIDGETS)
  kv::PrepareProcessEnvironment();
#endif
#if defined(MORVANE_TEST_APP_GUI)
  QGuiApplication app(argc, argv);
#elif defined(MORVANE_TEST_APP_WIDGETS)
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
#endif
#if defined(MORVANE_TEST_APP_GUI) || defined(MORVANE_TEST_APP_WIDGETS)
  kv::ApplyHouseFonts();
#endif
  const int result = RUN_ALL_TESTS();
  // End as the programs end: the event loop is left with quit(), so what
  // lives until aboutToQuit (windows made on first use) is deleted, and the
  // leak check at exit sees only what was really lost.
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  app.exec();
  return result;
}
