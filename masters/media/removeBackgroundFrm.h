#pragma once

// TremoveBackgroundForm "背景除去": shows a picture, runs the background
// remover on it and shows the result, which the user applies to the goods
// picture or discards. Opened for one use by ShowRemoveBackgroundDialog
// (input path in, result path out; OK only through 商品画像に適用).
//
// The remover is started with an argument list ("/gpu" when asked, the
// input path, the output path) and waited for with the window responsive;
// its outcome is judged by the output file alone. While it runs the window
// cannot be closed.

#include <QString>

#include "DialogFields.h"
#include "ModalDialog.h"

class QCheckBox;
class QFrame;
class TBitBtn2;

namespace kv {
class ImageBase;
}

class TremoveBackgroundForm : public kv::ModalDialog, public kv::RemoveBackgroundFields {
  Q_OBJECT

 public:
  explicit TremoveBackgroundForm(QWidget* parent = nullptr);

  void SetSourcePath(const QString& path) override { InputPicturePath = path; }
  void SetResultPath(const QString& path) override { ResultPicturePath = path; }
  QString ResultPath() const override { return ResultPicturePath; }

  bool IsRunning() const { return running_; }

  void done(int result) override;

  QString InputPicturePath;
  QString ResultPicturePath;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowInput();
  void RunRemover();

  QFrame* imagePanel_ = nullptr;
  kv::ImageBase* mainImage_ = nullptr;
  QFrame* messagePanel_ = nullptr;
  QCheckBox* gpuModeCheckBox_ = nullptr;
  TBitBtn2* removeBackgroundBtn_ = nullptr;
  TBitBtn2* applyBtn_ = nullptr;
  TBitBtn2* resetBtn_ = nullptr;
  TBitBtn2* closeBtn_ = nullptr;
  bool running_ = false;
};
