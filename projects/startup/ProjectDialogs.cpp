/*
 * Builds and runs the three modal windows that ask for a project's name, symbol and data folder.
 * The base class lays out the shared fields and buttons; each derived constructor adds its
 * handlers and then calls FinishCreate. Showing a window fills or clears its fields, OK checks
 * them and calls done, and Cancel goes straight to done. The answers leave through FormParams:
 * creating stores them only on an accepted OK, while the other two store theirs in done whatever
 * the result. While a project is being created, previousSymbol_ ties the typed symbol to the last
 * element of the folder.
 */
#include "ProjectDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>

#include <climits>
#include <vector>

#include "BitBtn2.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "ProjectDatabaseOpen.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectFolderBackup.h"
#include "ProjectStore.h"
#include "ShellDialogs.h"
#include "TBaseEdit.h"

namespace fp = kv::FormParamName;

namespace {

// Columns and row pitch in pixels. The field labels are 190 wide and so end at 206, just short of
// the edits at 212.
constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 212;
constexpr int kRowHeight = 34;

// The widgets made here and by the two helpers below belong to their parent, which deletes them;
// callers keep plain pointers.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int width) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, width, 24);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

TBaseEdit* MakeEdit(QWidget* parent, const QString& name, int x, int y, int width) {
  auto* edit = new TBaseEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, 24);
  return edit;
}

TBitBtn2* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& r) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setGeometry(r);
  return button;
}

}  // namespace

namespace kv {

// y runs down the form as rows are added. Three explanation lines sit at 12, 32 and 52, the gap
// moves y to 82, the name, symbol and folder rows follow at 82, 116 and 150, and the buttons at
// 194. Without an explanation the name row starts at 12.
AnkenFormBase::AnkenFormBase(QWidget* parent, const QString& caption, const QStringList& explanation)
    : ModalDialog(parent) {
  setWindowTitle(caption);
  int y = 12;
  for (const QString& line : explanation) {
    QLabel* label = MakeLabel(this, line, kLabelLeft, y, 500);
    // One line each, 20 pixels apart.
    label->resize(label->width(), 20);
    // The position keeps the names distinct: ExplanationLbl12, ExplanationLbl32 and so on.
    label->setObjectName(QStringLiteral("ExplanationLbl%1").arg(y));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kv::toQColor(0x724718));  // RGB(12, 71, 114)
    label->setPalette(pal);
    y += 20;
  }
  if (!explanation.isEmpty()) y += 10;

  MakeLabel(this, QStringLiteral("在庫案件名称"), kLabelLeft, y, 190);
  NameEdit = MakeEdit(this, QStringLiteral("NameEdit"), kEditLeft, y, 300);
  NameEdit->SetMaxLength(kMaxProjectNameLength);
  NameEdit->SetImeMode(imHira);
  y += kRowHeight;

  MakeLabel(this, QStringLiteral("在庫案件記号"), kLabelLeft, y, 190);
  SymbolEdit = MakeEdit(this, QStringLiteral("SymbolEdit"), kEditLeft, y, 180);
  SymbolEdit->SetMaxLength(kMaxProjectSymbolLength);
  SymbolEdit->SetCharCase(ecUpperCase);
  SymbolEdit->SetImeMode(imDisable);
  y += kRowHeight;

  MakeLabel(this, QStringLiteral("在庫案件データ格納ディレクトリ"), kLabelLeft, y, 190);
  PrjPosEdit = MakeEdit(this, QStringLiteral("PrjPosEdit"), kEditLeft, y, 300);
  FLB_01 = MakeButton(this, QStringLiteral("FLB_01"), QStringLiteral("..."), QRect(kEditLeft + 304, y, 28, 24));
  FLB_01->setToolTip(QStringLiteral("ﾌｫﾙﾀﾞｰ参照"));
  y += kRowHeight + 10;

  OkBtn = MakeButton(this, QStringLiteral("OkBtn"), QStringLiteral("OK"), QRect(kEditLeft + 124, y, 100, 30));
  OkBtn->SetDefault(true);
  CancelBtn = MakeButton(this, QStringLiteral("CancelBtn"), QStringLiteral("キャンセル"),
                         QRect(kEditLeft + 232, y, 100, 30));
  CancelBtn->SetCancel(true);
  // done is virtual, so a cancel also runs the derived window's override.
  CancelBtn->SetOnClick([this](QObject*) { done(mrCancel); });
}

