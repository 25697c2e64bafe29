/*
 * Keeps the loaded records in memory and projects the matching ones onto the grid, joining the two
 * only by the goods ID stored per row. SetupColumns must run before Show, because WriteRow fills
 * cells through the column map that it builds. Show then loads, filters and writes the rows, and
 * the grid calls back for cell attributes, sorting, row swaps and width changes. Header clicks
 * change the global GoodsMasterHeaderSort, which both the captions and the row comparison read.
 */
#include "GoodsMasterList.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <exception>
#include <optional>

#include "BlankTrim.h"
#include "EditNumbers.h"
#include "GoodsPictures.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

// Every text must match, so the first mismatch rejects the record. The fields array is shifted by
// one against the texts, since t[0] is the ID prefix: i = 0 tests 商品名 against t[1], i = 10 tests
// 担当者 against t[11]. An empty text from t[1] on excludes nothing. Reordering either array breaks
// the pairing.
bool kv::GoodsMasterMatches(const GoodsMasterRecord& r, const GoodsMasterSearchTexts& t) {
  if (!r.商品ID.startsWith(t[0], Qt::CaseSensitive)) return false;
  const QString* fields[] = {&r.商品名, &r.商品説明, &r.URL,     &r.備考,   &r.追加１, &r.追加２,
                             &r.追加３, &r.追加４,   &r.保管場所, &r.仕入先, &r.担当者};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    if (!fields[i]->contains(t[i + 1], Qt::CaseSensitive)) return false;
  return true;
}

// ---- grid

void GoodsMasterList::AttachGrid(XyxGrid* grid) {
  grid_ = grid;
  if (!grid_) return;
  grid_->SetOnCellAttr([this](QObject*, int row, int col, TColor&, int&, StrPosX& posX, StrPosY& posY,
                              std::int16_t&, int&, int&, int&, int&, std::int16_t& imgView, int& imgId) {
    CellAttr(row, col, posX, posY, imgView, imgId);
  });
  AttachWidthHandler();
  grid_->SetOnSort([this](QObject*, int row1, int row2, int& result) { CompareRows(row1, row2, result); });
  grid_->SetOnMouseDown([this](QObject*, TMouseButton button, TShiftState, int x, int y) {
    HeaderMouseDown(button, x, y);
  });
  // Without this handler a sort would move the cell texts but leave the keys behind, and rows
  // would resolve to the wrong records.
  grid_->SetOnSwapRow([this](QObject*, int row1, int row2) { SwapRowKeys(row1, row2); });
}

// Kept apart from AttachGrid because SetupColumns removes this handler while it works and then
// installs it again.
void GoodsMasterList::AttachWidthHandler() {
  grid_->SetOnColWidthsChanged([this](QObject*) { ColWidthsChanged(); });
}

// Row 0 holds the captions, so data rows run from 1 to RowCount() - 1. A null grid has none.
bool GoodsMasterList::IsDataRow(int row) const {
  return grid_ && row >= 1 && row < grid_->RowCount();
}

// An empty key means that the row has no record. Rows beyond the vector give the same answer, so
// callers need no size check.
QString GoodsMasterList::RowKey(int row) const {
  return row >= 0 && std::size_t(row) < rowKeys_.size() ? rowKeys_[std::size_t(row)] : QString();
}

bool GoodsMasterList::SetRowKey(int row, const GoodsMasterRecord& record) {
  if (!IsDataRow(row)) return false;
  if (rowKeys_.size() <= std::size_t(row)) rowKeys_.resize(std::size_t(row) + 1);
  rowKeys_[std::size_t(row)] = record.商品ID;
  return true;
}

// Grows the vector to reach the higher row first, so a row that never had a key swaps as an empty
// one.
bool GoodsMasterList::SwapRowKeys(int row1, int row2) {
  if (!IsDataRow(row1) || !IsDataRow(row2)) return false;
  const std::size_t need = std::size_t(std::max(row1, row2)) + 1;
  if (rowKeys_.size() < need) rowKeys_.resize(need);
  std::swap(rowKeys_[std::size_t(row1)], rowKeys_[std::size_t(row2)]);
  return true;
}

// Detaches the row from its record without touching the record or the cell texts. Afterwards
// GetRowRecord fails for this row and Listed no longer counts it.
bool GoodsMasterList::ClearRowKey(int row) {
  if (!grid_ || grid_->isHidden() || !IsDataRow(row)) return false;
  if (std::size_t(row) < rowKeys_.size()) rowKeys_[std::size_t(row)].clear();
  grid_->Invalidate();
  return true;
}

