#include "FolderCheck.h"

#include "MessageRoutines.h"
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
      kv::OpenFolderInFileManager(folder);
      return false;
    case 3:
      ShowErrorMessage(nullptr,
                       "フォルダ[%s]はオンラインストレージなどの対象フォルダです。\n在庫管理の実行を行う事は出来ません。\n"
                       "在庫案件フォルダをローカルハードディスク上にコピーしてください。\n処理を中止します。",
                       folder);
      kv::OpenFolderInFileManager(folder);
      return false;
    default:
      ShowErrorMessage(nullptr,
                       "フォルダ[%s]はフォルダで無いか、存在しないパスです。\n在庫管理の実行を行う事は出来ません。\n処理を中止します。",
                       folder);
      return false;
  }
}

namespace kv {

bool OpenFolderInFileManager(const QString& folder) { return OpenDocument(folder); }

}  // namespace kv
