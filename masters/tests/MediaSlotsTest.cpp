/*
 * Checks showing, clearing and playing media in the three slots of a window, and the making of
 * thumbnails from videos. A call gets a slot index and parallel arrays of pictures, placeholders,
 * players and panels, and a slot shows either its medium or its placeholder. A picture slot shows
 * the thumbnail file, while a video slot plays through its player into its panel. The video tests
 * first copy a prepared video into the picture folder and are skipped when it or the multimedia
 * back-end is missing. Frames arrive through the event loop, so their effects are waited for with
 * a time limit.
 */
#include "MediaSlots.h"

#include "GoodsPictures.h"
#include "ImageBase.h"
#include "MediaPlayer.h"
#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A window with three slots as the goods-master editor and the receiving
// panel have them.
class SlotWindow {
 public:
  SlotWindow() {
    window.resize(400, 120);
    for (int i = 0; i < 3; ++i) {
      auto* picture = new kv::ImageBase(&window);
      picture->setGeometry(i * 130, 0, 120, 90);
      auto* placeholder = new QLabel(QStringLiteral("画像未設定"), &window);
      placeholder->setGeometry(i * 130, 95, 120, 20);
      // The panel covers the same area as the picture and is made after it, so it lies on top,
      // where the video is drawn.
      auto* panel = new QWidget(&window);
      panel->setGeometry(i * 130, 0, 120, 90);
      pictures[i] = picture;
      placeholders[i] = placeholder;
      panels[i] = panel;
      players[i] = &ownPlayers[i];
    }
    window.show();
  }

  QWidget window;
  // Declared after the window, so the players are destroyed before the panels they draw into,
  // which belong to the window. The arrays below hold only plain pointers.
  kv::MediaPlayer ownPlayers[3];
  kv::SlotPictures pictures{};
  kv::SlotPlaceholders placeholders{};
  kv::SlotPlayers players{};
  kv::SlotPanels panels{};
};

class MediaSlotTest : public mediatest::ProjectFolderTest {};

TEST_F(MediaSlotTest, SlotAboveTwoChangesNothing) {
  WriteImage(Image("000/p.png"), {100, 50}, "png");
  SlotWindow w;
  // Hidden beforehand, so that a call which fell back to the last slot would give itself away by
  // showing it.
  w.placeholders[2]->setVisible(false);
  const QStringList before = Tree();
  // Index 3 is the first one past the arrays, so it has to be refused before any of them is read.
  EXPECT_FALSE(ShowMediaInSlot(3, "000\\p.png", w.pictures, w.placeholders, w.players, w.panels));
  EXPECT_FALSE(ClearMediaSlot(3, w.pictures, w.placeholders, w.players));
  EXPECT_EQ(Tree(), before);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.pictures[i]->GetPicture().IsEmpty());
  EXPECT_TRUE(w.placeholders[2]->isHidden());
}

TEST_F(MediaSlotTest, APictureSlotShowsItsThumbnailAndClearingShowsThePlaceholder) {
  WriteImage(Image("000/p.png"), {200, 100}, "png", Qt::blue);
  SlotWindow w;
  ASSERT_TRUE(ShowMediaInSlot(1, "000\\p.png", w.pictures, w.placeholders, w.players, w.panels));
  EXPECT_TRUE(w.placeholders[1]->isHidden());
  EXPECT_FALSE(w.placeholders[0]->isHidden());
  // The slot holds the thumbnail, not the picture: 200 x 100 shrinks to 60 x 30. Showing it also
  // wrote the thumbnail file.
  EXPECT_EQ(w.pictures[1]->GetPicture().Image().size(), QSize(60, 30));
  EXPECT_TRUE(QFileInfo::exists(Image("000/SIp.png")));

  ASSERT_TRUE(ClearMediaSlot(1, w.pictures, w.placeholders, w.players));
  EXPECT_FALSE(w.placeholders[1]->isHidden());
  EXPECT_TRUE(w.pictures[1]->GetPicture().IsEmpty());
  EXPECT_TRUE(QFileInfo::exists(Image("000/p.png"))) << "the stored file stays";
}