ItemDef GoodsMasterList::ColumnMap(int column) const {
  if (column < 0 || column >= int(columnMap_.size())) return ItemDef{};
  return columnMap_[std::size_t(column)];
}

// ---- records

bool GoodsMasterList::Load() {
  SortSetting keys;
  SortSettingInit(keys);
  // A throw may leave the keys partly filled, so the handler resets them before the statement is
  // built.
  try {
    LoadGoodsMasterSortKeys(keys);
  } catch (const std::exception&) {
    SortSettingInit(keys);  // an unreadable settings file sorts by nothing
  }
  lastSql_ = kv::GoodsMasterLoadSql(keys);
  return kv::LoadGoodsMasterRows(lastSql_, records_);
}

bool GoodsMasterList::Show() {
  if (!grid_) return false;
  if (!Load()) {
    grid_->setVisible(false);
    return false;
  }
  // No goods master at all returns false and hides the select button, whereas a search without a
  // match further down still returns true.
  if (records_.empty()) {
    ShowEmpty();
    if (hideSelect_) hideSelect_();
    return false;
  }
  kv::GoodsMasterSearchTexts texts;
  if (searchSource_) texts = searchSource_();
  // GoodsMasterMatches expects trimmed texts; a search box holding only blanks then acts like an
  // empty one.
  for (QString& t : texts) t = kv::TrimBlanks(t);
  grid_->setUpdatesEnabled(false);
  // Sized for the case that every record matches, because SetRowKey refuses rows outside the grid.
  // With 3 records of which 2 match, the grid goes to 4 rows and is then cut to 3.
  grid_->SetRowCount(1 + int(records_.size()));
  rowKeys_.assign(records_.size() + 1, QString());
  int row = 0;
  for (const GoodsMasterRecord& record : records_)
    if (kv::GoodsMasterMatches(record, texts)) WriteRow(++row, record);
  if (row == 0) {
    ShowEmpty();
  } else {
    grid_->SetRowCount(1 + row);
    grid_->setVisible(true);
  }
  grid_->setUpdatesEnabled(true);
  grid_->Invalidate();
  return true;
}

void GoodsMasterList::ShowEmpty() {
  // The grid keeps one data row (a grid has one at least), blank and
  // without a record.
  grid_->SetRowCount(2);
  for (int c = 0; c < grid_->ColCount(); ++c) grid_->SetStr(1, c, QString());
  rowKeys_.assign(2, QString());
  grid_->setVisible(true);
  grid_->Invalidate();
}

// Looks at the keys and not at the row count, since the blank row of an empty list is also a data
// row.
bool GoodsMasterList::Listed() const {
  if (!grid_ || grid_->isHidden()) return false;
  for (int row = 1; row < grid_->RowCount(); ++row)
    if (!RowKey(row).isEmpty()) return true;
  return false;
}

bool GoodsMasterList::SetupColumns() {
  if (!grid_) return false;
  grid_->SetRowHeights(0, 20);
  const int count = LoadGoodsMasterListItems(false);
  if (count < 0) return false;
  // Detached so that the widths set below cannot reach ColWidthsChanged, which would copy
  // half-applied widths into the column table and save them.
  grid_->SetOnColWidthsChanged(nullptr);
  for (int c = 0; c < grid_->ColCount(); ++c) {
    grid_->SetStr(0, c, QString());
    grid_->SetCodeColumn(c, false);
  }
  // Clears mappings of columns that are no longer used. An entry with an empty key marks an
  // unmapped column, which WriteRow, CellAttr and HeaderMouseDown skip.
  columnMap_.fill(ItemDef{});
  grid_->SetColCount(std::max(count, 1));
  const SortKey& sort = GoodsMasterHeaderSort;
  for (const ItemDef& def : GoodsMasterListItems) {
    const int c = def.gridColumn;
    if (c < 0 || c >= grid_->ColCount() || c >= int(columnMap_.size())) continue;
    QString caption = def.displayName;
    if (!sort.columnName.isEmpty() && sort.columnName == def.key) {
      if (sort.direction == 1) caption.prepend(QStringLiteral("▽"));
      else if (sort.direction == -1) caption.prepend(QStringLiteral("△"));
    }
    grid_->SetStr(0, c, caption);
    grid_->SetColInputType(c, def.kind == ikNumber ? 2 : 1, false);
    grid_->SetCodeColumn(c, IsCodeColumnKey(def.key));
    grid_->SetColWidths(c, def.width);
    columnMap_[std::size_t(c)] = def;
  }
  AttachWidthHandler();
  return true;
}

