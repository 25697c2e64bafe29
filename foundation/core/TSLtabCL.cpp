/*
 * Keeps a table as a matrix of handles into a text store, so that rows can change places without
 * their texts being copied. The cell getters end in GetCellAt and the setters in SetCellAt, with
 * numbers converted to and from text on the way. Names are looked up in an index built on first
 * use and dropped when a name or the column count changes. FindRows, and SelectRowsInto through
 * it, rely on the order that SortByColumn leaves. The loaders fill the table from inside the
 * callback of a query read.
 */
#include "TSLtabCL.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <locale.h>

#include "UnsetMarkers.h"

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atol: blanks, an optional sign, decimal digits up to the first other
// character; 0 without digits. Values beyond 32 bits are held at the limit.
std::int32_t ReadInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t v = 0;
  // One above the largest positive value, so that -2147483648 is still reached; a positive
  // 2147483648 is cut to 2147483647 by the clamp below. Holding v here at each digit also keeps v
  // * 10 within 64 bits, however long the number is.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), kLimit);
  if (negative) v = -v;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

// atof in the C locale, whatever the process locale is.
double ReadDouble(const std::string& s) {
  // Created on the first call and kept for the life of the process, so reading many cells does not
  // build a locale each time.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(s.c_str(), nullptr, cLocale);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%lx": blanks, an optional sign, an optional "0x", hexadecimal digits.
std::uint32_t ReadHex(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The prefix is skipped only when a hexadecimal digit follows: "0x1f" gives 31, while "0x" alone
  // reads the 0 and stops at the x.
  if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      HexDigit(s[i + 2]) >= 0)
    i += 2;
  std::uint64_t v = 0;
  for (; i < s.size() && HexDigit(s[i]) >= 0; ++i)
    v = std::min<std::uint64_t>(v * 16 + static_cast<std::uint64_t>(HexDigit(s[i])), 0xffffffffu);
  const auto r = static_cast<std::uint32_t>(v);
  // The sign wraps within 32 bits, so "-1" gives 0xffffffff.
  return negative ? 0u - r : r;
}