// CancelBtn is the size reference because no control reaches lower or further right: its right
// edge is 212 + 232 + 100 = 544, level with the browse button's.
void AnkenFormBase::FinishCreate() {
  SizeFormToButton(this, CancelBtn);
  StyleButton(OkBtn);
  StyleButton(CancelBtn);
  StyleButton(FLB_01);
  StyleBaseEdit(NameEdit);
  StyleBaseEdit(SymbolEdit);
  StyleBaseEdit(PrjPosEdit);
  StyleForm(this);
  StyleTitleBar(this);
}

// Returns the path with forward slashes, since the symbol handling looks for '/'. An empty result
// means nothing was chosen, and callers then leave the folder field as it was.
QString AnkenFormBase::BrowseFolder() {
  QString chosen;
  if (!BrowseForFolder(this, QStringLiteral("ﾌｫﾙﾀﾞｰを選択してください"), PrjPosEdit->text(), chosen, true))
    return QString();
  return QDir::fromNativeSeparators(chosen);
}

}  // namespace kv

// ---------------------------------------------------------------------------
// Create

TAddAnkenForm::TAddAnkenForm(QWidget* parent) : AnkenFormBase(parent, QStringLiteral("在庫案件作成"), {}) {
  setObjectName(QStringLiteral("AddAnkenForm"));
  SymbolEdit->SetKeyFilter(TEditKeyFilter::Alphanumeric);
  // textChanged also fires for changes made by code, so clearing the field in showEvent runs the
  // folder update too.
  connect(SymbolEdit, &QLineEdit::textChanged, this, [this] { SymbolEditChange(); });
  FLB_01->SetOnClick([this](QObject*) { FLB_01Click(); });
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  FinishCreate();
}

void TAddAnkenForm::showEvent(QShowEvent* e) {
  kv::AnkenFormBase::showEvent(e);
  // Spontaneous shows come from the window system, for instance after minimising, and must not
  // wipe what has been typed.
  if (e->spontaneous()) return;
  // Clearing a leftover symbol runs FollowSymbolInFolder, which rewrites the folder field. The
  // default folder must therefore be set afterwards, or it would gain a trailing slash.
  SymbolEdit->clear();
  NameEdit->clear();
  if (restore_) setWindowTitle(QStringLiteral("在庫案件復帰"));
  previousSymbol_.clear();
  // The symbol typed next names the data folder inside this one.
  PrjPosEdit->setText(kv::DefaultProjectFolder());
  NameEdit->setFocus();
}

// Stops at the first gap, symbol before name, so one click gives one message. Text that is empty
// once trimmed counts as missing.
bool kv::AnkenFormBase::HasSymbolAndName() {
  if (SymbolEdit->GetTrimText().isEmpty()) {
    ShowErrorMessage(this, "在庫案件記号を入力してください");
    return false;
  }
  if (NameEdit->GetTrimText().isEmpty()) {
    ShowErrorMessage(this, "在庫案件名称を入力してください");
    return false;
  }
  return true;
}

// With /data and no previous symbol, typing A appends it: /data/A. Typing B then finds the tail A
// equal to the previous symbol and gives /data/AB. Deleting everything leaves /data/, whose empty
// tail matches the empty previous symbol, so a new C gives /data/C without a doubled slash. A tail
// the user has edited no longer matches and is kept, with the symbol added below it.
void kv::AnkenFormBase::FollowSymbolInFolder() {
  const QString symbol = SymbolEdit->text();
  QString folder = PrjPosEdit->text();
  const qsizetype slash = folder.lastIndexOf(u'/');
  const QString tail = slash < 0 ? folder : folder.mid(slash + 1);
  if (tail == previousSymbol_)
    folder = folder.left(slash + 1) + symbol;
  else
    folder += u'/' + symbol;
  PrjPosEdit->setText(folder);
  previousSymbol_ = symbol;
}

