#pragma once

// The quick-search history of the main window: the texts searched before in
// each of the three modes (keyword, item number, goods name), newest first,
// and the mode used last. Kept in the section of the project in use below
// "Items" of the settings file, so every project has its own history:
//
//   SRCH_TYPE             integer: the type of the history saved last
//   MACH_00 .. MACH_09    keyword history (type 0)
//   GDTR_00 .. GDTR_09    item-number history (type 1)
//   GDMN_00 .. GDMN_09    goods-name history (type 2)
//
// A history keeps at most ten texts; an empty value marks a free position.
// A type other than 1 or 2 selects the keyword history. While no project is
// in use nothing is read or written. A settings file that cannot be read or
// written raises SettingsError; a failed save leaves the file as it was.

#include <QString>
#include <QStringList>

class SearchString {
 public:
  SearchString();
  virtual ~SearchString();
  SearchString(const SearchString&) = delete;
  SearchString& operator=(const SearchString&) = delete;

  // SRCH_TYPE, 0 when missing.
  int ReadSearchType() const;
  bool WriteSearchType(int type);

  // Refills the history of the type: positions 00 .. 09, each trimmed,
  // empty ones skipped.
  bool LoadHistory(int type);
  // Writes SRCH_TYPE = type and the ten positions of the history (trimmed,
  // empty where the list is shorter); entries past the tenth are dropped.
  bool SaveHistory(int type);

  // Load the history of type 0, 1 or 2 and hand it to `strings`.
  bool GetMatchHistory(QStringList& strings);
  bool GetGoodsTurnHistory(QStringList& strings);
  bool GetGoodsNameHistory(QStringList& strings);

  // Put the trimmed text at the top of the history of type 0, 1 or 2 (an
  // entry equal to it without regard to case is removed first) and save it.
  bool AddMatchHistory(const QString& text);
  bool AddGoodsTurnHistory(const QString& text);
  bool AddGoodsNameHistory(const QString& text);

 private:
  QStringList& History(int type);
  const QString& NameFormat(int type) const;
  bool Add(int type, const QString& text);

  const QString searchTypeName_;
  const QString matchFormat_;
  const QString goodsTurnFormat_;
  const QString goodsNameFormat_;
  QStringList matchHistory_;
  QStringList goodsTurnHistory_;
  QStringList goodsNameHistory_;
};
