/*
 * Checks how a project's pictures get their names, paths, kinds and thumbnails.
 * StoreProjectPicture picks a free name and makes its sub-folder but writes no file, and reports
 * its outcome through the global LastPictureStoreError. The path functions turn such a stored
 * name, relative to the IMAGE folder of CurrentProject.Dir, into full paths, and MakeThumbnail and
 * DeleteAllThumbnails work on those. The fixture classes supply a project folder with helpers that
 * fill it, and the expected names are built from kStamp. PicturePaths has no fixture, so it sets
 * the global project itself and resets it at the end.
 */
#include "GoodsPictures.h"

#include "MediaTestSupport.h"
#include "Picture.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <functional>

using mediatest::kStamp;

namespace {

class PictureStoreTest : public mediatest::ProjectFolderTest {};

TEST_F(PictureStoreTest, ChoosesTheSubFolderAndTheFirstFreeName) {
  // The expected code is 0 for success, 1 when IMAGE cannot be made, 2 when the first sub-folder
  // cannot, 3 when the one after a full sub-folder cannot, and 4 when the counter of one stamp has
  // run out. The last four go with an empty name.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    QString ext;
    QString expected;  // "@" stands for the stamp
    int code;
  };
  const Case cases[] = {
      {"no IMAGE folder", [] {}, ".jpg", "000\\@00.jpg", 0},
      {"IMAGE without sub-folder", [this] { MakeDir(Image("")); }, ".png", "000\\@00.png", 0},
      {"255 entries take one more", [this] { Fill(Image("000"), 255); }, ".jpg", "000\\@00.jpg", 0},
      {"256 entries start the next", [this] { Fill(Image("000"), 256); }, ".jpg", "001\\@00.jpg", 0},
      {"a picture and its thumbnail count as two",
       [this] {
         // 254 files, the picture and its thumbnail make 256 entries, so 000 is full and 001 is
         // started.
         Fill(Image("000"), 254);
         Touch(Image("000/a.jpg"));
         Touch(Image("000/SIa.jpg"));
       },
       ".jpg", "001\\@00.jpg", 0},
      {"a sub-folder counts as an entry",
       [this] {
         // 255 files and one directory make 256 entries, which moves the choice from 003 to 004.
         Fill(Image("003"), 255);
         MakeDir(Image("003/inner"));
       },
       ".jpg", "004\\@00.jpg", 0},
      {"a hidden file does not count",
       [this] {
         Fill(Image("000"), 255);
         Touch(Image("000/.hidden"));
       },
       ".jpg", "000\\@00.jpg", 0},
      {"the highest number is used",
       [this] {
         // The gaps below 012 are not filled: the search goes by the highest number, whatever
         // order the folders were made in.
         MakeDir(Image("000"));
         MakeDir(Image("012"));
         MakeDir(Image("007"));
       },
       ".bmp", "012\\@00.bmp", 0},
      {"stray names are no sub-folders",
       [this] {
         // Only 002 counts here. "abc" is no number however full it is, "0009" and "12" do not
         // have the form of a three-digit folder name, and "5" and "777" are files. Taking 777 as
         // a folder would give a higher number than 002.
         MakeDir(Image("002"));
         Fill(Image("abc"), 300);
         MakeDir(Image("0009"));
         MakeDir(Image("12"));
         Touch(Image("5"));
         Touch(Image("777"));
       },
       ".jpg", "002\\@00.jpg", 0},
      {"a taken name moves the counter on",
       [this] { Touch(Image("000/" + kStamp + "00.jpg")); }, ".jpg", "000\\@01.jpg", 0},
      {"the extension is kept as given", [] {}, ".AVI", "000\\@00.AVI", 0},
      {"all 100 names of the second taken",
       [this] {
         // The suffix has two digits, so one stamp offers 00 to 99. The folder holds only 100
         // entries, well below 256, so it is the counter that fails here and no new folder is
         // started.
         for (int i = 0; i < 100; ++i) Touch(Image("000/" + kStamp + QString::asprintf("%02d.jpg", i)));
       },
       ".jpg", "", 4},
      {"IMAGE is a plain file", [this] { Touch(Root("proj/IMAGE")); }, ".jpg", "", 1},
      {"no sub-folder can be made", [this] { Touch(Image("000")); }, ".jpg", "", 2},
      {"the next sub-folder cannot be made",
       [this] {
         // A full 000 calls for 001, and the plain file of that name stops the folder from being
         // made.
         Fill(Image("000"), 256);
         Touch(Image("001"));
       },
       ".jpg", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty project folder, because entries left by the case before would
    // change the counts and the highest number.
    ASSERT_TRUE(QDir(Root("proj")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(Root("proj")));
    c.prepare();
    // No case expects -1, so a call that forgot to set the code would fail the check.
    LastPictureStoreError = -1;
    const QString expected = QString(c.expected).replace(u'@', kStamp);
    EXPECT_EQ(StoreProjectPicture(c.ext), expected);
    EXPECT_EQ(LastPictureStoreError, c.code);
    if (!expected.isEmpty()) {
      // The folder is there for the caller to write into, the file is no
      const QString full = ProjectImagePath(expected);
      EXPECT_TRUE(QFileInfo(full).dir().exists());
      EXPECT_FALSE(QFileInfo::exists(full));
    }
  }
}

TEST_F(PictureStoreTest, AFullLastThreeDigitFolderGoesOnInFolder1000) {
  // The number after 999 has four digits. Folders have to be compared as numbers, since as text
  // "1000" sorts before "999".
  Fill(Image("999"), 256);
  const QString first = StoreProjectPicture(".jpg");
  EXPECT_EQ(first, "1000\\" + kStamp + "00.jpg");
  // The name is not reserved by choosing it. Only a file under that name makes the next call move
  // from 00 to 01, so the test writes it as a caller would.
  Touch(ProjectImagePath(first));
  EXPECT_EQ(StoreProjectPicture(".jpg"), "1000\\" + kStamp + "01.jpg");
  EXPECT_EQ(LastPictureStoreError, 0);
  Fill(Image("1000"), 256);
  EXPECT_EQ(StoreProjectPicture(".jpg"), "1001\\" + kStamp + "00.jpg");
}

// The code describes the last call only, so a success has to write 0 over an older failure.
TEST_F(PictureStoreTest, ASuccessAfterAFailureClearsTheCode) {
  Touch(Root("proj/IMAGE"));
  EXPECT_EQ(StoreProjectPicture(".jpg"), "");
  EXPECT_EQ(LastPictureStoreError, 1);
  ASSERT_TRUE(QFile::remove(Root("proj/IMAGE")));
  EXPECT_EQ(StoreProjectPicture(".jpg"), "000\\" + kStamp + "00.jpg");
  EXPECT_EQ(LastPictureStoreError, 0);
}

TEST(PicturePaths, StoredNamesThumbnailsAndUnsafeNames) {
  // Nothing is created under this folder; the paths are only compared as text.
  CurrentProject.Dir = "/data/proj";
  struct Case {
    QString stored, image, thumbnail;
  };
  // Both separators are accepted and the result uses slashes. A thumbnail has "SI" before the file
  // name and keeps the extension, except that a video's becomes .jpg: 001\x.avi gives 001/SIx.jpg.
  // Only the last extension counts, so a.b.gif gives SIa.b.gif.
  const Case cases[] = {
      {"000\\a.jpg", "/data/proj/IMAGE/000/a.jpg", "/data/proj/IMAGE/000/SIa.jpg"},
      {"000/a.jpg", "/data/proj/IMAGE/000/a.jpg", "/data/proj/IMAGE/000/SIa.jpg"},
      {"001\\x.png", "/data/proj/IMAGE/001/x.png", "/data/proj/IMAGE/001/SIx.png"},
      {"001\\x.avi", "/data/proj/IMAGE/001/x.avi", "/data/proj/IMAGE/001/SIx.jpg"},
      {"1000\\v.WMV", "/data/proj/IMAGE/1000/v.WMV", "/data/proj/IMAGE/1000/SIv.jpg"},
      {"000\\a.b.gif", "/data/proj/IMAGE/000/a.b.gif", "/data/proj/IMAGE/000/SIa.b.gif"},
      // Names that would lead out of the picture folder name no file.
      {"..\\x.jpg", "", ""},
      {"000/../../x.jpg", "", ""},
      {"000\\..\\..\\x.avi", "", ""},
      {"/x.jpg", "", ""},
      {"\\x.jpg", "", ""},
      {"C:x.jpg", "", ""},
      {"c:\\x.jpg", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    // A refused name gives an empty path, and ThumbnailPathOf has to pass that on as empty instead
    // of making a bare "SI" name of it.
    EXPECT_EQ(ProjectImagePath(c.stored), c.image);
    EXPECT_EQ(ProjectThumbnailPath(c.stored), c.thumbnail);
    // Both ways to a thumbnail spell it alike.
    EXPECT_EQ(ThumbnailPathOf(ProjectImagePath(c.stored)), c.thumbnail);
  }
  EXPECT_EQ(ThumbnailPathOf("/a/b/c.AVI"), "/a/b/SIc.jpg");
  // Resetting the record keeps the made-up folder from reaching later tests. Without a project the
  // result is empty, not a path that starts at "/IMAGE".
  ProjectRecordInit(CurrentProject);
  EXPECT_EQ(ProjectImagePath("000\\a.jpg"), "") << "no project in use";
}

TEST(MediaKinds, ByExtension) {
  // Kind 1 is a picture, 2 a video and 0 neither. Blanks around the extension and its case do not
  // matter, but the leading dot does: "jpg" gives 0.
  const struct {
    const char* ext;
    int kind, format;
  } cases[] = {
      {" .jpg ", 1, 3}, {".JPEG", 1, 3}, {".Png", 1, 4}, {".bmp", 1, 2}, {".WmV", 2, 0},
      {".avi", 2, 0},   {".gif", 0, 0},  {"jpg", 0, 0},  {"", 0, 0},     {".jpe", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(MediaKindOfExt(c.ext), c.kind);
    EXPECT_EQ(PictureFormatOfExt(c.ext), c.format);
  }
  EXPECT_EQ(PictureExtensions(), QStringList({".BMP", ".JPG", ".JPEG", ".PNG"}));
  EXPECT_EQ(VideoExtensions(), QStringList({".AVI", ".WMV"}));
}

TEST(MediaKinds, FormatCodesAndExtensions) {
  // Format 1 has no extension although PictureFormatOfGraphic can return it, for a vector graphic.
  // On false the caller's string must stay as it was, which "keep" shows.
  const struct {
    int format;
    bool ok;
    const char* ext;
  } cases[] = {{4, true, ".png"}, {3, true, ".jpg"}, {2, true, ".bmp"}, {1, false, "keep"}, {0, false, "keep"}};
  for (const auto& c : cases) {
    QString ext = "keep";
    EXPECT_EQ(PictureFormatExt(c.format, ext), c.ok) << c.format;
    EXPECT_EQ(ext, c.ext) << c.format;
  }

  const QImage image(4, 4, QImage::Format_RGB32);
  const struct {
    kv::GraphicKind kind;
    int format;
  } graphics[] = {{kv::GraphicKind::Bitmap, 2},
                  {kv::GraphicKind::Jpeg, 3},
                  {kv::GraphicKind::Png, 4},
                  {kv::GraphicKind::Vector, 1}};
  kv::Picture picture;
  EXPECT_EQ(PictureFormatOfGraphic(picture), 0);
  for (const auto& g : graphics) {
    // The same pixels are set each time, so the format can only follow from the kind given with
    // them.
    picture.SetImage(image, g.kind);
    EXPECT_EQ(PictureFormatOfGraphic(picture), g.format);
  }
}

class ThumbnailTest : public mediatest::ProjectFolderTest {};

TEST_F(ThumbnailTest, SizeKeepsTheAspectWithinSixtyAndAtLeastOnePixel) {
  // The longer side becomes 60 and the other follows, cut to a whole number: 59 x 1000 gives 59 *
  // 60 / 1000 = 3.54, so 3. For 1 x 1000 that would be 0, which is raised to 1. Small pictures are
  // enlarged, as 20 x 10 to 60 x 30.
  const struct {
    QSize picture, thumbnail;
  } cases[] = {
      {{100, 30}, {60, 18}}, {{40, 100}, {24, 60}}, {{59, 1000}, {3, 60}}, {{1, 1000}, {1, 60}},
      {{1000, 1}, {60, 1}},  {{60, 60}, {60, 60}},  {{20, 10}, {60, 30}},
  };
  for (const auto& c : cases) {
    // Each size gets its own file name, because MakeThumbnail keeps a thumbnail that exists and
    // would hand back the one of an earlier case.
    const QString name = QStringLiteral("000/p%1x%2.png").arg(c.picture.width()).arg(c.picture.height());
    SCOPED_TRACE(name.toStdString());
    WriteImage(Image(name), c.picture, "png");
    const QString thumbnail = ThumbnailPathOf(Image(name));
    ASSERT_TRUE(MakeThumbnail(thumbnail, Image(name), nullptr, nullptr, nullptr));
    EXPECT_EQ(QImage(thumbnail).size(), c.thumbnail);
  }
}

TEST_F(ThumbnailTest, WrittenInTheFormatOfTheSource) {
  const struct {
    const char* name;
    const char* format;
  } cases[] = {{"000/b.bmp", "bmp"}, {"000/j.jpg", "jpeg"}, {"000/k.JPEG", "jpeg"}, {"000/p.png", "png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteImage(Image(c.name), {120, 80}, c.format, Qt::red);
    const QString thumbnail = ThumbnailPathOf(Image(c.name));
    ASSERT_TRUE(MakeThumbnail(thumbnail, Image(c.name), nullptr, nullptr, nullptr));
    QImageReader reader(thumbnail);
    EXPECT_EQ(reader.format(), c.format);
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(60, 40));
    // The limit is below 255 because JPEG does not keep colours exactly.
    EXPECT_GT(qRed(image.pixel(30, 20)), 200);
  }
}

TEST_F(ThumbnailTest, AnExistingThumbnailIsKeptWithoutTheSource) {
  WriteImage(Image("000/a.png"), {100, 100}, "png");
  const QString thumbnail = ThumbnailPathOf(Image("000/a.png"));
  ASSERT_TRUE(MakeThumbnail(thumbnail, Image("000/a.png"), nullptr, nullptr, nullptr));
  // With the source gone, success can only come from the thumbnail on disk. It also means that
  // whoever changes a picture has to delete its thumbnail to get a new one.
  ASSERT_TRUE(QFile::remove(Image("000/a.png")));
  EXPECT_TRUE(MakeThumbnail(thumbnail, Image("000/a.png"), nullptr, nullptr, nullptr));
  EXPECT_TRUE(QFileInfo::exists(thumbnail));
}

TEST_F(ThumbnailTest, FailuresLeaveNoFile) {
  Touch(Image("000/corrupt.jpg"), "not a picture at all");
  Touch(Image("000/other.gif"), "GIF89a");
  WriteImage(Image("000/real.png"), {10, 10}, "png");
  Touch(Image("000/clip.avi"), "RIFF");
  // Taken after the sources are written, so the comparison at the end shows leftover thumbnails,
  // lost sources and a newly made folder 555 alike.
  const QStringList before = Tree();
  const struct {
    const char* what;
    QString source;
  } cases[] = {
      {"corrupt picture", Image("000/corrupt.jpg")},
      {"missing picture", Image("000/missing.png")},
      {"not a picture kind", Image("000/other.gif")},
      {"video without a player", Image("000/clip.avi")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(MakeThumbnail(ThumbnailPathOf(c.source), c.source, nullptr, nullptr, nullptr));
  }
  // A thumbnail that cannot be written: its folder is missing.
  EXPECT_FALSE(MakeThumbnail(Image("555/SIreal.png"), Image("000/real.png"), nullptr, nullptr, nullptr));
  EXPECT_EQ(Tree(), before);
}

TEST_F(ThumbnailTest, PurgeRemovesOnlyThumbnailsOfNumberedSubFolders) {
  // A file is purged only if its name starts with "SI" in capitals and it lies in a numbered
  // folder below IMAGE. So Si.jpg, xSI.jpg, SItop.jpg and abc/SId.jpg stay, and so does the
  // directory SIfolder.
  for (const char* name : {"000/a.jpg", "000/SIa.jpg", "000/SIv.jpg", "000/Si.jpg", "000/xSI.jpg",
                           "007/SIb.png", "1000/c.bmp", "1000/SIc.bmp", "abc/SId.jpg", "SItop.jpg"})
    Touch(Image(name));
  MakeDir(Image("000/SIfolder"));
  DeleteAllThumbnails();
  QStringList left;
  // Cutting each entry at its first space leaves the path alone for the comparison.
  for (const QString& entry : Tree()) left << entry.section(u' ', 0, 0);
  EXPECT_EQ(left, QStringList({"proj/", "proj/IMAGE/", "proj/IMAGE/000/", "proj/IMAGE/000/SIfolder/",
                               "proj/IMAGE/000/Si.jpg", "proj/IMAGE/000/a.jpg", "proj/IMAGE/000/xSI.jpg",
                               "proj/IMAGE/007/", "proj/IMAGE/1000/", "proj/IMAGE/1000/c.bmp",
                               "proj/IMAGE/SItop.jpg", "proj/IMAGE/abc/", "proj/IMAGE/abc/SId.jpg"}));
}

}  // namespace