// previousSymbol_ needs no update here: in the create window it already equals the current symbol,
// so the next keystroke replaces the element appended here.
void kv::AnkenFormBase::ChooseFolderForSymbol() {
  const QString chosen = BrowseFolder();
  if (chosen.isEmpty()) return;
  const QString symbol = SymbolEdit->text();
  QString folder = chosen;
  // A root folder already ends in a slash: / and AB give /AB, not //AB.
  if (!symbol.isEmpty()) folder += (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + symbol;
  PrjPosEdit->setText(folder);
  PrjPosEdit->setFocus();
}

void TAddAnkenForm::SymbolEditChange() { FollowSymbolInFolder(); }

void TAddAnkenForm::FLB_01Click() { ChooseFolderForSymbol(); }

// The data folder itself need not exist yet; it is the parent that has to pass the folder check.
// Each failure leaves the window open with the input intact.
void TAddAnkenForm::OkBtnClick() {
  if (!HasSymbolAndName()) return;
  const QString folder = PrjPosEdit->text();
  if (!QDir::isAbsolutePath(folder) || folder.size() > PATH_MAX) {
    ShowErrorMessage(this, "在庫案件データ格納ディレクトリ[%s]の作成が出来ません。\n不正なパスが指定されています。",
                     folder);
    return;
  }
  // cleanPath resolves the dots in the text alone, so /data/AB/.. becomes /data even though AB
  // does not exist.
  const QString parentFolder = QDir::cleanPath(folder + QStringLiteral("/.."));
  // 0 accepts the parent, 2 is a system folder and 3 an online storage folder; other results are
  // reported as missing or not a folder.
  switch (ValidateProjectFolder(parentFolder, true)) {
    case 0:
      break;
    case 2:
      ShowErrorMessage(this,
                       "親フォルダ[%s]はC:\\Program Filesなどのシステムフォルダです。\n在庫案件の登録の行う事が出来ません。\n"
                       "処理を中止しました。",
                       parentFolder);
      return;
    case 3:
      ShowErrorMessage(this,
                       "親フォルダ[%s]はオンラインストレージなどの対象フォルダです。\n在庫案件の登録の行う事が出来ません。\n"
                       "処理を中止しました。",
                       parentFolder);
      return;
    default:
      ShowErrorMessage(this,
                       "親フォルダ[%s]はフォルダで無いか、存在しないパスです。\n在庫案件の登録の行う事が出来ません。\n"
                       "処理を中止しました。",
                       parentFolder);
      return;
  }
  // Stored only after all checks, so a cancelled window leaves the earlier parameters untouched.
  FormParams::SetString(fp::Symbol, SymbolEdit->text());
  FormParams::SetString(fp::Name, NameEdit->text());
  FormParams::SetString(fp::Dir, folder);
  done(kv::mrOk);
}

void TAddAnkenForm::done(int result) {
  // The restore window may have locked the symbol; the next use finds it open.
  SymbolEdit->SetReadOnly(false);
  SymbolEdit->setFocusPolicy(Qt::StrongFocus);
  SymbolEdit->setFocus();
  kv::AnkenFormBase::done(result);
}

// ---------------------------------------------------------------------------
// Change

TChangeAnkenForm::TChangeAnkenForm(QWidget* parent)
    : AnkenFormBase(parent, QStringLiteral("在庫案件情報変更"), {}) {
  setObjectName(QStringLiteral("ChangeAnkenForm"));
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  FinishCreate();
  // Only the name can be changed here; symbol and folder are just displayed, so the browse button
  // goes as well.
  LockInputControl(SymbolEdit);
  LockInputControl(PrjPosEdit);
  FLB_01->hide();
}

void TChangeAnkenForm::showEvent(QShowEvent* e) {
  kv::AnkenFormBase::showEvent(e);
  if (e->spontaneous()) return;
  QString text;
  FormParams::GetString(fp::Symbol, text);
  SymbolEdit->setText(text);
  // Emptied before each read, so that a parameter GetString does not fill cannot show the value of
  // the field before it.
  text.clear();
  FormParams::GetString(fp::Name, text);
  NameEdit->setText(text);
  text.clear();
  FormParams::GetString(fp::Dir, text);
  PrjPosEdit->setText(text);
  previousSymbol_.clear();
  NameEdit->setFocus();
}

void TChangeAnkenForm::OkBtnClick() {
  if (!HasSymbolAndName()) return;
  done(kv::mrOk);
}

// Name and folder are stored on Cancel too, so the caller must look at the result before using
// them.
void TChangeAnkenForm::done(int result) {
  FormParams::SetString(fp::Name, NameEdit->text());
  FormParams::SetString(fp::Dir, PrjPosEdit->text());
  SymbolEdit->setFocusPolicy(Qt::StrongFocus);
  kv::AnkenFormBase::done(result);
}

// ---------------------------------------------------------------------------
// Register

TRefAnkenForm::TRefAnkenForm(QWidget* parent)
    : AnkenFormBase(parent, QStringLiteral("在庫案件登録"),
                    {QStringLiteral("既に存在する在庫案件データのディレクトリを指定して、"),
                     QStringLiteral("このMorvaneから使用できるようにします。"),
                     QStringLiteral("主にバックアップの再利用やネットワークでの共有に使用します。")}) {
  setObjectName(QStringLiteral("RefAnkenForm"));
  SymbolEdit->SetKeyFilter(TEditKeyFilter::Alphanumeric);
  FLB_01->setFocusPolicy(Qt::NoFocus);
  FLB_01->SetOnClick([this](QObject*) { FLB_01Click(); });
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  FinishCreate();
}

// The folder field is not cleared: the path of the previous use is still there at the next show.
void TRefAnkenForm::showEvent(QShowEvent* e) {
  kv::AnkenFormBase::showEvent(e);
  if (e->spontaneous()) return;
  SymbolEdit->clear();
  NameEdit->clear();
  previousSymbol_.clear();
  NameEdit->setFocus();
}

// Takes the folder as chosen, without the symbol, because the data already lies in it and its name
// need not match.
void TRefAnkenForm::FLB_01Click() {
  const QString chosen = BrowseFolder();
  if (chosen.isEmpty()) return;
  PrjPosEdit->setText(chosen);
  PrjPosEdit->setFocus();
}

// The checks run from cheap to costly: fields, duplicate symbol, folder, database file, and last a
// trial opening.
void TRefAnkenForm::OkBtnClick() {
  const QString symbol = SymbolEdit->text();
  if (!HasSymbolAndName()) return;
  // Nothing in this class makes the symbol read-only; when a caller has done so, the duplicate
  // search is skipped.
  if (!SymbolEdit->GetReadOnly()) {
    std::vector<ProjectRecord> list;
    LoadProjectList(list);
    for (const ProjectRecord& r : list) {
      if (r.Symbol == symbol) {
        ShowErrorMessage(this, "在庫案件記号[%s]は既に存在します", symbol);
        return;
      }
    }
  }
  const QString folder = PrjPosEdit->text();
  if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
    ShowErrorMessage(this, "在庫案件データ格納ディレクトリ[%s]は存在しません。", folder);
    return;
  }
  const QString database = QDir(folder).filePath(QString::fromLatin1(kv::kProjectDatabaseName));
  if (!QFileInfo(database).isFile()) {
    ShowErrorMessage(this,
                     "在庫案件データ格納ディレクトリ[%s]に、在庫案件データが存在しません。\n"
                     "在庫案件データが存在するディレクトリを指定してください。",
                     folder);
    return;
  }
  bool noticeShown = false;  // damaged, or no project database: told already
  const bool opened = InitDatabaseEngine() && OpenProjectDatabase(database, &noticeShown);
  // The opening was only a trial, so the database is closed again whether it succeeded or not.
  CloseProjectDatabase();
  if (!opened) {
    if (noticeShown) return;
    ShowErrorMessage(this,
                     "在庫案件データ格納ディレクトリ[%s]の在庫案件データへの書き込みが許可されていないかデータベースが不正です。\n"
                     "アクセス権限の設定などを確認してください。",
                     folder);
    return;
  }
  done(kv::mrOk);
}

// Lifts a caller's symbol lock at each close, so the lock has to be set again before the next
// show. The three values are stored whatever the result.
void TRefAnkenForm::done(int result) {
  SymbolEdit->SetExitColor(clWhite);
  SymbolEdit->SetReadOnly(false);
  SymbolEdit->setFocusPolicy(Qt::StrongFocus);
  FormParams::SetString(fp::Symbol, SymbolEdit->text());
  FormParams::SetString(fp::Name, NameEdit->text());
  FormParams::SetString(fp::Dir, PrjPosEdit->text());
  kv::AnkenFormBase::done(result);
}