bool GoodsMasterList::WriteRow(int row, const GoodsMasterRecord& record) {
  if (!grid_) return false;
  for (int c = 0; c < grid_->ColCount() && c < int(columnMap_.size()); ++c) {
    const ItemDef& def = columnMap_[std::size_t(c)];
    if (def.key.isEmpty()) continue;
    QString text;
    // Ids 5 to 9 are amounts and index the array by id - 5, so id 7 takes money[2], 予定価格. The
    // array order must follow the ids.
    if (def.id >= 5 && def.id <= 9) {
      const double money[] = {record.仕入, record.仕入税, record.予定価格, record.経費１, record.経費２};
      text = kv::GoodsMasterGridMoneyText(money[def.id - 5]);
    } else {
      record.ColumnText(unsigned(def.id), text);
    }
    grid_->SetStr(row, c, text);
  }
  SetRowKey(row, record);
  grid_->Invalidate();
  return true;
}

// Resolves the row through its key on each call, so the result reflects UpdateByID and Delete at
// once. On failure the record's ID is cleared.
bool GoodsMasterList::GetRowRecord(int row, GoodsMasterRecord& record) const {
  const QString key = IsDataRow(row) ? RowKey(row) : QString();
  if (key.isEmpty()) {
    record.ClearID();
    return false;
  }
  return FindByID(key, record);
}

bool GoodsMasterList::FindByID(const QString& goodsId, GoodsMasterRecord& record) const {
  for (const GoodsMasterRecord& r : records_)
    if (r.商品ID == goodsId) {
      record = r;
      return true;
    }
  record.ClearID();
  return false;
}

// Replaces the whole record but leaves the grid alone. If the new record carries another goods ID,
// the row needs WriteRow or SetRowKey too, or its old key finds nothing.
bool GoodsMasterList::UpdateByID(const QString& goodsId, const GoodsMasterRecord& record) {
  for (GoodsMasterRecord& r : records_)
    if (r.商品ID == goodsId) {
      r = record;
      return true;
    }
  return false;
}

void GoodsMasterList::Add(const GoodsMasterRecord& record) { records_.push_back(record); }
void GoodsMasterList::Clear() { records_.clear(); }

bool GoodsMasterList::RecordAt(int position, GoodsMasterRecord& record) const {
  if (position < 0 || position >= Count()) {
    record.ClearID();
    return false;
  }
  record = records_[std::size_t(position)];
  return true;
}

// Rows without a record, the caption row included, are skipped. True therefore means that
// something is listed, and the vector may still be empty.
bool GoodsMasterList::SelectedRecords(std::vector<GoodsMasterRecord>& records) const {
  records.clear();
  if (!Listed()) return false;
  const TGridRect sel = grid_->Selection();
  for (int row = sel.Top; row <= sel.Bottom; ++row) {
    GoodsMasterRecord record;
    if (GetRowRecord(row, record)) records.push_back(std::move(record));
  }
  return true;
}

// The stored master goes first; if that fails, the memory list stays as it was. The grid row keeps
// its text and key until the caller clears or rebuilds it.
bool GoodsMasterList::Delete(const QString& goodsId) {
  if (!DeleteGoodsMaster(goodsId)) return false;
  const auto it = std::find_if(records_.begin(), records_.end(),
                               [&](const GoodsMasterRecord& r) { return r.商品ID == goodsId; });
  if (it != records_.end()) records_.erase(it);
  return true;
}

// ---- grid handlers

void GoodsMasterList::CellAttr(int row, int col, StrPosX& posX, StrPosY& posY, std::int16_t& imgView,
                               int& imgId) {
  if (row == 0) {
    posX = spCenter;
    posY = spMiddle;
    return;
  }
  GoodsMasterRecord record;
  // A row without a record keeps the attributes that the grid passed in.
  if (!GetRowRecord(row, record)) return;
  const ItemDef def = ColumnMap(col);
  if (def.key.isEmpty()) return;
  if (def.id >= 5 && def.id <= 9) {
    posX = spRight;
  } else if (def.id == 17) {
    posX = spCenter;
  } else if (def.id == 15) {
    // the supplier keeps the grid's placement
  } else if (def.id >= 18 && def.id <= 20) {
    QString name;
    record.ColumnText(unsigned(def.id), name);
    if (kv::TrimBlanks(name).isEmpty()) return;
    const int id = PictureImage(name);
    if (id > 0) {
      imgView = -1;
      imgId = id;
    }
  } else {
    posX = spLeftWrap;
  }
}

