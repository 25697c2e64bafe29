#pragma once

// The goods-master import (TGoodsMasterInportForm): rows of the goods
// master (商品マスタ) from a CSV file. Each row replaces (or adds) the goods
// master of its goods ID whole; pictures named in the file are copied into
// the project's picture folder. One transaction (ImportRun.h); it cannot be
// cancelled.

#include <QByteArray>
#include <QString>

#include "ImportRun.h"

namespace kv {

// Reading and writing the pictures a goods-master import copies: they are
// decoded and encoded again in their own format. The window gives the
// implementation (Qt GUI's image reader and writer); the importer only
// names the files.
class ImportPictureCodec {
 public:
  virtual ~ImportPictureCodec() = default;
  // Whether the picture file can be read in the format and has a size
  // (the check pass).
  virtual bool CanRead(const QString& path, const QByteArray& format) = 0;
  // Reads the picture and writes it to `destination` in the same format.
  // False when it cannot be read or written; nothing is then left at
  // `destination`.
  virtual bool Copy(const QString& source, const QString& destination, const QByteArray& format) = 0;
};

// The format name ("BMP", "JPEG", "PNG") of a picture extension the import
// takes, or an empty one.
QByteArray GoodsMasterPictureFormat(const QString& ext);

struct GoodsMasterImportOptions {
  // The source file's folder, against which picture cells are resolved.
  QString pictureFolder;
};

// The check pass over the linked columns (商品ID must be linked): nothing
// is written.
void CheckGoodsMasterImport(const ImportRows& rows, const ImportLinks& links,
                            const GoodsMasterImportOptions& options, ImportPictureCodec& pictures,
                            ImportCheck& check);

// Writes every row the check did not refuse. A row whose picture cannot be
// read or copied is left out (its pictures deleted). After anything but
// Done the pictures written are deleted. `progress` is told after each row
// is written; it cannot cancel.
ImportOutcome ImportGoodsMasterRows(const ImportRows& rows, const ImportLinks& links, const ImportCheck& check,
                                    const GoodsMasterImportOptions& options, ImportPictureCodec& pictures,
                                    const ImportProgress& progress);

}  // namespace kv
