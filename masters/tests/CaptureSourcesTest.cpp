#include <gtest/gtest.h>

#include "CaptureSources.h"
#include "PictureCapture.h"

// The picture window learns from the source what became of its picture: a
// page, an empty scan or nothing at all.
TEST(CaptureSources, TellWhatTheCaptureLeft) {
  QImage page(4, 3, QImage::Format_RGB888);
  page.fill(Qt::red);
  const struct {
    const char* name;
    bool called;
    QImage picture;
    kv::SourcePicture::Outcome expected;
  } cases[] = {
      {"page taken", true, page, kv::SourcePicture::Taken},
      {"scan without a page", true, QImage(), kv::SourcePicture::NoPicture},
      {"cancelled or failed", false, QImage(), kv::SourcePicture::Unchanged},
  };
  for (const auto& c : cases) {
    const kv::SourcePicture got = kv::RunCapture(nullptr, [&](kv::CaptureTarget& target) {
      if (c.called) target.TakeCapturedPicture(c.picture);
      return c.called;
    });
    EXPECT_EQ(got.outcome, c.expected) << c.name;
    EXPECT_EQ(got.image.size(), c.picture.size()) << c.name;
  }
}
