/*
 * Adds rows for the free edition's folder to the shared project dialog, proposes that folder from
 * the Wine prefix each time the dialog is opened, and validates the input on OK. The checks run in
 * order: symbol and name present, symbol not yet registered, data folder created. A failed step
 * returns and leaves the dialog open; after the last one the texts go into FormParams and the
 * dialog closes with mrOk. Creating the folder comes last because it is the step that leaves
 * something on the disk.
 */
#include "ImportKV12Frm.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>

#include <filesystem>
#include <system_error>
#include <vector>

#include "BitBtn2.h"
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

constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 212;
constexpr int kRowHeight = 34;

// Denied and Invalid lead to different messages in OkBtnClick.
enum class FolderCreation { Created, Denied, Invalid };

// Creates exactly one new folder; its parent must exist.
FolderCreation CreateOneFolder(const QString& folder) {
  std::error_code error;
  const std::filesystem::path path(folder.toStdString());
  // For a folder that already exists this gives false without an error, so the result is Invalid
  // and the folder is refused. The same goes for /a/b/c when /a/b is missing.
  if (std::filesystem::create_directory(path, error)) return FolderCreation::Created;
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
      error == std::errc::read_only_file_system)
    return FolderCreation::Denied;
  return FolderCreation::Invalid;
}

}  // namespace

QString kv::FindFreeEditionFolder() {
  // An unset and an empty variable both lead to ~/.wine, where the first place tried is
  // ~/.wine/drive_c/Program Files/kvfree.
  QString prefix = qEnvironmentVariable("WINEPREFIX");
  if (prefix.isEmpty()) prefix = QDir::home().filePath(QStringLiteral(".wine"));
  const QDir driveC(QDir(prefix).filePath(QStringLiteral("drive_c")));
  for (const char* programs : {"Program Files", "Program Files (x86)"}) {
    const QString candidate = driveC.filePath(QString::fromLatin1(programs) + QStringLiteral("/kvfree"));
    if (QFileInfo(candidate).isDir()) return candidate;
  }
  return QString();
}

TImportKV12Form::TImportKV12Form(QWidget* parent)
    : AnkenFormBase(parent, QStringLiteral("Morvane(フリーソフト版)のデータ取込"),
                    {QStringLiteral("既に存在するフリーソフト版Morvaneの在庫データを取り込んで、"),
                     QStringLiteral("このMorvaneから使用できるようにします。"),
                     QStringLiteral("取り込んだ在庫データは、指定する在庫案件に格納されます。")}) {
  setObjectName(QStringLiteral("ImportKV12Form"));

  // The free edition's folder goes in rows of its own above the buttons: its
  // caption is wider than the label column, so the box goes below it.
  int y = OkBtn->y() - 10;
  auto* label = new QLabel(QStringLiteral("Morvane(フリーソフト版)の格納ディレクトリ"), this);
  label->setGeometry(kLabelLeft, y, kEditLeft + 300 - kLabelLeft, 24);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  y += 26;
  KV12DirEdit = new TBaseEdit(this);
  KV12DirEdit->setObjectName(QStringLiteral("KV12DirEdit"));
  KV12DirEdit->setGeometry(kEditLeft, y, 300, 24);
  KV12DirBtn = new TBitBtn2(this);
  KV12DirBtn->setObjectName(QStringLiteral("KV12DirBtn"));
  KV12DirBtn->setText(QStringLiteral("..."));
  KV12DirBtn->setGeometry(kEditLeft + 304, y, 28, 24);
  KV12DirBtn->setToolTip(QStringLiteral("フォルダー参照"));
  // `y` was taken from the button's old place, so the buttons move only now, by 34 + 26 = 60
  // pixels. With OkBtn at 200 the caption stands at 190, the box from 216 to 240 and the buttons
  // at 260.
  OkBtn->move(OkBtn->x(), OkBtn->y() + kRowHeight + 26);
  CancelBtn->move(CancelBtn->x(), CancelBtn->y() + kRowHeight + 26);
  setTabOrder(PrjPosEdit, KV12DirEdit);
  setTabOrder(KV12DirEdit, OkBtn);

  SymbolEdit->SetKeyFilter(TEditKeyFilter::Alphanumeric);
  connect(SymbolEdit, &QLineEdit::textChanged, this, [this] { SymbolEditChange(); });
  FLB_01->SetOnClick([this](QObject*) { FLB_01Click(); });
  KV12DirBtn->SetOnClick([this](QObject*) { KV12DirBtnClick(); });
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  StyleButton(KV12DirBtn);
  StyleBaseEdit(KV12DirEdit);
  FinishCreate();
}

