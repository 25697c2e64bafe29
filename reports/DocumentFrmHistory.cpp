// The history list of the document window: saving, opening, copying,
// deleting and sorting the kept documents.
#include <QDate>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItem>

#include <algorithm>

#include "DocumentFrm.h"
#include "Kvcontroldef.h"
#include "MessageRoutines.h"
#include "SettingsStore.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TextHelpers.h"
#include "XyxGrid.h"

namespace {

// Keeps the history list in step with the document on the page. PageDocument gathers the page into
// one record, SaveToHistory stores that under a section name made of date, customer and subject,
// and LoadHistoryDocument fills the page from such a section. Both loading and saving set
// keptDocument_ and keptSection_, which the questions about unsaved work and about overwriting
// compare against. The handlers ask those questions first, then load or write. List lines own
// their entries, so a rebuild of the list ends the life of pointers got from EntryOf.
constexpr TColor kHistSelectedColor = 0xF0CAA6;
constexpr TColor kHistItemColor = 0xE8E8E8;

// A line of the history list; it owns its entry.
class HistoryItem : public QTreeWidgetItem {
 public:
  // The three texts follow the column order of the header and are made once, here; a changed entry
  // needs a new line to show.
  explicit HistoryItem(const HistoryEntry& entry)
      : QTreeWidgetItem(QStringList{kv::HistoryDateCaption(entry), entry.customer, entry.subject}),
        entry_(entry) {}
  const HistoryEntry& Entry() const { return entry_; }

 private:
  HistoryEntry entry_;
};

const char* const kDateEdits[] = {"YearEdit", "MonthEdit", "DayEdit"};

}  // namespace

// A null item gives null, since dynamic_cast passes null through, so callers may hand over a
// missing line unchecked. The result points into the line and dies with it.
const HistoryEntry* TDocumentForm::EntryOf(const QTreeWidgetItem* item) {
  const auto* line = dynamic_cast<const HistoryItem*>(item);
  return line ? &line->Entry() : nullptr;
}

void TDocumentForm::BuildHistList() {
  histListView_->setColumnCount(3);
  histListView_->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("客先名"), QStringLiteral("件名")});
  histListView_->setColumnWidth(0, 75);
  histListView_->setColumnWidth(1, 100);
  histListView_->setColumnWidth(2, 210);
  histListView_->setRootIsDecorated(false);
  histListView_->setItemsExpandable(false);
  histListView_->setSelectionMode(QAbstractItemView::SingleSelection);
  histListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  histListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  histListView_->setAllColumnsShowFocus(true);
  // Qt's own sorting stays off because SortHistList sets the order; the widget would otherwise
  // sort by the shown texts.
  histListView_->setSortingEnabled(false);
  histListView_->header()->setStretchLastSection(false);
  histListView_->SetOnCustomDrawItem([this](QObject*, QTreeWidgetItem* item, kv::Canvas& canvas, bool& defaultDraw) {
    defaultDraw = false;
    DrawHistItem(item, canvas);
  });
  histListView_->SetOnColumnClick([this](QObject*, int column) { HistListViewColumnClick(column); });
  connect(histListView_, &QTreeWidget::itemClicked, this, [this] { HistListViewClick(); });

  histMenu_ = new QMenu(this);
  histMenu_->setObjectName(QStringLiteral("HistPopupMenu"));
  histMenu_->addAction(QStringLiteral("コピー(&C)"), this, [this] { CopyHistMenuClick(); });
  histMenu_->addSeparator();
  histMenu_->addAction(QStringLiteral("削除(&D)"), this, [this] { DeleteHistMenuClick(); });
  histListView_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens over a line, not over the empty part of the list. Its handlers take their line
  // from GetItemIndex, not from this position.
  connect(histListView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (histListView_->itemAt(pos)) histMenu_->popup(histListView_->viewport()->mapToGlobal(pos));
  });
}

void TDocumentForm::HistListViewMouseDown(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EndLogoMove();
}

void TDocumentForm::DrawHistItem(QTreeWidgetItem* item, kv::Canvas& canvas) {
  const int index = histListView_->indexOfTopLevelItem(item);
  // The index test matters: an item not found in the list gives -1, which would otherwise equal
  // the -1 of a list without a selection.
  const bool selected = index >= 0 && index == histListView_->GetItemIndex();
  const QRect bounds = histListView_->ItemBounds(item);
  const TColor fill = selected ? kHistSelectedColor : kHistItemColor;
  canvas.brush = kv::Brush{fill, bsSolid};
  canvas.pen = kv::Pen{fill, 1, psSolid, {}};
  canvas.FillRect(bounds);
  for (int column = 0; column < 3; ++column) {
    const QRect cell = histListView_->ItemLabelRect(item, column);
    const QString text = QLatin1Char(' ') + item->text(column);
    canvas.font.color = column == 0 ? clBlue : clBlack;
    // The height is measured on one fixed full-width character, not on the text, so Latin and
    // Japanese texts share a line. In a cell 20 high with a character height of 14, the text
    // starts 3 below the cell's top.
    const int top = cell.top() + (cell.height() - canvas.TextHeight(QStringLiteral("あ"))) / 2;
    canvas.TextRect(cell, cell.left(), top, text);
  }
}

