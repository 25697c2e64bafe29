#pragma once

// TGoodsMasterForm "商品マスタ管理": keeps the goods master (search, add,
// edit, delete, sort keys, columns, reflect settings, CSV import and
// export) and, opened in select mode, returns the chosen goods ID.
//
// Created for each use by ShowGoodsMasterDialog. It reads "isMasterRefMode"
// and "DefaultGoodsID" when shown and stores "SelectGoodsID" before closing
// with OK. While it exists it is the global GoodsMasterForm.

#include <QPoint>
#include <QString>

#include <array>

#include "GoodsMasterList.h"
#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;
class XyxGrid;

class TGoodsMasterForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TGoodsMasterForm(QWidget* parent = nullptr);
  ~TGoodsMasterForm() override;

  GoodsMasterList& List() { return list_; }
  XyxGrid* Grid() const { return grid_; }
  // The twelve search texts as typed.
  kv::GoodsMasterSearchTexts SearchTexts() const;

  void SelectBtnClick();
  void CancelBtnClick();
  void AddBtnClick();
  // fromGrid: a double click on the grid (only a data row under the pointer counts).
  void EditBtnClick(bool fromGrid = false);
  void DeleteBtnClick();
  void SortSettingBtnClick();
  void ReflectSettingBtnClick();
  void GoodsMasterListSettingBtnClick();
  void CSVInputBtnClick();
  void CSVOutputBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void SetButtonStates();
  bool MastersListed() const;
  bool SeveralRowsSelected() const;
  void LayoutBody();

  GoodsMasterList list_;
  bool selectMode_ = false;
  QString defaultGoodsId_;

  QWidget* body_ = nullptr;
  QWidget* searchPanel_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  XyxGrid* grid_ = nullptr;
  std::array<TBaseEdit*, 12> edits_{};
  std::array<QLabel*, 12> labels_{};
  TBitBtn2* addBtn_ = nullptr;
  TBitBtn2* editBtn_ = nullptr;
  TBitBtn2* deleteBtn_ = nullptr;
  TBitBtn2* sortSettingBtn_ = nullptr;
  TBitBtn2* reflectSettingBtn_ = nullptr;
  TBitBtn2* listSettingBtn_ = nullptr;
  TBitBtn2* csvInputBtn_ = nullptr;
  TBitBtn2* csvOutputBtn_ = nullptr;
  TBitBtn2* selectBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  int bodyTop_ = 0;
  QPoint lastMouse_;  // where the grid was last pressed
};

// The open goods-master window, or null.
extern TGoodsMasterForm* GoodsMasterForm;
