#include "ImportRun.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BlankTrim.h"
#include "yxDAODataBase.h"

namespace kv {

QString ImportRows::Cell(int row, int column) const {
  if (column < 0 || column >= columnCount) return {};
  return table.Field(first + row, column);
}

bool ImportRows::IsBlank(int row) const {
  for (int c = 0; c < columnCount; ++c)
    if (!TrimBlanks(Cell(row, c)).isEmpty()) return false;
  return true;
}

void ImportRows::CheckFieldCount(int row, ImportCheck& check) const {
  const int fields = table.FieldCount(first + row);
  if (fields != columnCount) check.Convert(LineOf(row), QString(), QString(), ReasonFieldCount(fields));
}

QString ImportLinks::NameOf(const QString& key) const {
  const auto it = names.find(key);
  return it == names.end() || it->second.isEmpty() ? key : it->second;
}

}  // namespace kv
