/*
 * Exercises the plain functions beneath the controls: colour and font conversion, tags, tick
 * counts, input method modes and picture loading. Table rows pair an input with its expected
 * result, and the failing row is named in the message where a loop covers several. The picture
 * tests run on a fixture that writes its own small image files into a temporary folder, so each
 * test first creates the files it then loads. The tick test swaps the time source for one block
 * only.
 */
#include "AppEnvironment.h"
#include "Component.h"
#include "Graphics.h"
#include "ImeMode.h"
#include "Picture.h"
#include "TickCount.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

TEST(Colour, ConvertsOnlyWhenPainting) {
  struct Case {
    TColor value;
    QColor expected;
  };
  const Case cases[] = {
      {0x0000FF, QColor(255, 0, 0)},      // low byte is red
      {0xFF0000, QColor(0, 0, 255)},      // high byte is blue
      {0x00FF00, QColor(0, 255, 0)},
      {0x123456, QColor(0x56, 0x34, 0x12)},
      {clMoneyGreen, QColor(192, 220, 192)},
      {clBtnFace, QColor(240, 240, 240)},  // system colours from the fixed table
      {clBtnShadow, QColor(160, 160, 160)},
      {clWindow, QColor(255, 255, 255)},
      {clWindowText, QColor(0, 0, 0)},
      {clInfoBk, QColor(255, 255, 225)},
      {clBtnHighlight, QColor(255, 255, 255)},
      {0x08FF0000, QColor(0, 0, 255)},  // a marker in the top byte keeps the colour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value);
    EXPECT_EQ(kv::toQColor(c.value), c.expected);
  }
  // clNone means no colour at all, so it must come out as an invalid QColor and not as some real
  // one.
  EXPECT_FALSE(kv::toQColor(clNone).isValid());
  EXPECT_EQ(kv::fromQColor(QColor(255, 0, 0)), clRed);
  // Red goes into the lowest byte: 0x56 + (0x34 << 8) + (0x12 << 16) = 0x123456, the reverse of
  // the table row above.
  EXPECT_EQ(kv::RGB(0x56, 0x34, 0x12), 0x123456u);
}

TEST(Font, SizesAreLaidOutAt96Dpi) {
  // Pixels are points * 96 / 72, rounded to nearest: 8 pt gives 10.67, so 11, and 10 pt gives
  // 13.33, so 13. The way back must land on the same point size: 11 px gives 8.25, so 8.
  const std::pair<int, int> table[] = {{8, 11}, {9, 12}, {10, 13}, {12, 16}, {14, 19}};
  for (auto [points, pixels] : table) {
    EXPECT_EQ(kv::PointsToPixels(points), pixels) << points << " pt";
    EXPECT_EQ(kv::PixelsToPoints(pixels), points) << pixels << " px";
  }
  kv::VclFont f;
  f.SetSize(9);
  EXPECT_EQ(kv::toQFont(f).pixelSize(), 12);
}

TEST(Font, HouseFacesResolveThroughTheSubstitutionTable) {
  const std::pair<const char*, const char*> table[] = {
      {"ＭＳ ゴシック", kv::kHouseFixedFamily}, {"ＭＳ 明朝", kv::kHouseFixedSerifFamily},
      {"ＭＳ Ｐゴシック", kv::kHouseFontFamily}, {"ＭＳ Ｐ明朝", kv::kHouseSerifFamily},
      {"メイリオ", kv::kHouseFontFamily},       {"Tahoma", kv::kHouseFontFamily},
  };
  for (auto [name, family] : table) {
    kv::VclFont f;
    f.name = QString::fromUtf8(name);
    f.style = fsBold | fsUnderline;
    const QFont q = kv::toQFont(f);
    // QFontInfo reports the face Qt really matched, while QFont::family() would only repeat the
    // requested name. The expected families must therefore be available to the application when
    // this runs.
    EXPECT_EQ(QFontInfo(q).family(), QString::fromUtf8(family)) << name;
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
  }
  // Other names pass as they are.
  kv::VclFont other;
  other.name = QStringLiteral("DejaVu Sans");
  EXPECT_EQ(QFontInfo(kv::toQFont(other)).family(), QStringLiteral("DejaVu Sans"));
}

TEST(Font, ApplyVclFontColoursTheText) {
  QLineEdit edit;
  kv::VclFont f;
  f.color = clRed;
  f.height = 16;
  kv::ApplyVclFont(&edit, f);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(edit.font().pixelSize(), 16);
}

TEST(Tag, EveryObjectCarriesAnIntegerTag) {
  // An object that was never given a tag reads as 0, the same answer as for a null pointer.
  QLineEdit plain;
  EXPECT_EQ(kv::GetTag(&plain), 0);
  kv::SetTag(&plain, 7);
  EXPECT_EQ(kv::GetTag(&plain), 7);
  kv::SetTag(&plain, -3);
  EXPECT_EQ(kv::GetTag(&plain), -3);
  EXPECT_EQ(kv::GetTag(nullptr), 0);
}

