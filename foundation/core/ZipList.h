#pragma once

// The postcode list: seven-digit Japanese postal codes and their prefecture,
// city and town, read from the file "zip.csv" beside the program when a
// project is opened. The address buttons of the company and delivery
// windows fill their address from it.
//
// "zip.csv" is text with one entry a line: code, prefecture, city, town,
// separated by ',' without quoting. A file with a byte-order mark (UTF-8,
// UTF-16) is read in that encoding, any other as CP932. Lines end in CR LF,
// LF or CR. A line is cut at every ','; the pieces before the last ',' are
// kept as they stand, the piece after it is trimmed and counts only when
// something remains. Lines that give exactly four pieces are entries; all
// others (more or fewer pieces, an empty town, empty lines) are passed over.
// A later entry with the same code replaces the earlier one.

#include <QString>
#include <map>

struct ZipAddress {
  QString code;
  QString prefecture;
  QString city;
  QString town;
};

class ZipListDef {
 public:
  ZipListDef() = default;
  virtual ~ZipListDef();

  // Entries by code (ordered by UTF-16 code units).
  const std::map<QString, ZipAddress>& Items() const { return items_; }
  void Replace(std::map<QString, ZipAddress> items) { items_ = std::move(items); }

 private:
  std::map<QString, ZipAddress> items_;
};

// Refills the list from "zip.csv" in the program's folder. False, with the
// list as it was, when the file cannot be read.
bool LoadZipList(ZipListDef& list);

// The prefecture, city and town of the code. A town that contains
// "以下に掲載がない場合" (the list's "other addresses" entry) is given as the
// empty text. False, with all three outputs empty, when the code is not
// listed.
bool FindZipAddress(const ZipListDef& list, const QString& code, QString& prefecture, QString& city,
                    QString& town);

namespace kv {

// LoadZipList from a given file.
bool LoadZipListFile(ZipListDef& list, const QString& path);

// The list's entries from the bytes of a file (see above for the format).
std::map<QString, ZipAddress> ParseZipList(const QByteArray& bytes);

// The program's one postcode list.
ZipListDef& TheZipList();

}  // namespace kv
