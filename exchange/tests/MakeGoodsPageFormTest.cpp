// The goods-page window used as a user would: templates in the Documents
// folder, pictures in the project's IMAGE folder, the build in the temporary
// folder, the browser, the clipboard and the save dialog answered in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <ostream>
#include <vector>

#include "AnsiCodec.h"
#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "ExchangeRegistration.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "MakeGoodsPageFrm.h"
#include "MessageRoutines.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ShellHelpers.h"
#include "StockRecord.h"
#include "StockRegistration.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in QString's own global
// namespace and not in the unnamed one below. Failures then show readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The length is passed explicitly, so the bytes are not cut at a zero byte.
QByteArray Cp932(const QString& text) {
  const std::string b = WideToAnsi(text);
  return QByteArray(b.data(), qsizetype(b.size()));
}

// The marker keeps a file that cannot be opened distinct from an empty one in a failed comparison.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Full encoding turns the Japanese folder names into percent escapes, the form in which the
// address opener is expected to receive them.
QString FileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// Moves HOME and TMPDIR below one temporary root and resets the global project record and settings
// around each test. Messages, opened addresses and save requests are recorded in members instead
// of reaching the desktop, so a test can check both what happened and what did not.
class MakeGoodsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    home_ = Root("home");
    temp_ = Root("tmp");
    for (const QString& dir : {home_ + "/Documents", temp_, Root("proj/IMAGE/001")}) ASSERT_TRUE(QDir().mkpath(dir));
    // Read before the variables are overwritten, so that TearDown can put the process environment
    // back for later tests.
    oldHome_ = qgetenv("HOME");
    oldTemp_ = qgetenv("TMPDIR");
    qputenv("HOME", home_.toLocal8Bit());
    qputenv("TMPDIR", temp_.toLocal8Bit());
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("GP1");
    CurrentProject.Dir = Root("proj");
    ProjectSettings = ProjectSettingsRecord{};
    ProjectSettings.WEBPAGE_SAVEFOLDER = home_ + "/Documents";
    // Returning true reports the address as opened. The opener replaced here is kept, since
    // TearDown has to reinstall it.
    previousOpener_ = kv::SetAddressOpener([this](const QString& address) {
      opened_.push_back(address);
      return true;
    });
    kv::RegisterStockLibrary();
    kv::RegisterExchangeLibrary();
  }
  void TearDown() override {
    kv::WithdrawDialogFactory(QStringLiteral("TMakeGoodsPageForm"));
    // The test's opener captures this, so it must be gone before the fixture is destroyed.
    kv::SetAddressOpener(std::move(previousOpener_));
    qputenv("HOME", oldHome_);
    qputenv("TMPDIR", oldTemp_);
    ProjectRecordInit(CurrentProject);
    ProjectSettings = ProjectSettingsRecord{};
  }

  QString Root(const QString& rel) const { return QDir(root_.path()).filePath(rel); }
  // Creates missing parent folders first. The ASSERT leaves just this helper when the file cannot
  // be opened; the calling test is marked failed but runs on.
  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
  }
  QString Template(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(TMakeGoodsPageForm::TemplateFolder()).filePath(name);
    Write(path, bytes);
    return path;
  }
  void Picture(const QString& rel, const QByteArray& bytes) { Write(Root("proj/IMAGE/" + rel), bytes); }

  // Every entry below the temporary folder, relative to it.
  QStringList TempTree() const {
    // Hidden and system entries are included so that no leftover escapes the check. Sorting puts a
    // folder ahead of its contents, which the expected lists rely on.
    QStringList out;
    QDirIterator it(temp_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(temp_).relativeFilePath(it.next());
    out.sort();
    return out;
  }

  static StockRecord Cleared() {
    StockRecord record;
    StockRecordInit(record);
    return record;
  }
  // A window shown as the opener shows it, with the item stored for it.
  std::unique_ptr<TMakeGoodsPageForm> Open(const StockRecord& item = Cleared()) {
    // The constructor takes no item, so the record is stored in FormParams before the window is
    // built.
    FormParams::SetStockRecord(kv::FormParamName::StockInf, item);
    auto form = std::make_unique<TMakeGoodsPageForm>();
    form->show();
    return form;
  }
  static void Select(TMakeGoodsPageForm& form, const QString& name) {
    const auto found = form.TemplateListBox()->findItems(name, Qt::MatchExactly);
    // The name must match one row exactly, letter case included. As in Write, a failure ends the
    // helper and not the test.
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    form.TemplateListBox()->setCurrentItem(found.first());
  }
  QStringList ToldTexts() const {
    QStringList texts;
    for (const auto& r : told_) texts << r.text;
    return texts;
  }

  QTemporaryDir root_;
  QString home_, temp_;
  QByteArray oldHome_, oldTemp_;
  kv::AddressOpener previousOpener_;
  std::vector<QString> opened_;
  std::vector<kv::MessageRequest> told_;
  // Declared after told_, so it is destroyed first and cannot append to a vector that is already
  // gone.
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    told_.push_back(r);
    return 0;
  }};
  // The path the save dialog will return; left empty, it stands for a cancelled dialog.
  QString saveAnswer_;
  std::vector<kv::FileRequest> asked_;
  kv::ScopedFileChooser chooser_{[this](kv::FileChoice choice, const kv::FileRequest& r) {
    // A request for anything but a save file name fails the test.
    EXPECT_EQ(choice, kv::FileChoice::SaveFile);
    asked_.push_back(r);
    return saveAnswer_;
  }};
};

