/*
 * Drives the window that sets the picture or video of one slot, through its own buttons, and
 * checks what it shows, writes and reports. Show sets the window's public fields and opens it; a
 * test then brings in a picture from the file chooser, clipboard, camera, scanner or an external
 * editor. OK stores a new picture and gives its stored name to the caller, or reports a detach,
 * and the recording caller keeps these calls as text. Sources and hooks are replaced just around
 * the click that needs them and put back afterwards. The last test covers the separate window for
 * the editor's name and path.
 */
#include "ImageSettingFrm.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDirIterator>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <functional>

#include "QtTestPrinters.h"
#include "FileChooser.h"
#include "FormPosition.h"
#include "GeneralSettings.h"
#include "GoodsPictures.h"
#include "ImageBase.h"
#include "ImageEditSettingFrm.h"
#include "MediaTempFiles.h"
#include "PictureSources.h"
#include "PictureWindowTestSupport.h"
#include "RegistrySettings.h"
#include "TBaseEdit.h"

using mediatest::Click;
using mediatest::kStamp;

namespace {

class ImageSettingTest : public mediatest::ProjectFolderTest {
 protected:
  void SetUp() override {
    ProjectFolderTest::SetUp();
    // The clipboard belongs to the whole application, so content left by an earlier test would
    // still be there.
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    form_.hide();
    ProjectFolderTest::TearDown();
  }

