#pragma once

// Barcodes read back as a user's scanner would: zbarimg (Debian package
// zbar-tools), Codabar and Code 93 switched on. One run of the decoder reads
// many pictures, each on its own: starting it costs more than most reads.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace kvtest {

inline bool HaveBarcodeDecoder() { return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(); }

// What the decoder reads in each picture file: "TYPE:data" per symbol (as
// the decoder names the type), by file.
inline std::vector<QStringList> DecodeBarcodeFiles(const QStringList& files) {
  std::vector<QStringList> read(static_cast<std::size_t>(files.size()));
  if (files.isEmpty()) return read;
  QProcess p;
  // stdout only: in containers the decoder writes D-Bus noise to stderr.
  p.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
          QStringList{QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("--xml"),
                      QStringLiteral("-Scodabar.enable"), QStringLiteral("-Scode93.enable")} +
              files);
  p.waitForFinished(120000);
  const QString xml = QString::fromUtf8(p.readAllStandardOutput());
  // <source href='…'> … <symbol type='…' …><data><![CDATA[…]]></data> …
  static const QRegularExpression piece(
      QStringLiteral("<source href='([^']*)'|<symbol type='([^']*)'[^>]*>\\s*<data><!\\[CDATA\\[(.*?)\\]\\]></data>"),
      QRegularExpression::DotMatchesEverythingOption);
  qsizetype source = -1;
  for (auto it = piece.globalMatch(xml); it.hasNext();) {
    const auto m = it.next();
    if (m.capturedLength(1) > 0)
      source = files.indexOf(m.captured(1));
    else if (source >= 0)
      read[static_cast<std::size_t>(source)] << m.captured(2) + QLatin1Char(':') + m.captured(3);
  }
  return read;
}

// The same for pictures in memory, each written to a file of its own
// (uncompressed, as it is).
inline std::vector<QStringList> DecodeBarcodes(const std::vector<QImage>& images) {
  QTemporaryDir dir;
  QStringList files;
  for (const QImage& image : images) {
    files << dir.filePath(QStringLiteral("picture%1.ppm").arg(files.size()));
    if (!image.save(files.back())) return std::vector<QStringList>(images.size());
  }
  return DecodeBarcodeFiles(files);
}

}  // namespace kvtest