TEST_F(MakeGoodsPage, ListsTheTemplatesAndSelectsTheLastOneInAnyLetterCase) {
  // Two of these must stay out of the list: notes.txt for its suffix and .hidden.htm for being
  // hidden.
  for (const char* name : {"a.htm", "B.HTML", "notes.txt", ".hidden.htm"}) Template(QString::fromLatin1(name), "x");
  Template(QStringLiteral("新商品.html"), "x");
  // Differs from the file B.HTML in letter case alone, yet has to select it.
  ProjectSettings.WEBPAGE_RECENTFILE = QStringLiteral("b.html");
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("商品ページ作成"));
  QStringList shown;
  for (int i = 0; i < form->TemplateListBox()->count(); ++i) shown << form->TemplateListBox()->item(i)->text();
  // The order goes by character code: capital B (0x42) comes before small a (0x61), and the
  // Japanese name comes last.
  EXPECT_EQ(shown, (QStringList{"B.HTML", "a.htm", QStringLiteral("新商品.html")}));
  ASSERT_EQ(form->TemplateListBox()->selectedItems().size(), 1);
  EXPECT_EQ(form->TemplateListBox()->selectedItems().first()->text(), QStringLiteral("B.HTML"));

  // No template of that name: nothing is selected. No folder: no list.
  form->close();
  ProjectSettings.WEBPAGE_RECENTFILE = QStringLiteral("gone.htm");
  // Open() builds and shows the new window before the assignment destroys the old one, which is
  // why the old one is closed beforehand.
  form = Open();
  EXPECT_TRUE(form->TemplateListBox()->selectedItems().isEmpty());
  form->close();
  ASSERT_TRUE(QDir(TMakeGoodsPageForm::TemplateFolder()).removeRecursively());
  form = Open();
  EXPECT_EQ(form->TemplateListBox()->count(), 0);
}

