/*
 * Turns a table of text cells into CSV, tab-separated text or spreadsheet HTML, and runs the check
 * list in which the user picks the columns. In the table, row 0 holds the captions and data starts
 * at row 1; the picture handling and the HTML cell types depend on this. The three CSV writers
 * differ only in the picture ids they pass to one shared function, which builds the text, writes
 * the file and then copies the pictures. The check list draws its own rows and catches mouse
 * presses through an event filter, so Attach has to come before AddItem, and Detach removes both
 * hooks and the items.
 */
#include "Exportdisplistdef.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>

#include <algorithm>

#include "GoodsPictures.h"
#include "Graphics.h"


namespace {

constexpr TColor kSelectedFill = 0xA56110;
constexpr TColor kUncheckedFill = 0xFCFCFC;
// A press at most this far from the list's left edge toggles the check.
constexpr int kCheckZone = 16;

// The two lists number their picture columns differently, so each set fits only the writer of its
// own list.
const std::set<int> kStockPictureIds = {37, 38, 39};
const std::set<int> kGoodsMasterPictureIds = {18, 19, 20};

// A row shorter than the column list yields empty cells, so output rows keep the same number of
// cells.
QString CellOf(const QStringList& row, std::size_t column) {
  return column < static_cast<std::size_t>(row.size()) ? row[static_cast<qsizetype>(column)] : QString();
}

// The last component of a stored picture name ('\' or '/' separate).
QString StoredFileName(const QString& storedName) {
  // The later of the two separators wins: in a\b/c.jpg they stand at 1 and 3, and the text from 4
  // on is c.jpg. With no separator both searches give -1 and the whole name is returned.
  const qsizetype cut = std::max(storedName.lastIndexOf(QLatin1Char('\\')), storedName.lastIndexOf(QLatin1Char('/')));
  return storedName.mid(cut + 1);
}

QString QuotedCell(QString text) {
  // A line break inside a cell becomes a single LF, so CR LF is left to mark the end of a row.
  // Quotes are doubled before the outer pair is added: 5" pipe becomes "5"" pipe".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QString HtmlEscaped(QString text) {
  // The ampersand has to go first; otherwise the & of a freshly made &lt; would be escaped again
  // into &amp;lt;.
  text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  return text;
}

QImage MakeCheckImage(bool checked) {
  QImage image(15, 15, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  kv::Canvas canvas(&image);
  canvas.pen = kv::Pen{0x808080, 1, psSolid, {}};
  canvas.brush = kv::Brush{clWhite, bsSolid};
  canvas.Rectangle(1, 1, 14, 14);
  if (checked) {
    canvas.pen = kv::Pen{kSelectedFill, 1, psSolid, {}};
    // The tick is drawn twice, the second time one pixel lower, to make the stroke thicker.
    for (int dy = 0; dy < 2; ++dy) {
      canvas.MoveTo(4, 7 + dy);
      canvas.LineTo(6, 9 + dy);
      canvas.LineTo(11, 4 + dy);
    }
  }
  return image;
}

// Copies the pictures named by the picture cells of the data rows beside
// the CSV file. Only regular files are copied; a stored name that leaves
// the picture folder names none; a picture already in that folder stays.
void CopyPicturesBeside(const QString& csvPath, const ExportRowTable& rows, const std::vector<ItemDef>& columns,
                        const std::set<int>& pictureIds) {
  const QDir folder = QFileInfo(csvPath).absoluteDir();
  // Starts at 1 because row 0 holds captions, not picture names.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (!pictureIds.count(columns[c].id)) continue;
      const QString stored = CellOf(rows[r], c);
      const QString name = StoredFileName(stored);
      // Such names would point at the folder itself or its parent instead of a file in it.
      if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) continue;
      // The source is found from the full stored name, while the copy gets only its last
      // component. Pictures from different subfolders with the same file name therefore share one
      // destination, and the last one copied stays.
      const QString source = ProjectImagePath(stored);
      if (source.isEmpty() || !QFileInfo(source).isFile()) continue;
      const QString destination = folder.filePath(name);
      const QFileInfo target(destination);
      // Canonical paths also recognise the same file reached through a link. Without this test the
      // next step would delete the source picture before copying it.
      if (target.exists() && target.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) continue;
      // QFile::copy does not overwrite, so an old file has to go first. exists() follows links and
      // is false for a dangling one, which is why isSymLink is asked too.
      if (target.exists() || target.isSymLink()) QFile::remove(destination);
      QFile::copy(source, destination);
    }
  }
}

