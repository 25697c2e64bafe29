// A second running copy for the movement tests: opens a project through the
// data library (no window, no Qt GUI) and runs one movement operation (see
// MovementHelperOps.h) again and again, each time one movement. With a kill
// point the process dies (SIGKILL, no clean-up at all) right after that many
// statement events, as a power cut or a killed program would leave the file.
//
//   movement_helper <settings file> <project folder> <symbol> <item number> <count>
//                   [kill after event] [operation]
//
// The kill point 0 means none; the operation defaults to "ship". Prints
// "events <n>" (the statement events of the operations) and "busy <n>"
// (runs that had to wait for the other copy and were tried again), exits 0
// when every run was written, 1 otherwise, 2 on a bad command line.

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include "AppEnvironment.h"
#include "MovementHelperOps.h"
#include "MovementData.h"
#include "SettingsStore.h"
#include "yxDAODataBase.h"

#ifdef MORVANE_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() {
  return "suppressions=" MORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

namespace kvtest {
namespace {
std::map<QString, HelperOperation>& Operations() {
  static std::map<QString, HelperOperation> operations;
  return operations;
}
}  // namespace

HelperOperationRegistration::HelperOperationRegistration(const char* name, HelperOperation operation) {
  Operations()[QString::fromUtf8(name)] = operation;
}

HelperOperation FindHelperOperation(const QString& name) {
  const auto it = Operations().find(name);
  return it == Operations().end() ? nullptr : it->second;
}
}  // namespace kvtest

namespace {
[[noreturn]] void Finish(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);  // no leak report, no destructors: the process only ends
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: movement_helper <settings> <folder> <symbol> <item> <count> [kill] [operation]\n");
    return 2;
  }
  const QString operationName = argc > 7 ? QString::fromLocal8Bit(argv[7]) : QStringLiteral("ship");
  const kvtest::HelperOperation operation = kvtest::FindHelperOperation(operationName);
  if (!operation) {
    std::fprintf(stderr, "unknown operation %s\n", qPrintable(operationName));
    return 2;
  }
  kv::PrepareProcessEnvironment();
  QCoreApplication app(argc, argv);
  kv::ResetNumericLocale();
  const QString settings = QString::fromLocal8Bit(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const QString symbol = QString::fromLocal8Bit(argv[3]);
  const QString item = QString::fromLocal8Bit(argv[4]);
  const int count = std::atoi(argv[5]);
  const long killAfter = argc > 6 ? std::atol(argv[6]) : 0;

  kv::SetSettingsFilePath(settings);
  if (!kvtest::OpenProjectData(folder, symbol)) {
    std::fprintf(stderr, "the project did not open\n");
    Finish(3);
  }
  kv::TheDatabase().SetBusyTimeout(20000);

  long events = 0;
  kv::TheDatabase().SetStatementObserver([&](yxDAODataBase::StatementEvent, auto) {
    ++events;
    if (killAfter > 0 && events == killAfter) {
      std::fflush(stdout);
      std::raise(SIGKILL);
    }
  });

  long busy = 0;
  int written = 0;
  bool failed = false;
  while (written < count && !failed) {
    switch (operation(item, written)) {
      case kvtest::HelperStep::Done:
        ++written;
        break;
      case kvtest::HelperStep::Busy:
        if (++busy > 50 * count) failed = true;
        break;
      case kvtest::HelperStep::Failed:
        failed = true;
        break;
    }
  }
  kv::TheDatabase().SetStatementObserver({});
  std::printf("events %ld\nbusy %ld\nwritten %d\n", events, busy, written);
  Finish(failed ? 1 : 0);
}
