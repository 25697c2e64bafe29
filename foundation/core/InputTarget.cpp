/*
 * Holds in memory which controls are closed to input and writes changes through to a table.
 * LoadInputTargets replaces the whole list, and FindInputTarget answers from it by exact names.
 * Save asks the table, not the list, whether a row exists before it chooses UPDATE or INSERT, and
 * changes the list only after the commit.
 */
#include "InputTarget.h"

#include "AccessDialect.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "UnsetMarkers.h"
#include "yxDAODataBase.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kTable = QStringLiteral("入力対象");

std::vector<InputTarget>& Targets() {
  static std::vector<InputTarget> targets;
  return targets;
}

// Gives end() when no entry has exactly these names. The iterator must be used before the list
// next grows or is replaced.
std::vector<InputTarget>::iterator FindEntry(const QString& formName, const QString& ctrlName) {
  auto& list = Targets();
  return std::find_if(list.begin(), list.end(), [&](const InputTarget& t) {
    return t.FormName == formName && t.CtrlName == ctrlName;
  });
}

// Whether the table's WHERE FORM_NAME=... AND CTRL_NAME=... selects the
// entry (the table compares letters without regard to case).
bool MatchedByTable(const InputTarget& t, const QString& formName, const QString& ctrlName) {
  return kv::dialect::CompareText(t.FormName.toStdString(), formName.toStdString()) == 0 &&
         kv::dialect::CompareText(t.CtrlName.toStdString(), ctrlName.toStdString()) == 0;
}

// Shared by the SELECT in RowExists and the UPDATE in Save, so the rows that are found are the
// rows that are changed.
QString RowCondition(const QString& formName, const QString& ctrlName) {
  return QStringLiteral(" WHERE FORM_NAME=") + kv::SqlQuote(formName) + QStringLiteral(" AND CTRL_NAME=") +
         kv::SqlQuote(ctrlName);
}

// Whether the table holds a row of these names; nothing when it cannot be
// read.
std::optional<bool> RowExists(yxDAODataBase& db, const QString& formName, const QString& ctrlName) {
  try {
    yxDAORecordset rs;
    if (!db.OpenRecordset(QStringLiteral("SELECT * FROM ") + kTable + RowCondition(formName, ctrlName), rs))
      return std::nullopt;
    return !rs.IsEOF();
  } catch (const DbError&) {
    // A thrown database error becomes the same "cannot tell" as a failed open, so Save can roll
    // back instead of leaving its transaction open.
    return std::nullopt;
  }
}

}  // namespace

bool InputTarget::Save() const {
  yxDAODataBase& db = kv::TheDatabase();
  if (!db.BeginTrans()) {
    db.Rollback();
    return false;
  }
  // Asked inside the transaction, so the check and the write that depends on it belong to one
  // unit.
  const std::optional<bool> exists = RowExists(db, FormName, CtrlName);
  if (!exists) {
    db.Rollback();
    return false;
  }
  const QString flag = InputNG ? QStringLiteral("1") : QStringLiteral("0");
  const QString sql =
      *exists ? QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET INPUT_NG=") + flag +
                    RowCondition(FormName, CtrlName)
              : QStringLiteral("INSERT INTO ") + kTable + QStringLiteral(" (FORM_NAME,CTRL_NAME,INPUT_NG) VALUES (") +
                    kv::SqlQuote(FormName) + QStringLiteral(",") + kv::SqlQuote(CtrlName) + QStringLiteral(",") +
                    flag + QStringLiteral(")");
  if (!db.Execute(sql)) {
    db.Rollback();
    return false;
  }
  if (!db.CommitTrans()) return false;

  if (*exists) {
    // The update has reached every row the condition selects.
    for (InputTarget& t : Targets())
      if (MatchedByTable(t, FormName, CtrlName)) t.InputNG = InputNG;
  }
  // An exact lookup, unlike the loop above. If the list holds "Form1" and "FORM1" is saved, the
  // loop updates "Form1" and this adds "FORM1" as well, so FindInputTarget finds either spelling.
  if (FindEntry(FormName, CtrlName) == Targets().end()) Targets().push_back(*this);
  return true;
}

bool LoadInputTargets() {
  auto& list = Targets();
  list.clear();
  TSLtabCL table;
  if (!table.LoadTableW(kv::TheDatabase(), kTable)) return false;
  std::vector<InputTarget> loaded;
  const int rows = table.GetRowCount();
  for (int r = 1; r <= rows; ++r) {
    InputTarget t;
    t.FormName = QString::fromStdString(table.GetCellByName(r, "FORM_NAME"));
    t.CtrlName = QString::fromStdString(table.GetCellByName(r, "CTRL_NAME"));
    const std::int32_t flag = table.GetIntByName(r, "INPUT_NG");
    // An unset number is tested apart from 0, since both mean open; a flag of 1 gives true.
    t.InputNG = flag != 0 && !kv::IsUnsetInt(flag);
    loaded.push_back(t);
  }
  list = std::move(loaded);
  return true;
}

InputTarget FindInputTarget(const QString& formName, const QString& ctrlName) {
  const auto entry = FindEntry(formName, ctrlName);
  // Returned as a copy: changing its InputNG leaves the list as it is until Save is called on it.
  if (entry != Targets().end()) return *entry;
  InputTarget t;
  t.FormName = formName;
  t.CtrlName = ctrlName;
  return t;
}
