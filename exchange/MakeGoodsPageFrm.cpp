/*
 * Builds an HTML page for one stock record from a template the user picks, then previews it,
 * copies its text or saves it with its pictures. All three buttons go the same way:
 * DeleteTempFiles drops the previous build, BuildPage fills the template into a temporary folder,
 * and the button acts on the result. BuildPage leaves pageText_, pageCharset_, buildFolder_ and
 * goodsPageTempFiles_ behind, the page first in that list and the pictures after it. They stay
 * until the next build or the end of the dialog, because a previewed page is opened from that
 * folder.
 */
#include "MakeGoodsPageFrm.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QSaveFile>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BitBtn2.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsPictures.h"
#include "Graphics.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ShellHelpers.h"
#include "StockRecord.h"
#include "TGroupBox2.h"

namespace {

// Begins the name of both the temporary folder and the page in it; BuildPage cuts it off the
// folder's name by its length.
constexpr QLatin1StringView kTempPrefix{"kvprohtml"};

TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(QLatin1String(name));
  button->SetCaption(caption);
  button->setGeometry(geometry);
  return button;
}

QString DocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Writes the bytes to the path as a whole: an existing file there is
// replaced only once the new one is complete.
bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write, as on a full disk, counts as a failure; the file already at the path is still
  // untouched, because only commit replaces it.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Copies source to destination, replacing a file (or link) of that name.
void ReplaceWithCopy(const QString& source, const QString& destination) {
  // exists follows a link and says no when the link's target is gone, so links are tested
  // separately. The removal is needed because QFile::copy does not overwrite.
  if (QFileInfo(destination).isSymLink() || QFileInfo::exists(destination)) QFile::remove(destination);
  QFile::copy(source, destination);
}

}  // namespace

kv::GoodsPageItem kv::GoodsPageItemOf(const StockRecord& r) {
  GoodsPageItem item;
  item.goodsId = r.商品ID;
  item.goodsTurn = r.品番;
  item.goodsName = r.商品名;
  item.storagePlace = r.保管場所;
  item.person = r.担当者;
  item.description = r.商品説明;
  item.url = r.URL;
  item.remarks = r.備考;
  item.extra1 = r.追加１;
  item.extra2 = r.追加２;
  item.stockCount = r.在庫数;
  item.purchase = r.仕入;
  item.purchaseTax = r.仕入税;
  item.expense1 = r.経費１;
  item.expense2 = r.経費２;
  item.unitCost = r.原価;
  item.plannedPrice = r.予定価格;
  item.purchaseDate = r.仕入日;
  item.firstPurchaseDate = r.初回仕入日;
  // The order matters: BuildPage matches these indexes 0 to 2 with the entries of pictureUsed.
  item.pictures = {r.写真１, r.写真２, r.写真３};
  return item;
}

TMakeGoodsPageForm::TMakeGoodsPageForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("MakeGoodsPageForm"));
  setWindowTitle(QStringLiteral("商品ページ作成"));

  groupBox1_ = new TGroupBox2(this);
  groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
  groupBox1_->SetCaption(QStringLiteral(" テンプレートファイルを選択 "));
  groupBox1_->setGeometry(12, 12, 320, 244);
  kv::ApplyVclFont(groupBox1_, kv::VclFont{QStringLiteral("メイリオ"), 12, 0, clBlack});

  templateListBox_ = new QListWidget(groupBox1_);
  templateListBox_->setObjectName(QStringLiteral("TemplateListBox"));
  templateListBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  templateListBox_->setGeometry(10, 26, 300, 206);

  previewBtn_ = MakeButton(this, "PreviewBtn", QStringLiteral("プレビュー"), QRect(344, 20, 150, 30));
  copyBtn_ = MakeButton(this, "CopyBtn", QStringLiteral("コピー"), QRect(344, 58, 150, 30));
  saveBtn_ = MakeButton(this, "SaveBtn", QStringLiteral("保存"), QRect(344, 96, 150, 30));
  showTemplateFolderBtn_ =
      MakeButton(this, "ShowTemplateFolderBtn", QStringLiteral("テンプレートフォルダ表示"), QRect(12, 268, 200, 30));
  closeBtn_ = MakeButton(this, "CloseBtn", QStringLiteral("閉じる"), QRect(344, 268, 150, 30));
  closeBtn_->SetCancel(true);

  previewBtn_->SetOnClick([this](QObject*) { PreviewBtnClick(); });
  copyBtn_->SetOnClick([this](QObject*) { CopyBtnClick(); });
  saveBtn_->SetOnClick([this](QObject*) { SaveBtnClick(); });
  showTemplateFolderBtn_->SetOnClick([this](QObject*) { ShowTemplateFolderBtnClick(); });
  closeBtn_->SetOnClick([this](QObject*) { close(); });

  // No control reaches further right or down than this button, which ends at x 494 and y 298, so
  // the form is sized by it after all positions are set.
  SizeFormToButton(this, closeBtn_);
  StyleTitleBar(this);
  for (TBitBtn2* button : {previewBtn_, copyBtn_, saveBtn_, showTemplateFolderBtn_, closeBtn_}) StyleButton(button);
  StyleForm(this);
}

