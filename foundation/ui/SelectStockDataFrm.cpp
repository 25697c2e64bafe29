/*
 * Shows a modal two-column list of candidates and keeps the item number of the row the user takes.
 * Callers fill candidates_ first; showEvent turns the map into list rows, and OkBtnClick reads the
 * selected row back and checks it against the map. One shared window serves every call of
 * SelectStockDataForm(), so candidates and the last choice outlive a showing until they are
 * replaced or cleared.
 */
#include "SelectStockDataFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTreeWidgetItem>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "TListView2.h"

TSelectStockDataForm::TSelectStockDataForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("SelectStockDataForm"));
  setWindowTitle(QStringLiteral("在庫データの選択"));

  titleLbl_ = new QLabel(QStringLiteral("出庫を行う在庫データを選択してください"), this);
  titleLbl_->setObjectName(QStringLiteral("TitleLbl"));
  titleLbl_->setGeometry(12, 12, 420, 18);

  stockListView_ = new TListView2(this);
  stockListView_->setObjectName(QStringLiteral("StockListView"));
  stockListView_->setColumnCount(2);
  stockListView_->setHeaderLabels({QStringLiteral("品番"), QStringLiteral("商品名")});
  stockListView_->SetCodeColumn(0, true);
  stockListView_->setRootIsDecorated(false);
  stockListView_->setItemsExpandable(false);
  stockListView_->setSelectionMode(QAbstractItemView::SingleSelection);
  stockListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  stockListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  stockListView_->setAllColumnsShowFocus(true);
  stockListView_->header()->setSectionsClickable(false);
  stockListView_->header()->setStretchLastSection(true);
  stockListView_->setColumnWidth(0, 100);
  stockListView_->setGeometry(12, 36, 420, 220);
  stockListView_->SetOnCustomDrawItem(&DrawListItem);
  // A double-click runs the same check as the OK button, so both ways of choosing give the same
  // result.
  QObject::connect(stockListView_, &QTreeWidget::itemDoubleClicked, this, [this] { OkBtnClick(); });

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->SetCaption(QStringLiteral("選択"));
  okBtn_->SetDefault(true);
  okBtn_->setGeometry(264, 266, 80, 26);
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(352, 266, 80, 26);
  // Cancelling leaves chosenGoodsTurn_ as it was, so an earlier pick can still be there; callers
  // have to look at the modal result before using it.
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(okBtn_);
  StyleButton(cancelBtn_);
  StyleForm(this);
}

void TSelectStockDataForm::ClearCandidates() { candidates_.clear(); }

void TSelectStockDataForm::AddCandidate(const QString& goodsTurn, const QString& goodsName) {
  candidates_[goodsTurn] = goodsName;
}

void TSelectStockDataForm::SetTitle(const QString& text) { titleLbl_->setText(text); }

void TSelectStockDataForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // The list is rebuilt from the map at show time, so candidates added while the window is already
  // open do not appear by themselves.
  stockListView_->clear();
  for (const auto& [goodsTurn, goodsName] : candidates_)
    new QTreeWidgetItem(stockListView_, QStringList{goodsTurn, goodsName});
  // With no candidates the index is -1, meaning no row; OkBtnClick then finds nothing to take.
  stockListView_->SetItemIndex(candidates_.empty() ? -1 : 0);
  kv::ControlDef().TrySetFocus(stockListView_);
}

void TSelectStockDataForm::OkBtnClick() {
  const int index = stockListView_->GetItemIndex();
  if (index >= 0) {
    // Column 0 holds the map key unchanged, which is what makes the lookup below work.
    const QString goodsTurn = stockListView_->topLevelItem(index)->text(0);
    if (candidates_.count(goodsTurn)) {
      chosenGoodsTurn_ = goodsTurn;
      SetModalResult(kv::mrOk);
      return;
    }
  }
  // Reached when no row is selected or its number is not a candidate. No modal result is set, so
  // the dialog stays open, and the former choice is dropped.
  chosenGoodsTurn_.clear();
}

TSelectStockDataForm* SelectStockDataForm() {
  // The QPointer turns null if the window is ever deleted, and the next call then builds a new one
  // instead of returning a dangling pointer.
  static QPointer<TSelectStockDataForm> form;
  if (!form) {
    form = new TSelectStockDataForm();
    kv::RegisterApplicationWindow(form);
    // The window has no parent to delete it, so its deletion is requested when the application is
    // about to quit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
