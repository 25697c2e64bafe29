// The background remover window, the viewer, the video paths of the setting
// window and the registration of the picture windows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "QtTestPrinters.h"
#include "FileChooser.h"
#include "GoodsPictures.h"
#include "ImageBase.h"
#include "ImageEditSettingFrm.h"
#include "ImageFrm.h"
#include "ImageSettingFrm.h"
#include "MastersRegistration.h"
#include "MediaSlots.h"
#include "MediaTempFiles.h"
#include "PictureWindowTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TBaseEdit.h"
#include "TitleBar.h"
#include "removeBackgroundFrm.h"

using mediatest::Click;
using mediatest::kStamp;

namespace {

// Drives the picture windows through their own buttons and keys and checks what the user would
// see, what lands on disk and what the calling window is told. The remover cases open a blue PNG
// in the setting window and let a shell script play the background remover, so the script's text
// decides whether a run succeeds, fails or hangs. Work inside a dialog is queued before the click
// that opens it, because that click returns after the dialog has closed. The video cases need a
// working Qt multimedia back-end and a prepared clip, and are skipped without them.
int TitleHeight(const QWidget& form) {
  const kv::TitleBar* bar = kv::TitleBar::Find(&form);
  return bar ? bar->height() : 0;
}

// The setting window holding a new PNG, with a fake remover that writes
// its arguments, one a line, to "args" and then does what the case says.
class RemoverTest : public mediatest::ProjectFolderTest {
 protected:
  // The chooser answers with the blue PNG and lasts until SetUp returns, so the click that asks
  // for a file has to happen here. Each case therefore starts with the window visible and a
  // picture already loaded.
  void SetUp() override {
    ProjectFolderTest::SetUp();
    CurrentProject.Symbol = QStringLiteral("T1");
    // This setting is global and outlives a case. Left on by an earlier one, it could add "/gpu"
    // to the command line, while the first case expects exactly two arguments.
    ProjectSettings.IS_USE_GPU = false;
    kv::RegisterMastersLibrary();
    WriteImage(Root("in dir/in.png"), {40, 30}, "png", Qt::blue);
    form_.EditAllowed = true;
    form_.SlotStoredName.clear();
    form_.CallerWindow = &caller_;
    form_.show();
    kv::ScopedFileChooser chooser([this](kv::FileChoice, const kv::FileRequest&) { return Root("in dir/in.png"); });
    Click(form_, "ImgSettingBtn");
  }
  // The remover path lives in the stored settings, not in the fixture. It is emptied before the
  // base class cleans up, so that no later case starts with a script from this case's folder.
  void TearDown() override {
    KVRegIni().WriteString("STANDARD", "PELVANE_PATH", "");
    ProjectFolderTest::TearDown();
  }

  // `action` is the shell text run after the arguments are written; "$out"
  // is the output path.
  void UseRemover(const QByteArray& action) {
    // Green against the blue input: one pixel is enough to tell whether a window shows the result
    // or still the original.
    WriteImage(Root("result.png"), {40, 30}, "png", Qt::green);
    // The loop appends each argument as its own line and leaves the last one in `out`. Called with
    // in.png and out.png it writes two lines and ends with out=out.png, which is the path `action`
    // sees as "$out". The folder name holds a space, so the program path must survive being
    // started unsplit.
    const QString script = mediatest::WriteScript(
        Root("remover dir/Pelvane"),
        "for a in \"$@\"; do echo \"$a\" >> " + mediatest::Quoted(Root("args")) + "; out=\"$a\"; done\n" + action + "\n");
    KVRegIni().WriteString("STANDARD", "PELVANE_PATH", script);
  }
  // The text ends with a newline, which would give an extra empty entry at the end; SkipEmptyParts
  // drops it. An argument that was itself empty would be dropped as well, so the count covers
  // non-empty arguments.
  QStringList Arguments() const {
    return QString::fromUtf8(mediatest::ReadAll(Root("args"))).split('\n', Qt::SkipEmptyParts);
  }

  // Presses 背景除去 in the setting window and, in the remover window, runs
  // `inside` before the window is closed with `closeWith`.
  void RunDialog(const std::function<void(TremoveBackgroundForm&)>& inside, const char* closeWith) {
    // The steps are queued first because the click below does not come back while the remover
    // window is open. The assertion inside the lambda ends just the lambda, not the test.
    mediatest::WhenShown([] { return kv::OpenDialogInstance("TremoveBackgroundForm"); }, [&] {
      auto* dialog = kv::OpenDialogAs<TremoveBackgroundForm>("TremoveBackgroundForm");
      ASSERT_NE(dialog, nullptr);
      inside(*dialog);
      Click(*dialog, closeWith);
      // If the button did not close the window, for instance because it is disabled, the window is
      // ended here. Otherwise the click that opened it would never return and the test would hang.
      if (dialog->isVisible()) dialog->done(kv::mrCancel);
    });
    Click(form_, "removeBackgroundBtn");
  }

