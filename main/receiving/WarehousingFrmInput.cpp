// The input aids of the receiving panel: keys and focus, the edit menu with
// the input-target switch, the goods-ID and goods-name lists, the transfer
// of a goods master, the URL button and the date steppers.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "BitBtn2.h"
#include "Component.h"
#include "ControlClasses.h"
#include "DialogOpeners.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterRecord.h"
#include "InputHistory.h"
#include "InputTarget.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "ShellHelpers.h"
#include "ShellDialogs.h"
#include "SqlQuote.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TextHelpers.h"
#include "WarehousingFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

// Supports typing and picking in the panel's edit fields. BuildInputAids has to run once the
// fields exist, because it creates the menus, hooks the event filter to the edit fields and sets
// the callbacks of the two search lists. EditKeyDown handles a key for one field and asks
// FormKeyDown for the keys that count in the whole panel; keyPressEvent uses FormKeyDown as well.
// A list pick, Enter on a goods ID and the goods master dialog all lead to ApplyGoodsMaster.
// panelMode_ decides what several keys do, and editPopupComponent_ and utiEntry_ carry the target
// of a menu from its opening to the click.
QString U(const char* text) { return QString::fromUtf8(text); }

// Separates ID and name in an entry of the goods-ID list. LoadGoodsIdList writes it and
// GoodsIdOfEntry cuts at the first one, so both must use the same character.
const QChar kBar(0xFF5C);  // ｜

// Half-width katakana U+FF61..U+FF9F to their full-width forms.
constexpr char16_t kHalfKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
// The range has 63 characters. With a shorter table, the index c - 0xFF61 in NormalizeForMatch
// could run past its end.
static_assert(sizeof(kHalfKana) / sizeof(kHalfKana[0]) == 0xFF9F - 0xFF61 + 1);

// Covers the kana whose voiced form is the next code point, such as カ 0x30AB and ガ 0x30AC. The
// small ッ 0x30C3 is left out. The range also spans kana already voiced, but the table above yields
// none of those.
bool TakesVoicedMark(char16_t kana) {
  return (kana >= 0x30AB && kana <= 0x30C8 && kana != 0x30C3) || (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0);
}

// In this row plain, voiced and semi-voiced forms follow each other, hence the step of 3: ハ
// 0x30CF, バ 0x30D0, パ 0x30D1.
bool TakesSemiVoicedMark(char16_t kana) { return kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0; }

bool IsEditControl(const QWidget* w) { return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w); }

// Widgets of other classes, such as buttons, count as not read-only, so NextInputControl does not
// skip them for this.
bool IsReadOnlyControl(const QWidget* w) {
  if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->isReadOnly();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(w)) return memo->isReadOnly();
  return false;
}

QString ShowAmount(double value) {
  // An unset amount becomes an empty field instead of a number.
  if (kv::IsUnsetDouble(value)) return QString();
  return AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString();
}

}  // namespace

// Brings both sides of a comparison to full-width capitals and katakana; the result is for
// matching, not for display. Half-width ｶ, its voiced mark and "a" become the two characters ガ and
// Ａ, so the result can be shorter than the input.
QString kv::NormalizeForMatch(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    // The space needs its own case: adding 0xFEE0 would give 0xFF00, not the full-width space
    // 0x3000.
    if (c == 0x20) {
      c = 0x3000;
    } else if (c >= 0x21 && c <= 0x7E) {
      c = char16_t(c + 0xFEE0);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      c = kHalfKana[c - 0xFF61];
      // Zero at the end of the text matches neither mark, so the last kana is taken alone.
      const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
      // ウ is the exception to the plus-one rule: its voiced form ヴ is 0x30F4, while 0x30A7 is the
      // small ェ. The extra ++i skips the mark just merged; a mark that fits no kana is converted
      // by itself in the next round.
      if (next == 0xFF9E && (TakesVoicedMark(c) || c == 0x30A6)) {
        c = c == 0x30A6 ? char16_t(0x30F4) : char16_t(c + 1);
        ++i;
      } else if (next == 0xFF9F && TakesSemiVoicedMark(c)) {
        c = char16_t(c + 2);
        ++i;
      }
    }
    // Hiragana lie 0x60 below their katakana: あ 0x3042 becomes ア 0x30A2.
    if (c >= 0x3041 && c <= 0x3096) c = char16_t(c + 0x60);
    // Has to follow the widening above, so that an ASCII "a", by now 0xFF41, also ends as Ａ
    // 0xFF21.
    if (c >= 0xFF41 && c <= 0xFF5A) c = char16_t(c - 0x20);
    out += QChar(c);
  }
  return out;
}