// Saving -------------------------------------------------------------------

kv::HistoryDocument TDocumentForm::PageDocument() {
  // The item lines below are read from sheet_, so it has to take over the page's present state
  // first.
  PullSheet();
  kv::HistoryDocument document;
  // The two arrays pair by position: the text of names[i] goes into texts[i]. A new field has to
  // be added to both at the same place.
  QString* texts[] = {&document.year,     &document.month,    &document.day, &document.number, &document.customer,
                      &document.subject,  &document.billed,   &document.subtotal, &document.tax, &document.total};
  const char* names[] = {"YearEdit", "MonthEdit", "DayEdit",      "NoEdit",  "NameEdit",
                         "ItemEdit", "MoneyEdit", "SubtotalEdit", "TaxEdit", "TotalEdit"};
  for (std::size_t i = 0; i < std::size(names); ++i) *texts[i] = Edit(QString::fromLatin1(names[i]))->text();
  for (int line = 1; line <= kv::DocumentSheet::kLines; ++line)
    for (int col = 0; col < kv::DocumentSheet::kColumns; ++col)
      document.lines[static_cast<std::size_t>(line - 1)][static_cast<std::size_t>(col)] = sheet_.Cell(line, col);
  return document;
}

bool TDocumentForm::SameAsKept(const kv::HistoryDocument& a, const kv::HistoryDocument& b) {
  // The billed amount reads plain while its box has the focus.
  const auto billed = [](kv::HistoryDocument d) {
    // Turning the amount into its editing form and back gives both sides the same form. The lambda
    // works on a copy, so neither document is changed.
    d.billed = kv::BilledAmountForShowing(kv::BilledAmountForEditing(d.billed));
    return d;
  };
  return billed(a) == billed(b);
}

// Compares contents instead of keeping a changed flag, so text typed and then put back does not
// count as unsaved.
bool TDocumentForm::HasUnsavedWork() { return !SameAsKept(PageDocument(), keptDocument_); }

QString TDocumentForm::SaveToHistory() {
  const kv::HistoryDocument document = PageDocument();
  const QString section = kv::HistorySectionName(
      kv::HistoryDateKey(document.year, document.month, document.day), document.customer, document.subject);
  try {
    kv::WriteHistoryDocument(section, document);
  } catch (const SettingsError&) {
    ShowErrorMessage(this, "設定の保存に失敗しました。");
    return QString();
  }
  // Reached only after a successful write. After a failed one the old values stay, so the page
  // still counts as unsaved.
  keptDocument_ = document;
  keptSection_ = section;
  return section;
}

bool TDocumentForm::MayReplaceStoredDocument() {
  const kv::HistoryDocument page = PageDocument();
  const QString section =
      kv::HistorySectionName(kv::HistoryDateKey(page.year, page.month, page.day), page.customer, page.subject);
  // Saving again the document the page was opened from or last kept as
  // updates it; any other document of that date, customer and subject is
  // another bill, replaced only when the user says so.
  if (QString::compare(section, keptSection_, Qt::CaseInsensitive) == 0 || !kv::HistoryExists(section)) return true;
  // A stored document equal to the page loses nothing by being overwritten, so no question is
  // asked.
  if (SameAsKept(kv::ReadHistoryDocument(section, QDate::currentDate()), page)) return true;
  const QString date = page.year + QLatin1Char('/') + page.month + QLatin1Char('/') + page.day;
  return AskYesNoWarning(this, "日付[%s] 客先名[%s] 件名[%s]の文書はすでに保存されています。\n上書きしてもよろしいですか？",
                         date, page.customer, page.subject) == kv::kAnswerYes;
}

bool TDocumentForm::MayLeavePage(PageLeave why) {
  // A cell being edited counts with what was typed into it.
  grid_->EndEdit();
  if (!HasUnsavedWork()) return true;
  // Starts as No, so a reason without a case in the switch would keep the page.
  int answer = kv::kAnswerNo;
  switch (why) {
    case PageLeave::Close:
      answer = AskYesNo(this, "入力した内容は保存されていません。\n閉じてもよろしいですか？");
      break;
    case PageLeave::New:
      answer = AskYesNo(this, "入力した内容は保存されていません。\n新規作成してもよろしいですか？");
      break;
    case PageLeave::Open:
      answer = AskYesNo(this, "入力した内容は保存されていません。\n選択した文書を開いてもよろしいですか？");
      break;
  }
  return answer == kv::kAnswerYes;
}