TEST_F(MediaSlotTest, AMissingPictureShowsThePlaceholder) {
  SlotWindow w;
  // A new window shows its placeholders, so this one is hidden first to prove that the failed call
  // brings it back.
  w.placeholders[0]->setVisible(false);
  EXPECT_FALSE(ShowMediaInSlot(0, "000\\gone.jpg", w.pictures, w.placeholders, w.players, w.panels));
  EXPECT_FALSE(w.placeholders[0]->isHidden());
}

TEST_F(MediaSlotTest, UnsafeNamesReachNothingOutsideThePictureFolder) {
  // Pictures and videos one and two levels above IMAGE, and a thumbnail
  // there that a purge must not take.
  WriteImage(Root("proj/x.jpg"), {80, 80}, "jpeg");
  WriteImage(Root("x.jpg"), {80, 80}, "jpeg");
  Touch(Root("proj/x.avi"), "RIFF");
  Touch(Root("SIx.jpg"));
  MakeDir(Image("000"));
  SlotWindow w;
  const QStringList before = Tree();
  // Several of these would reach real files if they were simply appended to IMAGE: "..\x.jpg" is
  // proj/x.jpg, and three steps up from 000 is the x.jpg beside proj. So false has to come from
  // refusing the name, not from a missing file.
  for (const QString name : {"..\\x.jpg", "000/../../x.jpg", "000\\..\\..\\..\\x.jpg", "..\\x.avi",
                             "/x.jpg", "C:x.jpg"}) {
    SCOPED_TRACE(name.toStdString());
    w.placeholders[0]->setVisible(false);
    EXPECT_FALSE(ShowMediaInSlot(0, name, w.pictures, w.placeholders, w.players, w.panels));
    EXPECT_FALSE(w.placeholders[0]->isHidden());
    EXPECT_TRUE(w.pictures[0]->GetPicture().IsEmpty()) << "nothing was read";
    // Both path functions return an empty text for such names, so MakeThumbnail has to refuse
    // empty paths too.
    EXPECT_FALSE(MakeThumbnail(ProjectThumbnailPath(name), ProjectImagePath(name), w.players[0],
                               w.panels[0], w.pictures[0]));
  }
  DeleteAllThumbnails();
  EXPECT_EQ(Tree(), before);
}

// The test videos: 64 x 48, ten frames at 10 frames per second (one
// second), the left half blue, the right half red.
QString TestVideo(const char* name) { return QStringLiteral(MASTERS_TEST_VIDEO_DIR "/") + name; }

class VideoTest : public mediatest::ProjectFolderTest {
 protected:
  void SetUp() override {
    ProjectFolderTest::SetUp();
    // A player is made just to ask for the back-end. Skipping in SetUp keeps the test body from
    // running at all.
    kv::MediaPlayer probe;
    if (!probe.IsAvailable()) GTEST_SKIP() << "no Qt multimedia back-end: videos cannot be played here";
  }
  // The video copied into the picture folder under its stored name; skips
  // when the build could not write it.
  QString Store(const char* fixture, const QString& stored) {
    if (!QFileInfo::exists(TestVideo(fixture))) return {};
    const QString full = ProjectImagePath(stored);
    // QFile::copy makes no folders, so the sub-folder has to exist first.
    QDir().mkpath(QFileInfo(full).path());
    return QFile::copy(TestVideo(fixture), full) ? full : QString();
  }
};

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper function the
// test would simply go on. Used in a loop, it ends the whole test, including the videos still to
// come.
#define REQUIRE_VIDEO(path, fixture)                                                    \
  if ((path).isEmpty()) GTEST_SKIP() << fixture << " was not written: this OpenCV lacks " \
                                                   "the FFmpeg writer for it"