QString TWarehousingForm::GoodsIdOfEntry(const QString& entry) {
  const qsizetype bar = entry.indexOf(kBar);
  // Text without a bar is taken whole as an ID. The trim removes the padding that LoadGoodsIdList
  // adds before the bar.
  return (bar < 0 ? entry : entry.left(bar)).trimmed();
}

void TWarehousingForm::BuildInputAids() {
  EditPopupMenu = new QMenu(this);
  EditPopupMenu->setObjectName(QStringLiteral("EditPopupMenu"));
  auto add = [this](const char* name, const char* caption) {
    QAction* a = EditPopupMenu->addAction(U(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  UndoMenuItem = add("UndoMenuItem", "元に戻す(&U)");
  EditPopupMenu->addSeparator();
  CutMenuItem = add("CutMenuItem", "切り取り(&T)");
  CopyMenuItem = add("CopyMenuItem", "コピー(&C)");
  PasteMenuItem = add("PasteMenuItem", "貼り付け(&P)");
  EditPopupMenu->addSeparator();
  SelectAllMenuItem = add("SelectAllMenuItem", "すべて選択(&A)");
  EditPopupMenu->addSeparator();
  InputTargetMenu = add("InputTargetMenu", "入力対象(&I)");
  InputTargetMenu->setCheckable(true);
  // The first five entries act on the control the menu was opened for.
  auto onControl = [this](QAction* action, auto lineOp, auto memoOp) {
    connect(action, &QAction::triggered, this, [this, lineOp, memoOp] {
      if (auto* line = qobject_cast<QLineEdit*>(editPopupComponent_)) lineOp(line);
      if (auto* memo = qobject_cast<QPlainTextEdit*>(editPopupComponent_)) memoOp(memo);
    });
  };
  onControl(UndoMenuItem, [](QLineEdit* e) { e->undo(); }, [](QPlainTextEdit* e) { e->undo(); });
  onControl(CutMenuItem, [](QLineEdit* e) { e->cut(); }, [](QPlainTextEdit* e) { e->cut(); });
  onControl(CopyMenuItem, [](QLineEdit* e) { e->copy(); }, [](QPlainTextEdit* e) { e->copy(); });
  onControl(PasteMenuItem, [](QLineEdit* e) { e->paste(); }, [](QPlainTextEdit* e) { e->paste(); });
  onControl(SelectAllMenuItem, [](QLineEdit* e) { e->selectAll(); }, [](QPlainTextEdit* e) { e->selectAll(); });
  connect(InputTargetMenu, &QAction::triggered, this, [this] { InputTargetMenuClick(); });

  // Only fields that exist at this moment are hooked; one created later gets neither the filter
  // nor this menu.
  for (QWidget* w : kv::FormControls(this)) {
    if (!IsEditControl(w)) continue;
    w->installEventFilter(this);
    // Replaces Qt's built-in context menu by the signal connected below.
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& pos) { EditPopupMenuPopup(w, w->mapToGlobal(pos)); });
  }

  // The goods-ID list: containment of the upper-cased, trimmed texts; a
  // pick puts the goods ID into the box and transfers its goods master.
  GoodsIDEdit->SetOnExtractItem([](QObject*, const QString& editText, const QString& checkText, bool& extract) {
    const QString typed = editText.trimmed().toUpper();
    extract = typed.isEmpty() || checkText.trimmed().toUpper().contains(typed);
  });
  // Cuts the picked entry down to its ID, so the name does not end up in the box.
  GoodsIDEdit->SetOnSetEditTextFromList([](QObject*, QString& text) { text = GoodsIdOfEntry(text); });
  GoodsIDEdit->SetOnAfterEditTextFromList([this](QObject*, QString&, const QVariant&) {
    // In mode 1 a pick transfers nothing from the goods master.
    if (panelMode_ != 1) ApplyGoodsMaster(GoodsIDEdit->text().trimmed());
  });
  TradeNameEdit->SetOnExtractItem([](QObject*, const QString& editText, const QString& checkText, bool& extract) {
    const QString typed = editText.trimmed();
    // Both texts are normalised, so half-width kana, hiragana and lower case typed here also find
    // names stored in another form.
    extract = typed.isEmpty() || kv::NormalizeForMatch(checkText.trimmed()).contains(kv::NormalizeForMatch(typed));
  });
  // A right click on an entry of the open goods-name list offers to forget
  // that name.
  UtiPopupMenu = new QMenu(this);
  UtiPopupMenu->setObjectName(QStringLiteral("UtiPopupMenu"));
  QAction* del = UtiPopupMenu->addAction(U("削除(&D)"));
  del->setObjectName(QStringLiteral("UDelMenu"));
  // utiEntry_ is read at the click; TradeNameListMouseDown stores it before it opens this menu.
  connect(del, &QAction::triggered, this, [this] { UDelMenuClick(utiEntry_); });
  // The filter sits on the viewport because an item view gets its mouse events there, and
  // TradeNameListMouseDown compares with that same widget.
  if (QListWidget* list = XyxSrchItemEdit::SharedListBox()) list->viewport()->installEventFilter(this);
  // The calendar buttons of the two dates.
  StockingDayEdit->SetOnButtonClick([this](QObject*) { ShowCalendarDialog(StockingDayEdit); });
  FirstStockingDayEdit->SetOnButtonClick([this](QObject*) { ShowCalendarDialog(FirstStockingDayEdit); });
  // Drops earlier connections from the button to this form, so that one click does not run a
  // second handler.
  URLJumpBtn->disconnect(this);
  connect(URLJumpBtn, &QPushButton::clicked, this, [this] { URLBtnClick(); });
  connect(GoodsMasterRefBtn, &QPushButton::clicked, this, [this] { GoodsMasterRefBtnClick(); });
}

// ---------------------------------------------------------------- keys

QWidget* TWarehousingForm::NextInputControl(QWidget* from, bool forward) const {
  QWidget* w = from;
  // The focus chain is a ring, so coming back to the start means there is no other stop. The guard
  // also ends the walk after 500 steps.
  for (int guard = 0; guard < 500; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return nullptr;
    // The chain runs through the whole window, so widgets outside this panel have to be passed
    // over.
    if (!isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !kv::GetTabStop(w)) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || IsReadOnlyControl(w)) continue;
    // Focus stops only at edit fields and buttons, even where another widget accepts Tab.
    if (!IsEditControl(w) && !qobject_cast<QAbstractButton*>(w)) continue;
    return w;
  }
  return nullptr;
}