TEST_F(MakeGoodsPage, EachBuildReplacesTheLastOneAndTheWindowLeavesNothingBehind) {
  // Names 写真１ and 写真３ but not 写真２, so a build should hold three files: the page and two pictures.
  // The single line feed at the end must come out as CR LF.
  Template(QStringLiteral("page.htm"), "<img src=\"%%写真１%%\"><img src=\"%%写真３%%\">%%商品名%%\n");
  Picture("001/p1.jpg", "one");
  Picture("001/p2.jpg", "two");
  Picture("001/p3.jpg", "three");
  StockRecord item = Cleared();
  item.商品名 = QStringLiteral("椅子");
  // Stored picture paths occur with a backslash or a slash; the third one below uses the slash,
  // and both must be resolved.
  item.写真１ = QStringLiteral("001\\p1.jpg");
  item.写真２ = QStringLiteral("001\\p2.jpg");
  item.写真３ = QStringLiteral("001/p3.jpg");
  auto form = Open(item);
  Select(*form, QStringLiteral("page.htm"));

  form->PreviewBtn()->Click();
  const QStringList first = form->GoodsPageTempFiles();
  ASSERT_EQ(first.size(), 3);
  form->PreviewBtn()->Click();
  const QStringList second = form->GoodsPageTempFiles();
  ASSERT_EQ(second.size(), 3);
  EXPECT_TRUE(told_.empty()) << ToldTexts().join('\n').toStdString();

  // Only the second build is left: its page first, then the pictures its
  // template names (no 写真２), in one folder of its own.
  for (const QString& path : first) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  const QString folder = QFileInfo(second.first()).path();
  const QString unique = QFileInfo(folder).fileName();
  ASSERT_TRUE(unique.startsWith(QStringLiteral("kvprohtml")));
  // The page carries the name of its own unique folder, so both change with each build.
  EXPECT_EQ(QFileInfo(second.first()).fileName(), unique + ".htm");
  EXPECT_EQ(TempTree(), (QStringList{unique, unique + "/" + unique + ".htm", unique + "/p1.jpg", unique + "/p3.jpg"}));
  EXPECT_EQ(ReadAll(second.at(1)), "one");
  EXPECT_EQ(ReadAll(second.at(2)), "three");
  // The template is UTF-8 without a byte-order mark, and so is its page.
  EXPECT_EQ(ReadAll(second.first()), QStringLiteral("<img src=\"p1.jpg\"><img src=\"p3.jpg\">椅子\r\n").toUtf8());
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  // Masking with the group and other bits must leave nothing: the build folder is open to its
  // owner alone.
  EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());

  // The browser got each page as it was built.
  EXPECT_EQ(opened_, (std::vector<QString>{FileUrl(first.first()), FileUrl(second.first())}));
  EXPECT_EQ(ProjectSettings.WEBPAGE_RECENTFILE, QStringLiteral("page.htm"));

  form->CloseBtn()->Click();
  EXPECT_FALSE(form->isVisible());
  // Closing removes the folder as well as the files in it.
  EXPECT_EQ(TempTree(), QStringList());
}

TEST_F(MakeGoodsPage, StoredPictureNamesCannotReachOtherFiles) {
  Template(QStringLiteral("page.htm"), "[%%写真１%%][%%写真２%%][%%写真３%%]");
  // A real file at the place the first two names lead to, so its absence from the build cannot be
  // explained by a missing source.
  Write(Root("secret.jpg"), "secret");
  Picture("001/inner/x.jpg", "x");
  StockRecord item = Cleared();
  // Counted from proj/IMAGE, the two steps up pass proj and reach the root, where secret.jpg lies.
  item.写真１ = QStringLiteral("..\\..\\secret.jpg");
  // The same file by its absolute path.
  item.写真２ = Root("secret.jpg");
  // Lies inside the IMAGE folder but is a directory, which must not be copied as a picture.
  item.写真３ = QStringLiteral("001\\inner");
  auto form = Open(item);
  Select(*form, QStringLiteral("page.htm"));
  form->PreviewBtn()->Click();
  // One entry means the page alone; none of the three names brought a file along.
  ASSERT_EQ(form->GoodsPageTempFiles().size(), 1);
  // The page still names them.
  EXPECT_EQ(ReadAll(form->GoodsPageTempFiles().first()), "[secret.jpg][secret.jpg][inner]\r\n");
  const QString unique = QFileInfo(QFileInfo(form->GoodsPageTempFiles().first()).path()).fileName();
  EXPECT_EQ(TempTree(), (QStringList{unique, unique + "/" + unique + ".htm"}));
}

