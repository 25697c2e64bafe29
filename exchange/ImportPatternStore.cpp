/*
 * Links the columns of a CSV file or pasted table to an import window's target items and keeps
 * those links as named patterns. Text read into Rows becomes unique column names and a preview in
 * LayoutPreview, FillSourceList offers the names, and LinkSelected and UnlinkSelected move a name
 * between the source list and a target's caption. The names are the common thread: ColumnsByName
 * turns them back into column indexes, and patterns store them as link ends. LayoutPreview
 * therefore has to run before FillSourceList, and both before ApplyPatternLinks.
 */
#include "ImportPatternStore.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QUuid>
#include <algorithm>

#include "Canvas.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "TListView2.h"
#include "XyxGrid.h"

namespace {

// Where a list item keeps its data value: the column index of a source item,
// the ItemDef of a target item.
constexpr int kDataRole = Qt::UserRole;

// TColor holds its bytes as blue, green, red: 0xA56110 is red 0x10, green 0x61, blue 0xA5, a dark
// blue, and 0x0000FF below is pure red.
constexpr TColor kCurrentFill = 0xA56110;
constexpr TColor kOtherFill = 0xFCFCFC;
constexpr TColor kTargetNameColor = 0x0000FF;

const QString kNewPatternName = QStringLiteral("新規パターン");

// Columns count from 0 inside the program and from 1 for the user, so column 0 reads "列1".
QString ColumnLabel(int column) { return QStringLiteral("列%1").arg(column + 1); }

// An item that carries no ItemDef counts as order 0.
int DisplayOrderOf(const QTreeWidgetItem* item) {
  const QVariant v = item->data(0, kDataRole);
  return v.canConvert<ItemDef>() ? v.value<ItemDef>().order : 0;
}

// The text of one column of a list item at the house position: 4 pixels
// right of its label area, centred on the text's height (that of "あ" for an
// empty text); too wide, it ends in "…" and shows whole as a tooltip.
void DrawColumnText(TListView2* view, QTreeWidgetItem* item, int column, kv::Canvas& canvas,
                    const QString& text, TColor color) {
  const QRect label = view->ItemLabelRect(item, column);
  if (label.isEmpty()) return;
  const int th = canvas.TextHeight(text.isEmpty() ? QStringLiteral("あ") : text);
  canvas.font.color = color;
  // The clear brush keeps the text's background from covering the row colour that FillItem painted
  // just before.
  canvas.brush = kv::Brush{clWhite, bsClear};
  // An odd spare pixel goes above the text: a label 20 high with text 15 high gives (20 - 15 + 1)
  // / 2 = 3 pixels above and 2 below.
  view->DrawCellText(canvas, item, column, label, label.left() + 4, label.top() + (label.height() - th + 1) / 2, text);
}

// The row of the item filled as current or other item; true when current.
bool FillItem(TListView2* view, QTreeWidgetItem* item, kv::Canvas& canvas) {
  const int index = view->indexOfTopLevelItem(item);
  // An item that is not in the list has index -1, the same value as "nothing selected"; without
  // the first test it would be painted as current.
  const bool current = index >= 0 && index == view->GetItemIndex();
  const TColor fill = current ? kCurrentFill : kOtherFill;
  canvas.brush = kv::Brush{fill, bsSolid};
  canvas.pen = kv::Pen{fill, 1, psSolid, {}};
  canvas.FillRect(view->ItemBounds(item));
  return current;
}

void DrawSourceItem(QObject* sender, QTreeWidgetItem* item, kv::Canvas& canvas, bool& defaultDraw) {
  // Switched off before the checks, so the default drawing stays off even when the function
  // returns early.
  defaultDraw = false;
  auto* view = qobject_cast<TListView2*>(sender);
  if (!view || !item) return;
  const bool current = FillItem(view, item, canvas);
  DrawColumnText(view, item, 0, canvas, item->text(0), current ? clWhite : clBlack);
}

void DrawTargetItem(QObject* sender, QTreeWidgetItem* item, kv::Canvas& canvas, bool& defaultDraw) {
  defaultDraw = false;
  auto* view = qobject_cast<TListView2*>(sender);
  if (!view || !item) return;
  const bool current = FillItem(view, item, canvas);
  DrawColumnText(view, item, 0, canvas, item->text(0), current ? clWhite : clBlack);
  // The target's name keeps its colour on the current row too; only the linked column's name in
  // column 0 turns white there.
  DrawColumnText(view, item, 1, canvas, QLatin1Char(' ') + item->text(1), kTargetNameColor);
}

}  // namespace

