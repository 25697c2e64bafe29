/*
 * Turns a template file and the values of one stock item into the bytes of a web page.
 * ReadGoodsPageTemplate decodes the file and picks the charset of the page, FillGoodsPage puts the
 * values in place of the placeholders and notes which pictures the page uses, and GoodsPageBytes
 * encodes the result in that charset. Reading and encoding share the same line splitting and
 * joining, so line ends are uniform on both sides of the filling. The functions keep no state
 * between calls; the charset has to be carried from reading to encoding by the caller.
 */
#include "GoodsPageBuild.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <string>

#include "AnsiCodec.h"
#include "FolderFiles.h"
#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "TextEncodingChoice.h"

namespace kv {

namespace {

// The text split into lines at CR LF, lone CR and lone LF; a break at the
// very end ends the last line and starts none.
QStringList SplitLines(const QString& text) {
  // For example "a\r\n\nb" gives "a", "" and "b": the CR LF ends the first line, the lone LF ends
  // an empty one, and the rest is added after the loop.
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    // Steps over the LF of a pair; otherwise it would count as a second break and add an empty
    // line.
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

// The last line gets its CR LF too, so text without a final line break gains one. Splitting and
// joining the result again changes nothing.
QString JoinLinesCrLf(const QStringList& lines) {
  QString out;
  for (const QString& line : lines) {
    out += line;
    out += QStringLiteral("\r\n");
  }
  return out;
}

QString DescriptionHtml(const QString& description) {
  QString text = description;
  // With the CRs gone first, a CR LF becomes a single <BR>; a CR without an LF produces none.
  text.remove(u'\r');
  text.replace(u'\n', QStringLiteral("<BR>"));
  return text;
}

QString Decode(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
  // The whole file is decoded in one call, so no state is kept for a following piece, and a
  // sequence cut off at the end counts as an error at once.
  QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
  return decoder.decode(bytes);
}

}  // namespace

QString GoodsPageNumberText(double value) {
  // Has to come before the formatting, or the marker value itself would be printed as a number.
  if (IsUnsetDouble(value)) return QString();
  const NumberText plain = FormatNumber(value, 2, 1, true);
  return AddThousandsSeparators(plain.view()).toQString();
}

QString GoodsPageStockAmountText(double unitCost, double stockCount) {
  // The markers are replaced before multiplying, since a marker is an ordinary double to the
  // arithmetic and would distort the product.
  const double cost = IsUnsetDouble(unitCost) ? 0.0 : unitCost;
  const double count = IsUnsetDouble(stockCount) ? 0.0 : stockCount;
  return GoodsPageNumberText(MoneyProduct(cost, count));
}

QString GoodsPagePictureFileName(const QString& storedName) {
  // A separator that does not occur gives -1, so a bare name has cut = -1 and is kept from
  // position 0. In "C:\img/a.jpg" the positions are 2 and 6; the larger one wins and "a.jpg"
  // remains.
  const qsizetype cut = std::max(storedName.lastIndexOf(u'\\'), storedName.lastIndexOf(u'/'));
  return storedName.mid(cut + 1);
}

FilledGoodsPage FillGoodsPage(const QString& templateText, const GoodsPageItem& item) {
  // Values go in as the user wrote them: item fields may hold HTML snippets
  // meant for the page, and the template is the user's own page.
  const auto esc = [](const QString& text) { return text; };
  // The order of this table is the order of replacement and so affects the result: a URL value
  // containing %%備考%% has it filled, while a remark containing %%URL%% keeps it as text, because
  // that entry is already done.
  const struct {
    const char16_t* placeholder;
    QString value;
  } values[] = {
      {u"%%商品ＩＤ%%", esc(item.goodsId)},
      {u"%%品番%%", esc(item.goodsTurn)},
      {u"%%商品名%%", esc(item.goodsName)},
      {u"%%保管場所%%", esc(item.storagePlace)},
      {u"%%担当者%%", esc(item.person)},
      {u"%%商品説明%%", DescriptionHtml(item.description)},
      {u"%%URL%%", esc(item.url)},
      {u"%%備考%%", esc(item.remarks)},
      {u"%%追加１%%", esc(item.extra1)},
      {u"%%追加２%%", esc(item.extra2)},
      {u"%%在庫数%%", GoodsPageNumberText(item.stockCount)},
      {u"%%仕入%%", GoodsPageNumberText(item.purchase)},
      {u"%%仕入税%%", GoodsPageNumberText(item.purchaseTax)},
      {u"%%経費１%%", GoodsPageNumberText(item.expense1)},
      {u"%%経費２%%", GoodsPageNumberText(item.expense2)},
      {u"%%原価%%", GoodsPageNumberText(item.unitCost)},
      {u"%%在庫金額%%", GoodsPageStockAmountText(item.unitCost, item.stockCount)},
      {u"%%予定価格%%", GoodsPageNumberText(item.plannedPrice)},
      {u"%%仕入日%%", esc(item.purchaseDate)},
      {u"%%初回仕入日%%", esc(item.firstPurchaseDate)},
  };
  FilledGoodsPage page;
  page.text = templateText;
  for (const auto& v : values) page.text.replace(QString::fromUtf16(v.placeholder), v.value);

  const char16_t* const pictures[] = {u"%%写真１%%", u"%%写真２%%", u"%%写真３%%"};
  for (std::size_t i = 0; i < 3; ++i) {
    const QString placeholder = QString::fromUtf16(pictures[i]);
    // Tested before the replacement, which removes the placeholder. As the values are already in,
    // a picture placeholder brought in by one of them counts as well. The flag is set even when
    // the slot has no name, so it does not prove that there is a picture.
    if (!page.text.contains(placeholder)) continue;
    page.pictureUsed[i] = true;
    page.text.replace(placeholder, esc(GoodsPagePictureFileName(item.pictures[i])));
  }
  return page;
}

bool ReadGoodsPageTemplate(const QString& path, QString& text, GoodsPageCharset& charset) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll returns what it got before a failure, so without this check a cut-off template would
  // pass as complete. text and charset are still untouched here.
  if (file.error() != QFileDevice::NoError) return false;

