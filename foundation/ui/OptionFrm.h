#pragma once

// TOptionForm: the options dialog ("オプション") of the project in use. It
// edits the records ProjectSettings and ColorSettings and the backup
// interval: filled from them each time it is shown, stored and saved on OK
// only. Captions that name list columns use the columns' current display
// names (kv::ColumnDisplayName).
//
// Pages: 掛け率 (stocking-tax and fee rates, decimals and rounding), 色の設定
// (the eight list colours), 計算方法, 商品マスタ (the goods-master copy flags),
// 在庫一覧表, 基本動作 (mouse wheel, backup interval).
//
// OK checks the rates and decimals first; the first fault is shown, its box
// takes the focus and nothing is stored. A save that fails puts the records
// and the backup interval back as they were before OK, says so and leaves
// the dialog open.

#include <QList>
#include <QRect>
#include <QTabWidget>
#include <functional>

#include "ModalDialog.h"

class QCheckBox;
class QLabel;
class QPainter;
class QRadioButton;
class TBaseEdit;
class TBitBtn2;
class TGroupBox2;

namespace kv {

// A page control whose tabs the owner draws (DrawTab), each in its own
// rectangle.
class DrawnTabWidget : public QTabWidget {
  Q_OBJECT
 public:
  using DrawTab = std::function<void(QPainter& painter, int index, const QRect& rect, bool active)>;
  explicit DrawnTabWidget(QWidget* parent = nullptr);
  void SetOnDrawTab(DrawTab handler);
};

// The key filter of the decimals boxes: Enter, blanks and every printable
// ASCII character but 0, 1 and 2 are refused; other control characters and
// characters from U+0080 up pass.
QChar FilterKeyDecimals(QChar key);

}  // namespace kv

class TOptionForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TOptionForm(QWidget* parent = nullptr);

  void FormCreate();
  void FormShow();
  void OkBtnClick();
  void CancelBtnClick();
  // Opens the colour dialog on the panel "CPanel_%02d" of the button's Tag.
  void ColorChangeBtnClick(QObject* Sender);
  QChar StockingTaxRatioCNumEditKeyPress(QChar Key) { return kv::FilterKeyDecimals(Key); }
  void SettingPageControlDrawTab(QPainter& painter, int index, const QRect& rect, bool active);

  kv::DrawnTabWidget* SettingPageControl() const { return pageControl_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildRatioPage(QWidget* page);
  void BuildColorPage(QWidget* page);
  void BuildCostPage(QWidget* page);
  void BuildGoodsMasterPage(QWidget* page);
  void BuildStockListPage(QWidget* page);
  void BuildBasicPage(QWidget* page);
  void StoreControls();

  kv::DrawnTabWidget* pageControl_ = nullptr;
  TGroupBox2* stockingTaxGBox_ = nullptr;
  TGroupBox2* feeGBox_ = nullptr;
  QLabel* sellingPriceLbl_ = nullptr;
  QLabel* stockingFeeLbl_ = nullptr;
  TBaseEdit* stockingTaxRatioEdit_ = nullptr;
  TBaseEdit* stockingTaxRatioCNumEdit_ = nullptr;
  TBaseEdit* feeEdit_ = nullptr;
  TBaseEdit* feeCNumEdit_ = nullptr;
  QList<QRadioButton*> taxRounding_;
  QList<QRadioButton*> feeRounding_;
  QCheckBox* paymentMoneyCalcCBox_ = nullptr;
  QList<QWidget*> colorPanels_;
  QList<TBitBtn2*> colorButtons_;
  QCheckBox* useOPColorCBox_ = nullptr;
  QCheckBox* expense1CBox_ = nullptr;
  QCheckBox* expense2CBox_ = nullptr;
  QCheckBox* paymentMoneyCBox_ = nullptr;
  QCheckBox* defaultPaymentMoneyCBox_ = nullptr;
  QCheckBox* updateGoodsMasterCBox_ = nullptr;
  QList<QCheckBox*> stockingNumCBoxes_;
  QRadioButton* moveSelRBtn_ = nullptr;
  QRadioButton* scrollRBtn_ = nullptr;
  QRadioButton* onceParDayRBtn_ = nullptr;
  QRadioButton* everyTimeRBtn_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};