// The data rows of the preview: rows of the source table, asked for by the
// grid when it paints, measures or copies them.
class ImportPreviewSource : public kv::GridDataSource {
 public:
  kv::SourceTable table;
  // The table row shown as data row 0: it is 1 when the first line holds the column names, so that
  // data row 0 reads table row 1, and otherwise 0.
  int first = 0;
  int count = 0;
  int columns = 0;

  int SourceRowCount() const override { return count; }
  QString SourceText(int row, int col) const override {
    // The grid keeps one column even when the layout has none, so a column outside the layout is
    // answered with an empty text and the table is not asked.
    return col < columns ? table.Field(first + row, col) : QString();
  }
};

namespace {

void PreviewCellAttr(QObject*, int row, int, TColor&, int& fontNumber, StrPosX& posX, StrPosY& posY,
                     std::int16_t&, int&, int&, int&, int&, std::int16_t&, int&) {
  // Cells from row 2 down keep the settings they came in with; only the two heading rows are
  // centred.
  if (row > 1) return;
  posX = spCenter;
  posY = spMiddle;
  if (row == 0) fontNumber = 1;
}

// Puts the list's items in the order of `less`, keeping equal items in their
// order and the selected item selected.
template <class Less>
void SortItems(TListView2* list, Less less) {
  // Remembered as a pointer, since the index loses its meaning once the items are taken out.
  // takeTopLevelItem hands the items over without deleting them, so the pointer stays good.
  QTreeWidgetItem* selected =
      list->GetItemIndex() >= 0 ? list->topLevelItem(list->GetItemIndex()) : nullptr;
  QList<QTreeWidgetItem*> items;
  while (list->topLevelItemCount() > 0) items.append(list->takeTopLevelItem(0));
  std::stable_sort(items.begin(), items.end(), less);
  list->addTopLevelItems(items);
  if (selected) list->SetItemIndex(list->indexOfTopLevelItem(selected));
}

// A uniquely named column: the header text, "列n" for an empty one, and
// "(列n)" appended while the name is taken by an earlier column.
QString UniqueName(QString name, int column, const std::map<QString, int>& taken) {
  // Headers "A", "A" become "A" and "A(列2)". Should "A(列2)" be taken as well, the suffix is added
  // again; each pass makes the name longer, so the loop ends.
  if (name.isEmpty()) name = ColumnLabel(column);
  while (taken.count(name)) name += QStringLiteral("(%1)").arg(ColumnLabel(column));
  return name;
}

// Hands out a reference into ProjectSettings, so that AskPatternName can write the ID through it.
// Any type other than 1 and 2 uses the stock entry.
QString& RememberedPatternId(std::int32_t importType) {
  switch (importType) {
    case 1:
      return ProjectSettings.DELIVCSVPATTERN;
    case 2:
      return ProjectSettings.GMASTCSVPATTERN;
    default:
      return ProjectSettings.STOCKCSVPATTERN;
  }
}

}  // namespace

// Constructor and destructor are defined here because preview_ is a unique_ptr to a class the
// header only declares; destroying it needs the full type.
ImportPatternStore::ImportPatternStore() = default;

