// A runner that must FAIL. A slot run from a timer loses an allocation on
// purpose; the leak check at the end of the process must report it, with the
// slot in the stack, although every frame below the slot is Qt's own event
// dispatch. It proves that cmake/lsan.supp hides only the frames it names and
// not whatever runs under Qt. Not part of the ctest suite; the command that
// runs it is in docs/DEVELOPMENT.md.
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <string>

namespace {

class LeakingReceiver : public QObject {
  Q_OBJECT

 public:
  bool fired = false;

 public slots:
  void LoseAnAllocation() {
    held_ = new std::string(200, 'x');
    held_ = nullptr;  // the only pointer to it is gone
    fired = true;
  }

 private:
  std::string* held_ = nullptr;
};

TEST(SlotLeakCheck, AnAllocationLostInATimerSlotIsReportedAtExit) {
  LeakingReceiver receiver;
  QTimer::singleShot(0, &receiver, &LeakingReceiver::LoseAnAllocation);
  while (!receiver.fired) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(receiver.fired);
}

}  // namespace

#include "SlotLeakCheck.moc"
