/*
 * Implements the two dialogs around backups: one copies a single project into a new dated folder,
 * the other chooses the root under which such folders are made. They meet in the stored backup
 * root: the first proposes a folder below it and, after a successful copy, stores the parent of
 * the folder used; the second stores a root only after creating a trial folder in it and passing
 * the folder checks. Both create folders through MakeOneFolder and read the reason of a failure
 * from errno, so AccessDenied has to be asked straight after it.
 */
#include "BackupDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>

#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "BitBtn2.h"
#include "FolderCheck.h"
#include "FolderTreeOps.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectStore.h"
#include "ShellDialogs.h"
#include "TBaseEdit.h"

namespace fp = kv::FormParamName;

namespace {

// TColor keeps blue in the high byte: 0x72 is blue 114, 0x47 green 71 and 0x18 red 24.
constexpr TColor kCaptionColor = 0x724718;  // RGB(24, 71, 114)
// The folder text is handled in a buffer of this many characters.
constexpr int kMaxFolderText = 511;

// The parent given here owns the label and deletes it, as with the edits and buttons made below.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(r);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Works on a copy of the widget's palette, so its other colours stay as they were.
void SetTextColor(QWidget* widget, TColor color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, kv::toQColor(color));
  widget->setPalette(pal);
}

TBaseEdit* MakeEdit(QWidget* parent, const QString& name, const QRect& r) {
  auto* edit = new TBaseEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(r);
  return edit;
}

TBitBtn2* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& r) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setGeometry(r);
  return button;
}

// Creates one folder; its parent must exist. errno tells why it failed.
bool MakeOneFolder(const QString& path) {
  // Cleared first so that an old error cannot be taken for the result of this call.
  errno = 0;
  // mkdir makes one level only and also fails when the path already exists, so success means that
  // the folder is new and empty. The process's umask narrows the 0777.
  return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
}

// Reads the errno of the last failed call; anything run between that call and this one may
// overwrite it. A read-only file system counts as denied.
bool AccessDenied() { return errno == EACCES || errno == EPERM || errno == EROFS; }

// Works on the text alone, without looking at the disk: "/bk/20240305140709_ABC" gives "/bk".
QString ParentFolder(const QString& folder) { return QDir::cleanPath(folder + QStringLiteral("/..")); }

}  // namespace

// ---------------------------------------------------------------------------
// Backing up one project

TBackupAnkenForm::TBackupAnkenForm(QWidget* parent) : ModalDialog(parent) {
  setObjectName(QStringLiteral("BackupAnkenForm"));
  setWindowTitle(QStringLiteral("在庫案件バックアップ"));

  MakeLabel(this, QStringLiteral("SymbolLbl"), QStringLiteral("在庫案件記号"), QRect(16, 12, 120, 24));
  SymbolEdit = MakeEdit(this, QStringLiteral("SymbolEdit"), QRect(140, 12, 180, 24));
  SymbolEdit->SetMaxLength(kv::kMaxProjectSymbolLength);
  SymbolEdit->SetCharCase(ecUpperCase);
  MakeLabel(this, QStringLiteral("NameLbl"), QStringLiteral("在庫案件名称"), QRect(16, 46, 120, 24));
  NameEdit = MakeEdit(this, QStringLiteral("NameEdit"), QRect(140, 46, 340, 24));
  NameEdit->SetMaxLength(kv::kMaxProjectNameLength);
  QLabel* caption = MakeLabel(this, QStringLiteral("PrjPosLbl"),
                              QStringLiteral("案件データバックアップ格納先ディレクトリです"), QRect(16, 84, 464, 20));
  SetTextColor(caption, kCaptionColor);
  PrjPosEdit = MakeEdit(this, QStringLiteral("PrjPosEdit"), QRect(16, 106, 464, 24));

  CopingLbl = MakeLabel(this, QStringLiteral("CopingLbl"), QStringLiteral("バックアップ中…"), QRect(16, 148, 200, 24));
  SetTextColor(CopingLbl, clBlue);
  // Shown by OkBtnClick only while the copy runs.
  CopingLbl->hide();

  OkBtn = MakeButton(this, QStringLiteral("OkBtn"), QStringLiteral("実行"), QRect(272, 146, 100, 30));
  OkBtn->setToolTip(QStringLiteral("バックアップを実行します"));
  OkBtn->SetDefault(true);
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  CancelBtn = MakeButton(this, QStringLiteral("CancelBtn"), QStringLiteral("キャンセル"), QRect(380, 146, 100, 30));
  CancelBtn->SetCancel(true);
  CancelBtn->SetOnClick([this](QObject*) { done(kv::mrCancel); });

  // CancelBtn is the control placed furthest right and lowest, with its edges at x = 480 and y =
  // 176; a button added beyond it would have to be passed instead.
  SizeFormToButton(this, CancelBtn);
  StyleButton(OkBtn);
  StyleButton(CancelBtn);
  StyleBaseEdit(SymbolEdit);
  StyleBaseEdit(NameEdit);
  StyleBaseEdit(PrjPosEdit);
  LockInputControl(SymbolEdit);
  LockInputControl(NameEdit);
  LockInputControl(PrjPosEdit);
  StyleForm(this);
  StyleTitleBar(this);
}

