#pragma once

// The project database's tables and their step-by-step upgrade. A project
// file records its schema version in the table VERSION; every open runs the
// steps the file has not had yet, each step in a transaction of its own, so
// that the file always holds whole steps.
//
// Every routine works on the database object it is given, which must hold
// the project file open.

#include <QString>

#include <functional>
#include <string>
#include <vector>

class yxDAODataBase;

namespace kv {

// The schema version this program writes and expects.
inline constexpr int kProjectSchemaVersion = 45;

// The version recorded in the open file: the first row's VERSION of
// "SELECT * FROM VERSION" when that is an integer other than 0; 0 when the
// table is missing, empty or holds no usable number.
int ReadProjectSchemaVersion(yxDAODataBase& db);

// The steps a file at `version` still needs, in ascending order. Step 1
// only for version 0; nothing at kProjectSchemaVersion or above.
std::vector<int> ProjectUpgradeStepsAbove(int version);

// Runs one step in its own transaction. A definition that fails because its
// table, column or index already exists, or because what it changes does
// not exist, is passed over; any other failure, and a recording that
// changes no row, rolls the whole step back and gives false.
bool RunProjectUpgradeStep(yxDAODataBase& db, int step);

// Runs the steps above `version` in order and stops at the first one that
// fails (false; the steps before it stay done). `failedStep` receives that
// step's number, 0 when all went through.
bool UpgradeProjectSchema(yxDAODataBase& db, int version, int* failedStep = nullptr);

// Creates the lookup indexes that are missing: those of the tables that grow
// with the shop's history, by item number, by a movement's ID, by a set's
// parent and part, by goods ID and by remembered text. They change no stored
// value; a failure leaves the file as it was and is not reported (the next
// opening tries again).
void EnsureProjectIndexes(yxDAODataBase& db);

// The column of VERSION that records the rules by which the stored totals
// of 在庫データ were last computed (kv::RefreshStoredTotals): empty in a file
// whose totals an earlier version stored.
inline constexpr const char* kStoredTotalsRulesColumn = "集計規則";

// Adds that column when it is missing. Like the lookup indexes it is no
// step of the schema: it changes no stored value, a file without it opens
// for reading as before, and a failure leaves the file as it was and is not
// reported (its totals then wait for an opening that adds it).
void EnsureStoredTotalsRulesColumn(yxDAODataBase& db);

// The column of 取込パターンマスタ that keeps the reading the user chose
// with the import windows' reading button for the files of a pattern that
// read both ways ("chosen:UTF-8", "chosen:Shift_JIS"); empty where the
// pattern keeps none. A bare "UTF-8" or "Shift_JIS", which earlier versions
// stored whether chosen or not, keeps none either. Added like the one
// above: a file without it opens as before, its patterns then keep no
// reading.
inline constexpr const char* kImportPatternReadingColumn = "ENCODING";
void EnsureImportPatternReadingColumn(yxDAODataBase& db);

// Creates the six tables every project file starts from (stock, sales,
// folders, the two list-column tables and the input history), without
// VERSION. False when one cannot be created.
bool CreateProjectBaseTables(yxDAODataBase& db);

// The names of those six tables: every project file holds them.
std::vector<std::string> ProjectBaseTableNames();

// Writes the template of a new project into `folder`: kvpro.mdb at
// version 1 (base tables, then step 1, with the lookup indexes of those
// tables), without a key, and an empty IMAGE folder. The file is built under another name and renamed into place, so
// an existing template is replaced whole or not at all.
bool WriteProjectTemplate(const QString& folder);

// Reloads the process-wide folder-set list after the step that introduces
// folder sets. The stock library registers its loader at start-up; until
// then nothing is reloaded.
void SetFolderSetReloadHook(std::function<void()> hook);

}  // namespace kv