  // The one rule of texts from outside; a page keeps UTF-8 only when its
  // template had no mark.
  const TextEncodingChoice choice = ChooseTextEncoding(bytes);
  const QByteArrayView view = QByteArrayView(bytes).sliced(choice.markBytes);
  QString decoded;
  // Stays in force for the UTF-16 templates too: their pages are written in CP932.
  charset = GoodsPageCharset::Cp932;
  switch (choice.encoding) {
    case TextEncoding::Utf8:
      decoded = Decode(QStringDecoder::Utf8, view);
      if (choice.markBytes == 0) charset = GoodsPageCharset::Utf8;
      break;
    case TextEncoding::Utf16LE:
      decoded = Decode(QStringDecoder::Utf16LE, view);
      break;
    case TextEncoding::Utf16BE:
      decoded = Decode(QStringDecoder::Utf16BE, view);
      break;
    case TextEncoding::Cp932:
      decoded = AnsiToWide(std::string_view(view.data(), static_cast<std::size_t>(view.size())));
      break;
  }
  text = JoinLinesCrLf(SplitLines(decoded));
  return true;
}

QByteArray GoodsPageBytes(const QString& text, GoodsPageCharset charset) {
  // Normalised again because the filled-in values can bring line breaks of their own.
  const QString page = JoinLinesCrLf(SplitLines(text));
  if (charset == GoodsPageCharset::Utf8) return page.toUtf8();
  std::size_t lost = 0;
  std::string ansi = WideToAnsi(page, &lost);
  // The page is first converted in one go; the slower pass by character runs just when something
  // was lost, and starts from an empty result.
  if (lost > 0) {
    // A character CP932 cannot hold goes in as a character reference, which
    // the browser shows as the character itself.
    ansi.clear();
    for (qsizetype i = 0; i < page.size();) {
      // A surrogate pair is taken as one piece, since its halves mean nothing alone. U+1F600 is
      // two QChars, so n is 2 and the output is "&#x1F600;".
      const qsizetype n = page.at(i).isHighSurrogate() && i + 1 < page.size() && page.at(i + 1).isLowSurrogate() ? 2 : 1;
      const QString piece = page.mid(i, n);
      std::size_t missing = 0;
      const std::string bytes = WideToAnsi(piece, &missing);
      if (missing == 0)
        ansi += bytes;
      else
        ansi += "&#x" + QString::number(piece.toUcs4().value(0), 16).toUpper().toStdString() + ';';
      i += n;
    }
  }
  return QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size()));
}

QStringList ListGoodsPageTemplates(const QString& folder) {
  QStringList names;
  if (folder.isEmpty()) return names;
  FolderFileList list;
  if (ListFolderFiles(list, folder + QStringLiteral("/*.*")) != 0) return names;
  for (int i = 0; i < list.GetCount(); ++i) {
    const FolderFileEntry* entry = list.GetItem(i);
    if (entry->attributes & kFolderFileDirectory) continue;
    // fromStdString reads the bytes as UTF-8, so the entry names must be in that encoding.
    const QString name = QString::fromStdString(entry->name);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) continue;
    // The extension keeps its dot and starts at the last one: "page.HTML" is listed,
    // "page.htm.bak" is not.
    const QString ext = name.mid(dot);
    if (ext.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String(".html"), Qt::CaseInsensitive) == 0)
      names << name;
  }
  return names;
}

}  // namespace kv