TEST_F(MakeGoodsPage, PageFileFollowsTheTemplateCharsetWhileTheCopyKeepsEveryCharacter) {
  const QString text = QStringLiteral("<p>%%商品名%%</p>");
  const QString nameValue = QStringLiteral("𠮷野家の器");
  // 𠮷 is U+20BB7, which CP932 cannot hold, so the page file carries it as the numeric reference
  // &#x20BB7; while the other characters are encoded directly.
  const QByteArray cp932Page = Cp932(QStringLiteral("<p>&#x20BB7;野家の器</p>\r\n"));
  // The little-endian byte-order mark; the loop below therefore writes the low byte of each UTF-16
  // unit first.
  QByteArray utf16("\xFF\xFE", 2);
  for (const QChar c : text) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  // Three of the templates, UTF-8 with a byte-order mark among them, lead to a CP932 page. UTF-8
  // without the mark leads to a UTF-8 page, where 𠮷 stays as it is.
  const struct {
    const char* name;
    QByteArray bytes;
    QByteArray page;
  } cases[] = {
      {"cp932.htm", Cp932(text), cp932Page},
      {"utf8bom.htm", "\xEF\xBB\xBF" + text.toUtf8(), cp932Page},
      {"utf16.htm", utf16, cp932Page},
      {"utf8.htm", text.toUtf8(), QStringLiteral("<p>𠮷野家の器</p>\r\n").toUtf8()},
  };
  for (const auto& c : cases) Template(QString::fromLatin1(c.name), c.bytes);
  StockRecord item = Cleared();
  item.商品名 = nameValue;
  for (const auto& c : cases) {
    auto form = Open(item);
    Select(*form, QString::fromLatin1(c.name));
    form->PreviewBtn()->Click();
    ASSERT_EQ(form->GoodsPageTempFiles().size(), 1) << c.name;
    EXPECT_EQ(ReadAll(form->GoodsPageTempFiles().first()), c.page) << c.name;

    // Emptied before each copy, so the text found afterwards cannot come from the previous case.
    QGuiApplication::clipboard()->clear();
    form->CopyBtn()->Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("<p>𠮷野家の器</p>\r\n")) << c.name;
    // A successful copy closes the window, and its build goes with it.
    EXPECT_FALSE(form->isVisible()) << c.name;
    EXPECT_EQ(TempTree(), QStringList()) << c.name;
  }
}

TEST_F(MakeGoodsPage, SavePutsThePageAndItsPicturesInTheChosenFolderAndRemembersBoth) {
  Template(QStringLiteral("Shop.htm"), "<img src=\"%%写真２%%\">%%品番%%");
  Picture("001/p2.jpg", "new picture");
  // Creates the target folder and puts a picture of the same name there, which the save has to
  // overwrite.
  Write(Root("out/p2.jpg"), "old picture");
  StockRecord item = Cleared();
  item.品番 = QStringLiteral("A-1");
  item.写真２ = QStringLiteral("001\\p2.jpg");

  auto form = Open(item);
  Select(*form, QStringLiteral("Shop.htm"));
  saveAnswer_ = Root("out/item.htm");
  form->SaveBtn()->Click();
  EXPECT_TRUE(told_.empty()) << ToldTexts().join('\n').toStdString();
  ASSERT_EQ(asked_.size(), 1u);
  // The dialog starts in WEBPAGE_SAVEFOLDER, which SetUp pointed at the Documents folder.
  EXPECT_EQ(asked_.back().directory, home_ + "/Documents");
  EXPECT_EQ(asked_.back().defaultSuffix, QStringLiteral("htm"));
  EXPECT_EQ(ReadAll(Root("out/item.htm")), "<img src=\"p2.jpg\">A-1\r\n");
  EXPECT_EQ(ReadAll(Root("out/p2.jpg")), "new picture");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(TempTree(), QStringList());

  // Both choices are stored for this project and come back with it.
  ProjectSettings = ProjectSettingsRecord{};
  // With the settings in memory reset, loading under another symbol must give the defaults: no
  // recent template and the Documents folder. This shows that the values are kept per project,
  // before GP1 is loaded again.
  CurrentProject.Symbol = QStringLiteral("GP2");
  LoadProjectSettings();
  EXPECT_EQ(ProjectSettings.WEBPAGE_RECENTFILE, QString());
  EXPECT_EQ(ProjectSettings.WEBPAGE_SAVEFOLDER, home_ + "/Documents");
  CurrentProject.Symbol = QStringLiteral("GP1");
  LoadProjectSettings();
  form = Open(item);
  ASSERT_EQ(form->TemplateListBox()->selectedItems().size(), 1);
  EXPECT_EQ(form->TemplateListBox()->selectedItems().first()->text(), QStringLiteral("Shop.htm"));
  // This dialog is cancelled, since the test needs just its starting folder: the one item.htm was
  // saved in.
  saveAnswer_.clear();
  form->SaveBtn()->Click();
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_.back().directory, Root("out"));
}

