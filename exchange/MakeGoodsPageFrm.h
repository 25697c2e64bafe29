#pragma once

// TMakeGoodsPageForm: makes an HTML page of one stock item from a template
// the user keeps in "<Documents>/MorvanePRO/テンプレートHTML", previews it in
// the browser, copies it to the clipboard or saves it with its pictures.
//
// Each build goes into a private folder of its own in the user's temporary
// folder (owner-only, prefix "kvprohtml"): the page "kvprohtml<unique>.htm"
// and, beside it, the item's pictures that the template names. The next
// build and the closing of the window remove that folder. The template's
// name and the folder of the last saved page are kept per project
// (WEBPAGE_RECENTFILE, WEBPAGE_SAVEFOLDER).

#include <QString>
#include <QStringList>

#include <memory>

#include "GoodsPageBuild.h"
#include "ModalDialog.h"

class QListWidget;
class QTemporaryDir;
class TBitBtn2;
class TGroupBox2;

struct StockRecord;

namespace kv {
// The values of a stock record that a goods page shows.
GoodsPageItem GoodsPageItemOf(const StockRecord& record);
}  // namespace kv

class TMakeGoodsPageForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TMakeGoodsPageForm(QWidget* parent = nullptr);
  ~TMakeGoodsPageForm() override;

  // The item the page is made of: the stock record stored under "StockInf"
  // when the window is shown (a cleared record when there is none).
  const kv::GoodsPageItem& Item() const { return item_; }

  // The folder the templates are listed from.
  static QString TemplateFolder();

  // Builds the page of the selected template. False, with a message, when
  // nothing was built; the previous page text then stays.
  bool BuildPage();
  // Removes every file of the last build and its folder.
  void DeleteTempFiles();

  const QString& PageText() const { return pageText_; }
  // The files of the last build: the page first, then the copied pictures.
  const QStringList& GoodsPageTempFiles() const { return goodsPageTempFiles_; }

  QListWidget* TemplateListBox() const { return templateListBox_; }
  TBitBtn2* PreviewBtn() const { return previewBtn_; }
  TBitBtn2* CopyBtn() const { return copyBtn_; }
  TBitBtn2* SaveBtn() const { return saveBtn_; }
  TBitBtn2* CloseBtn() const { return closeBtn_; }
  TBitBtn2* ShowTemplateFolderBtn() const { return showTemplateFolderBtn_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  void PreviewBtnClick();
  void CopyBtnClick();
  void SaveBtnClick();
  void ShowTemplateFolderBtnClick();
  void CopyPicturesBeside(const QString& folder) const;

  kv::GoodsPageItem item_;
  QString pageText_;
  kv::GoodsPageCharset pageCharset_ = kv::GoodsPageCharset::Cp932;
  QStringList goodsPageTempFiles_;
  std::unique_ptr<QTemporaryDir> buildFolder_;
  bool closed_ = false;

  TGroupBox2* groupBox1_ = nullptr;
  QListWidget* templateListBox_ = nullptr;
  TBitBtn2* previewBtn_ = nullptr;
  TBitBtn2* copyBtn_ = nullptr;
  TBitBtn2* saveBtn_ = nullptr;
  TBitBtn2* closeBtn_ = nullptr;
  TBitBtn2* showTemplateFolderBtn_ = nullptr;
};