void TImportKV12Form::showEvent(QShowEvent* e) {
  kv::AnkenFormBase::showEvent(e);
  // The window system also sends show events, for instance when a minimized window comes back;
  // what the user typed must survive those.
  if (e->spontaneous()) return;
  SymbolEdit->clear();
  NameEdit->clear();
  // Emptied after the edit, because clearing a filled SymbolEdit runs SymbolEditChange first.
  previousSymbol_.clear();
  NameEdit->setFocus();
  const QString found = kv::FindFreeEditionFolder();
  if (found.isEmpty()) {
    ShowWarningMessage(this,
                       "フリーウェア版Morvaneのインストール情報が見つかりません。\n"
                       "インストールされてないか正しくインストールされてない可能性があります。\n\n"
                       "フリーウェア版Morvaneのデータが存在する場合は、Morvane(フリーウェア版)の格納ディレクトリを記述してください。");
    // Takes the focus from NameEdit, as the user has to fill in this box by hand. The box is not
    // cleared here, so text from an earlier showing remains.
    KV12DirEdit->setFocus();
  } else {
    KV12DirEdit->setText(found);
  }
}

void TImportKV12Form::SymbolEditChange() { FollowSymbolInFolder(); }

void TImportKV12Form::FLB_01Click() { ChooseFolderForSymbol(); }

void TImportKV12Form::KV12DirBtnClick() {
  QString chosen;
  if (!BrowseForFolder(this, QStringLiteral("フォルダーを選択してください"), KV12DirEdit->text(), chosen, true))
    return;
  KV12DirEdit->setText(QDir::fromNativeSeparators(chosen));
  KV12DirEdit->setFocus();
}

void TImportKV12Form::OkBtnClick() {
  const QString symbol = SymbolEdit->text();
  if (!HasSymbolAndName()) return;
  // The register refuses a symbol taken in any letter case.
  std::vector<ProjectRecord> list;
  LoadProjectList(list);
  for (const ProjectRecord& r : list) {
    if (r.Symbol.compare(symbol, Qt::CaseInsensitive) == 0) {
      ShowErrorMessage(this, "在庫案件記号[%s]は既に存在します", symbol);
      return;
    }
  }
  const QString folder = PrjPosEdit->text();
  // Starts as Invalid so that an empty or relative path is refused without touching the disk; a
  // relative one would otherwise be created below the current directory of the process.
  FolderCreation created = FolderCreation::Invalid;
  if (QDir::isAbsolutePath(folder)) created = CreateOneFolder(folder);
  if (created == FolderCreation::Denied) {
    ShowErrorMessage(this,
                     "在庫案件データ格納ディレクトリ[%s]の作成に失敗しました。\nディレクトリ作成アクセスが許可されていません。",
                     folder);
    return;
  }
  if (created != FolderCreation::Created) {
    ShowErrorMessage(this, "在庫案件データ格納ディレクトリ[%s]の作成に失敗しました。\n不正なパスが指定されています。",
                     folder);
    return;
  }
  // Reached only with the new folder in place, so a caller that gets mrOk can rely on both the
  // folder and the texts.
  FormParams::SetString(fp::ankenSymbol, symbol);
  FormParams::SetString(fp::ankenName, NameEdit->text());
  FormParams::SetString(fp::prjPos, folder);
  FormParams::SetString(fp::ankenDir, KV12DirEdit->text());
  done(kv::mrOk);
}
