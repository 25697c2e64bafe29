/*
 * Puts the refusal of a folder into words. Each check returns true in silence, or shows one error
 * message and returns false, so a caller has nothing to add and just stops. The launcher runs
 * CheckOutsideBackupRoot and then CheckFolderUsable before it registers a project.
 */
#include "FolderCheck.h"

#include "MessageRoutines.h"
#include "ProjectStore.h"
#include "ShellHelpers.h"

bool CheckFolderUsable(const QString& folder, int code) {
  switch (code) {
    case 0:
      return true;
    case 2:
      ShowErrorMessage(nullptr,
                       "フォルダ[%s]はC:\\Program Filesなどのシステムフォルダです。\n在庫管理の実行を行う事は出来ません。\n"
                       "在庫案件フォルダをローカルハードディスク上にコピーしてください。\n処理を中止します。",
                       folder);
      // The message asks the user to copy the folder to a local disk, so it is opened for that
      // once the message is closed.
      kv::OpenFolderInFileManager(folder);
      return false;
    case 3:
      ShowErrorMessage(nullptr,
                       "フォルダ[%s]はオンラインストレージなどの対象フォルダです。\n在庫管理の実行を行う事は出来ません。\n"
                       "在庫案件フォルダをローカルハードディスク上にコピーしてください。\n処理を中止します。",
                       folder);
      kv::OpenFolderInFileManager(folder);
      return false;
    // There is no folder worth opening here. A new code without a case of its own also ends up
    // with this text.
    default:
      ShowErrorMessage(nullptr,
                       "フォルダ[%s]はフォルダで無いか、存在しないパスです。\n在庫管理の実行を行う事は出来ません。\n処理を中止します。",
                       folder);
      return false;
  }
}

bool CheckOutsideBackupRoot(const QString& folder) {
  if (!kv::IsInBackupRoot(folder)) return true;
  ShowErrorMessage(nullptr,
                   "フォルダ[%s]はバックアップフォルダ[%s]の中にあります。\n"
                   "バックアップフォルダの中に在庫案件データを置く事は出来ません。\n処理を中止しました。",
                   folder, kv::ConfiguredBackupRoot());
  return false;
}

bool CheckBackupRootHoldsNoProject(const QString& root) {
  // Filled by the search; the message takes the project's name and folder from it.
  ProjectRecord project;
  if (!kv::FindProjectInFolder(root, project)) return true;
  ShowErrorMessage(nullptr,
                   "フォルダ[%s]には在庫案件[%s]のデータ格納ディレクトリ[%s]があります。\n"
                   "バックアップフォルダを変更してください。\n処理を中止しました。",
                   root, project.Name, project.Dir);
  return false;
}

namespace kv {

bool OpenFolderInFileManager(const QString& folder) { return OpenDocument(folder); }

}  // namespace kv