// Blue on the left, red on the right, as a picture of the test video.
void ExpectBlueLeftRedRight(const QImage& image) {
  ASSERT_FALSE(image.isNull());
  // Samples the middle row at a quarter and three quarters of the width, far from the edge where
  // compression mixes the colours. In a 60 x 45 picture these are columns 15 and 45 of row 22. The
  // limits leave room for the losses of video and JPEG.
  const int y = image.height() / 2;
  const QRgb left = image.pixel(image.width() / 4, y);
  const QRgb right = image.pixel(image.width() * 3 / 4, y);
  EXPECT_GT(qBlue(left), 150);
  EXPECT_LT(qRed(left), 100);
  EXPECT_GT(qRed(right), 150);
  EXPECT_LT(qBlue(right), 100);
}

TEST_F(VideoTest, PlayIfExistsRefusesMissingAndBrokenFiles) {
  kv::MediaPlayer player;
  QWidget panel;
  panel.resize(64, 48);
  // A recognisable name, to show that a missing file is refused before the player is changed.
  player.SetFileName("before.avi");
  EXPECT_FALSE(PlayVideoIfExists(Image("000/missing.avi"), &player, &panel, nullptr));
  EXPECT_EQ(player.GetFileName(), "before.avi") << "player untouched";
  EXPECT_EQ(player.GetDisplay(), nullptr);
  EXPECT_FALSE(player.GetNotify());

  const QString full = Store("blue_red.avi", "000\\whole.avi");
  REQUIRE_VIDEO(full, "blue_red.avi");
  QFile source(full);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // The first 200 bytes make a file that exists but cannot be played. Here the player does try it,
  // so it has an error text afterwards.
  Touch(Image("000/cut.avi"), source.read(200));
  EXPECT_FALSE(PlayVideoIfExists(Image("000/cut.avi"), &player, &panel, nullptr));
  EXPECT_FALSE(player.ErrorText().isEmpty());
}

TEST_F(VideoTest, VideosPlaySilentlyAndStartAgainAtTheirEnd) {
  for (const char* fixture : {"blue_red.avi", "blue_red.wmv"}) {
    SCOPED_TRACE(fixture);
    const QString full = Store(fixture, QStringLiteral("000\\") + fixture);
    REQUIRE_VIDEO(full, fixture);
    kv::MediaPlayer player;
    QWidget panel;
    panel.resize(64, 48);
    panel.show();
    kv::ImageBase picture;
    // Filled first, so that finding it empty later shows that starting the video cleared the still
    // picture.
    picture.GetPicture().SetImage(QImage(4, 4, QImage::Format_RGB32));
    int frames = 0;
    QObject::connect(&player, &kv::MediaPlayer::FrameDelivered, &player, [&frames](const QVideoFrame& f) {
      if (f.isValid()) ++frames;
    });
    ASSERT_TRUE(PlayVideoIfExists(full, &player, &panel, &picture)) << player.ErrorText().toStdString();
    EXPECT_TRUE(picture.GetPicture().IsEmpty());
    EXPECT_FALSE(player.HasAudioOutput());
    EXPECT_TRUE(player.GetNotify());
    EXPECT_EQ(player.GetDisplay(), &panel);
    // Ten frames a run: more than two runs means it started again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 25; }, mediatest::kWaitLimitMs)) << frames << " frames";
    // At the end of a run the player is briefly stopped until its restart
    // comes round the event loop; it must be playing again soon after.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.Mode() == kv::MediaMode::Playing; }, mediatest::kWaitLimitMs))
        << "mode " << static_cast<int>(player.Mode());
    // The video lasts one second, and the limit leaves a tenth of that for differences between the
    // containers.
    EXPECT_GE(player.Length(), 900);

    // Stopping also takes back what starting had set: file name, display and notification.
    StopMediaPlayer(&player);
    EXPECT_EQ(player.Mode(), kv::MediaMode::NotReady);
    EXPECT_TRUE(player.GetFileName().isEmpty());
    EXPECT_EQ(player.GetDisplay(), nullptr);
    EXPECT_FALSE(player.GetNotify());
  }
}