// Covers a dialog destroyed without passing through done; after a normal close there is nothing
// left to delete and the call does nothing.
TMakeGoodsPageForm::~TMakeGoodsPageForm() { DeleteTempFiles(); }

QString TMakeGoodsPageForm::TemplateFolder() {
  const QString documents = DocumentsFolder();
  // Without a documents folder the result is empty; otherwise the path is returned whether or not
  // the folder exists.
  if (documents.isEmpty()) return QString();
  return QDir(documents).filePath(QStringLiteral("MorvanePRO/テンプレートHTML"));
}

void TMakeGoodsPageForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored; loading again then would throw away the user's selection.
  if (!event->spontaneous()) FormShow();
}

void TMakeGoodsPageForm::FormShow() {
  StockRecord record;
  StockRecordInit(record);
  FormParams::GetStockRecord(kv::FormParamName::StockInf, record);
  // A copy taken at each show; every build until the next show works from it.
  item_ = kv::GoodsPageItemOf(record);

  templateListBox_->clear();
  const QStringList names = kv::ListGoodsPageTemplates(TemplateFolder());
  templateListBox_->addItems(names);
  // Starts with no template selected, so BuildPage refuses until the user picks one, unless the
  // template used last is still in the folder and gets selected below.
  templateListBox_->setCurrentRow(-1);
  templateListBox_->clearSelection();
  const QString& recent = ProjectSettings.WEBPAGE_RECENTFILE;
  if (recent.isEmpty()) return;
  for (int row = 0; row < names.size(); ++row) {
    if (names.at(row).compare(recent, Qt::CaseInsensitive) == 0) {
      templateListBox_->setCurrentRow(row);
      break;
    }
  }
}

void TMakeGoodsPageForm::done(int result) {
  // The flag makes the closing work run once, even if done is called again.
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  kv::ModalDialog::done(result);
}

void TMakeGoodsPageForm::FormClose() {
  DeleteTempFiles();
  // Writes out the template name and save folder that the buttons have put into ProjectSettings.
  SaveProjectSettings();
}

void TMakeGoodsPageForm::DeleteTempFiles() {
  for (const QString& path : std::as_const(goodsPageTempFiles_)) QFile::remove(path);
  // With the list emptied and the folder released, a second call does nothing.
  goodsPageTempFiles_.clear();
  buildFolder_.reset();  // removes the build's folder with whatever is left in it
}