std::string IntText(std::int32_t value) {
  // The longest text, -2147483648, has 11 characters, so to_chars cannot run out of room.
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Pads but does not cut: 0x1f with width 4 gives "001f", and 0x12345 with width 4 keeps its five
// digits.
std::string HexText(std::uint32_t value, int width) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string digits(buf, r.ptr);
  if (width > 0 && digits.size() < static_cast<std::size_t>(width))
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

// Fixed-point with the precision (6 when negative); when the text has a '.',
// trailing zeros and then a trailing '.' go.
std::string DoubleText(double value, int precision) {
  if (kv::IsUnsetDouble(value)) return {};
  const int decimals = precision < 0 ? 6 : precision;
  // Room for 309 digits before the point and the decimals: on the stack for
  // the usual precisions (many cells a row are written through here).
  const std::size_t room = static_cast<std::size_t>(decimals) + 330;
  char onStack[400];
  std::string onHeap;
  char* buf = onStack;
  // The heap is needed from 71 decimals on, where the room is 71 + 330 = 401 bytes.
  if (room > sizeof onStack) {
    onHeap.resize(room);
    buf = onHeap.data();
  }
  const auto r = std::to_chars(buf, buf + room, value, std::chars_format::fixed, decimals);
  std::size_t length = static_cast<std::size_t>(r.ptr - buf);
  // Without a point the last zeros are digits of the whole number and must stay. A small value can
  // shrink to a single digit: 0.001 with precision 2 goes from "0.00" to "0." and then "0".
  if (std::memchr(buf, '.', length)) {
    while (length > 0 && buf[length - 1] == '0') --length;
    if (length > 0 && buf[length - 1] == '.') --length;
  }
  return std::string(buf, length);
}

// Reduces a comparison result to -1, 0 or 1, since std::string::compare promises only its sign.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TSLtabCL::TSLtabCL() { store_.Open(); }

TSLtabCL::~TSLtabCL() {
  store_.Close();
  cells_.Clear();
}

// The names and the sub-header are not data: when the highest written internal row is 4, rowCount_
// is 5 and there are 3 data rows. A table with names only has rowCount_ 1, which a plain
// subtraction would turn into -1.
int TSLtabCL::GetRowCount() const { return rowCount_ > 2 ? rowCount_ - 2 : 0; }

// The handles refer to the store's contents, so the store and the matrix have to be emptied
// together. fetchedCount_ is left as it is; the loaders set it themselves.
void TSLtabCL::ResetStorage() {
  store_.Reset();
  cells_.Clear();
  rowCount_ = 0;
  columnCount_ = 0;
  DropNameIndex();
}

// ------------------------------------------------------------------ cell texts

std::string TSLtabCL::GetCellAt(int internalRow, int internalCol) const {
  std::string out;
  const std::uint32_t handle = cells_.Get(internalRow, internalCol);
  // Handle 0 marks a cell without a text, which reads as empty without asking the store.
  if (handle != 0) store_.Read(handle, out);
  return out;
}

// Data row 1 is internal row 2 and column 1 is internal column 0, so GetCell(3, 2) reads
// GetCellAt(4, 1).
std::string TSLtabCL::GetCell(int row, int col) const { return GetCellAt(row + 1, col - 1); }

std::string TSLtabCL::GetColumnName(int col) const { return GetCellAt(0, col - 1); }

std::string TSLtabCL::GetSubHeader(int col) const { return GetCellAt(1, col - 1); }

bool TSLtabCL::GetColumnNames(std::vector<std::string>& names) const {
  names.clear();
  for (int c = 1; c <= columnCount_; ++c) names.push_back(GetColumnName(c));
  return true;
}

// Returns the column number from 1, or 0 for an unknown name, which the callers test for. The
// index is filled in column order, and this is what lets the first of two equal names win. Even
// this const lookup may change the object, so threads sharing a table need a lock.
int TSLtabCL::ColumnOf(std::string_view name) const {
  if (nameIndex_.empty())
    for (int c = 1; c <= columnCount_; ++c) nameIndex_.emplace_back(GetColumnName(c), c);
  for (const auto& [text, col] : nameIndex_)
    if (text == name) return col;
  return 0;
}

std::string TSLtabCL::GetCellByName(int row, std::string_view name) const {
  const int col = ColumnOf(name);
  return col ? GetCell(row, col) : std::string();
}

std::string TSLtabCL::GetCellByNameW(int row, const QString& name) const {
  return GetCellByName(row, name.toStdString());
}

// An unknown column, a missing cell and an empty cell all lead to the default, because each reads
// as empty text.
std::string TSLtabCL::GetCellByNameOr(int row, std::string_view name, std::string_view def) const {
  std::string text = GetCellByName(row, name);
  return text.empty() ? std::string(def) : text;
}

// ------------------------------------------------------------------ typed getters

std::string TSLtabCL::CellText(const DbValue& value) {
  std::string text = value.ToText();
  // Only a text of exactly one blank is emptied; two blanks stay as they are.
  if (text == " ") text.clear();
  return text;
}

std::int32_t TSLtabCL::CellInt(const std::string& text) { return text.empty() ? kv::kUnsetInt : ReadInt(text); }

double TSLtabCL::CellDouble(const std::string& text) { return text.empty() ? kv::kUnsetDouble : ReadDouble(text); }

std::int32_t TSLtabCL::GetInt(int row, int col) const { return CellInt(GetCell(row, col)); }

std::int32_t TSLtabCL::GetIntByName(int row, std::string_view name) const {
  const int col = ColumnOf(name);
  return col ? GetInt(row, col) : kv::kUnsetInt;
}

std::int32_t TSLtabCL::GetIntByNameW(int row, const QString& name) const {
  return GetIntByName(row, name.toStdString());
}

std::int32_t TSLtabCL::GetIntByNameOr(int row, std::string_view name, std::int32_t def) const {
  const std::int32_t v = GetIntByName(row, name);
  return kv::IsUnsetInt(v) ? def : v;
}

// Unlike the decimal getters there is no unset marker here: an empty cell or unknown column gives
// 0, just like a stored 0.
std::uint32_t TSLtabCL::GetHexByName(int row, std::string_view name) const {
  return ReadHex(GetCellByName(row, name));
}

double TSLtabCL::GetDouble(int row, int col) const { return CellDouble(GetCell(row, col)); }

double TSLtabCL::GetDoubleByName(int row, std::string_view name) const {
  const int col = ColumnOf(name);
  return col ? GetDouble(row, col) : kv::kUnsetDouble;
}

double TSLtabCL::GetDoubleByNameW(int row, const QString& name) const {
  return GetDoubleByName(row, name.toStdString());
}

double TSLtabCL::GetDoubleByNameOr(int row, std::string_view name, double def) const {
  const double v = GetDoubleByName(row, name);
  return kv::IsUnsetDouble(v) ? def : v;
}

// ------------------------------------------------------------------ setters

bool TSLtabCL::SetCellAt(int internalRow, int internalCol, std::string_view text) {
  if (internalRow < 0 || internalCol < 0 || store_.Failed()) return false;
  // The text is stored before the matrix or the counts change, so a failed write leaves the old
  // cell in place. Writing over a cell stores the new text and replaces the handle; nothing here
  // gives back the room of the old one.
  const std::uint32_t handle = text.empty() ? RecordBlockWriter::kEmptyBlock : store_.Append(text);
  if (handle == 0) return false;
  cells_.Set(internalRow, internalCol, handle);
  // The counts only grow here. Writing data row 5 of an empty table sets rowCount_ to 7, so there
  // are 5 data rows and the unwritten ones read as empty.
  rowCount_ = std::max(rowCount_, internalRow + 1);
  if (columnCount_ < internalCol + 1) {
    columnCount_ = internalCol + 1;
    DropNameIndex();
  }
  // A name may have been replaced without a new column appearing, and the index would still find
  // the old one.
  if (internalRow == 0) DropNameIndex();
  return true;
}

bool TSLtabCL::SetCell(int row, int col, std::string_view text) {
  return SetCellAt(row + 1, col - 1, text);
}

bool TSLtabCL::SetCellW(int row, int col, const QString& text) {
  return SetCell(row, col, kv::StoredUtf8(text));
}

bool TSLtabCL::SetCellByName(int row, std::string_view name, std::string_view text) {
  const int col = ColumnOf(name);
  // The test for 0 comes first, so an unknown name does not reach SetCell as a column number.
  return col != 0 && SetCell(row, col, text);
}

bool TSLtabCL::SetCellByNameWA(int row, const QString& name, std::string_view text) {
  return SetCellByName(row, name.toStdString(), text);
}

bool TSLtabCL::SetCellByNameAW(int row, std::string_view name, const QString& text) {
  return SetCellByName(row, name, kv::StoredUtf8(text));
}

bool TSLtabCL::SetCellByNameW(int row, const QString& name, const QString& text) {
  return SetCellByName(row, name.toStdString(), kv::StoredUtf8(text));
}

std::string TSLtabCL::IntCellText(std::int32_t value) {
  return kv::IsUnsetInt(value) ? std::string() : IntText(value);
}

std::string TSLtabCL::DoubleCellText(double value, int precision) {
  return DoubleText(value, precision);
}

bool TSLtabCL::SetInt(int row, int col, std::int32_t value) {
  return SetCell(row, col, IntCellText(value));
}

bool TSLtabCL::SetIntByName(int row, std::string_view name, std::int32_t value) {
  return SetCellByName(row, name, IntCellText(value));
}

bool TSLtabCL::SetIntByNameW(int row, const QString& name, std::int32_t value) {
  return SetIntByName(row, name.toStdString(), value);
}

bool TSLtabCL::SetHexByName(int row, std::string_view name, std::uint32_t value, int width) {
  return SetCellByName(row, name, HexText(value, width));
}

bool TSLtabCL::SetDoubleByName(int row, std::string_view name, double value, int precision) {
  return SetCellByName(row, name, DoubleCellText(value, precision));
}

bool TSLtabCL::SetDoubleByNameW(int row, const QString& name, double value, int precision) {
  return SetDoubleByName(row, name.toStdString(), value, precision);
}

bool TSLtabCL::SetColumnName(int col, const QString& name) {
  return SetColumnNameA(col, name.toStdString());
}

bool TSLtabCL::SetColumnNameA(int col, std::string_view name) {
  DropNameIndex();
  return SetCellAt(0, col - 1, name);
}

bool TSLtabCL::SetSubHeader(int col, std::string_view text) { return SetCellAt(1, col - 1, text); }

// ------------------------------------------------------------------ rows

int TSLtabCL::SwapRows(int i, int j) {
  const int n = GetRowCount();
  if (i < 1 || j < 1 || i > n || j > n) return 0;
  if (i == j) return 1;
  cells_.SwapRows(i + 1, j + 1);
  // During a sort the cached keys must move with their rows, or later comparisons would use the
  // text of another row. Outside a sort the vector is empty.
  if (!sortKeys_.empty()) std::swap(sortKeys_[static_cast<std::size_t>(i)],
                                    sortKeys_[static_cast<std::size_t>(j)]);
  return 1;
}

bool TSLtabCL::DeleteRow(int row) {
  const int n = GetRowCount();
  if (row < 1 || row > n) return false;
  // The row is emptied and then swapped down one place at a time, which keeps the order of the
  // others: deleting row 2 of 4 swaps 2 with 3, then 3 with 4. Since its handles are 0, the place
  // reads as empty if a later write extends the table over it again.
  for (int c = 0; c < columnCount_; ++c) cells_.Set(row + 1, c, 0);
  for (int k = row; k < n; ++k) cells_.SwapRows(k + 1, k + 2);
  --rowCount_;
  return true;
}

void TSLtabCL::ClearRows() {
  std::vector<std::string> names;
  // The names must be read before the reset discards their texts. The sub-header is not saved and
  // is lost. Writing the names back also restores columnCount_, because SetCellAt counts a column
  // even when its name is empty.
  GetColumnNames(names);
  ResetStorage();
  for (std::size_t c = 0; c < names.size(); ++c) SetCellAt(0, static_cast<int>(c), names[c]);
}

void TSLtabCL::Clear() { ResetStorage(); }

// ------------------------------------------------------------------ sorting and searching

int TSLtabCL::CompareRows(int col, int i, int j) {
  // Reads each row's text at most once per sort. SortByColumn provides one slot per data row; at
  // other times there are none and the cell is read on each call. The slots do not record their
  // column, so one filling serves a single column only.
  const auto key = [&](int row) -> std::string {
    if (row < 0 || static_cast<std::size_t>(row) >= sortKeys_.size()) return GetCell(row, col);
    auto& slot = sortKeys_[static_cast<std::size_t>(row)];
    if (!slot) slot = GetCell(row, col);
    return *slot;
  };
  return Sign(key(i).compare(key(j)));
}

int TSLtabCL::CompareCell(int col, int row, std::string_view text) const {
  // Positive means that the text sorts after the cell, which sends FindRows on to later rows.
  return Sign(text.compare(GetCell(row, col)));
}

void TSLtabCL::QuickSortRows(int col, int first, int count) {
  while (count > 1) {
    if (count == 2) {
      if (CompareRows(col, first, first + 1) > 0) SwapRows(first, first + 1);
      return;
    }
    // The middle row becomes the pivot at `first`; smaller rows gather
    // behind it, then the pivot moves between the two parts.
    SwapRows(first, first + count / 2);
    int i = first;
    int k = 0;
    // After each step the rows from first + 1 to i are smaller than the pivot, and i equals first
    // + k. Rows equal to the pivot stay in the right part. For c, a, b the first swap gives a, c,
    // b; nothing is smaller than a, so k stays 0 and the right part c, b is put in order by the
    // two-row case.
    for (int j = 1; j < count; ++j) {
      if (CompareRows(col, first + j, first) < 0) {
        ++i;
        ++k;
        if (first + j != i) SwapRows(first + j, i);
      }
    }
    if (i != first) SwapRows(first, i);
    // The two parts are independent; the smaller one is sorted by recursion
    // so that the depth stays logarithmic.
    const int rightFirst = i + 1;
    const int rightCount = count - (k + 1);
    if (k <= rightCount) {
      QuickSortRows(col, first, k);
      first = rightFirst;
      count = rightCount;
    } else {
      QuickSortRows(col, rightFirst, rightCount);
      count = k;
    }
  }
}

bool TSLtabCL::SortByColumn(std::string_view name) {
  const int col = ColumnOf(name);
  if (col == 0) return false;
  const int n = GetRowCount();
  // Rows count from 1, so slot 0 stays unused. The slots have to be cleared after the sort, or
  // CompareRows would go on using these texts after cells have changed.
  sortKeys_.assign(static_cast<std::size_t>(n) + 1, std::nullopt);
  QuickSortRows(col, 1, n);
  sortKeys_.clear();
  return true;
}

bool TSLtabCL::FindRows(int& first, int& last, std::string_view name, std::string_view text) const {
  const int col = ColumnOf(name);
  const int n = GetRowCount();
  if (col == 0 || n == 0 || columnCount_ == 0) return false;
  int lo = 1;
  int hi = n;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int f = CompareCell(col, mid, text);
    if (f > 0) {
      lo = mid + 1;
    } else if (f < 0) {
      hi = mid - 1;
    } else {
      // The search may land anywhere in a run of equal cells, so the run is walked to both ends.
      // With cells 1, 5, 5, 5, 9 and the text "5", mid is 3, a ends at 2 and b at 4. The two
      // results are written only on a match.
      int a = mid;
      while (a > 1 && CompareCell(col, a - 1, text) == 0) --a;
      int b = a;
      while (b < n && CompareCell(col, b + 1, text) == 0) ++b;
      first = a;
      last = b;
      return true;
    }
  }
  return false;
}

