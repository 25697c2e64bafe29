/*
 * Lays out the shared part of the column-settings dialogs and connects its controls to a
 * ColumnSettingList and to the steps that derived dialogs supply. The constructor builds the
 * controls; FinishLayout, called once the derived dialog has added its own, places the closing
 * buttons and applies the styles. Moving rows up and down is left to the list, while editing,
 * dropping and accepting go to the derived class.
 */
#include "ColumnSettingDialog.h"

#include <QTreeWidgetItem>

#include "BitBtn2.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "TListView2.h"

namespace {

QString StandardName(const ItemDef& item) {
  // The key is the built-in definition's display name in all three tables.
  return item.key;
}

}  // namespace

kv::ColumnSettingDialog::ColumnSettingDialog(const QString& objectName, const QString& caption, int nameWidth,
                                             QWidget* parent)
    : ModalDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);

  colGroupBox_ = new TGroupBox2(this);
  colGroupBox_->setObjectName(QStringLiteral("ColGroupBox"));
  colGroupBox_->SetCaption(QStringLiteral(" 表示列ごとの設定 "));
  // The four columns plus 24 spare. With nameWidth 150 the list is 50 + 300 + 60 + 24 = 434 wide
  // and the group 546, where the extra 88 makes room for the buttons.
  const int listWidth = 50 + 2 * nameWidth + 60 + 24;
  colGroupBox_->setGeometry(12, 12, listWidth + 24 + 88, 400);

  listView_ = new TListView2(colGroupBox_);
  listView_->setObjectName(QStringLiteral("StockListView"));
  listView_->setGeometry(12, 24, listWidth, 362);
  listView_->setColumnCount(4);
  listView_->setHeaderLabels({QStringLiteral("順位"), QStringLiteral("標準項目名"), QStringLiteral("表示項目名"),
                              QStringLiteral("表示幅")});
  listView_->setColumnWidth(0, 50);
  listView_->setColumnWidth(1, nameWidth);
  listView_->setColumnWidth(2, nameWidth);
  listView_->setColumnWidth(3, 60);
  ColumnSettingList::PrepareView(listView_);
  list_ = std::make_unique<ColumnSettingList>(listView_, editItems_, &StandardName);
  // The selected row is asked for when an event arrives, not now. The handlers end in pure virtual
  // methods, so none may run before the derived object is built.
  list_->InstallEvents([this] { EditListItem(list_->SelectedRow()); },
                      [this](QObject* source, const QPoint& pos) { StockListViewDragDrop(source, pos); });

  auto makeButton = [this](const char* name, const QString& text, int y) {
    auto* button = new TBitBtn2(colGroupBox_);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(text);
    // right() is the last pixel inside the list, so + 13 leaves a gap of 12. The list needs its
    // geometry before a button is made.
    button->setGeometry(listView_->geometry().right() + 13, y, 80, 28);
    return button;
  };
  upBtn_ = makeButton("UpBtn", QStringLiteral("上へ"), 24);
  downBtn_ = makeButton("DownBtn", QStringLiteral("下へ"), 60);
  editBtn_ = makeButton("EditBtn", QStringLiteral("編集"), 108);
  upBtn_->SetOnClick([this](QObject*) { list_->MoveSelected(-1); });
  downBtn_->SetOnClick([this](QObject*) { list_->MoveSelected(+1); });
  editBtn_->SetOnClick([this](QObject*) { EditListItem(list_->SelectedRow()); });

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->SetCaption(QStringLiteral("Ok"));
  okBtn_->SetDefault(true);
  // Ok is given no modal result here, unlike キャンセル; accepting is left to OkBtnClick.
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetModalResult(mrCancel);
}

int kv::ColumnSettingDialog::ColumnGroupRight() const { return colGroupBox_->geometry().right(); }
int kv::ColumnSettingDialog::ColumnGroupBottom() const { return colGroupBox_->geometry().bottom(); }

void kv::ColumnSettingDialog::FinishLayout(int buttonsTop, int right) {
  if (right < 0) right = ColumnGroupRight();
  okBtn_->setGeometry(right - 172, buttonsTop, 80, 28);
  // The right edge is an inclusive pixel, hence the + 1: for 557, Ok covers 385 to 464 and キャンセル
  // 478 to 557.
  cancelBtn_->setGeometry(right - 80 + 1, buttonsTop, 80, 28);
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  // The search covers all descendants, so controls that a derived dialog created before this call
  // are styled too.
  for (TBitBtn2* button : findChildren<TBitBtn2*>()) StyleButton(button);
  for (TBaseEdit* edit : findChildren<TBaseEdit*>()) StyleBaseEdit(edit);
  StyleForm(this);
}

void kv::ColumnSettingDialog::LoadEditItems(const std::vector<ItemDef>& table) {
  // The copy comes first because Fill shows what editItems_ holds.
  editItems_ = table;
  list_->Fill();
}

void kv::ColumnSettingDialog::StockListViewDragDrop(QObject* source, const QPoint& pos) {
  if (source != listView_) return;
  // The dragged row is taken to be the selected one, as the drop brings only its source and a
  // point.
  DropRow(list_->SelectedRow(), list_->RowAt(pos));
}
