#pragma once

// Per window and control, whether the control is closed to input. Table
// 入力対象: FORM_NAME the window's name, CTRL_NAME the control's component
// name, INPUT_NG 1 closed, 0 open. The list is read once when a project is
// opened; a change reaches the table at once and the list follows it.
//
// Two entries are the same target when both names are equal.

#include <QString>

class InputTarget {
 public:
  QString FormName;
  QString CtrlName;
  bool InputNG = false;

  // Stores the entry: the row of these names is updated, or a row is added,
  // in one transaction; then the list follows. False, the table and the
  // list unchanged, when the table cannot be read or does not take the
  // change.
  bool Save() const;
};

// Empties the list and reads every row of the table; INPUT_NG counts as set
// when it is neither 0 nor empty. False (the list empty) when the table
// cannot be read.
bool LoadInputTargets();

// The stored entry of these names, or one with INPUT_NG false.
InputTarget FindInputTarget(const QString& formName, const QString& ctrlName);