bool TWarehousingForm::TradeNameListMouseDown(QObject* watched, QEvent* event) {
  QListWidget* list = XyxSrchItemEdit::SharedListBox();
  if (!list || watched != list->viewport() || event->type() != QEvent::MouseButtonPress) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The list is shared between search boxes; the focus tells that its entries belong to the goods
  // names at the moment.
  if (mouse->button() != Qt::RightButton || !TradeNameEdit->hasFocus()) return false;
  QListWidgetItem* item = list->itemAt(mouse->position().toPoint());
  if (!item) return false;
  // Keeps the text, not the item, so the later click does not depend on the item still existing.
  utiEntry_ = item->text();
  UtiPopupMenu->popup(mouse->globalPosition().toPoint());
  return true;
}

bool TWarehousingForm::FormKeyDown(QKeyEvent* key) {
  const int k = key->key();
  const Qt::KeyboardModifiers mods = key->modifiers();
  if (k == Qt::Key_F1) {
    // The menu action is preferred; without a main window or that action, the help file is opened
    // directly.
    TMainForm* main = MainWindow();
    if (QAction* help = main ? main->MenuAction(QStringLiteral("HelpFileMenu")) : nullptr)
      help->trigger();
    else
      OpenHelpFile();
    return true;
  }
  // Esc cancels a receiving, stock change or stock add, as the status bar
  // says ("ESC:ｷｬﾝｾﾙ").
  if (k == Qt::Key_Escape && mods == Qt::NoModifier && panelMode_ >= 2 && !CancelBtn->isHidden() &&
      CancelBtn->isEnabled()) {
    CancelBtnClick();
    return true;
  }
  // Shift is excluded, so Ctrl+Shift+Z is not treated as undo here.
  if ((mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier) && (k == Qt::Key_Z || k == Qt::Key_A)) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) return false;
    // Undo only where the user may type: a locked field keeps its value.
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
      if (k == Qt::Key_A)
        line->selectAll();
      else if (!line->isReadOnly())
        line->undo();
      // Also true for a read-only field where Ctrl+Z did nothing, so the key counts as handled.
      return true;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
      if (k == Qt::Key_A)
        memo->selectAll();
      else if (!memo->isReadOnly())
        memo->undo();
      return true;
    }
  }
  return false;
}

