/*
 * Lists the backups found under the backup root and restores the selected one as a new project.
 * FillList reads root and folders together, and a row's position in the list is its index in
 * `folders_`. NewAnkenBtnClick turns the selection into a backup, has the add-project dialog
 * supply symbol, name and folder through FormParams, and passes all of it to Restore. Restore
 * checks the target, asks, registers the project, copies the files and then moves the settings to
 * the new symbol; the window closes with mrOk only when it returns true.
 */
#include "RestoreFrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>

#include <memory>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "FolderCheck.h"
#include "FolderTreeOps.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectDialogs.h"
#include "ProjectItemFile.h"
#include "ProjectLock.h"
#include "ProjectStore.h"
#include "TListView2.h"

namespace fp = kv::FormParamName;

namespace {

// Blue is in the high byte: 0xA5 is 165, 0x61 is 97 and 0x10 is 16.
constexpr TColor kReturnColor = 0xA56110;  // RGB(16, 97, 165)
constexpr char kLockFileName[] = "kvpro.ldb";

// Shared by the two places where a lock stops the restore: before the copy, and when a copied lock
// file cannot be removed.
void ShowLocked(QWidget* owner, const QString& symbol) {
  ShowErrorMessage(owner,
                   "復帰先在庫案件[%s]はロックされています。\n共有を含めて復帰先在庫案件から全てログアウトしてください。",
                   symbol);
}

}  // namespace

TRestoreForm::TRestoreForm(QWidget* parent) : ModalDialog(parent) {
  setObjectName(QStringLiteral("RestoreForm"));
  setWindowTitle(QStringLiteral("在庫案件復帰"));

  auto* caption = new QLabel(QStringLiteral("バックアップ案件一覧"), this);
  caption->setObjectName(QStringLiteral("ListLbl"));
  caption->setGeometry(13, 12, 300, 20);

  BackupListView = new TListView2(this);
  BackupListView->setObjectName(QStringLiteral("BackupListView"));
  BackupListView->setGeometry(13, 36, 350, 260);
  BackupListView->setColumnCount(3);
  BackupListView->setHeaderLabels({QStringLiteral("案件記号"), QStringLiteral("日付"), QStringLiteral("時刻")});
  BackupListView->setColumnWidth(0, 170);
  BackupListView->setColumnWidth(1, 80);
  BackupListView->setColumnWidth(2, 75);
  BackupListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  BackupListView->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  BackupListView->setRootIsDecorated(false);
  BackupListView->setSelectionMode(QAbstractItemView::SingleSelection);
  BackupListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  BackupListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // No sorting by header click: a reordered list would no longer match `folders_`, and the wrong
  // backup would be restored.
  BackupListView->header()->setSectionsClickable(false);
  BackupListView->header()->setSectionsMovable(false);
  BackupListView->SetOnCustomDrawItem(DrawListItem);

  ReturnLbl = new QLabel(QStringLiteral("復帰処理中…"), this);
  ReturnLbl->setObjectName(QStringLiteral("ReturnLbl"));
  ReturnLbl->setGeometry(13, 310, 120, 24);
  QPalette pal = ReturnLbl->palette();
  pal.setColor(QPalette::WindowText, kv::toQColor(kReturnColor));
  ReturnLbl->setPalette(pal);
  // Visible only while Restore is copying.
  ReturnLbl->hide();

  NewAnkenBtn = new TBitBtn2(this);
  NewAnkenBtn->setObjectName(QStringLiteral("NewAnkenBtn"));
  NewAnkenBtn->setText(QStringLiteral("新規案件にセット"));
  NewAnkenBtn->setGeometry(143, 306, 128, 30);
  NewAnkenBtn->SetOnClick([this](QObject*) { NewAnkenBtnClick(); });
  CancelBtn = new TBitBtn2(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setText(QStringLiteral("キャンセル"));
  CancelBtn->setGeometry(277, 306, 86, 30);
  CancelBtn->SetCancel(true);
  CancelBtn->SetOnClick([this](QObject*) { done(kv::mrCancel); });

  SizeFormToButton(this, CancelBtn);
  StyleButton(NewAnkenBtn);
  StyleButton(CancelBtn);
  StyleForm(this);
  StyleTitleBar(this);
}

void TRestoreForm::showEvent(QShowEvent* e) {
  ModalDialog::showEvent(e);
  // Refilling on a mere restore from the minimised state would clear the user's selection.
  if (e->spontaneous()) return;
  ReturnLbl->hide();
  FillList();
}

void TRestoreForm::FillList() {
  BackupListView->clear();
  // Kept with the list, so Restore later looks for the folder under the root it was listed from,
  // even if the setting has changed since.
  root_ = GetBackupRoot();
  folders_ = kv::ListBackupFolders(root_);
  for (const kv::BackupFolderItem& folder : folders_) {
    // Giving the view as parent appends the row and hands it over; clear() deletes it at the next
    // fill.
    auto* item = new QTreeWidgetItem(BackupListView);
    item->setText(0, folder.symbol);
    item->setText(1, folder.date);
    item->setText(2, folder.time);
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignCenter);
  }
}

