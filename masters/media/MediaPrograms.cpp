/*
 * Chooses the paint program and the background remover to start: a non-empty setting wins,
 * otherwise a default is worked out.
 */
#include "MediaPrograms.h"

#include <QStandardPaths>

#include "FolderFiles.h"
#include "RegistrySettings.h"

namespace kv {

namespace {
const QString kStandard = QStringLiteral("STANDARD");
}  // namespace

QString PaintProgram() {
  QString fallback = QStringLiteral("kolourpaint");
  if (QStandardPaths::findExecutable(fallback).isEmpty()) fallback = QStringLiteral("xdg-open");
  // With an empty default, a missing entry and a blank one both lead to the fallback.
  const QString program = KVRegIni().ReadString(kStandard, QStringLiteral("PAINT_PATH"), QString());
  return program.isEmpty() ? fallback : program;
}

QString BackgroundRemoverProgram() {
  const QString program = KVRegIni().ReadString(kStandard, QStringLiteral("PELVANE_PATH"), QString());
  if (!program.isEmpty()) return program;
  const QString folder = GetProgramFolder();
  // "/opt/app" and "/opt/app/" both give "/opt/app/Pelvane".
  return folder.endsWith(u'/') ? folder + QStringLiteral("Pelvane") : folder + QStringLiteral("/Pelvane");
}

}  // namespace kv
