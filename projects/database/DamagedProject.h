#pragma once

// What the user is told when the project file is damaged, or is no project
// database at all: one message with the file, then the restore window. A
// damage the database object finds while the main window is shown also
// closes the main window, so that nobody goes on working in the damaged
// file (the database object already refuses every write into it).

#include <QString>

namespace kv {

inline constexpr char kDamagedProjectMessage[] =
    "在庫案件のデータベースが破損しています。\n[%s]\n"
    "データを守るため、この在庫案件への書き込みを中止しました。\n"
    "「在庫案件復帰」からバックアップを復元してください。";

inline constexpr char kNotProjectDatabaseMessage[] =
    "在庫案件のデータベースではないファイルです。\n[%s]\n"
    "このファイルには何も書き込まずに処理を中止しました。\n"
    "「在庫案件復帰」からバックアップを復元してください。";

inline constexpr char kMissingProjectFileMessage[] =
    "在庫案件のデータベースファイルが見つかりません。\n[%s]\n"
    "「在庫案件復帰」からバックアップを復元してください。";

inline constexpr char kNotAProjectFileMessage[] =
    "在庫案件のデータベースファイルの場所に、ファイルではないもの(フォルダなど)があります。\n[%s]\n"
    "何も変更せずに処理を中止しました。\n"
    "「在庫案件復帰」からバックアップを復元してください。";

inline constexpr char kInterruptedWriteProjectMessage[] =
    "在庫案件のデータベースファイルへの前回の書き込みが中断されています。\n[%s]\n"
    "中断された書き込みを元に戻すまで、このファイルは読み込めません。\n"
    "ファイルとそのフォルダを書き込み可能にしてから開いてください。";

// Fills the database object's damage handler (start-up). The notice is
// shown once per opened file, from the event loop and never while a
// transaction is open or a notice is held back (DamageNoticeHold).
void InstallDamagedProjectNotice();

// Shows a notice that is waiting now instead of from the event loop (the
// opening of a project, which ends right after it; the main window is not
// shown then). False when none waits.
bool ShowPendingDamageNotice();

// The notice of a damaged file, or of a file that is no project database,
// found before the file was opened: the message and the restore window.
void ShowDamagedProjectNotice(const QString& file);
void ShowNotProjectNotice(const QString& file);
// The same for a project file that is not there (nothing, or a link to
// nothing), and for something else in its place (a folder, a pipe).
void ShowMissingProjectFileNotice(const QString& file);
void ShowNotAProjectFileNotice(const QString& file);
// The notice of a project file whose last write died in the middle and
// cannot be rolled back (the file or its folder cannot be written): the
// data is whole, so no restore window.
void ShowInterruptedWriteNotice(const QString& file);

// While one lives, the event loop shows no damage notice: the project
// opening tells of a damage it met itself, once it has ended.
class DamageNoticeHold {
 public:
  DamageNoticeHold();
  ~DamageNoticeHold();
  DamageNoticeHold(const DamageNoticeHold&) = delete;
  DamageNoticeHold& operator=(const DamageNoticeHold&) = delete;
};

}  // namespace kv