void TRestoreForm::NewAnkenBtnClick() {
  const int index = BackupListView->GetItemIndex();
  // Covers both an empty list and one without a selection, and keeps the access to `folders_` in
  // range.
  if (index < 0 || index >= static_cast<int>(folders_.size())) {
    ShowErrorMessage(this, "復帰するバックアップデータを選択してください。");
    return;
  }
  // A copy, not a reference: the dialog below runs its own event loop, and a refill of `folders_`
  // meanwhile would leave a reference dangling.
  const kv::BackupFolderItem backup = folders_[static_cast<std::size_t>(index)];

  // The dialog is created by its registered name, so its type is checked before restore mode is
  // set; for another type the callback returns false.
  const int answer = kv::RunDialog(QStringLiteral("TAddAnkenForm"), [](QDialog& dialog) {
    auto* form = dynamic_cast<TAddAnkenForm*>(&dialog);
    if (!form) return false;
    form->SetRestoreMode(true);
    return true;
  });
  if (answer != kv::mrOk) return;
  QString symbol, name, dir;
  // The dialog's results come back through the shared form parameters, so they are read before
  // anything else can set them again.
  FormParams::GetString(fp::Symbol, symbol);
  FormParams::GetString(fp::Name, name);
  FormParams::GetString(fp::Dir, dir);
  // After a failure or a no, the window stays open with its list, and another backup can be tried.
  if (Restore(backup, symbol, name, dir)) done(kv::mrOk);
}

// Everything that can refuse without leaving a trace comes first: the folder checks, then the
// question. From RegisterProject on the steps change stored data, and a later failure does not
// take the registration back.
bool TRestoreForm::Restore(const kv::BackupFolderItem& backup, const QString& symbol, const QString& name,
                           const QString& dir) {
  if (!CheckOutsideBackupRoot(dir)) return false;
  switch (ValidateProjectFolder(dir, true)) {
    case 0:
      break;
    case 2:
      ShowErrorMessage(this,
                       "フォルダ[%s]はC:\\Program Filesなどのシステムフォルダです。\n在庫案件の登録の行う事が出来ません。\n"
                       "処理を中止しました。",
                       dir);
      return false;
    case 3:
      ShowErrorMessage(this,
                       "フォルダ[%s]はオンラインストレージなどの対象フォルダです。\n在庫案件の登録の行う事が出来ません。\n"
                       "処理を中止しました。",
                       dir);
      return false;
    default:
      ShowErrorMessage(this,
                       "フォルダ[%s]はフォルダで無いか、存在しないパスです。\n在庫案件の登録の行う事が出来ません。\n"
                       "処理を中止しました。",
                       dir);
      return false;
  }

  const QString moment = backup.date + u' ' + backup.time;
  if (AskYesNo(this, "[%s]にバックアップした、\n案件記号[%s]を\n案件記号[%s]に復帰してよろしいですか。", moment,
               backup.symbol, symbol) != kv::kAnswerYes)
    return false;

  ProjectRecord record;
  // Fills the record's other fields before the three known ones are set; in the other order it
  // could overwrite them.
  ProjectRecordInit(record);
  record.Symbol = symbol;
  record.Name = name;
  record.Dir = dir;
  // Refused for a symbol already registered and for a folder that holds a
  // project's database already: a restore never lands on another project.
  if (!RegisterProject(record)) {
    ShowErrorMessage(this, "在庫案件の追加に失敗しました");
    return false;
  }

  // Tested before the copy, so that no files are written over a database that is in use.
  if (kv::IsProjectDatabaseLocked(dir)) {
    ShowLocked(this, symbol);
    return false;
  }

  ReturnLbl->show();
  ReturnLbl->repaint();
  // Paints the label before the copy blocks the event loop; with input held back, the button
  // cannot start a second restore.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The label goes again on every way out.
  const std::unique_ptr<QLabel, void (*)(QLabel*)> working(ReturnLbl, [](QLabel* label) { label->hide(); });
  const QString source = QDir(root_).filePath(backup.name);
  FolderTreeOps ops;
  // The backup may have gone since the list was filled; testing the folder first skips the copy
  // and ends in the same error.
  const bool copied = QFileInfo(source).isDir() && ops.CopyTree(source, dir);
  if (!copied) {
    // The project stays registered with whatever reached its folder.
    ShowErrorMessage(this, "バックアップデータのコピーに失敗しました。");
    return false;
  }

  // A lock file taken along with the backup means nothing here.
  const QString lockFile = QDir(dir).filePath(QString::fromLatin1(kLockFileName));
  const QFileInfo lockInfo(lockFile);
  // isSymLink also catches a link whose target is missing, for which exists() is false.
  // QFile::remove takes away the link itself, not its target.
  if ((lockInfo.exists() || lockInfo.isSymLink()) && !QFile::remove(lockFile)) {
    ShowLocked(this, symbol);
    return false;
  }

  // The backup's settings, moved to the new project's key. A backup made by
  // the copier has none; the project keeps what registering it wrote.
  const QString itemFile = QDir(dir).filePath(QString::fromLatin1(kv::kItemFileName));
  // The old symbol says which settings to look for in the file; the new symbol, name and folder
  // take the place of the old ones. Restoring ABC as XYZ reads under ABC and stores under XYZ.
  if (QFileInfo(itemFile).isFile()) kv::ImportItemFile(itemFile, backup.symbol, symbol, name, dir);
  // Hidden here already, since the guard acts only on return and the label would otherwise stay
  // visible behind the message; hiding it twice does no harm.
  ReturnLbl->hide();

  ShowInfoMessage(this, "復帰先在庫案件[%s]は復帰処理が完了しました。", symbol);
  // Reached only after a complete restore, so a failed one does not change which project is marked
  // as in use.
  SetProjectInUse(symbol);
  return true;
}
