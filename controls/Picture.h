#pragma once

// Picture: a graphic of a known kind (bitmap, JPEG, PNG or vector) and its
// image. A file is read by its extension, as the windows expect: ".bmp"
// (and ".dib") as a bitmap, ".jpg", ".jpeg", ".jpe" and ".jfif" as JPEG,
// ".png" as PNG. Vector pictures (".emf", ".wmf") have no reader here and
// fail to load. A failed load leaves the picture as it was.

#include <QImage>
#include <QString>
#include <functional>

namespace kv {

enum class GraphicKind { None, Bitmap, Jpeg, Png, Vector };

class Picture {
 public:
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  GraphicKind Kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == GraphicKind::None || image_.isNull(); }
  const QImage& Image() const { return image_; }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }

  // The kind a file name stands for by its extension (None when unknown).
  static GraphicKind KindOfFile(const QString& path);

  // Reads a picture file. False (picture unchanged) when the file is
  // missing, not a regular file, of an unknown or unreadable kind, or
  // corrupt; `error` then gets the reader's reason when given.
  bool LoadFromFile(const QString& path, QString* error = nullptr);

  // Takes an image as a graphic of the given kind (Bitmap for images made
  // in the program). A null image empties the picture.
  void SetImage(const QImage& image, GraphicKind kind = GraphicKind::Bitmap);
  // Copies another picture's kind and image.
  void Assign(const Picture& other);
  void Clear();

  // Called after every change of the picture.
  std::function<void()> OnChange;

 private:
  void Changed();

  GraphicKind kind_ = GraphicKind::None;
  QImage image_;
};

}  // namespace kv
