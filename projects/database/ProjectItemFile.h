#pragma once

// "item.dat": a project's settings branch (Items\<symbol> with every key
// below it) in the registry export text format, written beside a backup
// and read back when the backup is restored as a new project.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\Ferrowyn\Morvane\Items\ABC]
//   "NAME"="本社倉庫"
//   "DIR"="/home/user/kv\\data"
//
//   [HKEY_CURRENT_USER\SOFTWARE\Ferrowyn\Morvane\Items\ABC\SOUTITEMS]
//   ...
//
// The file is UTF-16LE with a byte-order mark and CRLF line ends. Values are
// strings with '\' and '"' escaped; a value holding line breaks or other
// control characters is written as hex(1) (its UTF-16LE bytes), which the
// string form cannot carry.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "SettingsStore.h"

namespace kv {

inline constexpr char kItemFileName[] = "item.dat";

// The file's text for the branch of project `symbol` (keys relative to
// Items\<symbol>, "" being the project key itself).
QString FormatItemFile(const QString& symbol, const std::vector<SettingsSection>& sections);

// The keys and values of project `symbol`'s branch found in the file's text,
// keys relative to the project key. Every other key of the file is left
// out, as are deletions, default values and value types other than strings,
// dwords (read as signed decimal text, as the settings keep integers) and
// hex(1). Nothing when the text is not a registry export.
std::optional<std::vector<SettingsSection>> ParseItemFile(const QString& text, const QString& symbol);

// The text of a file's bytes: UTF-16LE with its byte-order mark, or UTF-8
// with or without one. Nothing for bytes that are neither.
std::optional<QString> DecodeItemFile(const QByteArray& bytes);

// Writes the settings branch of project `symbol` into the file `path`,
// replacing it atomically. False when the project has no settings key, the
// settings cannot be read or the file cannot be written.
bool WriteItemFile(const QString& path, const QString& symbol);

// Reads the file `path` written for project `oldSymbol` and stores that
// project's values and sub-keys under Items\<newSymbol>, with NAME and DIR
// set to `newName` and `newDir`. Keys of other projects or other places in
// the file are never written. Values already stored and not in the file
// stay. False, with nothing stored, when the file is missing, unreadable or
// not a registry export, or when the settings cannot be written.
bool ImportItemFile(const QString& path, const QString& oldSymbol, const QString& newSymbol,
                    const QString& newName, const QString& newDir);

}  // namespace kv
