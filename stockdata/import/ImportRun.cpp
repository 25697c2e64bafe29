#include "ImportRun.h"

#include "BlankTrim.h"

namespace kv {

QString ImportRows::Cell(int row, int column) const {
  if (column < 0 || column >= columnCount) return {};
  const QStringList& fields = rows[static_cast<std::size_t>(row)].fields;
  return column < fields.size() ? fields.at(column) : QString();
}

bool ImportRows::IsBlank(int row) const {
  for (int c = 0; c < columnCount; ++c)
    if (!TrimBlanks(Cell(row, c)).isEmpty()) return false;
  return true;
}

void ImportRows::CheckFieldCount(int row, ImportCheck& check) const {
  const SourceRow& source = rows[static_cast<std::size_t>(row)];
  if (source.FieldCount() != columnCount)
    check.Convert(source.line, QString(), QString(), ReasonFieldCount(source.FieldCount()));
}

QString ImportLinks::NameOf(const QString& key) const {
  const auto it = names.find(key);
  return it == names.end() || it->second.isEmpty() ? key : it->second;
}

}  // namespace kv
