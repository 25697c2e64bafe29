/*
 * Builds column definitions and moves raw bytes to and from files, so that exported output can be
 * compared byte for byte.
 */
#pragma once

// Shared pieces of the export tests: columns, files, bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ostream>
#include <string>

#include "AnsiCodec.h"
#include "Kvsetsdef.h"

// Sits in the global namespace, where QString lives, so that GoogleTest finds it by
// argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kvtest {

inline ItemDef Column(int id, int kind, const QString& name = QString(), int order = 0) {
  return ItemDefInit(id, order, true, 0, name, name, kind, 80);
}

inline QByteArray Cp932(const QString& text) {
  const std::string b = WideToAnsi(text);
  return QByteArray(b.data(), qsizetype(b.size()));
}

// A file that cannot be opened gives "<missing>", which a failed comparison can tell from an empty
// file.
inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace kvtest