TEST_F(VideoTest, CapturedThumbnailIsTheFirstFrameWithinSixty) {
  for (const char* fixture : {"blue_red.avi", "blue_red.wmv"}) {
    SCOPED_TRACE(fixture);
    const QString full = Store(fixture, QStringLiteral("000\\") + fixture);
    REQUIRE_VIDEO(full, fixture);
    kv::MediaPlayer player;
    QWidget panel;
    // Much larger than the video, so a thumbnail measured from the panel would show up.
    panel.resize(200, 150);
    const QString thumbnail = ThumbnailPathOf(full);
    ASSERT_TRUE(thumbnail.endsWith(".jpg"));
    ASSERT_TRUE(CaptureVideoThumbnail(full, thumbnail, &player, &panel, nullptr));
    // Success means only that the capture has begun; the file appears once a frame has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(thumbnail); }, mediatest::kWaitLimitMs));
    QImageReader reader(thumbnail);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    // Follows from the frame of 64 x 48: the width becomes 60 and the height 48 * 60 / 64 = 45.
    EXPECT_EQ(image.size(), QSize(60, 45));
    ExpectBlueLeftRedRight(image);
    StopMediaPlayer(&player);
  }
}

TEST_F(VideoTest, MakeThumbnailOfAVideoNeedsAPlayer) {
  const QString full = Store("blue_red.wmv", "000\\v.wmv");
  REQUIRE_VIDEO(full, "blue_red.wmv");
  kv::MediaPlayer player;
  QWidget panel;
  panel.resize(64, 48);
  // Asked for under the video's own extension, written as ".jpg".
  const QString asked = Image("000/SIv.wmv");
  EXPECT_FALSE(MakeThumbnail(asked, full, nullptr, &panel, nullptr));
  // Unlike the capture above, the file is expected as soon as this returns, so there is no wait
  // before the next check.
  EXPECT_TRUE(MakeThumbnail(asked, full, &player, &panel, nullptr));
  EXPECT_TRUE(QFileInfo::exists(Image("000/SIv.jpg")));
  EXPECT_FALSE(QFileInfo::exists(asked));
  StopMediaPlayer(&player);
}

TEST_F(VideoTest, AVideoSlotPlaysAndClearingClosesThePlayer) {
  const QString full = Store("blue_red.avi", "000\\clip.avi");
  REQUIRE_VIDEO(full, "blue_red.avi");
  SlotWindow w;
  ASSERT_TRUE(ShowMediaInSlot(2, "000\\clip.avi", w.pictures, w.placeholders, w.players, w.panels));
  EXPECT_TRUE(w.placeholders[2]->isHidden());
  EXPECT_EQ(w.players[2]->Mode(), kv::MediaMode::Playing);
  EXPECT_EQ(w.players[2]->GetDisplay(), w.panels[2]);
  // Playing a video in a slot also leads to its thumbnail, which is written later, when a frame
  // has come.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ProjectThumbnailPath("000\\clip.avi")); }, mediatest::kWaitLimitMs));

  // A video that cannot be played leaves the slot empty and the player closed.
  Touch(Image("000/bad.wmv"), "not a video");
  // Slot 0 fails while slot 2 is still playing; each slot has its own player.
  w.placeholders[0]->setVisible(false);
  EXPECT_FALSE(ShowMediaInSlot(0, "000\\bad.wmv", w.pictures, w.placeholders, w.players, w.panels));
  EXPECT_FALSE(w.placeholders[0]->isHidden());
  EXPECT_EQ(w.players[0]->Mode(), kv::MediaMode::NotReady);

  // Clearing has to close the player as well as show the placeholder, or the video would go on
  // behind an empty slot.
  ASSERT_TRUE(ClearMediaSlot(2, w.pictures, w.placeholders, w.players));
  EXPECT_FALSE(w.placeholders[2]->isHidden());
  EXPECT_EQ(w.players[2]->Mode(), kv::MediaMode::NotReady);
  EXPECT_TRUE(w.players[2]->GetFileName().isEmpty());
  EXPECT_EQ(w.players[2]->GetDisplay(), nullptr);
}

}  // namespace
