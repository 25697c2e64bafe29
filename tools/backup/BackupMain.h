#pragma once

// The backup copier: copies a project's data folder into a new backup folder
// and then keeps only the newest backups of the backup root.

#include <QString>

// The program's work. argv[1] is the project's data folder, argv[2] the new
// backup folder ("<backup root>/yyyymmddhhnnss_SYMBOL"). Any other argument
// count does nothing and gives 0. A failed copy leaves no backup folder and
// gives -1; otherwise the backup root (the backup folder's parent) is pruned
// and the result is 0. Nothing is ever written to the console. While it runs,
// and after a failure, the backup root holds the backup's trace
// (kv::BackupRunMark; a root that takes no file has it beside the settings
// file), from which the launcher learns of the failure.
int BackupMain(int argc, char* argv[]);

// Deletes a folder with everything below it, depth first, without undo.
// Links are removed as links, never followed, also when they are swapped in
// while it runs. Stops at the first entry that cannot be removed (the folder
// itself then stays) and gives false; a link named as `folder` gives false.
bool DeleteFolderTree(const QString& folder);

namespace kv {

// How many backup folders the copier keeps in a backup root.
inline constexpr int kKeptBackupFolders = 20;

// Deletes all but the `keep` newest backup folders of `root` (names as
// IsBackupFolderName; real folders only, no links, no hidden entries), newest
// by last-write time and then by name. A folder that is `source` or holds it
// is neither counted nor deleted. A folder that cannot be deleted is passed
// over. Every step works from the descriptor of `root` (TreeRemoval.h).
void PruneBackupRoot(const QString& root, int keep, const QString& source = QString());

}  // namespace kv