// The handlers go first, while preview_ still exists; otherwise the grid would be left with a
// pointer to a destroyed data source.
ImportPatternStore::~ImportPatternStore() { RemoveHandlers(); }

void ImportPatternStore::Bind(std::int32_t importType, TComboBox2* patternCombo,
                              XyxGrid* previewGrid, TListView2* sourceList, TListView2* targetList,
                              QCheckBox* headerBox) {
  // Has to come before the pointers are overwritten, since it works on the controls of the
  // previous binding. On the first call they are all null and nothing happens.
  RemoveHandlers();
  ImportType = importType;
  PatternCombo = patternCombo;
  PreviewGrid = previewGrid;
  SourceList = sourceList;
  TargetList = targetList;
  HeaderBox = headerBox;
  Patterns.clear();
  LastKey = 0;
  Rows.Clear();
  ColumnsByName.clear();
  columnNames_.clear();
  dataRows_ = 0;
  // Read once here; LayoutPreview sets the same count again after each change of the row count.
  fixedRows_ = previewGrid ? previewGrid->FixedRows() : 0;
  InstallHandlers();
}

void ImportPatternStore::InstallHandlers() {
  if (SourceList) SourceList->SetOnCustomDrawItem(DrawSourceItem);
  if (TargetList) TargetList->SetOnCustomDrawItem(DrawTargetItem);
  if (PreviewGrid) PreviewGrid->SetOnCellAttr(PreviewCellAttr);
  if (PreviewGrid) {
    // The assignment destroys an earlier preview source, which RemoveHandlers has by then detached
    // from its grid.
    preview_ = std::make_unique<ImportPreviewSource>();
    PreviewGrid->SetDataSource(preview_.get());
  }
}

void ImportPatternStore::RemoveHandlers() {
  // The controls are held in QPointers, which turn null when a control is destroyed, so these
  // tests also cover controls that went before the engine.
  if (SourceList) SourceList->SetOnCustomDrawItem({});
  if (TargetList) TargetList->SetOnCustomDrawItem({});
  if (PreviewGrid) PreviewGrid->SetOnCellAttr({});
  // Only the engine's own source is taken off; one that somebody else has set on the grid since
  // then stays.
  if (PreviewGrid && preview_ && PreviewGrid->DataSource() == preview_.get()) PreviewGrid->SetDataSource(nullptr);
}

// ---------------------------------------------------------------- source

kv::SourceReadResult ImportPatternStore::LoadCsvFile(const QString& path,
                                                     std::optional<kv::SourceEncoding> chosen) {
  kv::SourceReadResult result = kv::ReadImportFileRows(path, Rows, kv::kMaxImportFileBytes, chosen);
  // Origin and path are set on every result, a refused one included.
  result.pasted = false;
  result.path = path;
  return result;
}

kv::SourceReadResult ImportPatternStore::SplitCsvText(const QString& text) {
  return kv::SplitCsvSource(text, Rows);
}

kv::SourceReadResult ImportPatternStore::SplitTabText(const QString& text) {
  return kv::SplitTabSource(text, Rows);
}

namespace {

const QString kChosenReadingPrefix = QStringLiteral("chosen:");

}  // namespace

std::optional<kv::SourceEncoding> ImportPatternStore::PatternReading(const ImportPattern& pattern) {
  // Compares with the text StoredReading would write instead of parsing the stored one, so the two
  // functions stay in step. The match has to be exact, prefix included.
  for (const kv::SourceEncoding encoding : {kv::SourceEncoding::Utf8, kv::SourceEncoding::Cp932})
    if (pattern.ENCODING == StoredReading(encoding)) return encoding;
  return std::nullopt;
}

QString ImportPatternStore::StoredReading(std::optional<kv::SourceEncoding> reading) {
  return reading ? kChosenReadingPrefix + kv::SourceEncodingName(*reading) : QString();
}

// --------------------------------------------------------------- preview