// Both output pointers may be null. They are set to None and 0 at the start; after a failure error
// holds the reason and replaced stays 0.
bool WriteCsv(const QString& path, const ExportRowTable& rows, const std::vector<ItemDef>& columns,
              const std::set<int>& pictureIds, kv::CsvWriteError* error, std::size_t* replaced,
              kv::CsvEncoding encoding) {
  auto fail = [error](kv::CsvWriteError why) {
    if (error) *error = why;
    return false;
  };
  if (error) *error = kv::CsvWriteError::None;
  if (replaced) *replaced = 0;
  // A path naming a folder is refused as a file that cannot be opened.
  if (path.isEmpty() || QFileInfo(path).isDir()) return fail(kv::CsvWriteError::Open);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
  // write leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(kv::CsvWriteError::Open);
  std::size_t lost = 0;
  const std::string bytes =
      kv::CsvFileBytes(kv::BuildCsvText(rows, columns, QLatin1Char(','), pictureIds), encoding, &lost);
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return fail(kv::CsvWriteError::Write);
  }
  if (!file.commit()) return fail(kv::CsvWriteError::Write);
  if (replaced) *replaced = lost;
  // Runs only after the commit, so a failed export leaves the pictures in the target folder
  // untouched.
  if (!pictureIds.empty()) CopyPicturesBeside(path, rows, columns, pictureIds);
  return true;
}

}  // namespace

const kv::CheckImageList& kv::ExportCheckImages() {
  // The order matters: DrawItem takes index 0 for unchecked and 1 for checked.
  static const CheckImageList images = {MakeCheckImage(false), MakeCheckImage(true)};
  return images;
}

// The column list, not the row, sets the number of cells. With two columns, a row holding only A
// becomes "A","" followed by CR LF.
QString kv::BuildCsvText(const ExportRowTable& rows, const std::vector<ItemDef>& columns, QChar separator,
                         const std::set<int>& pictureIds) {
  QString text;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) text += separator;
      QString cell = CellOf(rows[r], c);
      // Row 0 is left out because its cell is a caption, which may itself contain a slash.
      if (r > 0 && pictureIds.count(columns[c].id)) cell = StoredFileName(cell);
      text += QuotedCell(cell);
    }
    text += QStringLiteral("\r\n");
  }
  return text;
}

QString kv::BuildExcelHtmlText(const ExportRowTable& rows, const std::vector<ItemDef>& columns) {
  // The text attribute keeps spreadsheets that ignore the class's number
  // format from turning text such as "00123" into numbers.
  const QString textCell = QStringLiteral("    <td class=xSTR sdnum=\"1041;0;@\">");
  QString text = QStringLiteral(
      "<html><HEAD><STYLE>\r\n"
      "<!--table\r\n"
      "br{mso-data-placement:same-cell;}\r\n"
      ".xSTR {mso-number-format:\"@\";}\r\n"
      "-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n"
      "<TABLE>\r\n");
  // Caption cells are written as text whatever the kind of their column. An empty table gives an
  // HTML table without rows.
  if (!rows.empty()) {
    text += QStringLiteral("  <TR>\r\n");
    for (std::size_t c = 0; c < columns.size(); ++c)
      text += textCell + HtmlEscaped(CellOf(rows[0], c)) + QStringLiteral("    </td>\r\n");
    text += QStringLiteral("  </TR>\r\n");
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    text += QStringLiteral("  <TR>\r\n");
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const QString cell = HtmlEscaped(CellOf(rows[r], c));
      // Dates and texts carry the text format so that a spreadsheet keeps them as written. Other
      // kinds get a plain cell, which it may read as a number.
      switch (columns[c].kind) {
        case ikDate:
          text += textCell + cell;
          break;
        case ikText:
          // Breaks are inserted after the escaping; the other way round, <BR> would show up as
          // literal text.
          text += textCell + QString(cell).replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
          break;
        default:
          text += QStringLiteral("    <td>") + cell;
          break;
      }
      text += QStringLiteral("</td>\r\n");
    }
    text += QStringLiteral("  </TR>\r\n");
  }
  text += QStringLiteral("</TABLE>\r\n</BODY></HTML>\r\n");
  return text;
}