void TBackupAnkenForm::showEvent(QShowEvent* e) {
  ModalDialog::showEvent(e);
  // A spontaneous event comes from the window system, such as a restore from the minimised state.
  // Going on would build a new folder name from the current time while the dialog is open.
  if (e->spontaneous()) return;
  QString symbol, name;
  FormParams::GetString(fp::Symbol, symbol);
  FormParams::GetString(fp::Name, name);
  // The copy takes symbol and folder from this record, not from the edits, which only display the
  // parameters.
  FormParams::Get(fp::anken, record_);
  SymbolEdit->setText(symbol);
  NameEdit->setText(name);
  // Project ABC at 14:07:09 on 5 March 2024 gives "20240305140709_ABC"; the seconds keep repeated
  // backups of one project apart.
  const QString folderName =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + u'_' + symbol;
  PrjPosEdit->setText(QDir::cleanPath(GetBackupRoot() + u'/' + folderName));
  CopingLbl->hide();
  CancelBtn->setFocus();
}

void TBackupAnkenForm::OkBtnClick() {
  const QString folder = PrjPosEdit->GetTrimText();
  const QString parentFolder = ParentFolder(folder);
  // The parent has to exist because MakeOneFolder makes no missing levels. A relative path is
  // refused with the same message, since it would depend on the current directory.
  if (!QDir::isAbsolutePath(folder) || !QFileInfo(parentFolder).isDir()) {
    ShowErrorMessage(this,
                     "指定されたバックアップ先親ディレクトリ[%s]が存在しません、バックアップフォルダを正しく設定してください。",
                     parentFolder);
    return;
  }
  // This must succeed before the copy: it proves the folder was made here, so the cleanup after a
  // failed copy cannot delete an older backup.
  if (!MakeOneFolder(folder)) {
    if (AccessDenied())
      ShowErrorMessage(this,
                       "在庫案件データのバックアップ先ディレクトリ[%s]の作成に失敗しました。\n"
                       "ディレクトリ作成アクセスが許可されていません。",
                       folder);
    else
      ShowErrorMessage(this,
                       "在庫案件データのバックアップ先ディレクトリ[%s]の作成に失敗しました。\n不正なパスが指定されています。",
                       folder);
    return;
  }

  CopingLbl->setText(QStringLiteral("バックアップ中…"));
  CopingLbl->show();
  CopingLbl->repaint();
  // Lets the label appear before the copy blocks the event loop. User input is held back, so a
  // second click cannot start another backup in the middle of this one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  bool copied = false;
  try {
    copied = BackupProjectFolder(record_.Symbol, record_.Dir, folder);
  } catch (const std::exception&) {
    // An unreadable settings file fails the backup like a failed copy.
    copied = false;
  }
  // Nothing of a failed backup stays, not even the folder made above.
  if (!copied && QFileInfo::exists(folder)) FolderTreeOps().DeleteItems(folder);
  CopingLbl->hide();
  repaint();
  if (!copied) {
    ShowErrorMessage(this,
                     "在庫案件のバックアップ(データファイルコピー)に失敗しました。"
                     "残り容量や書き込み権限などをチェックしてください。");
    return;
  }
  CopingLbl->setText(QString());
  // Root and backup time are stored only now, so a failed backup leaves both settings unchanged.
  SetBackupRoot(parentFolder);
  record_.LastBackupTime = kv::NowDayCount();
  SaveProjectRecord(record_);
  ShowInfoMessage(this, "在庫案件のバックアップが完了しました。");
  done(kv::mrOk);
}

// ---------------------------------------------------------------------------
// Choosing the backup root

TBackupFolderForm::TBackupFolderForm(QWidget* parent) : ModalDialog(parent) {
  setObjectName(QStringLiteral("BackupFolderForm"));
  setWindowTitle(QStringLiteral("バックアップフォルダ設定"));

  QLabel* caption = MakeLabel(this, QStringLiteral("PrjPosLbl"),
                              QStringLiteral("案件データバックアップ格納先ディレクトリを設定します"),
                              QRect(16, 12, 464, 20));
  SetTextColor(caption, kCaptionColor);
  PrjPosEdit = MakeEdit(this, QStringLiteral("PrjPosEdit"), QRect(16, 34, 432, 24));
  FLB_01 = MakeButton(this, QStringLiteral("FLB_01"), QStringLiteral("..."), QRect(452, 34, 28, 24));
  FLB_01->setToolTip(QStringLiteral("ﾌｫﾙﾀﾞｰ参照"));
  FLB_01->SetOnClick([this](QObject*) { FLB_01Click(); });

  OkBtn = MakeButton(this, QStringLiteral("OkBtn"), QStringLiteral("設定"), QRect(272, 76, 100, 30));
  OkBtn->setToolTip(QStringLiteral("バックアップフォルダを設定します"));
  OkBtn->SetDefault(true);
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  CancelBtn = MakeButton(this, QStringLiteral("CancelBtn"), QStringLiteral("キャンセル"), QRect(380, 76, 100, 30));
  CancelBtn->SetCancel(true);
  CancelBtn->SetOnClick([this](QObject*) { done(kv::mrCancel); });

  SizeFormToButton(this, CancelBtn);
  StyleButton(OkBtn);
  StyleButton(CancelBtn);
  StyleButton(FLB_01);
  StyleBaseEdit(PrjPosEdit);
  StyleForm(this);
  StyleTitleBar(this);
}