void TDocumentForm::LoadHistoryList() {
  // Deletes the lines and with them the selection, so SortHistList finds none to restore here; a
  // caller that wants a line selected does it afterwards.
  histListView_->clear();
  for (const HistoryEntry& entry : kv::ReadHistoryEntries())
    histListView_->addTopLevelItem(new HistoryItem(entry));
  SortHistList();
}

void TDocumentForm::SortHistList() {
  const QTreeWidgetItem* current = histListView_->currentItem();
  // Copied as text before the lines are taken out, because taking them out disturbs the current
  // item. The section finds the line again at its new place.
  const QString selected = current && EntryOf(current) ? EntryOf(current)->section : QString();
  // Owns the lines between taking them out and adding them back; an early return in between would
  // leak them and empty the list.
  std::vector<QTreeWidgetItem*> items;
  while (histListView_->topLevelItemCount() > 0) items.push_back(histListView_->takeTopLevelItem(0));
  const QDate today = QDate::currentDate();
  const int column = sortColumn_, direction = sortDirections_[sortColumn_];
  // Entries that compare equal keep the order of the previous sort. EntryOf is used without a null
  // test because LoadHistoryList adds nothing but HistoryItem lines.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return kv::CompareHistoryEntries(*EntryOf(a), *EntryOf(b), column, direction, today) < 0;
  });
  for (QTreeWidgetItem* item : items) histListView_->addTopLevelItem(item);
  if (!selected.isEmpty()) SelectHistSection(selected);
}

// Compares without regard to case, as MayReplaceStoredDocument does. When no line matches, the
// selection stays as it was.
void TDocumentForm::SelectHistSection(const QString& section) {
  for (int i = 0; i < histListView_->topLevelItemCount(); ++i) {
    const HistoryEntry* entry = EntryOf(histListView_->topLevelItem(i));
    if (entry && QString::compare(entry->section, section, Qt::CaseInsensitive) == 0) {
      histListView_->SetItemIndex(i);
      histListView_->scrollToItem(histListView_->topLevelItem(i));
      return;
    }
  }
}

void TDocumentForm::HistListViewColumnClick(int column) {
  // Guards the index into sortDirections_, which has three places.
  if (column < 0 || column > 2) return;
  // A click on the sorted column turns its direction; a click on another goes to that column with
  // the direction it last had. From the start, a click on the date turns -1 to 1; after a click on
  // the customer, the next on the date sorts with 1 again.
  if (column == sortColumn_)
    sortDirections_[column] = -sortDirections_[column];
  else
    sortColumn_ = column;
  SortHistList();
}

// Opening ------------------------------------------------------------------

void TDocumentForm::OpenHistoryDocument(bool blank, const QString& dateKey, const QString& customer,
                                        const QString& subject) {
  // With blank set, the other arguments are ignored and the empty section stands for a new
  // document.
  LoadHistoryDocument(blank ? QString() : kv::HistorySectionName(dateKey, customer, subject));
}

void TDocumentForm::LoadHistoryDocument(const QString& section) {
  const kv::HistoryDocument document = kv::ReadHistoryDocument(section, QDate::currentDate());
  const std::pair<const char*, const QString*> edits[] = {
      {"YearEdit", &document.year},         {"MonthEdit", &document.month},   {"DayEdit", &document.day},
      {"NoEdit", &document.number},         {"NameEdit", &document.customer}, {"ItemEdit", &document.subject},
      {"MoneyEdit", &document.billed},      {"SubtotalEdit", &document.subtotal}, {"TaxEdit", &document.tax},
      {"TotalEdit", &document.total}};
  for (const auto& [name, text] : edits) {
    TBaseEdit* edit = Edit(QString::fromLatin1(name));
    // Each of the three amounts runs the tax and total rule, as typing does.
    if (edit->text() != *text)
      edit->setText(*text);
    else if (edit->GetOnChange())
      edit->GetOnChange()(edit);
  }
  // The sheet is pulled before the stored lines go in and pushed after them; a pull in between
  // would bring back the lines the page held before.
  PullSheet();
  for (int line = 1; line <= kv::DocumentSheet::kLines; ++line)
    for (int col = 0; col < kv::DocumentSheet::kColumns; ++col)
      sheet_.SetCell(line, col, document.lines[static_cast<std::size_t>(line - 1)][static_cast<std::size_t>(col)]);
  PushSheet();
  grid_->update();
  // Taken from the page, not from the record just read, so that whatever the amount handlers
  // recalculated does not count as typed work.
  keptDocument_ = PageDocument();
  keptSection_ = section;
}