bool TSLtabCL::SelectRowsInto(const TSLtabCL& source, TSLtabCL& target, std::string_view name,
                              std::string_view text) {
  int first = 0;
  int last = 0;
  if (!source.FindRows(first, last, name, text)) return false;
  std::vector<std::string> names;
  source.GetColumnNames(names);
  // Read everything first: the source may be the target itself.
  std::vector<std::vector<std::string>> rows;
  for (int r = first; r <= last; ++r) {
    auto& cells = rows.emplace_back();
    for (int c = 1; c <= static_cast<int>(names.size()); ++c) cells.push_back(source.GetCell(r, c));
  }
  target.ClearRows();
  // Each write below stands before the && so that it is still tried after an earlier one has
  // failed.
  bool ok = true;
  for (std::size_t c = 0; c < names.size(); ++c)
    ok = target.SetColumnNameA(static_cast<int>(c) + 1, names[c]) && ok;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      ok = target.SetCell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]) && ok;
  return ok;
}

// ------------------------------------------------------------------ loading from the database

namespace {

// Ends a query read whose rows can no longer be stored.
struct RowNotStored {};

}  // namespace

bool TSLtabCL::LoadQuery(yxDAODataBase& db, const std::string& sql, bool reset) {
  // The rows go into the table as the engine delivers them. The table is
  // touched only once the first row arrives (or the query ends without
  // one), so a statement refused at its start leaves it as it was.
  std::vector<std::string> names;
  bool started = false;
  int n = 0;  // columns filled from each row
  int r = 0;
  // Uses the names, so ReadRecords has to fill them before it delivers the first row.
  const auto start = [&]() -> bool {
    started = true;
    fetchedCount_ = 0;
    if (columnCount_ == 0 || reset) {
      ResetStorage();
      for (std::size_t i = 0; i < names.size(); ++i)
        if (!SetCellAt(0, static_cast<int>(i), names[i])) return false;
      n = static_cast<int>(names.size());
    } else {
      // The existing columns are filled by position; a column the query
      // does not deliver stays empty.
      ClearRows();
      // Taking the smaller count keeps both sides in range: 3 columns and 5 values fill 3 cells a
      // row, 3 columns and 2 values fill 2.
      n = std::min(columnCount_, static_cast<int>(names.size()));
    }
    return true;
  };
  try {
    db.ReadRecords(sql, names, [&](const std::vector<DbValue>& values) {
      // The callback returns nothing, so an exception is what ends the read early.
      if (!started && !start()) throw RowNotStored{};
      ++r;
      for (int i = 0; i < n; ++i)
        if (!SetCell(r, i + 1, CellText(values[static_cast<std::size_t>(i)]))) throw RowNotStored{};
      // Reached only when the whole row is stored, so a row that breaks off is not counted.
      ++fetchedCount_;
    });
  } catch (const DbError&) {
    // A read that breaks off after some rows leaves no data rows rather
    // than a part that would look like the whole result.
    if (started) {
      ClearRows();
      fetchedCount_ = 0;
    }
    return false;
  } catch (const RowNotStored&) {
    return false;
  }
  // Without rows the callback has not run, so the table is prepared here and ends with its names
  // and no data.
  return started || start();
}