TEST_F(MakeGoodsPage, FailedOrCancelledSaveKeepsTheWindowAndItsBuild) {
  Template(QStringLiteral("page.htm"), "%%写真１%%");
  Picture("001/p1.jpg", "one");
  Write(Root("plainfile"), "I am a file");
  StockRecord item = Cleared();
  item.写真１ = QStringLiteral("001\\p1.jpg");
  auto form = Open(item);
  Select(*form, QStringLiteral("page.htm"));

  // A plain file stands where the path needs a folder, so the page cannot be written whatever
  // rights the user has.
  saveAnswer_ = Root("plainfile/item.htm");
  form->SaveBtn()->Click();
  EXPECT_EQ(ToldTexts(), QStringList{QStringLiteral("商品ページファイル[%1]の保存に失敗しました。").arg(saveAnswer_)});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ReadAll(Root("plainfile")), "I am a file");
  // A failed save must not be remembered as the new save folder.
  EXPECT_EQ(ProjectSettings.WEBPAGE_SAVEFOLDER, home_ + "/Documents");

  told_.clear();
  // Now the dialog is cancelled, which has to pass without a message.
  saveAnswer_.clear();
  form->SaveBtn()->Click();
  EXPECT_TRUE(told_.empty());
  EXPECT_TRUE(form->isVisible());
  const QStringList files = form->GoodsPageTempFiles();
  // The page and p1.jpg, still on disk because the window was not closed.
  ASSERT_EQ(files.size(), 2);
  for (const QString& path : files) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  form->close();
  EXPECT_EQ(TempTree(), QStringList());
}

TEST_F(MakeGoodsPage, BuildErrorsAreToldAndNothingActsOnAnOldPage) {
  const QString path = Template(QStringLiteral("page.htm"), "%%品番%%");
  StockRecord item = Cleared();
  item.品番 = QStringLiteral("X1");
  auto form = Open(item);
  Select(*form, QStringLiteral("page.htm"));
  // A good build first, so that there is an old page the failing buttons could wrongly use.
  form->PreviewBtn()->Click();
  ASSERT_EQ(form->PageText(), QStringLiteral("X1\r\n"));
  // Preview has just stored page.htm here and opened an address. Overwriting the one and emptying
  // the other makes any later change visible.
  ProjectSettings.WEBPAGE_RECENTFILE = QStringLiteral("earlier.htm");
  opened_.clear();

  // The cases run in order on one window and build on each other. The second selects the template
  // again and deletes its file; the third leaves it deleted, so being told about the temporary
  // folder shows that this folder is checked before the template is read.
  const struct {
    const char* what;
    std::function<void()> arrange;
    QString told;
  } cases[] = {
      {"no template selected", [&] { form->TemplateListBox()->clearSelection(); },
       QStringLiteral("テンプレートファイルが選択されていません。")},
      {"template gone after the listing",
       [&] {
         Select(*form, QStringLiteral("page.htm"));
         QFile::remove(path);
       },
       QStringLiteral("テンプレートファイル[%1]の読み込みに失敗しました。").arg(path)},
      {"no temporary folder", [&] { qputenv("TMPDIR", Root("nowhere").toLocal8Bit()); },
       QStringLiteral("一時ファイル格納先の取得に失敗しました。")},
  };
  for (const auto& c : cases) {
    told_.clear();
    c.arrange();
    for (TBitBtn2* button : {form->PreviewBtn(), form->CopyBtn(), form->SaveBtn()}) {
      // Set again for each button, so a copy of the old page would show at once.
      QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
      button->Click();
      EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched")) << c.what;
    }
    // One message for each of the three buttons, and no other.
    EXPECT_EQ(ToldTexts(), QStringList(3, c.told)) << c.what;
    EXPECT_TRUE(form->isVisible()) << c.what;
    // The failed build has dropped the files of the previous one, although the page text from it
    // is still held.
    EXPECT_TRUE(form->GoodsPageTempFiles().isEmpty()) << c.what;
    EXPECT_EQ(form->PageText(), QStringLiteral("X1\r\n")) << c.what;
    EXPECT_TRUE(opened_.empty()) << c.what;
    // The build comes before the question for a file name, so a failure must not open the save
    // dialog.
    EXPECT_TRUE(asked_.empty()) << c.what;
    EXPECT_EQ(ProjectSettings.WEBPAGE_RECENTFILE, QStringLiteral("earlier.htm")) << c.what;
  }
  qputenv("TMPDIR", temp_.toLocal8Bit());
  EXPECT_EQ(TempTree(), QStringList());
}