// Returns the grid's image id for the picture's thumbnail, or 0 when there is none to draw.
// CellAttr calls it while cells are drawn, so an unchanged thumbnail must come from the cache
// instead of being loaded and added again.
int GoodsMasterList::PictureImage(const QString& storedName) {
  const QString full = ProjectImagePath(storedName);
  const QString thumb = ProjectThumbnailPath(storedName);
  if (full.isEmpty() || thumb.isEmpty()) return 0;
  if (!MakeThumbnail(thumb, full, nullptr, nullptr, nullptr)) return 0;
  const QFileInfo info(thumb);
  if (!info.exists()) return 0;
  // A thumbnail already in the grid is used again while its file is unchanged.
  const auto cached = images_.find(thumb);
  // Time and size together detect a rewritten file, and HasImage rejects an id that the grid no
  // longer holds.
  if (cached != images_.end() && cached->second.modified == info.lastModified() &&
      cached->second.size == info.size() && grid_->HasImage(cached->second.id))
    return cached->second.id;
  const char* format = nullptr;
  switch (PictureFormatOfExt(kv::ExtOfPath(thumb))) {
    case 2: format = "BMP"; break;
    case 3: format = "JPG"; break;
    case 4: format = "PNG"; break;
    default: break;
  }
  QImage image;
  if (!format || !image.load(thumb, format)) {
    // It is made again from the picture at the next drawing.
    QFile::remove(thumb);
    images_.erase(thumb);
    return 0;
  }
  const int id = grid_->AddImage(image);
  images_[thumb] = {info.lastModified(), info.size(), id};
  return id;
}

void GoodsMasterList::ColWidthsChanged() {
  if (!grid_) return;
  // Hidden columns and those outside the grid keep their stored width.
  for (ItemDef& def : GoodsMasterListItems)
    if (def.shown && def.gridColumn >= 0 && def.gridColumn < grid_->ColCount())
      def.width = grid_->ColWidths(def.gridColumn);
  SaveGoodsMasterListItems();
}

// Compares by the header sort column if it is shown, otherwise by RowNo, where a row without a
// record counts as 0.
void GoodsMasterList::CompareRows(int row1, int row2, int& result) const {
  const SortKey& sort = GoodsMasterHeaderSort;
  int column = -1;
  if (!sort.columnName.isEmpty() && sort.direction != 0)
    for (std::size_t c = 0; c < columnMap_.size(); ++c)
      if (columnMap_[c].key == sort.columnName && grid_ && int(c) < grid_->ColCount()) column = int(c);
  if (column >= 0) {
    const int direction = sort.direction == 1 ? 1 : -1;
    const QString t1 = grid_->GetStr(row1, column), t2 = grid_->GetStr(row2, column);
    const int kind = columnMap_[std::size_t(column)].kind;
    if (kind == ikText || kind == ikDate) {
      result = Sign(QString::compare(t1, t2, Qt::CaseSensitive)) * direction;
      return;
    }
    // Numbers are compared by value: 300 against 1200 gives -1, which direction -1 turns into 1,
    // while a text comparison would put 1200 first. Unreadable text ranks below any number and
    // equals other unreadable text.
    const std::optional<double> v1 = kv::ReadDisplayReal(t1), v2 = kv::ReadDisplayReal(t2);
    int cmp = 0;
    if (!v1 && v2) cmp = -1;
    else if (v1 && !v2) cmp = 1;
    else if (v1 && v2) cmp = *v1 < *v2 ? -1 : (*v1 > *v2 ? 1 : 0);
    result = cmp * direction;
    return;
  }
  GoodsMasterRecord r1, r2;
  const int n1 = GetRowRecord(row1, r1) ? r1.RowNo : 0;
  const int n2 = GetRowRecord(row2, r2) ? r2.RowNo : 0;
  result = n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
}

// Repeated left clicks on one caption cycle through direction 1, -1 and no sort; after the third,
// CompareRows falls back to RowNo.
void GoodsMasterList::HeaderMouseDown(TMouseButton button, int x, int y) {
  if (!grid_ || button != mbLeft) return;
  int col = -1, row = -1;
  grid_->MouseToCell(x, y, col, row);
  if (row != 0) return;
  const ItemDef def = ColumnMap(col);
  if (def.key.isEmpty()) return;
  SortKey& sort = GoodsMasterHeaderSort;
  if (sort.columnName == def.key && sort.direction == 1) {
    sort.direction = -1;
  } else if (sort.columnName == def.key && sort.direction != 0) {
    sort.columnName.clear();
    sort.direction = 0;
  } else {
    // Another column, or the stored key without a direction: ascending.
    sort.columnName = def.key;
    sort.direction = 1;
  }
  // Rebuilds the captions to move the sort mark, and must precede SortRows because CompareRows
  // finds its column through the map.
  SetupColumns();
  grid_->SortRows(1, grid_->RowCount() - 1);
}
