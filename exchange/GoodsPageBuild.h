#pragma once

// The pieces of a goods web page: the item values that go into a template,
// the placeholder filling, the reading of a template file in its charset,
// the bytes of a page file and the list of templates in a folder.
//
// A template is an HTML file of the user's in which placeholders of the form
// "%%name%%" stand for the item's values. Values are HTML-escaped before they
// go in, so that a goods name such as "a<b & c" shows as written and cannot
// add markup to the page; the line breaks of the description become "<BR>".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

#include "UnsetMarkers.h"

namespace kv {

// The values of one stock item that a page shows. Numbers are unset
// (kUnsetDouble) when the item has none; the picture names are the stored
// names of the item's three picture slots.
struct GoodsPageItem {
  QString goodsId;       // 商品ID
  QString goodsTurn;     // 品番
  QString goodsName;     // 商品名
  QString storagePlace;  // 保管場所
  QString person;        // 担当者
  QString description;   // 商品説明 (line breaks CR LF)
  QString url;           // URL
  QString remarks;       // 備考
  QString extra1;        // 追加１
  QString extra2;        // 追加２
  double stockCount = kUnsetDouble;    // 在庫数
  double purchase = kUnsetDouble;      // 仕入
  double purchaseTax = kUnsetDouble;   // 仕入税
  double expense1 = kUnsetDouble;      // 経費１
  double expense2 = kUnsetDouble;      // 経費２
  double unitCost = kUnsetDouble;      // 原価
  double plannedPrice = kUnsetDouble;  // 予定価格
  QString purchaseDate;       // 仕入日, "yyyy/mm/dd" as stored
  QString firstPurchaseDate;  // 初回仕入日
  std::array<QString, 3> pictures;  // 写真１ to 写真３, stored names
};

// The page text of a template after the filling.
struct FilledGoodsPage {
  QString text;
  // Per picture slot: whether its placeholder occurred (and so the picture
  // belongs beside the page).
  std::array<bool, 3> pictureUsed{};
};

// A number as the page shows it: two decimals cut, trailing zeros stripped,
// thousands separators; unset gives "".
QString GoodsPageNumberText(double value);

// 原価 × 在庫数 as the page shows it, an unset factor counting as 0; so an
// item without either shows "0".
QString GoodsPageStockAmountText(double unitCost, double stockCount);

// The last element of a stored picture name (after the last '\' or '/').
QString GoodsPagePictureFileName(const QString& storedName);

// Replaces the placeholders of the template text, one after the other in a
// fixed order, each on the whole text left by the ones before (a value that
// holds a later placeholder gets it replaced as well).
FilledGoodsPage FillGoodsPage(const QString& templateText, const GoodsPageItem& item);

// The charset of a page: the one of its template.
enum class GoodsPageCharset {
  Cp932,  // the page file is CP932 (characters it cannot hold become '?')
  Utf8,   // the template was UTF-8 without a byte-order mark; so is the page
};

// The text of a template file. A byte-order mark selects UTF-8 or UTF-16
// (LE or BE); a file without one is UTF-8 when it is valid UTF-8 and holds a
// non-ASCII byte, CP932 otherwise. Undecodable bytes become U+FFFD. The text
// is the file's lines, each ended by CR LF (an empty file gives "").
// False when the file cannot be read.
bool ReadGoodsPageTemplate(const QString& path, QString& text, GoodsPageCharset& charset);

// The bytes of a page file: every line ended by CR LF (a lone CR or LF in the
// text counts as a line break), no byte-order mark, in the charset. In CP932
// a character it cannot hold is written as an HTML character reference
// ("&#x20BB7;"), so nothing is lost.
QByteArray GoodsPageBytes(const QString& text, GoodsPageCharset charset);

// The template names of a folder: its files (not folders, not hidden ones)
// whose extension, from the last '.', is ".htm" or ".html" in any letter
// case, in name order. A missing folder gives an empty list.
QStringList ListGoodsPageTemplates(const QString& folder);

}  // namespace kv