// Works on local variables until the page file is written, and only then sets the members. On an
// earlier return the local folder object is destroyed and removes its folder, so a failed build
// leaves nothing behind.
bool TMakeGoodsPageForm::BuildPage() {
  const QString tempRoot = QDir::tempPath();
  if (tempRoot.isEmpty() || !QFileInfo(tempRoot).isDir()) {
    ShowErrorMessage(this, "一時ファイル格納先の取得に失敗しました。");
    return false;
  }
  // A folder of our own (created owner-only) rather than fixed names in the
  // shared temporary folder, where another account could plant links.
  auto folder = std::make_unique<QTemporaryDir>(QDir(tempRoot).filePath(kTempPrefix + QStringLiteral("XXXXXX")));
  if (!folder->isValid()) {
    ShowErrorMessage(this, "一時ファイルパスの取得に失敗しました。");
    return false;
  }
  const QList<QListWidgetItem*> selected = templateListBox_->selectedItems();
  if (selected.isEmpty()) {
    ShowErrorMessage(this, "テンプレートファイルが選択されていません。");
    return false;
  }
  const QString templateName = selected.first()->text();
  const QString templatePath = QDir(TemplateFolder()).filePath(templateName);
  // A folder named kvprohtmlAb12Cd gives "Ab12Cd", and the page becomes kvprohtmlAb12Cd.htm.
  const QString unique = QFileInfo(folder->path()).fileName().mid(kTempPrefix.size());
  const QString pagePath = QDir(folder->path()).filePath(kTempPrefix + unique + QStringLiteral(".htm"));

  QString templateText;
  kv::GoodsPageCharset charset = kv::GoodsPageCharset::Cp932;
  if (!kv::ReadGoodsPageTemplate(templatePath, templateText, charset)) {
    ShowErrorMessage(this, "テンプレートファイル[%s]の読み込みに失敗しました。", templatePath);
    return false;
  }
  const kv::FilledGoodsPage page = kv::FillGoodsPage(templateText, item_);
  QFile pageFile(pagePath);
  const QByteArray bytes = kv::GoodsPageBytes(page.text, charset);
  // Writes are buffered, so an error may show up only at the flush; it is checked along with the
  // byte count.
  if (!pageFile.open(QIODevice::WriteOnly) || pageFile.write(bytes) != bytes.size() || !pageFile.flush()) {
    ShowErrorMessage(this, "商品ページの作成に失敗しました。");
    return false;
  }
  pageFile.close();

  pageText_ = page.text;
  pageCharset_ = charset;
  buildFolder_ = std::move(folder);
  // The page has to be entry 0: PreviewBtnClick opens the first entry and CopyPicturesBeside
  // starts at the second.
  goodsPageTempFiles_ = QStringList{pagePath};

  for (std::size_t i = 0; i < page.pictureUsed.size(); ++i) {
    if (!page.pictureUsed[i]) continue;
    // An unsafe stored name (absolute, "..") gives no path; a missing picture
    // or anything but a plain file is left out, and the page still names it.
    const QString source = ProjectImagePath(item_.pictures[i]);
    if (source.isEmpty() || !QFileInfo(source).isFile()) continue;
    const QString name = kv::GoodsPagePictureFileName(item_.pictures[i]);
    const QString destination = QDir(buildFolder_->path()).filePath(name);
    ReplaceWithCopy(source, destination);
    // Only pictures that really arrived are listed, so saving later does not try to copy missing
    // ones.
    if (QFileInfo(destination).isFile()) goodsPageTempFiles_ << destination;
  }

  // Reached only after a successful build, so a template that could not be read is not remembered.
  ProjectSettings.WEBPAGE_RECENTFILE = templateName;
  return true;
}

void TMakeGoodsPageForm::PreviewBtnClick() {
  DeleteTempFiles();
  if (!BuildPage()) return;
  OpenDocument(goodsPageTempFiles_.first());
}

void TMakeGoodsPageForm::CopyBtnClick() {
  DeleteTempFiles();
  if (!BuildPage()) return;
  // The clipboard takes the text itself, so the template's charset plays no part here.
  QGuiApplication::clipboard()->setText(pageText_);
  close();
}

void TMakeGoodsPageForm::SaveBtnClick() {
  DeleteTempFiles();
  if (!BuildPage()) return;
  kv::FileRequest request;
  request.parent = this;
  request.directory =
      ProjectSettings.WEBPAGE_SAVEFOLDER.isEmpty() ? DocumentsFolder() : ProjectSettings.WEBPAGE_SAVEFOLDER;
  request.filter = QStringLiteral("HTMLファイル (*.htm *.html)");
  request.defaultSuffix = QStringLiteral("htm");
  const QString path = kv::ChooseSaveFile(request);
  // Cancelling keeps the dialog open; the build stays until the next button or the close removes
  // it.
  if (path.isEmpty()) return;
  // The page is encoded again from its text, in the same charset as the temporary file.
  if (!WriteWholeFile(path, kv::GoodsPageBytes(pageText_, pageCharset_))) {
    ShowErrorMessage(this, "商品ページファイル[%s]の保存に失敗しました。", path);
    return;
  }
  const QString folder = QFileInfo(path).absolutePath();
  // Runs only once the page itself is saved, so a failed save puts no pictures into the folder.
  CopyPicturesBeside(folder);
  ProjectSettings.WEBPAGE_SAVEFOLDER = folder;
  close();
}

void TMakeGoodsPageForm::CopyPicturesBeside(const QString& folder) const {
  // Skips entry 0, the temporary page, since the page was saved under the user's own name.
  // Pictures keep their file names, which replaces files of the same name in the folder.
  for (qsizetype i = 1; i < goodsPageTempFiles_.size(); ++i) {
    const QString& source = goodsPageTempFiles_.at(i);
    ReplaceWithCopy(source, QDir(folder).filePath(QFileInfo(source).fileName()));
  }
}

void TMakeGoodsPageForm::ShowTemplateFolderBtnClick() {
  const QString folder = TemplateFolder();
  if (folder.isEmpty()) return;
  // On a fresh machine the folder does not exist yet; made here, it shows the
  // user where templates belong.
  QDir().mkpath(folder);
  OpenDocument(folder);
}
