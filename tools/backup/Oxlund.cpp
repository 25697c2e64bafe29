// Entry of the backup copier. It runs hidden, so it never writes to the
// console; its exit status is 0, or 255 when the copy failed.
#include <QtGlobal>

#include "BackupMain.h"

namespace {

void Silent(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char* argv[]) {
  qInstallMessageHandler(Silent);
  return BackupMain(argc, argv) == 0 ? 0 : 255;
}