// ------------------------------------------------------------------ check list

ClsExportDispList::~ClsExportDispList() { Detach(); }

// A null view leaves the present binding alone. Attaching the same view again keeps its items, and
// Qt does not install the same event filter twice; a different view releases the old one first.
// The image list is not copied and has to outlive the binding.
bool ClsExportDispList::Attach(TListView2* listView, const kv::CheckImageList* imageList) {
  if (!listView) return true;
  if (listView_ && listView_ != listView) Detach();
  listView_ = listView;
  images_ = imageList;
  listView->SetOnCustomDrawItem([this](QObject*, QTreeWidgetItem* item, kv::Canvas& canvas, bool& defaultDraw) {
    defaultDraw = false;
    DrawItem(item, canvas);
  });
  // In a Qt item view the mouse events arrive at the viewport, so the filter has to sit there and
  // not on the view.
  listView->viewport()->installEventFilter(this);
  return true;
}

// May be called repeatedly, as it does nothing once listView_ is null. The destructor calls it
// too, so the view has to be still alive then; in ExportWindowBase it is, because members are
// destroyed before child widgets.
bool ClsExportDispList::Detach() {
  if (!listView_) return true;
  listView_->viewport()->removeEventFilter(this);
  listView_->SetOnCustomDrawItem({});
  // Deleting the items releases their column copies.
  listView_->clear();
  listView_ = nullptr;
  images_ = nullptr;
  return true;
}

// Returns null while no view is attached. The view owns the item once it is added, so callers must
// not delete it or keep it beyond Detach.
kv::ExportColumnItem* ClsExportDispList::AddItem(const ItemDef& def, const QString& caption, bool checked) {
  if (!listView_) return nullptr;
  auto* item = new kv::ExportColumnItem(def);
  // Ticks change only through the check area, never through the view.
  item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
  item->setText(0, caption);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  listView_->addTopLevelItem(item);
  return item;
}

// Takes the items out from the front, which keeps their sequence, and adds them back by ascending
// order. The stable sort leaves columns of equal order as they were added. The cast relies on
// AddItem being the source of the items.
void ClsExportDispList::SortItems() {
  if (!listView_) return;
  std::vector<kv::ExportColumnItem*> items;
  while (listView_->topLevelItemCount() > 0)
    items.push_back(static_cast<kv::ExportColumnItem*>(listView_->takeTopLevelItem(0)));
  std::stable_sort(items.begin(), items.end(), [](const kv::ExportColumnItem* a, const kv::ExportColumnItem* b) {
    return a->Def().order < b->Def().order;
  });
  for (kv::ExportColumnItem* item : items) listView_->addTopLevelItem(item);
}

kv::ExportColumnItem* ClsExportDispList::ItemAt(int index) const {
  if (!listView_) return nullptr;
  // An index out of range gives null, which the cast passes on.
  return dynamic_cast<kv::ExportColumnItem*>(listView_->topLevelItem(index));
}

int ClsExportDispList::ItemCount() const { return listView_ ? listView_->topLevelItemCount() : 0; }

void ClsExportDispList::CheckAll() {
  for (int i = 0; i < ItemCount(); ++i) ItemAt(i)->setCheckState(0, Qt::Checked);
}

// Follows the order of the list, and captions runs parallel to the result: captions[i] belongs to
// defs[i].
std::vector<ItemDef> ClsExportDispList::CheckedItems(QStringList* captions) const {
  std::vector<ItemDef> defs;
  if (captions) captions->clear();
  for (int i = 0; i < ItemCount(); ++i) {
    const kv::ExportColumnItem* item = ItemAt(i);
    if (!item || item->checkState(0) != Qt::Checked) continue;
    defs.push_back(item->Def());
    if (captions) captions->append(item->text(0));
  }
  return defs;
}