void TWarehousingForm::keyPressEvent(QKeyEvent* event) {
  if (FormKeyDown(event)) return;
  QWidget::keyPressEvent(event);
}

bool TWarehousingForm::EditKeyDown(QWidget* edit, QKeyEvent* key) {
  // Esc first closes an open list of a search box.
  if (key->key() == Qt::Key_Escape && qobject_cast<XyxSrchItemEdit*>(edit)) {
    const QWidget* list = XyxSrchItemEdit::SharedListWindow();
    // False leaves Esc to the search box. If FormKeyDown saw it first, closing a list would cancel
    // the whole receiving.
    if (list && list->isVisible()) return false;
  }
  if (FormKeyDown(key)) return true;
  const int k = key->key();
  const Qt::KeyboardModifiers mods = key->modifiers();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  // The memo keeps its keys, Enter included, for its own editing. Only Up in the first paragraph
  // leaves it; blockNumber counts paragraphs, not wrapped lines.
  if (edit == ProductsMemo) {
    if (k == Qt::Key_Up && !ProductsMemo->isReadOnly() && ProductsMemo->textCursor().blockNumber() == 0) {
      if (QWidget* previous = NextInputControl(edit, false)) previous->setFocus(Qt::BacktabFocusReason);
      return true;
    }
    return false;
  }
  // Tab stays in 備考 (Enter leaves it); Shift+Tab goes back.
  if (k == Qt::Key_Tab && !(mods & Qt::ShiftModifier) && edit == NoteEdit) return true;
  if (k == Qt::Key_F12) {
    // The mode, not the focused field, picks the date: modes 2 and 4 open the stocking day, mode 3
    // the first stocking day.
    if (panelMode_ == 2 || panelMode_ == 4) ShowCalendarDialog(StockingDayEdit);
    if (panelMode_ == 3) ShowCalendarDialog(FirstStockingDayEdit);
    return true;
  }
  if (k == Qt::Key_F2) {
    if (edit == TradeNameEdit) TradeNameEdit->RequestList(true);
    if (edit == StockingDayEdit && !StockingDayEdit->isReadOnly()) ShowCalendarDialog(StockingDayEdit);
    return true;
  }
  // Shift+Enter (or any key with Shift and Ctrl) commits a receiving; in
  // stock change and stock add it changes nothing, so that their own
  // commit stays possible.
  if ((enter && (mods & Qt::ShiftModifier)) || ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier))) {
    // Only mode 2 commits here. Modes 3 and 4 swallow the key, and in mode 1 the false lets it
    // pass on.
    if (panelMode_ == 2) {
      CommitReceiving();
      return true;
    }
    return panelMode_ >= 3 && panelMode_ <= 4;
  }
  // Enter on a goods ID that the list narrows to exactly its own entry
  // transfers that goods master.
  if (enter && edit == GoodsIDEdit) {
    // Repeats the matching rule of the list's own filter, so listed holds what the list would
    // offer for this text.
    const QString typed = GoodsIDEdit->text().trimmed().toUpper();
    QStringList listed;
    for (const QString& entry : GoodsIDEdit->GetItems().Texts())
      if (typed.isEmpty() || entry.trimmed().toUpper().contains(typed)) listed << entry;
    // Typing "A1" with the IDs A1 and A10 lists two entries, so nothing is transferred. With one
    // entry left, its ID must still equal the box text exactly, case included. Either way Enter
    // goes on to move the focus below.
    if (listed.size() == 1 && GoodsIdOfEntry(listed.front()) == GoodsIDEdit->text()) ApplyGoodsMaster(GoodsIDEdit->text());
  }
  if (enter || k == Qt::Key_Up) {
    if (qobject_cast<XyxSrchItemEdit*>(edit)) {
      QWidget* list = XyxSrchItemEdit::SharedListWindow();
      // With an entry marked in the open list, Enter and Up belong to the list.
      if (list && list->isVisible() && XyxSrchItemEdit::SharedListBox()->currentRow() >= 0) return false;
    }
    if (enter && edit == StockingDayEdit && (panelMode_ == 2 || panelMode_ == 3)) {
      GoodsTurnEdit->setFocus(Qt::TabFocusReason);
      return true;
    }
    // With the stocking day locked, Enter in the note takes over the jump to GoodsTurnEdit that
    // the date field makes above.
    if (enter && edit == NoteEdit && panelMode_ == 3 && StockingDayEdit->isReadOnly()) {
      GoodsTurnEdit->setFocus(Qt::TabFocusReason);
      return true;
    }
    // Enter goes forward and Up goes back. The key counts as handled even when there is no field
    // to go to.
    if (QWidget* next = NextInputControl(edit, enter)) next->setFocus(enter ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- edit menu

void TWarehousingForm::EditPopupMenuPopup(QWidget* control, const QPoint& globalPos, bool onlyPrepare) {
  // Must be set before the menu opens: the edit actions and InputTargetMenuClick work on this
  // control.
  editPopupComponent_ = control;
  bool editable = false, selection = false, text = false;
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    editable = !line->isReadOnly() && line->isEnabled();
    selection = line->hasSelectedText();
    text = !line->text().isEmpty();
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    editable = !memo->isReadOnly() && memo->isEnabled();
    selection = memo->textCursor().hasSelection();
    text = !memo->toPlainText().isEmpty();
  }
  // Undo and paste need a writable field, cut also a selection. Copy needs only the selection, so
  // it works in locked fields too.
  UndoMenuItem->setEnabled(editable);
  PasteMenuItem->setEnabled(editable);
  CutMenuItem->setEnabled(editable && selection);
  CopyMenuItem->setEnabled(selection);
  SelectAllMenuItem->setEnabled(text);
  // A control with a non-zero tag has no input-target switch, so the entry is hidden for it.
  const bool tagged = control && kv::GetTag(control) != 0;
  InputTargetMenu->setVisible(!tagged);
  if (!tagged && control)
    InputTargetMenu->setChecked(!FindInputTarget(objectName(), control->objectName()).InputNG);
  // With onlyPrepare the entries are set for the control but nothing is shown.
  if (!onlyPrepare) EditPopupMenu->popup(globalPos);
}

void TWarehousingForm::InputTargetMenuClick() {
  if (!editPopupComponent_) return;
  InputTarget target = FindInputTarget(objectName(), editPopupComponent_->objectName());
  target.FormName = objectName();
  target.CtrlName = editPopupComponent_->objectName();
  // The stored flag is the reverse of the tick: InputNG true means the entry is unticked.
  target.InputNG = !target.InputNG;
  if (!target.Save()) return;
  InputTargetMenu->setChecked(!target.InputNG);
  if (panelMode_ >= 1 && panelMode_ <= 4)
    ShowInfoMessage(this,
                    "入力対象の有無の設定を行いました。\n次回入力時(入庫、在庫追加、在庫変更)に反映されます。");
}

// ---------------------------------------------------------------- lists

void TWarehousingForm::FillTradeNameList() {
  QStringList history;
  // UDelMenuClick deletes under the object name of the edit, so that name and this key must stay
  // the same.
  InputHistory::GetValues(QStringLiteral("TradeNameEdit"), history);
  TradeNameEdit->Items().Clear();
  for (const QString& value : history) TradeNameEdit->Items().Add(value);
}

void TWarehousingForm::UDelMenuClick(const QString& entry) {
  // The open list is closed before the question appears. The entry was passed in as text, so it is
  // still known afterwards.
  HideSrchItemList();
  if (AskYesNo(this, "項目[%s]を削除してもよろしいですか。", entry) != kv::kAnswerYes) return;
  InputHistory::Delete(TradeNameEdit->objectName(), entry);
  FillTradeNameList();
}

void TWarehousingForm::LoadGoodsIdList() {
  // Cleared before the search, so a failed search leaves the list empty instead of outdated.
  GoodsIDEdit->Items().Clear();
  std::vector<GoodsMasterRecord> records;
  if (!SearchGoodsMasters(QStringLiteral("*"), records)) return;
  // The longest ID sets the column width: with "A1" and "B200" it is 4, and "A1" gets two spaces
  // so that the bars line up.
  qsizetype width = 0;
  for (const GoodsMasterRecord& r : records) width = std::max(width, r.商品ID.size());
  for (const GoodsMasterRecord& r : records)
    GoodsIDEdit->Items().Add(r.商品ID.leftJustified(width, QLatin1Char(' ')) + kBar + r.商品名);
}

bool TWarehousingForm::ApplyGoodsMaster(const QString& goodsId) {
  if (goodsId.isEmpty()) return false;
  // The ID is looked for as it stands: its wildcards match only themselves.
  std::vector<GoodsMasterRecord> records;
  // Anything but exactly one hit changes no field and returns false.
  if (!SearchGoodsMasters(kv::LikeLiteral(goodsId), records) || records.size() != 1) return false;
  const GoodsMasterRecord& g = records.front();
  const ProjectSettingsRecord& s = ProjectSettings;
  // Each field has its own setting. When it is on, the master's value replaces what was typed,
  // even if that value is empty; when off, the field stays as it is.
  if (s.GMREFLECT_TRADENAME) TradeNameEdit->setText(g.商品名);
  // g is const, so the line ends are converted in a copy.
  if (s.GMREFLECT_PRDEXPLAN) ProductsMemo->setPlainText(QString(g.商品説明).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  if (s.GMREFLECT_URL) URLEdit->setText(g.URL);
  if (s.GMREFLECT_NOTE) NoteEdit->setText(g.備考);
  if (s.GMREFLECT_STOCKINGFEE) StockingFeeEdit->setText(ShowAmount(g.仕入));
  if (s.GMREFLECT_STOCKINGTAX) StockingTaxEdit->setText(ShowAmount(g.仕入税));
  if (s.GMREFLECT_PLANNEDPRICE) PlannedPriceEdit->setText(ShowAmount(g.予定価格));
  if (s.GMREFLECT_COST1) Cost1Edit->setText(ShowAmount(g.経費１));
  if (s.GMREFLECT_COST2) Cost2Edit->setText(ShowAmount(g.経費２));
  const bool photos[3] = {s.GMREFLECT_PHOTO, s.GMREFLECT_PHOTO2, s.GMREFLECT_PHOTO3};
  const QString names[3] = {g.写真１, g.写真２, g.写真３};
  for (int i = 0; i < 3; ++i) {
    if (!photos[i]) continue;
    // An empty name in the master removes the picture now attached in that place.
    if (names[i].isEmpty())
      DetachMedia(i);
    else
      AttachMedia(i, names[i]);
  }
  if (s.GMREFLECT_EXSTR1) ExStr1Edit->setText(g.追加１);
  if (s.GMREFLECT_EXSTR2) ExStr2Edit->setText(g.追加２);
  if (s.GMREFLECT_EXSTR3) ExStr3Edit->setText(g.追加３);
  if (s.GMREFLECT_EXSTR4) ExStr4Edit->setText(g.追加４);
  if (s.GMREFLECT_STOCKPLACE) StockPlaceEdit->setText(g.保管場所);
  if (s.GMREFLECT_CHARGEPERSON) ChargePersonEdit->setText(g.担当者);
  if (s.GMREFLECT_SUPPLIERNAME) SupplierEdit->setText(g.仕入先);
  if (s.GMREFLECT_UNIT) UnitEdit->setText(g.単位);
  return true;
}

void TWarehousingForm::GoodsMasterRefBtnClick() {
  const QString id = StockRecordHasGoodsTurn(shown_) ? shown_.商品ID : QString();
  // The dialog gets its starting ID through this parameter, so it has to be stored before the
  // dialog opens. With no item shown, the ID is empty.
  if (!FormParams::SetString(QString(kv::FormParamName::DefaultGoodsID), id)) {
    ShowErrorMessage(this, "商品マスタ画面の表示に失敗しました。");
    return;
  }
  StopAllPlayers();
  QString chosen;
  // Leaving the dialog without OK changes neither the goods ID nor the other fields.
  if (ShowGoodsMasterDialog(true, chosen) != kv::mrOk) return;
  GoodsIDEdit->setText(chosen);
  ApplyGoodsMaster(GoodsIDEdit->text().trimmed());
}

// ---------------------------------------------------------------- URL, dates

void TWarehousingForm::URLBtnClick() {
  // The button has two jobs: with a locked field it opens the stored text, with a writable one it
  // lets the user choose a file for the field.
  if (URLEdit->isReadOnly()) {
    const QString text = URLEdit->text().trimmed();
    if (text.isEmpty()) return;
    QString target = text;
    if (target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) target.prepend(QStringLiteral("http://"));
    // Stored text opens as a document only: a local program or launcher
    // that a shared project names is never started.
    bool refused = false;
    const QFileInfo local(target.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive) ? QUrl(target).toLocalFile()
                                                                                               : target);
    // Applies only to an absolute path that exists; a web address is not one and goes straight to
    // OpenDocument.
    if (local.isAbsolute() && local.exists())
      refused = local.isExecutable() || local.isDir() ||
                local.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0;
    // A refusal and a failed opening give the same message, with the text as it stands in the
    // field, not the completed target.
    if (refused || !OpenDocument(target)) ShowErrorMessage(this, "[%s]のオープンに失敗しました。", text);
    return;
  }
  kv::FileRequest request;
  request.parent = this;
  request.filter = U("全てのファイル (*)");
  const QString path = kv::ChooseOpenFile(request);
  // An empty path leaves the field as it was.
  if (!path.isEmpty()) URLEdit->setText(path);
}

void TWarehousingForm::StepDate(TDateEdit* edit, int days) {
  // Steps up to 10000 days either way are accepted; 10001 does nothing. An empty date has no day
  // to count from and stays empty.
  if (!edit || edit->text().isEmpty() || days < -10000 || days > 10000) return;
  QString shifted;
  // The field is written only after the shift succeeded, so text that cannot be shifted stays as
  // typed.
  if (ShiftDateText(shifted, edit->text(), QStringLiteral("yyyy/mm/dd"), days)) edit->setText(shifted);
}