  // The window keeps a pointer to the recorder, so the recorder is declared first: members are
  // destroyed in reverse order and the window goes before it.
  mediatest::RecordingCaller caller_;
  mediatest::MessageLog messages_;
  TImageSettingForm form_;
};

// The script copies the green picture to the output path, so the whole way is covered: run, apply,
// new picture in the setting window, then saving with OK.
TEST_F(RemoverTest, AnAppliedResultBecomesThePngPicture) {
  UseRemover("cp " + mediatest::Quoted(Root("result.png")) + " \"$out\"");
  QString inputPath;
  RunDialog(
      [&](TremoveBackgroundForm& d) {
        // The path is noted while the dialog is open, since the file itself is expected to be gone
        // once the dialog has closed.
        inputPath = d.InputPicturePath;
        EXPECT_TRUE(QFileInfo::exists(inputPath));
        EXPECT_FALSE(mediatest::ButtonEnabled(d, "ApplyBtn"));
        EXPECT_FALSE(mediatest::ButtonEnabled(d, "resetBtn"));
        // The click returns when the run is over, so the button states can be checked straight
        // after it without waiting.
        Click(d, "removeBackgroundBtn");
        EXPECT_TRUE(mediatest::ButtonEnabled(d, "ApplyBtn"));
        EXPECT_TRUE(mediatest::ButtonEnabled(d, "resetBtn"));
        EXPECT_TRUE(mediatest::ButtonEnabled(d, "closeBtn"));
        EXPECT_FALSE(d.findChild<QWidget*>("MessagePanel")->isVisible());
      },
      "ApplyBtn");
  EXPECT_TRUE(messages_.texts.isEmpty()) << messages_.texts.join("|").toStdString();
  EXPECT_EQ(form_.NewPictureFormat, 4);
  EXPECT_EQ(form_.Image()->GetPicture().Image().pixel(5, 5), QColor(Qt::green).rgb());
  EXPECT_EQ(QDir(kv::MediaTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "input and result are removed";
  EXPECT_EQ(Arguments().size(), 2);
  // The input comes before the output on the command line. The script relies on that order too, as
  // it takes the last argument for the output.
  EXPECT_EQ(Arguments().value(0), inputPath);
  Click(form_, "OkBtn");
  // The caller hears of the picture when OK is pressed: slot 0, and a file name built from the
  // time stamp with the extension of the new format.
  EXPECT_EQ(caller_.calls, QStringList{"attach 0 000\\" + kStamp + "00.png"});
}

TEST_F(RemoverTest, FailedRunsTellWhyAndKeepTheInput) {
  // One failure and the exact text it must give; an empty `action` makes the loop store a path
  // where no program exists.
  struct Case {
    const char* what;
    QByteArray action;  // empty: no program at all
    QString message;
  };
  // "true" ends without an error but writes nothing, and "echo broken" writes a file that is no
  // image. So an exit without an error is not enough: the output must exist and must be readable
  // as a picture.
  const Case cases[] = {
      {"no output", "true",
       "Pelvaneからの実行結果が出力されていませんでした。\nインストールフォルダにPelvane.exeが存在するか確認して下さい。"},
      {"an unreadable output", "echo broken > \"$out\"",
       "Pelvaneからの実行結果が不正です。\nPelvaneが正しくインストールされているか確認して下さい。"},
      {"no program", "",
       "背景除去プログラム[" + Root("remover dir/missing") + "]を起動できません。\n設定ファイル(" +
           kv::SettingsFilePath() + ")の[STANDARD] PELVANE_PATHで設定してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log belongs to the fixture and runs on through the loop. Without clearing it the second
    // case would also hold the first one's text.
    messages_.texts.clear();
    if (c.action.isEmpty())
      KVRegIni().WriteString("STANDARD", "PELVANE_PATH", Root("remover dir/missing"));
    else
      UseRemover(c.action);
    // After a failure the remover can be started again and the window closed, but there is nothing
    // to apply or reset, and the blue input is still on show.
    RunDialog(
        [&](TremoveBackgroundForm& d) {
          Click(d, "removeBackgroundBtn");
          EXPECT_FALSE(mediatest::ButtonEnabled(d, "ApplyBtn"));
          EXPECT_FALSE(mediatest::ButtonEnabled(d, "resetBtn"));
          EXPECT_TRUE(mediatest::ButtonEnabled(d, "removeBackgroundBtn"));
          EXPECT_TRUE(mediatest::ButtonEnabled(d, "closeBtn"));
          EXPECT_EQ(d.findChild<kv::ImageBase*>("MainImage")->GetPicture().Image().pixel(5, 5),
                    QColor(Qt::blue).rgb());
        },
        "closeBtn");
    EXPECT_EQ(messages_.texts, QStringList{c.message});
    EXPECT_EQ(form_.NewPictureFormat, 4) << "the opened PNG stays";
    EXPECT_EQ(form_.Image()->GetPicture().Image().pixel(5, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(QDir(kv::MediaTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "neither the input nor a failed output is left behind";
  }
}

TEST_F(RemoverTest, ArgumentsAreAListAndTheGpuChoiceIsKept) {
  UseRemover("true");  // fails: no output
  // Both values are tried because a choice that is simply left at its default would pass for one
  // of them.
  for (bool gpu : {true, false}) {
    SCOPED_TRACE(gpu);
    // The script appends to this file, so the second turn would otherwise find the first turn's
    // arguments in front of its own.
    QFile::remove(Root("args"));
    QString input;
    QString output;
    RunDialog(
        [&](TremoveBackgroundForm& d) {
          d.findChild<QCheckBox*>("GPUModeCheckBox")->setChecked(gpu);
          input = d.InputPicturePath;
          Click(d, "removeBackgroundBtn");
          // Read after the click, since the run sets it. The path stays known even though this run
          // wrote no file there.
          output = d.ResultPicturePath;
        },
        "closeBtn");
    // The flag goes in front: with the box checked the list is "/gpu", input, output. Comparing
    // whole lists also shows that no path was split at a space.
    const QStringList expected = gpu ? QStringList{"/gpu", input, output} : QStringList{input, output};
    EXPECT_EQ(Arguments(), expected);
    EXPECT_TRUE(output.endsWith(".png"));
    EXPECT_TRUE(QFileInfo(output).fileName().startsWith("KV"));
    // The value in memory is set to the opposite first, so the expected one can come from nowhere
    // but the stored settings. With the box checked, memory says false and loading must bring back
    // true.
    ProjectSettings.IS_USE_GPU = !gpu;
    LoadProjectSettings();
    EXPECT_EQ(ProjectSettings.IS_USE_GPU, gpu) << "stored although the run failed";
  }
}

TEST_F(RemoverTest, ResetDeletesTheResultAndNoCloseDuringARun) {
  // The script waits until a file named "go" appears, which keeps the run going for as long as the
  // test needs to look at the window.
  UseRemover("while [ ! -e " + mediatest::Quoted(Root("go")) + " ]; do sleep 0.02; done\n" + "cp " +
             mediatest::Quoted(Root("result.png")) + " \"$out\"");
  // Starts as true so that the case fails if the steps during the run are never reached.
  bool closedDuringRun = true;
  RunDialog(
      [&](TremoveBackgroundForm& d) {
        // Queued before the click that starts the run. It fires while that click is still busy,
        // which works because the window goes on handling events during the run.
        mediatest::WhenShown([&] { return d.findChild<QWidget*>("MessagePanel"); }, [&] {
          EXPECT_TRUE(d.IsRunning());
          EXPECT_FALSE(mediatest::ButtonEnabled(d, "closeBtn"));
          // Escape and close() are two separate ways out, and both must be refused while the
          // program runs.
          QTest::keyClick(&d, Qt::Key_Escape);
          d.close();
          closedDuringRun = !d.isVisible();
          // Must come last: it lets the script finish, and without it the run and the click below
          // would never end.
          Touch(Root("go"));
        });
        Click(d, "removeBackgroundBtn");
        const QString result = d.ResultPicturePath;
        ASSERT_TRUE(QFileInfo::exists(result));
        // Reset removes the file at once, not at closing, and puts the input picture back, so
        // there is nothing left to apply.
        Click(d, "resetBtn");
        EXPECT_FALSE(QFileInfo::exists(result));
        EXPECT_FALSE(mediatest::ButtonEnabled(d, "ApplyBtn"));
        EXPECT_EQ(d.findChild<kv::ImageBase*>("MainImage")->GetPicture().Image().pixel(5, 5),
                  QColor(Qt::blue).rgb());
      },
      "closeBtn");
  EXPECT_FALSE(closedDuringRun);
  EXPECT_EQ(form_.Image()->GetPicture().Image().pixel(5, 5), QColor(Qt::blue).rgb());
}

TEST_F(RemoverTest, WithoutAPictureOrOfAnotherKindNothingRuns) {
  // With the picture released, the button answers with a message instead of opening a window, so
  // no steps need to be queued here.
  Click(form_, "ImgReleaseBtn");
  Click(form_, "removeBackgroundBtn");
  EXPECT_EQ(messages_.texts, QStringList{"画像が設定されていません。\n処理を中止します。"});
  EXPECT_EQ(kv::OpenDialogInstance("TremoveBackgroundForm"), nullptr);
}

TEST(ImageViewerTest, APictureSetsTheClientSizeAndEscapeCloses) {
  TImageForm viewer;
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  viewer.Image()->GetPicture().SetImage(image);
  viewer.show();
  // The title bar is part of the widget, so the window must be higher than the picture: with a bar
  // of 30 pixels, a picture of 300 x 200 needs 300 x 230 and sits at y = 30.
  EXPECT_EQ(viewer.size(), QSize(300, 200 + TitleHeight(viewer)));
  EXPECT_EQ(viewer.Image()->geometry(), QRect(0, TitleHeight(viewer), 300, 200));
  EXPECT_TRUE(viewer.windowFlags() & Qt::WindowStaysOnTopHint);

  // Emptied first, so that the image found afterwards can only come from the menu action.
  QApplication::clipboard()->clear();
  viewer.PopupMenu()->findChild<QAction*>("CopyMenu")->trigger();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(300, 200));

  // Closing also empties the picture, so that the next showing does not begin with the old one.
  QTest::keyClick(&viewer, Qt::Key_Escape);
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_TRUE(viewer.Image()->GetPicture().IsEmpty());
}

TEST(PictureWindowsRegistrationTest, WindowsAreFoundByName) {
  kv::RegisterMastersLibrary();
  EXPECT_TRUE(kv::HasDialogFactory("TremoveBackgroundForm"));
  // The lookup must give the very object the accessor returns; a second window of the same kind
  // would keep its own state.
  EXPECT_EQ(FindFormByName("ImageForm"), ImageForm());
  EXPECT_EQ(FindFormByName("ImageSettingForm"), ImageSettingForm());
  EXPECT_EQ(FindFormByName("ImageEditSettingForm"), ImageEditSettingForm());
  EXPECT_EQ(ImageForm(), ImageForm()) << "created once";

  // The opener gives OK and the result path only through 商品画像に適用.
  for (const char* button : {"closeBtn", "ApplyBtn"}) {
    // No remover runs here: the result path is set by hand and the apply button, otherwise
    // disabled until a run succeeds, is enabled. This isolates how the opener turns the closing
    // button into its answer.
    mediatest::WhenShown([] { return kv::OpenDialogInstance("TremoveBackgroundForm"); }, [button] {
      auto* d = kv::OpenDialogAs<TremoveBackgroundForm>("TremoveBackgroundForm");
      d->ResultPicturePath = "/somewhere/KV1.png";
      d->findChild<TBitBtn2*>("ApplyBtn")->SetEnabled(true);
      d->findChild<TBitBtn2*>(button)->Click();
    });
    QString result;
    const int answer = ShowRemoveBackgroundDialog("/nonexistent/in.png", result);
    EXPECT_EQ(answer, QString(button) == "ApplyBtn" ? kv::mrOk : kv::mrCancel);
    // Closing leaves the caller's string empty although the dialog held a path, so an abandoned
    // result cannot be mistaken for an accepted one.
    EXPECT_EQ(result, QString(button) == "ApplyBtn" ? "/somewhere/KV1.png" : "");
  }
}

// The test videos: 64 x 48, ten frames at 10 frames per second.
QString TestVideo(const char* name) { return QStringLiteral(MASTERS_TEST_VIDEO_DIR "/") + name; }

// Same start as the remover fixture, but with a video in slot 2.
class VideoWindowTest : public mediatest::ProjectFolderTest {
 protected:
  void SetUp() override {
    ProjectFolderTest::SetUp();
    kv::MediaPlayer probe;
    // A skip raised in SetUp also skips the test body, so the cases below can take a playable
    // video for granted.
    if (!probe.IsAvailable()) GTEST_SKIP() << "no Qt multimedia back-end: videos cannot be played here";
    if (!QFileInfo::exists(TestVideo("blue_red.avi"))) GTEST_SKIP() << "the test video was not written";
    // The window gets a copy in the case's own folder, because one case deletes the source file
    // and the shared clip must survive that.
    ASSERT_TRUE(QFile::copy(TestVideo("blue_red.avi"), Root("clip.avi")));
    form_.EditAllowed = true;
    form_.SlotStoredName.clear();
    form_.SlotIndex = 2;
    form_.CallerWindow = &caller_;
    form_.show();
    kv::ScopedFileChooser chooser([this](kv::FileChoice, const kv::FileRequest&) { return Root("clip.avi"); });
    Click(form_, "ImgSettingBtn");
    // An error text while opening would make the later checks pointless, so the case stops here
    // and prints it.
    ASSERT_TRUE(messages_.texts.isEmpty()) << messages_.texts.join("|").toStdString();
  }

  mediatest::RecordingCaller caller_;
  mediatest::MessageLog messages_;
  TImageSettingForm form_;
};

TEST_F(VideoWindowTest, AnOpenedVideoIsCopiedAndAttached) {
  EXPECT_EQ(form_.MediaPlayer()->GetFileName(), Root("clip.avi"));
  EXPECT_TRUE(form_.Image()->GetPicture().IsEmpty());
  // OK copies the clip into the picture folder byte for byte under a new name, reports that name
  // to the caller and closes the player.
  Click(form_, "OkBtn");
  EXPECT_EQ(caller_.calls, QStringList{"attach 2 000\\" + kStamp + "00.avi"});
  EXPECT_EQ(mediatest::ReadAll(Image("000/" + kStamp + "00.avi")), mediatest::ReadAll(Root("clip.avi")));
  EXPECT_EQ(form_.MediaPlayer()->GetFileName(), "") << "the player is closed";
}

TEST_F(VideoWindowTest, AFailedCopyIsReportedAndLeavesNoFile) {
  // The clip is removed after it was opened, so the failure arises when OK tries to copy it. The
  // window stays open and the caller is not told of any attachment.
  ASSERT_TRUE(QFile::remove(Root("clip.avi")));
  Click(form_, "OkBtn");
  EXPECT_EQ(messages_.texts, QStringList{"動画の保存に失敗しました"});
  EXPECT_TRUE(caller_.calls.isEmpty());
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(QDir(Image("000")).isEmpty()) << "no partial file";
}

TEST_F(VideoWindowTest, AnUnusablePictureFolderGivesTheVideoText) {
  // Dropping the last character of the path gives the folder's name without its separator. An
  // ordinary file then occupies that name, and the folder cannot be created.
  Touch(Image("").chopped(1));
  Click(form_, "OkBtn");
  EXPECT_EQ(messages_.texts, QStringList{"動画を保存する初期フォルダの作成に失敗しました。"});
  EXPECT_TRUE(form_.isVisible());
}

TEST_F(VideoWindowTest, TheViewerPlaysTheVideoAtItsSizeAgainAndAgain) {
  int frames = 0;
  QSize viewerSize;
  mediatest::WhenShown([] { return ImageForm(); }, [&] {
    TImageForm* viewer = ImageForm();
    viewerSize = viewer->size() - QSize(0, TitleHeight(*viewer));
    // Frames without content are not counted. The viewer is passed as the receiver so that the
    // connection can be cut through it later.
    QObject::connect(viewer->MediaPlayer(), &kv::MediaPlayer::FrameDelivered, viewer,
                     [&frames](const QVideoFrame& f) { frames += f.isValid() ? 1 : 0; });
    // Ten frames a run: more than two runs means it started again.
    (void)QTest::qWaitFor([&] { return frames > 25; }, mediatest::kWaitLimitMs);
    // The viewer is a shared window that outlives this test, while the lambda refers to the local
    // `frames`. The connection must be cut before that variable goes away.
    viewer->MediaPlayer()->disconnect(viewer);
    QTest::keyClick(viewer, Qt::Key_Escape);
  });
  Click(form_, "ViewBtn");
  EXPECT_EQ(viewerSize, QSize(64, 48));
  // The wait above ignores its own outcome, so this check is what fails when the video did not
  // start again: a single run gives ten frames.
  EXPECT_GT(frames, 25);
  // Between two runs of the loop the player is briefly stopped.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form_.MediaPlayer()->Mode() == kv::MediaMode::Playing; }, mediatest::kWaitLimitMs))
      << "the window's own video plays again";
}

}  // namespace
