#pragma once

// TGoodsMasterEditForm "商品マスタ編集" / "商品マスタ追加": adds or edits one
// goods master, with its three picture or video slots. One long-lived
// window (GoodsMasterEditForm(), found by name as "GoodsMasterEditForm").
//
// The opener stores "Mode" (true edit, false add) and "MasterData" (the
// record) before the show; after a successful save "MasterData" holds the
// record as saved. The inputs are filled 100 ms after the show
// (ShowAfterTimer). The picture setting window reports back through
// AttachMedia and DetachMedia.

#include <QPoint>
#include <QString>

#include <array>

#include "GoodsMasterRecord.h"
#include "MediaPlayer.h"
#include "MediaSlotCaller.h"
#include "ModalDialog.h"

class QLabel;
class QMenu;
class QAction;
class QTimer;
class TBaseEdit;
class TBaseMemo;
class TBitBtn2;
class XyxSrchItemEdit;
namespace kv {
class ImageBase;
class StateLineEdit;
}  // namespace kv

class TGoodsMasterEditForm : public kv::ModalDialog, public kv::MediaSlotCaller {
  Q_OBJECT

 public:
  explicit TGoodsMasterEditForm(QWidget* parent = nullptr);
  ~TGoodsMasterEditForm() override;

  // The fill that ShowAfterTimer starts (tests call it instead of waiting).
  void ShowAfterTimerTimer();
  QTimer* ShowAfterTimer() const { return showAfterTimer_; }
  void ShowForEdit();
  void ShowForAdd();
  void OKBtnClick();
  void SaveAndReflectBtnClick();
  void CancelBtnClick();
  void StockingFeeEditChange();

  bool AttachMedia(int slot, const QString& storedName) override;
  bool DetachMedia(int slot) override;
  bool KeepsSettingOpenOnAttachFailure() const override { return true; }

  // A click on a slot picture (also 商品画像設定 of the slot menu).
  void PhotoImageClick(int slot);
  // A right button on a slot picture: the slot menu for that slot, prepared
  // and (unless onlyPrepare) opened at the pointer.
  void PhotoImageRightClick(int slot, const QPoint& globalPos, bool onlyPrepare = false);
  QMenu* PhotoPopupMenu() const { return photoMenu_; }
  QMenu* TextPopupMenu() const { return textMenu_; }
  int PhotoMenuSlot() const;
  const QString& SlotName(int slot) const { return slotNames_[std::size_t(slot)]; }
  bool SlotShowsPicture(int slot) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void ApplyItemCaptions();
  void LoadInputLists();
  void ShowSlot(int slot);
  bool ShowVideoSlot(int slot);
  bool CheckNameAndId(QString& id, QString& name);
  void FillRecord(const QString& id, const QString& name);
  void MoveFocus(QWidget* from, bool forward);
  void InputKeyDown(QWidget* sender, int& key);
  bool MemoKeyPress(int key, Qt::KeyboardModifiers modifiers);
  void ImagePathCopy();
  void ViewImage();

  bool editMode_ = false;
  GoodsMasterRecord record_;
  std::array<QString, 3> slotNames_;
  std::array<kv::ImageBase*, 3> photos_{};
  std::array<QLabel*, 3> placeholders_{};
  std::array<QLabel*, 3> errorLabels_{};
  std::array<kv::MediaPlayer, 3> players_;
  std::array<QWidget*, 3> panels_{};

  TBaseEdit* goodsIdEdit_ = nullptr;
  XyxSrchItemEdit* stockPlaceEdit_ = nullptr;
  TBaseEdit* tradeNameEdit_ = nullptr;
  TBaseMemo* productsMemo_ = nullptr;
  TBaseEdit* urlEdit_ = nullptr;
  TBaseEdit* noteEdit_ = nullptr;
  std::array<TBaseEdit*, 4> exStrEdits_{};
  XyxSrchItemEdit* unitEdit_ = nullptr;
  XyxSrchItemEdit* supplierNameEdit_ = nullptr;
  XyxSrchItemEdit* chargePersonEdit_ = nullptr;
  TBaseEdit* stockingFeeEdit_ = nullptr;
  TBaseEdit* stockingTaxEdit_ = nullptr;
  TBaseEdit* plannedPriceEdit_ = nullptr;
  TBaseEdit* cost1Edit_ = nullptr;
  TBaseEdit* cost2Edit_ = nullptr;
  std::vector<QWidget*> tabOrder_;  // inputs, then the buttons
  std::vector<std::pair<QLabel*, int>> captionLabels_;  // label, goods-master column

  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* saveAndReflectBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  QMenu* photoMenu_ = nullptr;
  QAction* stockImageSettingMenu_ = nullptr;
  QAction* imagePathCopyMenu_ = nullptr;
  QAction* viewImageMenu_ = nullptr;
  QMenu* textMenu_ = nullptr;
  QTimer* showAfterTimer_ = nullptr;
};

// The program's one editor window, created on first use and registered by
// name ("GoodsMasterEditForm").
TGoodsMasterEditForm* GoodsMasterEditForm();
