/*
 * Holds one process-wide provider and asks it for display names, falling back to the key when it
 * is unset or answers with an empty text.
 */
#include "ColumnNames.h"

namespace {

kv::ColumnNameProvider& Provider() {
  static kv::ColumnNameProvider provider;
  return provider;
}

}  // namespace

namespace kv {

ColumnNameProvider SetColumnNameProvider(ColumnNameProvider provider) {
  ColumnNameProvider previous = std::move(Provider());
  Provider() = std::move(provider);
  return previous;
}

QString ColumnDisplayName(ColumnList list, const QString& key) {
  if (Provider()) {
    QString name = Provider()(list, key);
    if (!name.isEmpty()) return name;
  }
  return key;
}

}  // namespace kv
