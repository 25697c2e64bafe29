#pragma once

// The project file's schema as text, for every test runner.
//
// The expected schema is data, not code: projects/tests/data/
// project_schema.txt lists the tables (columns in order, with their declared
// types) and indexes that the program's own upgrade leaves in a version-1
// file, and project_schema_v1.txt those of the template. The projects tests
// compare a real file with them; tests of the lower layers create the tables
// they need from the same file instead of writing their own CREATE TABLE, so
// no test holds a copy of the program's tables. When the program's schema
// changes, the file is changed with it and the change is reviewed.
//
// The text, one line each, in this order:
//   table <name>                      tables by name
//     <column> <declared type>        columns in table order
//   index <name> on <table> (<column>, ...)[ unique]
// Lines starting with '#' and empty lines are comments.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QString>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "yxDAODataBase.h"

namespace kvtest {

// The file of the current schema and that of the template (version 1).
// Defined in SchemaFiles.cpp, linked into every runner.
QString ProjectSchemaFile();
QString TemplateSchemaFile();

// A schema file without its comments: the text to compare with.
inline std::string ReadSchemaFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  std::string out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
    out += line.toStdString() + "\n";
  }
  return out;
}

namespace schemadetail {

inline std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    return rows;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char* text = sqlite3_column_text(st, i);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

// An identifier in double quotes, for the PRAGMA statements (this SQLite
// has no table-valued pragma functions).
inline std::string Ident(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace schemadetail

// The schema of a project file in the text of the schema files. `key`: the
// file's database password, empty for a file without one. The file is read
// on a connection of its own, beside whatever else has it open.
inline std::string SchemaTextOfFile(const QString& path, const std::string& key = {}) {
  using schemadetail::Ident;
  using schemadetail::Rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path.toStdString();
    sqlite3_close(db);
    return {};
  }
  if (!key.empty()) sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  std::string out;
  for (const auto& table :
       Rows(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                "ORDER BY name")) {
    out += "table " + table[0] + "\n";
    // cid, name, type, notnull, dflt_value, pk
    for (const auto& col : Rows(db, "PRAGMA table_info(" + Ident(table[0]) + ")"))
      out += "  " + col[1] + " " + col[2] + "\n";
  }
  for (const auto& index : Rows(db, "SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                                    "ORDER BY name")) {
    std::string cols;
    // seqno, cid, name (in key order)
    for (const auto& col : Rows(db, "PRAGMA index_info(" + Ident(index[0]) + ")"))
      cols += (cols.empty() ? "" : ", ") + col[2];
    // seq, name, unique, origin, partial
    bool unique = false;
    for (const auto& entry : Rows(db, "PRAGMA index_list(" + Ident(index[1]) + ")"))
      if (entry[1] == index[0]) unique = entry[2] == "1";
    out += "index " + index[0] + " on " + index[1] + " (" + cols + ")" + (unique ? " unique" : "") + "\n";
  }
  sqlite3_close(db);
  return out;
}

// The tables of a schema text: name -> (column, declared type) in order.
using SchemaTables = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// Each line of a schema text, without its line end.
template <class Take>
void ForEachSchemaLine(const std::string& text, Take take) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    take(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

inline SchemaTables TablesOfSchemaText(const std::string& text) {
  SchemaTables tables;
  std::vector<std::pair<std::string, std::string>>* current = nullptr;
  ForEachSchemaLine(text, [&](const std::string& line) {
    if (line.rfind("table ", 0) == 0) {
      current = &tables[line.substr(6)];
    } else if (line.rfind("  ", 0) == 0 && current) {
      const std::size_t blank = line.find(' ', 2);
      current->emplace_back(line.substr(2, blank - 2), blank == std::string::npos ? "" : line.substr(blank + 1));
    } else {
      current = nullptr;
    }
  });
  return tables;
}

// The indexes of a schema text: name -> table.
inline std::map<std::string, std::string> IndexesOfSchemaText(const std::string& text) {
  std::map<std::string, std::string> indexes;
  ForEachSchemaLine(text, [&](const std::string& line) {
    const std::size_t on = line.find(" on ");
    if (line.rfind("index ", 0) != 0 || on == std::string::npos) return;
    const std::size_t paren = line.find(" (", on);
    indexes[line.substr(6, on - 6)] = line.substr(on + 4, paren == std::string::npos ? std::string::npos : paren - on - 4);
  });
  return indexes;
}

// The type code the database object reports for a declared type (10 text,
// 12 memo, 4 long integer, 5 currency).
inline int TypeCodeOfDeclaredType(const std::string& type) {
  if (type == "LONGTEXT") return 12;
  if (type == "INTEGER") return 4;
  if (type == "MONEY") return 5;
  return 10;
}

// Creates `tables` of the current schema file through the database object,
// as the program's upgrade declares them. Fails the test for a table the
// file does not list or that cannot be created.
inline void CreateProjectTables(yxDAODataBase& db, std::initializer_list<std::string> tables) {
  const SchemaTables schema = TablesOfSchemaText(ReadSchemaFile(ProjectSchemaFile()));
  for (const std::string& table : tables) {
    const auto it = schema.find(table);
    if (it == schema.end()) {
      ADD_FAILURE() << table << " is not a table of the project file";
      continue;
    }
    std::string sql = "CREATE TABLE " + table + " (";
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      const auto& [column, type] = it->second[i];
      sql += (i ? "," : "") + column + " " + type;
    }
    sql += ")";
    (void)db.Execute(sql);  // a CREATE changes no row: the refusal below is its answer
    EXPECT_FALSE(db.LastExecuteRefused()) << sql;
  }
}

}  // namespace kvtest
