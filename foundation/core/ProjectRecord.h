#pragma once

// The record of one registered stock project, and the record of the project
// in use. The project store (list, find, register, save) fills them; every
// per-project path and settings section starts from CurrentProject.

#include "RecordDeclarations.h"
#include "UnsetMarkers.h"

#include <QString>

#include <cstdint>

struct ProjectRecord {
  QString Symbol;           // key name below "Items"
  QString Name;             // NAME
  QString Dir;              // DIR: the project's data folder
  QString SelectFolderSet;  // SELECT_FOLDERSET
  int32_t SelectFolder = kv::kUnsetInt;  // SELECT_FOLDER; unset: no folder
  QString SelectGoodsTurn;  // SELECT_GOODSTURN
  double LastBackupTime = 0.0;  // LAST_BKTIME: days since 1899-12-30, 0 = never
};

// Empties a record: texts empty, no folder, never backed up.
void ProjectRecordInit(ProjectRecord& record);

// The project in use; empty until a project is chosen.
extern ProjectRecord CurrentProject;

// The three texts of a record that the project dialogs exchange.
template <>
struct kv::ProjectRecordTexts<ProjectRecord> {
  static QString Symbol(const ProjectRecord& r) { return r.Symbol; }
  static QString Name(const ProjectRecord& r) { return r.Name; }
  static void SetKeys(ProjectRecord& r, const QString& symbol, const QString& name, const QString& dir) {
    r.Symbol = symbol;
    r.Name = name;
    r.Dir = dir;
  }
};