void ImportPatternStore::LayoutPreview(bool keepRows) {
  ColumnsByName.clear();
  columnNames_.clear();
  // Used as a number as well as a flag: the count of heading lines to skip. Five lines with the
  // box checked give four data rows starting at table row 1; unchecked, five starting at row 0.
  const int h = HeaderBox && HeaderBox->isChecked() ? 1 : 0;
  // The first line alone decides the number of columns; further fields of longer lines below it
  // are not shown.
  const int columns = Rows.RowCount() == 0 ? 0 : Rows.FieldCount(0);
  for (int c = 0; c < columns; ++c) {
    const QString name = UniqueName(h == 1 ? Rows.Field(0, c) : QString(), c, ColumnsByName);
    ColumnsByName[name] = c;
    columnNames_.push_back(name);
  }
  // A source that consists of its heading line alone has columns but no data row.
  dataRows_ = columns == 0 ? 0 : std::max(0, Rows.RowCount() - h);

  XyxGrid* grid = PreviewGrid;
  // Names and counts are complete at this point, so linking works without a grid too.
  if (!grid) return;
  const int f = fixedRows_;
  // The grid keeps at least one row below its fixed rows (and one column):
  // with no data row it shows one empty row.
  grid->SetColCount(std::max(columns, 1));
  // With two fixed rows, ten data rows make 12 grid rows, and no data row makes 3.
  grid->SetRowCount(f + std::max(dataRows_, 1));
  grid->SetFixedRows(f);
  for (int c = 0; c < std::max(columns, 1); ++c) {
    // This wipes the target names of existing links from row 0, while the captions in the target
    // list stay. The caller has to refill both lists and apply the links again to bring the three
    // back together.
    grid->SetStr(0, c, QString());
    grid->SetStr(1, c, c < columns ? columnNames_[c] : QString());
  }
  if (!keepRows && preview_) {
    // The data rows are the source's own, shown through the grid's data
    // source; only the empty row shown for no data lives in the grid.
    preview_->table = Rows;
    preview_->first = h;
    preview_->count = dataRows_;
    preview_->columns = columns;
    grid->ResetSourceOrder();
    if (dataRows_ == 0)
      for (int c = 0; c < std::max(columns, 1); ++c) grid->SetStr(f, c, QString());
  }
  grid->Invalidate();
}

bool ImportPatternStore::FillSourceList() {
  if (!SourceList) return true;
  // Every column is offered again, also one that a target still carries as its caption, which is
  // why the target list has to be refilled before links are applied.
  SourceList->clear();
  for (int c = 0; c < ColumnCount(); ++c) {
    auto* item = new QTreeWidgetItem(SourceList.data());
    item->setText(0, columnNames_[static_cast<std::size_t>(c)]);
    // The item carries its column index with it, so the index stays right when linking removes
    // other items and shifts the rows.
    item->setData(0, kDataRole, c);
  }
  SortSourceList();
  return true;
}

void ImportPatternStore::SortSourceList() {
  // SourceList must not be null here, because SortItems uses the list directly; FillSourceList and
  // UnlinkSelected test it before they call.
  SortItems(SourceList.data(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return CompareSourceItems(a, b) < 0;
  });
}

int ImportPatternStore::CompareSourceItems(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  const int x = a->data(0, kDataRole).toInt(), y = b->data(0, kDataRole).toInt();
  return x < y ? -1 : x > y ? 1 : 0;
}

