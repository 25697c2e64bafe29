/*
 * Turns a table's fields and a row's column names into one SQL text with positional parameters,
 * then turns each row's cell texts into the values for them. Insert and Update fix the parameter
 * order once, each entry remembering a cell index and a rule. Bind walks that list for every row,
 * so cells must come in the column order the plan was built with. RecordRow collects such cells by
 * position and offers them through ColumnNames and Cells, or copies them into a query table with
 * WriteTo.
 */
#include "RowStatementPlan.h"

#include <algorithm>
#include <cstring>

#include "TSLtabCL.h"

namespace {

// A cell of a field that is not of a text type: the number the engine reads
// from it when it is a plain number, else the text.
DbValue NonTextBinding(const std::string& cell) {
  return DbValue::FromNumberLiteral(cell).value_or(DbValue::Text(cell));
}

}  // namespace

namespace kv {

RowStatementPlan RowStatementPlan::Insert(const std::vector<TableFieldInfo>& fields,
                                          const std::vector<std::string>& columns,
                                          const std::string& table) {
  RowStatementPlan plan;
  std::string parameters;
  for (const TableFieldInfo& field : fields) {
    parameters += parameters.empty() ? "?" : ",?";
    // The statement names no columns, so every field needs its own parameter in table order, also
    // one the row lacks. Fields A, B, C with columns C, A give the cells 1, -1, 0.
    const auto column = std::find(columns.begin(), columns.end(), field.name);
    Parameter p;
    p.cell = column == columns.end() ? -1 : static_cast<int>(column - columns.begin());
    p.rule = Rule::Insert;
    p.text = field.IsText();
    plan.parameters_.push_back(p);
  }
  plan.sql_ = "INSERT INTO " + table + " VALUES(" + parameters + ")";
  return plan;
}

RowStatementPlan RowStatementPlan::Update(const std::vector<TableFieldInfo>& fields,
                                          const std::vector<std::string>& columns,
                                          const std::string& table,
                                          const std::vector<std::string>& keys) {
  RowStatementPlan plan;
  std::string setList;
  std::string whereList;
  // Markers are filled by position and SET stands before WHERE, so key parameters wait here until
  // all others are placed. Columns K, A, B with key K give "SET A = ? ,B = ? WHERE K = ?" and the
  // cells 1, 2, 0.
  std::vector<Parameter> keyParameters;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& name = columns[c];
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const TableFieldInfo& f) { return f.name == name; });
    if (field == fields.end()) continue;
    Parameter p;
    p.cell = static_cast<int>(c);
    p.text = field->IsText();
    if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
      p.rule = Rule::Key;
      keyParameters.push_back(p);
      if (whereList.empty())
        whereList = name + " = ?";
      else
        whereList += " AND " + name + " = ? ";
    } else {
      p.rule = Rule::Set;
      plan.parameters_.push_back(p);
      if (setList.empty())
        setList = name + " = ?";
      else
        setList += " ," + name + " = ?";
    }
  }
  plan.parameters_.insert(plan.parameters_.end(), keyParameters.begin(), keyParameters.end());
  plan.sql_ = "UPDATE " + table + " SET " + setList + " WHERE " + whereList;
  return plan;
}

void RowStatementPlan::Bind(const std::vector<std::string>& cells,
                            std::vector<DbValue>& values) const {
  static const std::string kNoCell;
  values.clear();
  values.reserve(parameters_.size());
  for (const Parameter& p : parameters_) {
    // A row shorter than the column list is allowed: its missing cells read as empty and follow
    // the empty-cell case of their rule.
    const std::string& cell = p.cell >= 0 && static_cast<std::size_t>(p.cell) < cells.size()
                                  ? cells[static_cast<std::size_t>(p.cell)]
                                  : kNoCell;
    switch (p.rule) {
      case Rule::Insert:
        values.push_back(cell.empty() ? DbValue() : DbValue::Text(cell));
        break;
      case Rule::Set:
        values.push_back(cell.empty() ? DbValue()
                         : p.text     ? DbValue::Text(cell)
                                      : NonTextBinding(cell));
        break;
      case Rule::Key:
        // A text key without a value compares with the text 'NULL'.
        values.push_back(p.text ? DbValue::Text(cell.empty() ? std::string("NULL") : cell)
                                : (cell.empty() ? DbValue() : NonTextBinding(cell)));
        break;
    }
  }
}

void RecordRow::Add(const char* column, std::string text) {
  // The writer sets every column once, in the list's order.
  Q_ASSERT(cells_.size() < count_ && std::strcmp(column, columns_[cells_.size()]) == 0);
  // Q_ASSERT vanishes from release builds, which leaves the name unused there; the cell then takes
  // the next position whatever the name says.
  Q_UNUSED(column);
  cells_.push_back(std::move(text));
}

void RecordRow::Text(const char* column, const QString& text) {
  Add(column, text.isEmpty() ? std::string() : text.toStdString());
}

void RecordRow::Number(const char* column, double value) {
  Add(column, TSLtabCL::DoubleCellText(value, -1));
}

void RecordRow::Int(const char* column, std::int32_t value) {
  Add(column, TSLtabCL::IntCellText(value));
}

// The two pointers are taken as an iterator range, one string per name.
std::vector<std::string> RecordRow::ColumnNames() const { return {columns_, columns_ + count_}; }

bool RecordRow::WriteTo(TSLtabCL& table, int row) const {
  bool ok = true;
  for (std::size_t c = 0; c < count_; ++c) {
    const int column = static_cast<int>(c) + 1;
    // The call stands before "&& ok" so that it runs even after an earlier failure.
    ok = table.SetColumnNameA(column, columns_[c]) && ok;
    if (c < cells_.size()) ok = table.SetCell(row, column, cells_[c]) && ok;
  }
  return ok;
}

}  // namespace kv