TEST(TickCount, LongPressIsStrictlyLongerThanTheLimitAcrossAWrap) {
  struct Case {
    std::uint32_t start, now, limit;
    bool fires;
  };
  // 0xFFFFFC00 lies 1024 ticks before the wrap, so a now of 1000 is 1024 + 1000 = 2024 ticks later
  // although the number itself is smaller.
  const Case cases[] = {
      {1000, 3000, 2000, false},        // exactly the limit is not enough
      {1000, 3001, 2000, true},
      {0xFFFFFC00u, 1000, 2000, true},  // 2024 ms across the wrap
      {0xFFFFFC00u, 900, 2000, false},  // 1924 ms across the wrap
  };
  for (const auto& c : cases) EXPECT_EQ(kv::LongPressElapsed(c.start, c.now, c.limit), c.fires) << c.start << "->" << c.now;
}

TEST(TickCount, AnInstalledSourceDrivesTimeAndIsRemovedAfterwards) {
  std::uint32_t now = 0xFFFFFFF0u;
  {
    // The lambda holds now by reference, so moving the variable moves the clock. The inner block
    // bounds how long the source stays installed.
    kv::ScopedTickSource fake([&] { return now; });
    EXPECT_EQ(kv::GetTickCount32(), 0xFFFFFFF0u);
    now += 0x20;
    EXPECT_EQ(kv::GetTickCount32(), 0x10u);
  }
  const std::uint32_t a = kv::GetTickCount32();
  const std::uint32_t b = kv::GetTickCount32();
  EXPECT_LT(kv::TicksBetween(a, b), 1000u);  // the clock again, not the fake
}

TEST(ImeMode, OnlyAlphanumericAndClosedModesSwitchTheInputMethodOff) {
  const std::pair<TImeMode, bool> table[] = {
      {imDisable, false}, {imClose, false}, {imAlpha, false}, {imSAlpha, false}, {imOpen, true},
      {imDontCare, true}, {imHira, true},   {imKata, true},   {imSKata, true},
  };
  for (auto [mode, enabled] : table) {
    // A fresh edit for each mode keeps the attribute left by the previous row from hiding a mode
    // that sets nothing.
    QLineEdit edit;
    kv::ApplyImeMode(&edit, mode);
    EXPECT_EQ(edit.testAttribute(Qt::WA_InputMethodEnabled), enabled) << mode;
    EXPECT_EQ(kv::GetImeMode(&edit), mode);
  }
  QLineEdit untouched;
  EXPECT_EQ(kv::GetImeMode(&untouched), imDontCare);
}

// Each test gets its own fixture object and with it an empty folder, which QTemporaryDir removes
// at the end. File names can repeat between tests without clashing.
class PictureFiles : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  // The format is given apart from the name, so a file's content can disagree with its extension.
  QString Write(const QString& name, const char* format, QSize size = QSize(5, 3)) const {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    EXPECT_TRUE(img.save(Path(name), format));
    return Path(name);
  }
  QString WriteBytes(const QString& name, const QByteArray& bytes) const {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return Path(name);
  }
  QTemporaryDir dir;
};

TEST_F(PictureFiles, LoadsByExtension) {
  const std::pair<QString, kv::GraphicKind> table[] = {
      {Write("a.bmp", "BMP"), kv::GraphicKind::Bitmap},
      {Write("b.JPG", "JPEG"), kv::GraphicKind::Jpeg},
      {Write("c.jpeg", "JPEG"), kv::GraphicKind::Jpeg},
      {Write("d.png", "PNG"), kv::GraphicKind::Png},
      {Write("写真 e.png", "PNG"), kv::GraphicKind::Png},
  };
  for (const auto& [path, kind] : table) {
    kv::Picture p;
    EXPECT_TRUE(p.LoadFromFile(path)) << path.toStdString();
    EXPECT_EQ(p.Kind(), kind) << path.toStdString();
    EXPECT_EQ(QSize(p.Width(), p.Height()), QSize(5, 3));
  }
}

TEST_F(PictureFiles, AFailedLoadKeepsThePictureItHad) {
  const QString good = Write("good.png", "PNG");
  QDir(dir.path()).mkdir("folder.png");
  const QString cases[] = {
      Path("missing.png"),
      Path("folder.png"),
      WriteBytes("broken.png", "not a picture"),
      WriteBytes("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0garbage", 12)),
      WriteBytes("vector.emf", QByteArray(64, '\0')),
      WriteBytes("notes.txt", "text"),
      Write("png-named.bmp", "PNG"),  // the extension decides the reader
      QString(),
  };
  for (const QString& bad : cases) {
    kv::Picture p;
    ASSERT_TRUE(p.LoadFromFile(good));
    bool changed = false;
    // Attached only after the good picture is in, so the flag can be set by nothing but the
    // failing load.
    p.OnChange = [&] { changed = true; };
    QString why;
    EXPECT_FALSE(p.LoadFromFile(bad, &why)) << bad.toStdString();
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(p.Kind(), kv::GraphicKind::Png);
    EXPECT_EQ(p.Width(), 5);
    EXPECT_FALSE(changed);
  }
}

}  // namespace