int ImportPatternStore::CompareTargetItems(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  const int x = DisplayOrderOf(a), y = DisplayOrderOf(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

QTreeWidgetItem* ImportPatternStore::AddTargetItem(TListView2* list, const ItemDef& def) {
  if (!list) return nullptr;
  auto* item = new QTreeWidgetItem();
  item->setText(1, def.displayName);
  // Must be set before the search below, because CompareTargetItems reads the display order from
  // this data.
  item->setData(0, kDataRole, QVariant::fromValue(def));
  // Searches from the end: with orders 1, 3, 3, 5 present, a new 3 passes the 5, stops at the
  // second 3 and is inserted at index 3.
  int at = list->topLevelItemCount();
  while (at > 0 && CompareTargetItems(item, list->topLevelItem(at - 1)) < 0) --at;
  list->insertTopLevelItem(at, item);
  return item;
}

// On false, def keeps what the caller had in it.
bool ImportPatternStore::TargetItemDef(const QTreeWidgetItem* item, ItemDef& def) {
  if (!item) return false;
  const QVariant v = item->data(0, kDataRole);
  if (!v.canConvert<ItemDef>()) return false;
  def = v.value<ItemDef>();
  return true;
}

QTreeWidgetItem* ImportPatternStore::ItemOf(TListView2* list, int index) const {
  if (!list) return nullptr;
  // A negative index asks for the selected item; when nothing is selected it stays negative and
  // the range test below gives null.
  if (index < 0) index = list->GetItemIndex();
  return index >= 0 && index < list->topLevelItemCount() ? list->topLevelItem(index) : nullptr;
}

bool ImportPatternStore::LinkSelected(int sourceIndex, int targetIndex) {
  QTreeWidgetItem* source = ItemOf(SourceList, sourceIndex);
  QTreeWidgetItem* target = ItemOf(TargetList, targetIndex);
  // Everything is checked before the first change, so a refused link leaves lists and grid as they
  // were.
  if (!source || !target || !target->text(0).isEmpty()) return false;
  const int column = source->data(0, kDataRole).toInt();
  target->setText(0, source->text(0));
  if (PreviewGrid) {
    PreviewGrid->SetStr(0, column, target->text(1));
    PreviewGrid->Invalidate();
  }
  // Deleting the item also removes it from its list, so every source item after it moves up by
  // one. Its column and text have to be read before this.
  delete source;
  TargetList->viewport()->update();
  return true;
}

bool ImportPatternStore::UnlinkSelected() {
  QTreeWidgetItem* target = ItemOf(TargetList, -1);
  if (!target || target->text(0).isEmpty()) return false;
  int column = 0;
  // A caption that names no column of the present layout ends the call before anything is changed.
  if (!SourceColumnOf(target->text(0), column)) return false;
  if (SourceList) {
    auto* item = new QTreeWidgetItem(SourceList.data());
    item->setText(0, target->text(0));
    item->setData(0, kDataRole, column);
    // The new item was appended at the end; sorting moves it back to its column's place, so column
    // 1 returns between 0 and 2.
    SortSourceList();
  }
  if (PreviewGrid) {
    PreviewGrid->SetStr(0, column, QString());
    PreviewGrid->Invalidate();
  }
  // Emptying the caption is what frees the target. It comes last because the returned source item
  // takes its text from it.
  target->setText(0, QString());
  TargetList->viewport()->update();
  return true;
}

bool ImportPatternStore::SourceColumnOf(const QString& name, int& column) const {
  const auto it = ColumnsByName.find(name);
  if (it == ColumnsByName.end()) return false;
  column = it->second;
  return true;
}

// -------------------------------------------------------------- patterns

bool LoadImportPatterns(ImportPatternStore& engine, const QString& formName,
                        std::vector<ImportPattern>& patterns) {
  patterns.clear();
  ImportPattern fresh;
  fresh.NAME = kNewPatternName;
  patterns.push_back(fresh);
  const bool read = ReadImportPatterns(formName, patterns);
  // Numbering starts at index 1, so "新規パターン" uses up no key and stays first in the vector.
  for (std::size_t i = 1; i < patterns.size(); ++i) patterns[i].Key = ++engine.LastKey;
  return read;
}

bool ImportPatternStore::LoadPatterns(const QString& formName) {
  // Filling the box is no choice of the user: the window's handlers of the
  // box hear nothing of it.
  const QSignalBlocker blocker(PatternCombo.data());
  Patterns.clear();
  if (PatternCombo) PatternCombo->clear();
  LastKey = 0;
  std::vector<ImportPattern> loaded;
  LoadImportPatterns(*this, formName, loaded);
  for (const ImportPattern& p : loaded) {
    // The key goes in as item data and leads from the entry back to Patterns, so two entries with
    // equal names stay distinct.
    if (PatternCombo) PatternCombo->addItem(p.NAME, p.Key);
    Patterns[p.Key] = p;
  }
  return true;
}

bool ImportPatternStore::PatternByKey(std::int32_t key, ImportPattern& pattern) const {
  const auto it = Patterns.find(key);
  if (it == Patterns.end()) {
    // Only the ID is emptied on a miss; the other fields keep what the caller passed in.
    pattern.ID.clear();
    return false;
  }
  pattern = it->second;
  return true;
}

bool ImportPatternStore::PatternAt(int comboIndex, ImportPattern& pattern) const {
  if (!PatternCombo || comboIndex < 0 || comboIndex >= PatternCombo->count()) {
    pattern.ID.clear();
    return false;
  }
  return PatternByKey(PatternCombo->itemData(comboIndex).toInt(), pattern);
}

bool ImportPatternStore::SelectedPattern(ImportPattern& pattern) const {
  // Without a combo the index is -1, which PatternAt treats like an empty selection.
  return PatternAt(PatternCombo ? PatternCombo->GetItemIndex() : -1, pattern);
}

bool ImportPatternStore::FindPatternByName(const QString& name, ImportPattern& pattern) const {
  for (const auto& [key, p] : Patterns) {
    if (p.NAME == name) {
      pattern = p;
      return true;
    }
  }
  pattern.ID.clear();
  return false;
}

bool ImportPatternStore::AddPattern(ImportPattern& pattern) {
  // The new key is written back to the caller, but the combo gets no entry here; LoadPatterns is
  // what fills it.
  pattern.Key = ++LastKey;
  Patterns[pattern.Key] = pattern;
  return true;
}

bool ImportPatternStore::ReplacePattern(const ImportPattern& pattern) {
  const auto it = Patterns.find(pattern.Key);
  if (it == Patterns.end()) return false;
  it->second = pattern;
  return true;
}

void ImportPatternStore::ApplyHeaderOption() {
  if (!HeaderBox) return;
  ImportPattern p;
  SelectedPattern(p);
  const QSignalBlocker blocker(HeaderBox.data());
  // TYPE 1 marks a pattern saved with the box unchecked, as AskPatternName writes it. The preview
  // does not follow by itself: LayoutPreview has to run afterwards.
  HeaderBox->setChecked(!(p.IsStored() && p.TYPE == 1));
}

bool ImportPatternStore::ApplyPatternLinks() {
  if (!SourceList || !TargetList) return true;
  ImportPattern p;
  SelectedPattern(p);
  std::map<QString, QString> mapped;
  if (p.IsStored()) {
    // Maps source name to target name; when a pattern lists the same source twice, the later link
    // wins.
    for (const ImportLink& link : p.Links) mapped[link.P_FROM] = link.P_TO;
  } else {
    for (int i = 0; i < TargetList->topLevelItemCount(); ++i) {
      const QString name = TargetList->topLevelItem(i)->text(1);
      mapped[name] = name;
    }
  }
  // Runs backwards because LinkSelected deletes the linked source item: going forwards, the item
  // after it would move into its place and be skipped.
  for (int s = SourceList->topLevelItemCount() - 1; s >= 0; --s) {
    const auto it = mapped.find(SourceList->topLevelItem(s)->text(0));
    if (it == mapped.end()) continue;
    for (int t = 0; t < TargetList->topLevelItemCount(); ++t) {
      const QTreeWidgetItem* target = TargetList->topLevelItem(t);
      // Only a free target is taken, so of several with the same name each gets at most one source
      // column.
      if (target->text(0).isEmpty() && target->text(1) == it->second) {
        LinkSelected(s, t);
        break;
      }
    }
  }
  return true;
}

bool AskPatternName(ImportPatternStore& engine, QWidget* owner, bool modified,
                    const QString& formName) {
  const bool header = engine.HeaderBox && engine.HeaderBox->isChecked();
  const int index = engine.PatternCombo ? engine.PatternCombo->GetItemIndex() : -1;
  QString& remembered = RememberedPatternId(engine.ImportType);
  // An unchanged stored entry has nothing to save. An index of -1 also comes this way; PatternAt
  // then clears the ID and an empty one is remembered.
  if (index != 0 && !modified) {
    ImportPattern p;
    engine.PatternAt(index, p);
    remembered = p.ID;
    SaveProjectSettings();
    return true;
  }

  ImportPattern current;
  engine.PatternAt(index, current);
  const QString proposed = current.IsStored() ? current.NAME : QString();
  QString name = proposed;
  for (;;) {
    if (ShowNameInputDialog(name, QStringLiteral("関連付けパターン名称入力"),
                            QStringLiteral("パターン名称"),
                            QStringLiteral("関連付けパターン名称入力"), 1, 32, true) != kv::mrOk)
      return false;
    name = name.trimmed();
    if (name.isEmpty()) {
      ShowErrorMessage(owner, "関連付けパターン名称が未入力です。");
      continue;
    }
    bool declined = false;
    // Keeping the proposed name means saving the pattern over itself and needs no question. The
    // search starts at 1 to pass over the "新規パターン" entry.
    if (name != proposed && engine.PatternCombo) {
      for (int i = 1; i < engine.PatternCombo->count() && !declined; ++i) {
        if (engine.PatternCombo->itemText(i) == name &&
            AskYesNo(owner, "関連付けパターン名称が重複しています。上書きしますか？") !=
                kv::kAnswerYes)
          declined = true;
      }
    }
    if (!declined) break;
  }

  // The stored pattern of that name is overwritten; the unsaved entry, also
  // when it carries the name, never is.
  ImportPattern p;
  bool stored = false;
  for (const auto& [key, candidate] : engine.Patterns) {
    if (candidate.IsStored() && candidate.NAME == name) {
      // The copy brings along the stored ID, key and RANK, so saving updates that pattern. If the
      // user typed a new name instead, nothing is found, and a new pattern is added beside the old
      // one.
      p = candidate;
      stored = true;
      break;
    }
  }
  p.FORM_NAME = formName;
  p.NAME = name;
  // 0 means the source has a heading line, 1 that it has none; ApplyHeaderOption reads it back.
  p.TYPE = header ? 0 : 1;
  p.ENCODING = ImportPatternStore::StoredReading(engine.ChosenReading);
  // The links are rebuilt from the target list, so those unlinked since the pattern was loaded
  // drop out.
  p.Links.clear();
  if (engine.TargetList) {
    for (int i = 0; i < engine.TargetList->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* target = engine.TargetList->topLevelItem(i);
      if (target->text(0).isEmpty()) continue;
      ImportLink link;
      link.P_FROM = target->text(0);
      link.P_TO = target->text(1);
      p.Links.push_back(std::move(link));
    }
  }
  if (stored) {
    engine.ReplacePattern(p);
  } else {
    // The combo's count includes the "新規パターン" entry: with three stored patterns it is 4, the next
    // rank after 1 to 3.
    p.RANK = engine.PatternCombo ? engine.PatternCombo->count() : 1;
    p.ID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    engine.AddPattern(p);
  }
  // A failed save only warns; the function still returns true and the import goes on.
  if (!SaveImportPattern(p))
    ShowWarningMessage(owner, "関連付けパターン[%s]の保存に失敗しました。", name);
  remembered = p.ID;
  SaveProjectSettings();
  return true;
}