TEST_F(MakeGoodsPage, OpenerHandsTheStockItemToThePageAndTheFolderButtonMakesTheTemplateFolder) {
  const QString folder = TMakeGoodsPageForm::TemplateFolder();
  EXPECT_EQ(folder, home_ + QStringLiteral("/Documents/MorvanePRO/テンプレートHTML"));
  // The folder must not exist yet, or the button's creating it would prove nothing.
  ASSERT_FALSE(QFileInfo::exists(folder));
  StockRecord stock = Cleared();
  // Nearly every field gets a value of its own, so that two placeholders mixed up would show in
  // the page.
  stock.商品ID = "ID";
  stock.品番 = "TURN";
  stock.商品名 = "NAME";
  stock.保管場所 = "PLACE";
  stock.担当者 = "PERSON";
  stock.商品説明 = "D1\r\nD2";
  stock.URL = "URL";
  stock.備考 = "NOTE";
  stock.追加１ = "X1";
  stock.追加２ = "X2";
  stock.追加３ = "X3";
  stock.在庫数 = 2;
  stock.仕入 = 11;
  stock.仕入税 = 12;
  stock.経費１ = 13;
  stock.経費２ = 14;
  stock.原価 = 1500;
  stock.予定価格 = 16;
  stock.仕入日 = "2024/01/02";
  stock.初回仕入日 = "2023/04/05";
  stock.写真１ = "001\\P1.jpg";
  stock.写真２ = "001\\P2.jpg";
  stock.写真３ = "001\\P3.jpg";
  bool seen = false;
  QString page;
  // ShowMakeGoodsPageDialog does not return until the dialog ends, so the steps are queued
  // beforehand and run inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* form = kv::OpenDialogAs<TMakeGoodsPageForm>(QStringLiteral("TMakeGoodsPageForm"));
    ASSERT_NE(form, nullptr);
    seen = form->isVisible();
    EXPECT_EQ(form->objectName(), QStringLiteral("MakeGoodsPageForm"));
    for (const auto& [button, caption] :
         {std::pair{form->PreviewBtn(), "プレビュー"}, {form->CopyBtn(), "コピー"}, {form->SaveBtn(), "保存"},
          {form->ShowTemplateFolderBtn(), "テンプレートフォルダ表示"}, {form->CloseBtn(), "閉じる"}})
      EXPECT_EQ(button->GetCaption(), QString::fromUtf8(caption));
    // Has to come before Template(), which would create the folder itself.
    form->ShowTemplateFolderBtn()->Click();
    Template(QStringLiteral("all.htm"),
             "%%商品ＩＤ%%|%%品番%%|%%商品名%%|%%保管場所%%|%%担当者%%|%%商品説明%%|%%URL%%|%%備考%%|"
             "%%追加１%%|%%追加２%%|%%在庫数%%|%%仕入%%|%%仕入税%%|%%経費１%%|%%経費２%%|%%原価%%|"
             "%%在庫金額%%|%%予定価格%%|%%仕入日%%|%%初回仕入日%%|%%写真１%%|%%写真２%%|%%写真３%%");
    // The window listed the folder before this file was written, so the row is added by hand for
    // Select to find.
    form->TemplateListBox()->addItem(QStringLiteral("all.htm"));
    Select(*form, QStringLiteral("all.htm"));
    form->PreviewBtn()->Click();
    // Taken before the close button ends the dialog, while the window is still there to ask.
    page = form->PageText();
    form->CloseBtn()->Click();
  });
  // The close button ends the dialog with the cancel result.
  EXPECT_EQ(ShowMakeGoodsPageDialog(stock), kv::mrCancel);
  EXPECT_TRUE(seen);
  // The line break in D1 and D2 becomes <BR>, the cost 1500 is shown as 1,500, and 在庫金額 is worked
  // out as 2 × 1500 = 3,000. Pictures appear by file name without their folder.
  EXPECT_EQ(page, QStringLiteral("ID|TURN|NAME|PLACE|PERSON|D1<BR>D2|URL|NOTE|X1|X2|2|11|12|13|14|1,500|3,000|16|"
                                 "2024/01/02|2023/04/05|P1.jpg|P2.jpg|P3.jpg\r\n"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  ASSERT_FALSE(opened_.empty());
  // The folder was opened before the preview, so it is the first address; the page follows it.
  EXPECT_EQ(opened_.front(), FileUrl(folder));
}

}  // namespace