bool TSLtabCL::LoadQueryInParts(yxDAODataBase& db, const std::string& sql, int rowsPerPart,
                                const std::function<void(const TSLtabCL& part)>& take) {
  // r is at least 1 when it is compared with the part size, so a size of 0 or less would never
  // match and the whole result would pile up in the table.
  rowsPerPart = std::max(rowsPerPart, 1);
  ResetStorage();
  fetchedCount_ = 0;
  bool named = false, stored = true;
  int r = 0;
  std::vector<std::string> names;
  try {
    db.ReadRecords(sql, names, [&](const std::vector<DbValue>& values) {
      // Once a cell could not be stored, the remaining records are read but passed over, and the
      // method returns false at the end.
      if (!stored) return;
      if (!named) {
        for (std::size_t i = 0; i < names.size(); ++i) SetCellAt(0, static_cast<int>(i), names[i]);
        named = true;
      }
      ++r;
      for (std::size_t i = 0; i < values.size(); ++i)
        if (!SetCell(r, static_cast<int>(i) + 1, CellText(values[i]))) stored = false;
      ++fetchedCount_;
      if (r == rowsPerPart && stored) {
        // The part is only lent: the table is emptied as soon as take returns, so take must copy
        // what it wants to keep. With 5 rows and a part size of 2 it gets 2 and 2 rows here and
        // the last one after the read.
        take(*this);
        ClearRows();
        r = 0;
      }
    });
  } catch (const DbError&) {
    ClearRows();
    return false;
  }
  if (!named)
    for (std::size_t i = 0; i < names.size(); ++i) SetCellAt(0, static_cast<int>(i), names[i]);
  // r is 0 when the last full part ended exactly with the result, so no empty part is handed over.
  if (r > 0 && stored) take(*this);
  ClearRows();
  return stored;
}

bool TSLtabCL::LoadQueryW(yxDAODataBase& db, const QString& sql, bool reset) {
  return LoadQuery(db, sql.toStdString(), reset);
}

bool TSLtabCL::LoadTable(yxDAODataBase& db, const std::string& table) {
  // The name goes into the statement exactly as given, so any quoting it needs must already be in
  // it.
  return LoadQuery(db, "SELECT * FROM " + table, true);
}

bool TSLtabCL::LoadTableW(yxDAODataBase& db, const QString& table) {
  return LoadTable(db, table.toStdString());
}
