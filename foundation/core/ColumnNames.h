#pragma once

// The display names of list columns, for windows below the stock library
// that name a column in their captions and messages ("消費税の自動計算" where
// the user renamed 仕入税 to 消費税). The column tables belong to the stock
// library, which registers the provider at start-up; without it a column is
// named by its key, which is also its display name as installed.

#include <QString>
#include <functional>

namespace kv {

enum class ColumnList { Stock, Shipment };

// The display name of the column with that key in the live table of the
// list; an empty text means "not known" and falls back to the key.
using ColumnNameProvider = std::function<QString(ColumnList list, const QString& key)>;

// Replaces the provider; an empty function removes it. Returns the previous
// one.
ColumnNameProvider SetColumnNameProvider(ColumnNameProvider provider);

// The provider's name for the column, or the key.
QString ColumnDisplayName(ColumnList list, const QString& key);

}  // namespace kv