  // The fields are set before show(), as the window fills its path, caption, picture and buttons
  // from them when it opens. Slot index 1 is the number that appears in the caller's "attach 1"
  // and "detach 1".
  void Show(const QString& storedName, bool editAllowed = true) {
    form_.EditAllowed = editAllowed;
    form_.SlotStoredName = storedName;
    form_.SlotIndex = 1;
    form_.CallerWindow = &caller_;
    form_.show();
  }
  QString PathBox() const { return form_.findChild<TBaseEdit*>("ImagePathEdit")->text(); }
  QString Caption() const { return form_.findChild<QLabel*>("ImagePanel")->text(); }
  const QImage& Shown() const { return form_.Image()->GetPicture().Image(); }
  // The stored name the caller was given last, or empty.
  QString Attached() const {
    // Searched from the end to find the latest call. "attach 1 " has nine characters, so "attach 1
    // 000\p.png" gives "000\p.png".
    for (auto it = caller_.calls.rbegin(); it != caller_.calls.rend(); ++it)
      if (it->startsWith("attach 1 ")) return it->mid(9);
    return {};
  }
  void OpenFromChooser(const QString& path) {
    // The replacement chooser answers every request with the given path. It has to live until the
    // click has been handled, so both stand in the same block.
    kv::ScopedFileChooser chooser([path](kv::FileChoice, const kv::FileRequest&) { return path; });
    Click(form_, "ImgSettingBtn");
  }
  QStringList FilesInImage() const {
    QStringList out;
    QDirIterator it(Image(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(Image("")).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted.
    out.sort();
    return out;
  }

  // The window keeps a plain pointer to the caller. Members are destroyed in reverse order, so
  // form_ has to stay below caller_ to go first.
  mediatest::RecordingCaller caller_;
  mediatest::MessageLog messages_;
  TImageSettingForm form_;
};

TEST_F(ImageSettingTest, ShowingSetsButtonsPathAndCaption) {
  WriteImage(Image("000/p.jpg"), {40, 30}, "jpeg");
  // One window serves both rounds, so the second also shows that buttons enabled before are
  // disabled again. Without the right to edit, copying the path and viewing still work.
  for (bool edit : {true, false}) {
    SCOPED_TRACE(edit);
    Show("000\\p.jpg", edit);
    EXPECT_EQ(PathBox(), Image("000/p.jpg"));
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(Shown().size(), QSize(40, 30));
    EXPECT_EQ(form_.NewPictureFormat, 3);
    for (const char* b : {"ImgSettingBtn", "PasteBtn", "ScanerBtn", "WEBCameraBtn", "removeBackgroundBtn", "ImgReleaseBtn"})
      EXPECT_EQ(mediatest::ButtonEnabled(form_, b), edit) << b;
    EXPECT_EQ(form_.findChild<TBitBtn2*>("OkBtn")->isVisible(), edit);
    EXPECT_TRUE(mediatest::ButtonEnabled(form_, "CopyPathBtn"));
    EXPECT_TRUE(mediatest::ButtonEnabled(form_, "ViewBtn"));
    form_.hide();
  }
  Show("");
  EXPECT_EQ(Caption(), "画像/動画未設定");
  EXPECT_EQ(PathBox(), "");
  EXPECT_TRUE(form_.Image()->GetPicture().IsEmpty());
  EXPECT_EQ(form_.NewPictureFormat, 3) << "kept from the last picture";

  Click(form_, "CopyPathBtn");
  EXPECT_EQ(QApplication::clipboard()->text(), "");
}

TEST_F(ImageSettingTest, OkWithTheStoredPictureUnchangedAttachesItAgain) {
  WriteImage(Image("000/p.png"), {20, 10}, "png");
  // OK on an unchanged picture must not store a second copy, so the whole tree is compared and not
  // just the reported name.
  const QStringList before = Tree();
  Show("000\\p.png");
  Click(form_, "OkBtn");
  EXPECT_EQ(caller_.calls, QStringList{"attach 1 000\\p.png"});
  EXPECT_EQ(form_.result(), kv::mrOk);
  EXPECT_FALSE(form_.isVisible());
  EXPECT_EQ(Tree(), before);
  EXPECT_TRUE(messages_.texts.isEmpty());
}

TEST_F(ImageSettingTest, NewPicturesAreStoredInTheirFormat) {
  WriteImage(Root("in.png"), {30, 20}, "png", Qt::red);
  WriteImage(Root("in.jpeg"), {30, 20}, "jpeg", Qt::red);
  // The stored extension follows the format of the new picture, not the name of its source:
  // in.jpeg is stored as .jpg, a pasted bitmap as .png and a camera picture as .bmp.
  struct Case {
    const char* what;
    std::function<void()> take;
    QString storedName;
    QString sameBytesAs;  // empty: only the picture is compared
  };
  const Case cases[] = {
      {"opened PNG", [this] { OpenFromChooser(Root("in.png")); }, "000\\" + kStamp + "00.png", Root("in.png")},
      {"opened JPEG", [this] { OpenFromChooser(Root("in.jpeg")); }, "000\\" + kStamp + "00.jpg", Root("in.jpeg")},
      {"pasted bitmap",
       [this] {
         QImage image(30, 20, QImage::Format_RGB32);
         image.fill(Qt::red);
         QApplication::clipboard()->setImage(image);
         Click(form_, "PasteBtn");
       },
       "000\\" + kStamp + "00.png", ""},
      {"camera picture",
       [this] {
         // The setter returns the source in use before, which is put back right after the click so
         // that the next case or test does not meet this one.
         kv::PictureSource previous = kv::SetCameraSource([](QWidget*) {
           QImage image(30, 20, QImage::Format_RGB888);
           image.fill(Qt::red);
           return kv::SourcePicture{kv::SourcePicture::Taken, image};
         });
         Click(form_, "WEBCameraBtn");
         kv::SetCameraSource(previous);
       },
       "000\\" + kStamp + "00.bmp", ""},
  };
  WriteImage(Image("000/old.png"), {5, 5}, "png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the folder starts the counter at 00 again. Otherwise the pasted bitmap would find
    // the name of the opened PNG taken and get 01.
    QDir(Image("")).removeRecursively();
    WriteImage(Image("000/old.png"), {5, 5}, "png");
    caller_.calls.clear();
    Show("000\\old.png");
    c.take();
    // The new picture is not stored before OK, so there is no path to show yet.
    EXPECT_EQ(PathBox(), "");
    Click(form_, "OkBtn");
    ASSERT_EQ(Attached(), c.storedName);
    const QString full = ProjectImagePath(c.storedName);
    // An opened file is stored byte for byte, without being encoded again. Pasted and camera
    // pictures have no source file, so only their pixels can be compared.
    if (!c.sameBytesAs.isEmpty()) {
      EXPECT_EQ(mediatest::ReadAll(full), mediatest::ReadAll(c.sameBytesAs));
    }
    const QImage stored(full);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(30, 20));
    EXPECT_GT(qRed(stored.pixel(10, 10)), 200);
    EXPECT_TRUE(QFileInfo::exists(Image("000/old.png"))) << "the former picture stays";
  }
  EXPECT_TRUE(messages_.texts.isEmpty()) << messages_.texts.join("|").toStdString();
}

// Releasing empties only the window. The caller hears of it on OK, as a detach, and the stored
// file is left alone.
TEST_F(ImageSettingTest, ReleaseThenOkDetachesAndKeepsTheStoredFile) {
  WriteImage(Image("000/p.png"), {20, 10}, "png");
  Show("000\\p.png");
  Click(form_, "ImgReleaseBtn");
  EXPECT_EQ(PathBox(), "");
  EXPECT_EQ(Caption(), "画像/動画未設定");
  Click(form_, "OkBtn");
  EXPECT_EQ(caller_.calls, QStringList{"detach 1"});
  EXPECT_TRUE(QFileInfo::exists(Image("000/p.png")));
}

TEST_F(ImageSettingTest, AnUnusablePictureFolderIsReportedAndTheWindowStaysOpen) {
  // Image("") ends with a separator, and cutting it off gives the path of IMAGE itself.
  Touch(Image("").chopped(1));  // IMAGE is a plain file
  WriteImage(Root("in.png"), {10, 10}, "png");
  Show("");
  OpenFromChooser(Root("in.png"));
  Click(form_, "OkBtn");
  EXPECT_EQ(messages_.texts, QStringList{"画像を保存する初期フォルダの作成に失敗しました。"});
  // The caller must not hear of a name whose file was never written, or the slot would point to
  // nothing.
  EXPECT_TRUE(caller_.calls.isEmpty());
  EXPECT_TRUE(form_.isVisible());
  EXPECT_FALSE(form_.Image()->GetPicture().IsEmpty()) << "the picture is kept for another try";
}

TEST_F(ImageSettingTest, ANameTakenBeforeTheWriteLeadsToAnotherName) {
  WriteImage(Root("in.png"), {10, 10}, "png");
  Show("");
  OpenFromChooser(Root("in.png"));
  QStringList offered;
  // The hook gets the full path once a name is chosen and before the file is written. Putting a
  // file there on the first offer plays another program that was faster; the window must leave
  // that file alone and take the next name, 01. The hook refers to the local list, so it is taken
  // out before the test ends.
  kv::StoredFileWriteHook previous = kv::SetStoredFileWriteHook([&](const QString& full) {
    offered << QFileInfo(full).fileName();
    if (offered.size() == 1) Touch(full, "other copy");
  });
  Click(form_, "OkBtn");
  kv::SetStoredFileWriteHook(previous);
  EXPECT_EQ(offered, (QStringList{kStamp + "00.png", kStamp + "01.png"}));
  EXPECT_EQ(Attached(), "000\\" + kStamp + "01.png");
  EXPECT_EQ(mediatest::ReadAll(Image("000/" + kStamp + "00.png")), "other copy");
  EXPECT_EQ(mediatest::ReadAll(Image("000/" + kStamp + "01.png")), mediatest::ReadAll(Root("in.png")));
}

TEST_F(ImageSettingTest, NamesTakenAgainAndAgainGiveUpWithAMessage) {
  WriteImage(Root("in.png"), {10, 10}, "png");
  Show("");
  OpenFromChooser(Root("in.png"));
  // This hook takes every name it is offered, so no try can succeed and the window has to stop by
  // itself.
  kv::StoredFileWriteHook previous =
      kv::SetStoredFileWriteHook([&](const QString& full) { Touch(full, "other copy"); });
  Click(form_, "OkBtn");
  kv::SetStoredFileWriteHook(previous);
  EXPECT_EQ(messages_.texts, QStringList{"画像の保存に失敗しました"});
  EXPECT_TRUE(caller_.calls.isEmpty());
  EXPECT_TRUE(form_.isVisible());
  // Each file found still has the foreign content, so no try wrote over one or left a picture
  // behind.
  for (const QString& f : FilesInImage()) EXPECT_EQ(mediatest::ReadAll(Image(f)), "other copy") << f.toStdString();
}

TEST_F(ImageSettingTest, AFailingAttachOfTheEditorKeepsTheWindowOpenWithOneMessage) {
  WriteImage(Image("000/p.png"), {20, 10}, "png");
  caller_.attachResult = false;
  // The caller fails the attach in both rounds, and its keepOpen decides whether the window stays.
  // The window follows that answer and adds no message of its own.
  for (bool keepOpen : {true, false}) {
    SCOPED_TRACE(keepOpen);
    caller_.keepOpen = keepOpen;
    Show("000\\p.png");
    Click(form_, "OkBtn");
    EXPECT_EQ(form_.isVisible(), keepOpen);
    EXPECT_TRUE(messages_.texts.isEmpty()) << "the caller shows its own message";
    form_.hide();
  }
}

TEST_F(ImageSettingTest, CancelReportsNothing) {
  WriteImage(Root("in.png"), {10, 10}, "png");
  Show("");
  OpenFromChooser(Root("in.png"));
  Click(form_, "CancelBtn");
  EXPECT_EQ(form_.result(), kv::mrCancel);
  EXPECT_TRUE(caller_.calls.isEmpty());
  // Even the IMAGE folder is missing, which shows that nothing is made on disk before OK.
  EXPECT_FALSE(QFileInfo::exists(Image("")));
}

// Moved by its title bar (the window system moves it), closed with キャンセル
// and opened again, the window stands where it was left, or as near as the
// screen allows.
TEST_F(ImageSettingTest, TheWindowOpensAgainWhereItWasLeftWithinTheScreen) {
  const QRect area = kv::PrimaryWorkArea();
  ASSERT_FALSE(area.isEmpty());
  Show("");
  const QSize size = form_.frameGeometry().size();
  // Leaves more than 80 pixels of room to the side, enough for the first position at 37.
  ASSERT_LT(size.width(), area.width() - 80);
  // QRect::right() is the last column inside the area, hence the + 1. With columns 0 to 1919 and a
  // window 400 wide, the second case moves it to 1919 - 200 = 1719 and expects it back at 1919 + 1
  // - 400 = 1520, where its last column is 1919.
  const struct {
    const char* how;
    QPoint movedTo;
    QPoint expected;
  } cases[] = {
      {"within the screen", area.topLeft() + QPoint(37, 41), area.topLeft() + QPoint(37, 41)},
      {"half beyond its right edge", QPoint(area.right() - size.width() / 2, area.top() + 60),
       QPoint(area.right() + 1 - size.width(), area.top() + 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Moves the native window including its frame, as dragging the title bar does. The events have
    // to be processed before the widget knows its new place, and the check after them makes sure
    // the move really took place.
    form_.windowHandle()->setFramePosition(c.movedTo);
    QCoreApplication::processEvents();
    ASSERT_EQ(form_.frameGeometry().topLeft(), c.movedTo);
    Click(form_, "CancelBtn");
    ASSERT_FALSE(form_.isVisible());
    Show("");
    EXPECT_EQ(form_.frameGeometry().topLeft(), c.expected);
    EXPECT_EQ(form_.frameGeometry().size(), size);
  }
}

TEST_F(ImageSettingTest, PasteTakesABitmapFirstThenOneCopiedFile) {
  WriteImage(Root("a.png"), {12, 8}, "png", Qt::blue);
  WriteImage(Root("b.png"), {12, 8}, "png");
  Touch(Root("broken.png"), "not a picture");
  QImage red(7, 5, QImage::Format_RGB32);
  red.fill(Qt::red);
  auto urls = [this](std::initializer_list<const char*> names) {
    QList<QUrl> list;
    for (const char* n : names) list << QUrl::fromLocalFile(Root(n));
    return list;
  };
  struct Case {
    const char* what;
    std::function<QMimeData*()> clipboard;
    QString message;  // empty: a picture is taken
    QSize size;       // of the picture afterwards
    int format;
  };
  // A bitmap wins over copied files, and files count only when there is exactly one. The refused
  // cases expect 3 x 3 and format 3, which are those of the stored JPEG shown before the paste.
  const Case cases[] = {
      {"a bitmap", [&] { auto* m = new QMimeData; m->setImageData(red); return m; }, "", {7, 5}, 4},
      {"one copied file", [&] { auto* m = new QMimeData; m->setUrls(urls({"a.png"})); return m; }, "", {12, 8}, 4},
      {"the desktop's copied-files list",
       [&] {
         auto* m = new QMimeData;
         // The first line names the action and the file's URL follows. No ordinary URL list is set
         // here, so the window has to read this format itself.
         m->setData("x-special/gnome-copied-files", "copy\n" + QUrl::fromLocalFile(Root("a.png")).toEncoded());
         return m;
       },
       "", {12, 8}, 4},
      {"a bitmap and files",
       [&] { auto* m = new QMimeData; m->setUrls(urls({"a.png", "b.png"})); m->setImageData(red); return m; },
       "", {7, 5}, 4},
      {"two files", [&] { auto* m = new QMimeData; m->setUrls(urls({"a.png", "b.png"})); return m; },
       "コピーする画像ファイルは一つにしてください", {3, 3}, 3},
      {"nothing", [&] { auto* m = new QMimeData; m->setText("text"); return m; },
       "画像がクリップボードに存在しません", {3, 3}, 3},
      {"an unreadable file", [&] { auto* m = new QMimeData; m->setUrls(urls({"broken.png"})); return m; },
       "画像の貼り付けに失敗しました。対応可能な画像形式はBMP,JPEG,PNG形式です", {3, 3}, 3},
  };
  WriteImage(Image("000/p.jpg"), {3, 3}, "jpeg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.texts.clear();
    Show("000\\p.jpg");
    // The clipboard takes ownership of the data object, so each case makes a new one with its
    // function.
    QApplication::clipboard()->setMimeData(c.clipboard());
    Click(form_, "PasteBtn");
    EXPECT_EQ(messages_.texts.join("|"), c.message);
    EXPECT_EQ(Shown().size(), c.size);
    EXPECT_EQ(form_.NewPictureFormat, c.format);
    if (c.message.isEmpty()) {
      // An empty stored name marks the picture as new. If the old name stayed, the slot would
      // still refer to the former file.
      EXPECT_EQ(form_.SlotStoredName, "");
      EXPECT_EQ(PathBox(), "");
      EXPECT_EQ(Caption(), "");
    }
    form_.hide();
  }
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasUrls()) << "the clipboard keeps its content";
}

TEST_F(ImageSettingTest, ScannerOutcomesTakeEmptyOrKeepThePicture) {
  WriteImage(Image("000/p.png"), {20, 10}, "png");
  QImage scanned(9, 9, QImage::Format_RGB888);
  scanned.fill(Qt::white);
  struct Case {
    const char* what;
    // Taken replaces the picture and empties the path, NoPicture empties the picture but leaves
    // the path, and Unchanged leaves both. A missing source acts like Unchanged.
    kv::SourcePicture outcome;
    bool hasSource;
    QSize size;
    QString pathBox;
  };
  const Case cases[] = {
      {"a page", {kv::SourcePicture::Taken, scanned}, true, {9, 9}, ""},
      {"no page", {kv::SourcePicture::NoPicture, {}}, true, {0, 0}, "stored"},
      {"an error", {kv::SourcePicture::Unchanged, {}}, true, {20, 10}, "stored"},
      {"no scanner library", {}, false, {20, 10}, "stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show("000\\p.png");
    // An empty PictureSource stands for a computer without a scanner library. The lambda refers to
    // the current case, so the former source is put back within the same round.
    kv::PictureSource previous = kv::SetScannerSource(
        c.hasSource ? kv::PictureSource([&](QWidget*) { return c.outcome; }) : kv::PictureSource());
    Click(form_, "ScanerBtn");
    kv::SetScannerSource(previous);
    EXPECT_EQ(Shown().size(), c.size);
    // "stored" is replaced here by the full path of p.png. An empty text is expected only after a
    // scanned page.
    EXPECT_EQ(PathBox(), c.pathBox == "stored" ? Image("000/p.png") : c.pathBox);
    if (c.pathBox.isEmpty()) {
      // A scanned page counts as a bitmap, unlike a pasted image, which gets format 4.
      EXPECT_EQ(form_.NewPictureFormat, 2);
    }
    form_.hide();
  }
}

// An editor that puts a prepared picture in place of the file it gets and
// waits until the test lets it end.
class EditorTest : public ImageSettingTest {
 protected:
  QString Editor() {
    WriteImage(Root("edited.png"), {16, 16}, "png", Qt::red);
    WriteImage(Root("edited.jpg"), {16, 16}, "jpeg", Qt::red);
    // The script overwrites the file it is given with a prepared picture of the same type, chosen
    // by the extension, and then looks every 0.02 seconds for the file "go". Until the test writes
    // that, the editor counts as running.
    return mediatest::WriteScript(Root("editor.sh"), "case \"$1\" in *.jpg) e=" + mediatest::Quoted(Root("edited.jpg")) +
                                                         ";; *) e=" + mediatest::Quoted(Root("edited.png")) +
                                                         ";; esac\ncp \"$e\" \"$1\"\n" +
                                                         "while [ ! -e " + mediatest::Quoted(Root("go")) +
                                                         " ]; do sleep 0.02; done\n");
  }
  // Runs the edit; while the editor works, notes what the user can do.
  void RunEdit(const std::function<void()>& edit) {
    // The timer can fire only when the event loop runs, which happens inside edit() while the
    // window waits for the editor. It has to be set first, because edit() does not return before
    // the script has ended.
    QTimer::singleShot(0, &form_, [this] {
      duringEdit_ = form_.IsEditing();
      for (const char* b : {"OkBtn", "CancelBtn", "PasteBtn", "ViewBtn"})
        if (mediatest::ButtonEnabled(form_, b)) duringEdit_ = false;
      if (form_.PopupMenu()->isEnabled()) duringEdit_ = false;
      // Closing is tried on purpose, since a running edit has to refuse it.
      form_.reject();
      if (!form_.isVisible()) duringEdit_ = false;
      // Comes last, after all the checks, because it lets the script end. Without it edit() would
      // wait for good.
      Touch(Root("go"));
    });
    edit();
  }
  QAction* Menu(const char* name) { return form_.PopupMenu()->findChild<QAction*>(name); }
  bool duringEdit_ = false;
};

TEST_F(EditorTest, AStoredPictureIsEditedInPlace) {
  WriteImage(Image("000/p.png"), {20, 10}, "png", Qt::blue);
  Touch(Image("000/SIp.png"), "old thumbnail");
  SaveImageEditorSetting("Fake", Editor());
  Show("000\\p.png");
  // The menu item takes its text and visibility from the settings here, so this has to follow both
  // the saving and the opening.
  form_.PreparePopupMenu();
  ASSERT_TRUE(Menu("ImageEditMenu")->isVisible());
  EXPECT_EQ(Menu("ImageEditMenu")->text(), "「Fake」で編集(&E)");
  RunEdit([&] { Menu("ImageEditMenu")->trigger(); });
  EXPECT_TRUE(duringEdit_) << "buttons and menus are disabled and the window stays while the editor runs";
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(mediatest::ButtonEnabled(form_, "OkBtn"));
  EXPECT_EQ(mediatest::ReadAll(Image("000/p.png")), mediatest::ReadAll(Root("edited.png")));
  EXPECT_FALSE(QFileInfo::exists(Image("000/SIp.png"))) << "the old thumbnail would show the old picture";
  EXPECT_EQ(Shown().size(), QSize(16, 16));
  Click(form_, "OkBtn");
  // The file was changed under its own name, so OK attaches that name again and no second file is
  // stored.
  EXPECT_EQ(caller_.calls, QStringList{"attach 1 000\\p.png"});
}

TEST_F(EditorTest, ANewPictureEditedWithPaintIsStoredAsJpeg) {
  // The script takes the place of the paint program through its path setting.
  KVRegIni().WriteString("STANDARD", "PAINT_PATH", Editor());
  WriteImage(Root("in.png"), {30, 20}, "png", Qt::blue);
  Show("");
  OpenFromChooser(Root("in.png"));
  RunEdit([&] { Menu("PaintEditMenu")->trigger(); });
  EXPECT_TRUE(duringEdit_);
  // The picture came in as PNG, format 4. The edit hands the script a .jpg copy and takes the
  // result back as JPEG, so the format changes to 3.
  EXPECT_EQ(form_.NewPictureFormat, 3);
  EXPECT_EQ(Shown().size(), QSize(16, 16));
  EXPECT_EQ(QDir(kv::MediaTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "the temporary copy is removed";
  Click(form_, "OkBtn");
  EXPECT_EQ(Attached(), "000\\" + kStamp + "00.jpg");
  EXPECT_EQ(QImageReader(ProjectImagePath(Attached())).format(), "jpeg");
}

TEST_F(EditorTest, AMissingProgramLeavesThePictureAsItWas) {
  SaveImageEditorSetting("Fake", Root("no-such-editor"));
  WriteImage(Root("in.png"), {30, 20}, "png", Qt::blue);
  Show("");
  OpenFromChooser(Root("in.png"));
  form_.PreparePopupMenu();
  // Triggered without RunEdit, because no script starts that would wait for "go".
  Menu("ImageEditMenu")->trigger();
  EXPECT_EQ(form_.NewPictureFormat, 4);
  EXPECT_EQ(Shown().pixel(5, 5), QColor(Qt::blue).rgb());
  EXPECT_EQ(QDir(kv::MediaTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  Click(form_, "OkBtn");
  // The stored file equals the source byte for byte, so the failed edit did not even cause the
  // picture to be encoded again.
  EXPECT_EQ(mediatest::ReadAll(ProjectImagePath(Attached())), mediatest::ReadAll(Root("in.png")));
}

TEST_F(EditorTest, TheEditorItemNeedsBothSettings) {
  WriteImage(Image("000/p.png"), {20, 10}, "png");
  Show("000\\p.png");
  // Name and path are both needed. The program is never started here; only the presence of the
  // texts counts.
  for (auto [name, path, shown] : {std::tuple{"", "/bin/true", false}, {"Fake", "", false}, {"Fake", "/bin/true", true}}) {
    SaveImageEditorSetting(name, path);
    form_.PreparePopupMenu();
    EXPECT_EQ(Menu("ImageEditMenu")->isVisible(), shown) << name << " " << path;
  }
}

TEST(ImageEditSettingTest, RefusesEmptyTextsAndWritesBoth) {
  mediatest::MessageLog messages;
  SaveImageEditorSetting("Old", "/old");
  TImageEditSettingForm form;
  form.show();
  auto* name = form.findChild<TBaseEdit*>("ImgEditAppNameEdit");
  auto* path = form.findChild<TBaseEdit*>("ImgEditAppPathEdit");
  EXPECT_EQ(name->text(), "Old");
  EXPECT_EQ(path->text(), "/old");
  EXPECT_EQ(name->maxLength(), 64);
  EXPECT_EQ(path->maxLength(), 256);
  struct Case {
    const char* name;
    const char* path;
    const char* message;
  };
  // Texts of blanks alone count as empty. Each case leaves just one field blank, so each message
  // can be tied to its field.
  for (const Case& c : {Case{"  ", "/x", "画像編集ソフトの名称が入力されていません。"},
                        Case{"New", " ", "画像編集ソフトのプログラムのパスが入力されていません。"}}) {
    messages.texts.clear();
    name->setText(c.name);
    path->setText(c.path);
    Click(form, "OkBtn");
    EXPECT_EQ(messages.texts, QStringList{c.message});
    EXPECT_TRUE(form.isVisible());
  }
  QString n, p;
  // The old pair is still stored, so a refused OK writes neither text, not even the valid one.
  LoadImageEditorSetting(n, p);
  EXPECT_EQ(n + "|" + p, "Old|/old");
  // The blanks at the ends are cut off before saving, as the expected pair below shows.
  name->setText(" New ");
  path->setText("/usr/bin/new ");
  Click(form, "OkBtn");
  EXPECT_FALSE(form.isVisible());
  LoadImageEditorSetting(n, p);
  EXPECT_EQ(n + "|" + p, "New|/usr/bin/new");

  // The same window is opened once more; a text changed in it must not reach the settings through
  // Cancel.
  form.show();
  name->setText("Other");
  Click(form, "CancelBtn");
  LoadImageEditorSetting(n, p);
  EXPECT_EQ(n, "New");
}

}  // namespace
