#pragma once

// What the user is told when the database object finds the project file
// damaged: one message with the file, then the restore window, and the
// main window closes so that nobody goes on working in the damaged file
// (the database object already refuses every write into it).

namespace kv {

inline constexpr char kDamagedProjectMessage[] =
    "在庫案件のデータベースが破損しています。\n[%s]\n"
    "データを守るため、この在庫案件への書き込みを中止しました。\n"
    "「在庫案件復帰」からバックアップを復元してください。";

// Fills the database object's damage handler (start-up). The notice is
// shown once per opened file, from the event loop and never while a
// transaction is open.
void InstallDamagedProjectNotice();

// Shows a notice that is waiting now instead of from the event loop (the
// opening of a project, which ends right after it). False when none waits.
bool ShowPendingDamageNotice();

}  // namespace kv