void TDocumentForm::HistListViewClick() {
  EndLogoMove();
  const int index = histListView_->GetItemIndex();
  const HistoryEntry* entry = index >= 0 ? EntryOf(histListView_->topLevelItem(index)) : nullptr;
  if (!entry) return;
  // A copy, because entry points into a list line and is valid no longer than that line.
  const QString section = entry->section;
  if (!MayLeavePage(PageLeave::Open)) {
    // The list goes back to the document the page holds.
    histListView_->SetItemIndex(-1);
    if (!keptSection_.isEmpty()) SelectHistSection(keptSection_);
    return;
  }
  LoadHistoryDocument(section);
}

void TDocumentForm::NewBtnClick() {
  EndLogoMove();
  if (!MayLeavePage(PageLeave::New)) return;
  OpenHistoryDocument(true, QString(), QString(), QString());
  // The new document is none of the list's.
  histListView_->SetItemIndex(-1);
  ShowCompanyCaptions();
}

void TDocumentForm::SaveBtnClick() {
  QStringList parts;
  for (const char* name : kDateEdits) parts << Edit(QString::fromLatin1(name))->text();
  int year = 0, month = 0, day = 0;
  // Wants exactly four ASCII digits before the date is parsed: "2024" passes, "24" and full-width
  // digits do not.
  const bool fourDigitYear = parts[0].size() == 4 && std::all_of(parts[0].begin(), parts[0].end(), [](QChar c) {
                               return c >= u'0' && c <= u'9';
                             });
  if (!fourDigitYear || !ParseDateText(parts.join(QLatin1Char('/')), year, month, day)) {
    kv::ControlDef().TrySetFocus(Edit(QStringLiteral("YearEdit")));
    ShowErrorMessage(this, "日付の内容が不正です。");
    return;
  }
  EndLogoMove();
  // Has to come before SaveToHistory, which writes over an existing section without asking.
  if (!MayReplaceStoredDocument()) return;
  const QString section = SaveToHistory();
  // The list is read anew even after a failed save; the empty section then just leaves no line
  // selected.
  LoadHistoryList();
  if (!section.isEmpty()) SelectHistSection(section);
}

void TDocumentForm::CopyHistMenuClick() {
  const int index = histListView_->GetItemIndex();
  const HistoryEntry* selected = index >= 0 ? EntryOf(histListView_->topLevelItem(index)) : nullptr;
  if (!selected) return;
  // Copies the whole entry, since it is still needed after the question and the loading below.
  const HistoryEntry entry = *selected;
  const QDate today = QDate::currentDate();
  if (entry.year == today.year() && entry.month == today.month() && entry.day == today.day()) {
    ShowInfoMessage(this, "今日の日付のデータはコピー出来ません。");
    return;
  }
  // Year, month and day are padded with zeros to eight digits, so 7 May 2024 gives "20240507".
  const QString todayKey = QString::asprintf("%04d%02d%02d", today.year(), today.month(), today.day());
  // Checked here because SaveToHistory below would overwrite such a document without a question.
  // Both refusals come before MayLeavePage, so the user is not asked to give up typed work for a
  // copy that cannot be made.
  if (kv::HistoryExists(kv::HistorySectionName(todayKey, entry.customer, entry.subject))) {
    ShowInfoMessage(this, "コピー元を今日の日付にしたデータはすでに存在します。");
    return;
  }
  if (!MayLeavePage(PageLeave::Open)) return;
  LoadHistoryDocument(entry.section);
  // Follows the loading, which fills in the source's date. With today's date on the page,
  // SaveToHistory files it under a new section and the source stays as it is.
  Edit(QStringLiteral("YearEdit"))->setText(QString::number(today.year()));
  Edit(QStringLiteral("MonthEdit"))->setText(QString::number(today.month()));
  Edit(QStringLiteral("DayEdit"))->setText(QString::number(today.day()));
  EndLogoMove();
  SaveToHistory();
  LoadHistoryList();
}

void TDocumentForm::DeleteHistMenuClick() {
  const int index = histListView_->GetItemIndex();
  QTreeWidgetItem* item = index >= 0 ? histListView_->topLevelItem(index) : nullptr;
  const HistoryEntry* entry = EntryOf(item);
  if (!entry) return;
  // The line goes only once the stored document is erased; otherwise it stays in the list. The
  // entry belongs to the line and must not be used after the delete.
  if (!kv::EraseHistory(entry->section)) return;
  // Deleting a tree item also takes it out of its list, so no reload is needed.
  delete item;
}