void ClsExportDispList::DrawItem(QTreeWidgetItem* item, kv::Canvas& canvas) const {
  if (!listView_ || !item) return;
  const int index = listView_->indexOfTopLevelItem(item);
  const bool selected = index >= 0 && index == listView_->GetItemIndex();
  const bool checked = item->checkState(0) == Qt::Checked;
  const QRect bounds = listView_->ItemBounds(item);
  // The selection colour wins over the unchecked colour; a checked row that is not selected gets
  // no fill here.
  if (selected || !checked) {
    const TColor fill = selected ? kSelectedFill : kUncheckedFill;
    canvas.brush = kv::Brush{fill, bsSolid};
    canvas.pen = kv::Pen{fill, 1, psSolid, {}};
    canvas.FillRect(bounds);
  }
  // A clear brush keeps the text output from painting a background over the row's fill.
  canvas.brush = kv::Brush{clWhite, bsClear};
  canvas.font.color = selected ? clWhite : clBlack;
  const QRect label = listView_->ItemLabelRect(item, 0);
  const QString caption = item->text(0);
  // Centres the caption and rounds the odd pixel down the row: a label 20 high with text 15 high
  // gives (20 - 15 + 1) / 2 = 3. The indent of 22 leaves room for the 15 pixel image and a gap of
  // 7.
  const int top = label.top() + (label.height() - canvas.TextHeight(caption) + 1) / 2;
  canvas.TextRect(label, label.left() + 22, top, caption);
  if (images_) canvas.Draw(label.left(), label.top(), (*images_)[checked ? 1 : 0]);
}

bool ClsExportDispList::eventFilter(QObject* watched, QEvent* event) {
  // Qt reports the second of two quick clicks as a double click instead of a press. Handling both
  // makes each click toggle the tick.
  if (listView_ && watched == listView_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    QTreeWidgetItem* item = listView_->itemAt(pos);
    if (mouse->button() == Qt::LeftButton && item && pos.x() <= kCheckZone) {
      // The item is selected here because the event is swallowed below and the view does not see
      // the press. Presses outside the check zone go on to the view and select as usual.
      listView_->SetItemIndex(listView_->indexOfTopLevelItem(item));
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      listView_->viewport()->update();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------------ writers

bool ClsExportDispList::WriteCsvFile(const QString& path, const ExportRowTable& rows,
                                     const std::vector<ItemDef>& columns, kv::CsvWriteError* error,
                                     std::size_t* replaced, kv::CsvEncoding encoding) {
  // With no picture ids, cells are written unchanged and no picture is copied.
  return WriteCsv(path, rows, columns, {}, error, replaced, encoding);
}

bool ClsExportDispList::WriteStockListCsvFile(const QString& path, const ExportRowTable& rows,
                                              const std::vector<ItemDef>& columns, kv::CsvWriteError* error,
                                              std::size_t* replaced, kv::CsvEncoding encoding) {
  return WriteCsv(path, rows, columns, kStockPictureIds, error, replaced, encoding);
}

bool ClsExportDispList::WriteGoodsMasterCsvFile(const QString& path, const ExportRowTable& rows,
                                                const std::vector<ItemDef>& columns, kv::CsvWriteError* error,
                                                std::size_t* replaced, kv::CsvEncoding encoding) {
  return WriteCsv(path, rows, columns, kGoodsMasterPictureIds, error, replaced, encoding);
}

bool ClsExportDispList::CopyTabTextToClipboard(const ExportRowTable& rows, const std::vector<ItemDef>& columns) {
  QGuiApplication::clipboard()->setText(kv::BuildCsvText(rows, columns, QLatin1Char('\t')));
  return true;
}

bool ClsExportDispList::CopyExcelHtmlToClipboard(const ExportRowTable& rows, const std::vector<ItemDef>& columns) {
  const QString html = kv::BuildExcelHtmlText(rows, columns);
  auto* data = new QMimeData;
  // The same markup is offered as plain text and as HTML, so a program that takes only text
  // receives the HTML source.
  data->setText(html);
  data->setHtml(html);
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  return true;
}
