// A second running copy for the movement tests: opens a project the way the
// program does and ships one item again and again through the shipping
// window's writer, each shipment one movement. With a kill point the process dies (SIGKILL, no clean-up at
// all) right after that many statement events of the shipping, as a power
// cut or a killed program would leave the file.
//
//   movement_helper <settings file> <symbol> <item number> <shipments> [kill after event]
//
// Prints "events <n>" (the statement events of the shipping) and
// "busy <n>" (shipments that had to wait for the other copy and were tried
// again), exits 0 when every shipment was written, 1 otherwise.

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "AppEnvironment.h"
#include "ClsStockDataList.h"
#include "MovementTestSupport.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "StockRecord.h"
#include "SettingsStore.h"
#include "yxDAODataBase.h"

#ifdef MORVANE_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() {
  return "suppressions=" MORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

namespace {

kv::ShipmentWrite Ship(const QString& item, double quantity, const QString& destination) {
  SalesDataRecord record;
  SalesDataRecordInitGoodsTurn(record, item);
  record.出庫数 = quantity;
  record.出庫先 = destination;
  record.販売日 = QStringLiteral("2024/05/01");
  record.時刻 = QStringLiteral("120000");
  record.種別 = 2;
  if (const StockRecord* listed = GlobalStockList.FindItem(item)) record.原価 = listed->原価;
  StockRecord stock;
  return kv::AddSalesRow(record, stock);
}

[[noreturn]] void Finish(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);  // no leak report, no destructors: the process only ends
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: movement_helper <settings> <symbol> <item> <count> [kill]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  const QString settings = QString::fromLocal8Bit(argv[1]);
  const QString symbol = QString::fromLocal8Bit(argv[2]);
  const QString item = QString::fromLocal8Bit(argv[3]);
  const int count = std::atoi(argv[4]);
  const long killAfter = argc > 5 ? std::atol(argv[5]) : 0;

  kv::SetSettingsFilePath(settings);
  // The folder comes from the registration the test made.
  if (!kvtest::ReopenMovementProject(kvtest::RegisteredProjectFolder(symbol), symbol)) {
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
    switch (Ship(item, 1, QStringLiteral("出庫先%1").arg(written % 3))) {
      case kv::ShipmentWrite::Done:
        ++written;
        break;
      case kv::ShipmentWrite::Busy:
        if (++busy > 50 * count) failed = true;
        break;
      case kv::ShipmentWrite::Gone:
      case kv::ShipmentWrite::Failed:
        failed = true;
        break;
    }
  }
  kv::TheDatabase().SetStatementObserver({});
  std::printf("events %ld\nbusy %ld\nwritten %d\n", events, busy, written);
  Finish(failed ? 1 : 0);
}