void TBackupFolderForm::showEvent(QShowEvent* e) {
  ModalDialog::showEvent(e);
  // Without this, a restore from the minimised state would overwrite a path being edited with the
  // stored root.
  if (e->spontaneous()) return;
  PrjPosEdit->setText(GetBackupRoot());
  PrjPosEdit->setFocus();
}

void TBackupFolderForm::FLB_01Click() {
  QString chosen;
  // Leaving the folder choice without a result keeps the text already in the edit.
  if (!BrowseForFolder(this, QStringLiteral("ﾌｫﾙﾀﾞｰを選択してください"), PrjPosEdit->text(), chosen, true)) return;
  // Converted first, because the test for a trailing separator looks only for '/'.
  chosen = QDir::fromNativeSeparators(chosen);
  // One trailing separator goes; the file-system root keeps its own.
  if (chosen.size() > 1 && chosen.endsWith(u'/')) chosen.chop(1);
  PrjPosEdit->setText(chosen);
  PrjPosEdit->setFocus();
}

// Runs the checks from cheap to costly: text, existence, trial creation, kind of folder, then
// projects inside it. Each failure returns with the dialog still open and the stored root
// unchanged.
void TBackupFolderForm::OkBtnClick() {
  const QString folder = PrjPosEdit->GetTrimText();
  // "/bk" gives "/bk/@TEST", and the root "/" gives "/@TEST" without a doubled separator.
  const QString testFolder = folder + (folder.endsWith(u'/') ? QStringLiteral("@TEST") : QStringLiteral("/@TEST"));
  const auto showInvalid = [&] {
    ShowErrorMessage(this,
                     "在庫案件データのバックアップ先ディレクトリ[%s]の作成テストに失敗しました。\n"
                     "不正なパスが指定されています。",
                     testFolder);
  };
  // 511 characters still pass and 512 are refused.
  if (folder.size() > kMaxFolderText || !QDir::isAbsolutePath(folder)) {
    showInvalid();
    return;
  }

  const QFileInfo info(folder);
  // exists() follows links, so a link with a missing target reports false. The second test keeps
  // such a link from being offered for creation; the trial below then fails on it.
  if (!info.exists() && !info.isSymLink()) {
    if (AskYesNo(this, "指定されたバックアップ先ディレクトリ[%s]が存在しません、作成しますか", folder) != kv::kAnswerYes) {
      ShowInfoMessage(this, "在庫案件データのバックアップは設定されませんでした。");
      return;
    }
    // Unlike MakeOneFolder, this also makes the missing parents.
    if (!QDir().mkpath(folder)) {
      ShowErrorMessage(this, "ディレクトリ[%s]の作成に失敗しました。\n処理を中止します。", folder);
      return;
    }
  }

  // Making a real folder tests the rights in effect, including those of a read-only mount, which
  // permission bits alone would not show.
  if (!MakeOneFolder(testFolder)) {
    if (AccessDenied())
      ShowErrorMessage(this,
                       "在庫案件データのバックアップ先ディレクトリ[%s]の作成テストに失敗しました。\n"
                       "ディレクトリ作成アクセスが許可されていません。",
                       testFolder);
    else
      showInvalid();
    return;
  }
  // rmdir removes only an empty folder, which the trial folder is at this point.
  QDir().rmdir(testFolder);

  switch (ValidateProjectFolder(folder, false)) {
    case 0:
      // Backups are pruned by age whatever they hold: no project's data may
      // live among them.
      if (!CheckBackupRootHoldsNoProject(folder)) return;
      // Stored in clean form, so "/bk/" and "/bk" give the same setting.
      SetBackupRoot(QDir::cleanPath(folder));
      ShowInfoMessage(this, "在庫案件のバックアップフォルダの設定が完了しました。");
      done(kv::mrOk);
      return;
    case 2:
      ShowErrorMessage(this,
                       "フォルダ[%s]はC:\\Program Filesなどのシステムフォルダです。\n"
                       "バックアップフォルダを変更してください。\n処理を中止しました。",
                       folder);
      return;
    case 3:
      ShowErrorMessage(this,
                       "フォルダ[%s]はオンラインストレージなどの対象フォルダです。\n"
                       "バックアップフォルダを変更してください。\n処理を中止しました。",
                       folder);
      return;
    // Any other result is treated as not being a usable folder, so a new code is refused until it
    // gets a case of its own.
    default:
      ShowErrorMessage(this,
                       "フォルダ[%s]はフォルダで無いか、存在しないパスです。\n"
                       "バックアップフォルダを変更してください。\n処理を中止しました。",
                       folder);
      return;
  }
}
