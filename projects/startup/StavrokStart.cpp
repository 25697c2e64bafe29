/*
 * Starts the program: a file lock keeps a second copy out, the database engine is tested, the
 * registered windows are built and the event loop runs. RunStavrok does not take the lock itself;
 * that is a separate step for its caller. Window factories and a replacement engine check must be
 * set before RunStavrok, which reads them once. Exceptions from event handlers are caught in
 * notify, others in RunStavrok, and both end in ShowEscapedError.
 */
#include "StavrokStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "AppExceptionHook.h"
#include "Kvdatabasedef.h"
#include "ManageFrm.h"
#include "MessageRoutines.h"

namespace {

// Holds -1 while no lock is taken.
int& LockDescriptor() {
  static int fd = -1;
  return fd;
}

kv::EngineCheck& Check() {
  static kv::EngineCheck check;
  return check;
}

// Being a function-local static, the map is built at first use, so a registration made during
// static initialisation elsewhere finds it ready. The launcher is entered here and needs no
// registration.
std::map<QString, kv::WindowFactory>& Factories() {
  static std::map<QString, kv::WindowFactory> factories{
      {QStringLiteral("TManageForm"), [] { return std::make_unique<TManageForm>(); }}};
  return factories;
}

bool DefaultEngineCheck() {
  const bool ok = InitDatabaseEngine();
  ReleaseDatabaseEngine();
  return ok;
}

}  // namespace

QString kv::SingleInstanceLockPath() {
  QString folder = QDir::tempPath();
  for (const char* candidate : {"/run/lock", "/var/lock"}) {
    const QFileInfo info(QString::fromLatin1(candidate));
    if (info.isDir() && info.isWritable()) {
      folder = info.filePath();
      break;
    }
  }
  return QDir(folder).filePath(QStringLiteral("MorvaneProfessional.lock"));
}

// The lock sits on the open file, not on its existence, so a lock file left by an ended run does
// no harm. O_CLOEXEC keeps programs started from here from inheriting the descriptor and holding
// the lock after this one has ended.
bool kv::AcquireSingleInstance(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // Opening without O_CREAT: a sticky folder refuses an O_CREAT open of
  // another user's file, which would shut a second user out for good.
  int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL lets one of two copies starting together create the file. The other gets EEXIST and
    // opens the file just made, and flock then decides between them.
    fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // An earlier descriptor is closed only once the new lock is held, so a failed call leaves the
  // earlier lock in place.
  ReleaseSingleInstance();
  LockDescriptor() = fd;
  return true;
}

void kv::ReleaseSingleInstance() {
  if (LockDescriptor() >= 0) ::close(LockDescriptor());
  LockDescriptor() = -1;
}

kv::EngineCheck kv::SetEngineCheck(EngineCheck check) {
  EngineCheck previous = std::move(Check());
  Check() = std::move(check);
  return previous;
}

const std::vector<QString>& kv::LongLivedWindowOrder() {
  static const std::vector<QString> order = {
      QStringLiteral("TManageForm"),          QStringLiteral("TMainForm"),
      QStringLiteral("TABCPrintForm"),        QStringLiteral("TABCQR"),
      QStringLiteral("TDeliveryForm"),        QStringLiteral("TDelivImportForm"),
      QStringLiteral("TGoodsMasterEditForm"), QStringLiteral("TGoodsMasterExportForm"),
      QStringLiteral("TImageForm"),           QStringLiteral("TImageSettingForm"),
      QStringLiteral("TLabelModifyForm"),     QStringLiteral("TSeikyuPrintForm"),
      QStringLiteral("TSelectStockDataForm"), QStringLiteral("TSetMethodForm"),
      QStringLiteral("TShipDispItemEditForm"), QStringLiteral("TStockFolderForm"),
      QStringLiteral("TWarehousingForm"),     QStringLiteral("TWarehousingRefForm"),
      QStringLiteral("TStockListQRListForm"), QStringLiteral("TGoodsMasterDispItemEditForm"),
      QStringLiteral("TDispItemEditForm"),    QStringLiteral("TItemDisplayQRForm"),
      QStringLiteral("TGoodsMasterListSettingForm"), QStringLiteral("TImageEditSettingForm"),
      QStringLiteral("TGoodsMasterSortSettingForm"), QStringLiteral("TPrintWidthForm"),
      QStringLiteral("TyxMsgForm"),           QStringLiteral("TInventoryQRListForm"),
  };
  return order;
}

// A second registration under the same name replaces the first. A name absent from
// LongLivedWindowOrder is stored but never created.
void kv::RegisterLongLivedWindow(const QString& className, WindowFactory factory) {
  Factories()[className] = std::move(factory);
}

std::vector<std::unique_ptr<QWidget>> kv::CreateLongLivedWindows() {
  std::vector<std::unique_ptr<QWidget>> windows;
  for (const QString& name : LongLivedWindowOrder()) {
    const auto found = Factories().find(name);
    if (found == Factories().end() || !found->second) continue;
    // A factory may return null; that window is left out and the later ones move up.
    if (std::unique_ptr<QWidget> window = found->second()) windows.push_back(std::move(window));
  }
  return windows;
}

// The text goes in as an argument to "%s", so percent signs within it are not read as format
// codes.
void kv::ShowEscapedError(const char* what) { ShowErrorMessage(nullptr, "%s", QString::fromUtf8(what)); }

int kv::RunStavrok(QApplication& app) {
  const EngineCheck& check = Check();
  if (!(check ? check() : DefaultEngineCheck())) {
    // The caption is shared by the message boxes, so it is saved here and put back after this one
    // message.
    const QString caption = MessageBoxCaption();
    SetMessageBoxCaption(QStringLiteral("DAO接続エラー"));
    ShowErrorMessage(nullptr,
                     "Dao接続エラーが発生しました。\nSQLCipher(libsqlcipher)がインストールされていない可能性があります。\n"
                     "Morvane Professional Editionを終了します。");
    SetMessageBoxCaption(caption);
    return 0;
  }
  // Hidden long-lived windows must not keep the program running: it ends
  // when the launcher closes.
  app.setQuitOnLastWindowClosed(false);
  // Declared outside the try block so that the windows still exist while an escaped error is
  // shown. They are then destroyed one by one from the back, the launcher last.
  std::vector<std::unique_ptr<QWidget>> windows;
  try {
    windows = CreateLongLivedWindows();
    // The loop runs only when the first window really is the launcher; otherwise nothing would
    // emit Ended to stop it.
    if (auto* launcher = windows.empty() ? nullptr : dynamic_cast<TManageForm*>(windows.front().get())) {
      // Queued, so quit runs from the event loop after the handler that emitted Ended has
      // returned.
      QObject::connect(launcher, &TManageForm::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
      launcher->show();
      app.exec();
    }
  } catch (const std::exception& e) {
    ShowEscapedError(e.what());
  } catch (...) {
    ShowEscapedError(kv::CaughtErrorText().toUtf8().constData());
  }
  while (!windows.empty()) windows.pop_back();
  return 0;
}

kv::StavrokApplication::StavrokApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Qt does not support exceptions passing through its event loop, so they are stopped at this
// point. The event then counts as not handled.
bool kv::StavrokApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowEscapedError(e.what());
  } catch (...) {
    ShowEscapedError(kv::CaughtErrorText().toUtf8().constData());
  }
  return false;
}
