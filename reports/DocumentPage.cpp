/*
 * Holds the table of page elements and derives from it the starting captions, the stored layout of
 * each document kind and the stamp and logo images. A DocumentLayout begins with the table's
 * captions, LoadDocumentLayout lays the stored values over it, BuildDocumentPictures turns its
 * paths into images, and SaveDocumentLayout writes it back. BuildDocumentPictures also clears
 * unreadable paths in the layout, so a save after it stores the cleaned state. Element names are
 * used for lookups and as settings names, so renaming an element cuts it off from its stored
 * value.
 */
#include "DocumentPage.h"

#include <QImageReader>
#include <QPainter>

#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

namespace kv {

namespace {

using K = PageElementKind;

// clang-format off
constexpr DocumentPageElement kElements[] = {
  {"BillLabel", K::Label, {24, 13, 289, 23}, 24, "ＭＳ ゴシック", taLeftJustify, "請 求 書", "書類表題", true},
  {"YearEdit", K::Edit, {331, 24, 34, 14}, 13, nullptr, taLeftJustify, "", "", false},
  {"YearLabel", K::Label, {365, 24, 13, 14}, 13, nullptr, taLeftJustify, "年", "", false},
  {"MonthEdit", K::Edit, {378, 24, 20, 14}, 13, nullptr, taLeftJustify, "", "", false},
  {"MonthLabel", K::Label, {398, 24, 13, 14}, 13, nullptr, taLeftJustify, "月", "", false},
  {"DayEdit", K::Edit, {411, 24, 20, 14}, 13, nullptr, taLeftJustify, "", "", false},
  {"DayLabel", K::Label, {431, 24, 15, 14}, 13, nullptr, taLeftJustify, "日", "", false},
  {"DayUnderShape", K::Bar, {23, 38, 427, 2}, 0, nullptr, taLeftJustify, "", "", false},
  {"NumberLabel", K::Label, {280, 52, 36, 9}, 11, nullptr, taLeftJustify, "No.", "書類番号", true},
  {"NoEdit", K::Edit, {316, 50, 131, 12}, 12, nullptr, taRightJustify, "", "", false},
  {"NameEdit", K::Edit, {24, 61, 197, 16}, 15, nullptr, taLeftJustify, "", "", false},
  {"HonorificTitleLabel", K::Label, {225, 65, 30, 15}, 15, nullptr, taLeftJustify, "様", "敬称", true},
  {"Shape7", K::Bar, {280, 63, 170, 2}, 0, nullptr, taLeftJustify, "", "", false},
  {"CompanyNameLabel", K::Label, {270, 75, 184, 11}, 11, nullptr, taRightJustify, "", "自社名", true},
  {"NameUnderShape", K::Bar, {23, 80, 229, 2}, 0, nullptr, taLeftJustify, "", "", false},
  {"RequestLabel", K::Label, {25, 83, 145, 9}, 9, nullptr, taLeftJustify, "下記の通りご請求申し上げます", "用件", true},
  {"PersonLabel", K::Label, {270, 90, 184, 11}, 11, nullptr, taRightJustify, "", "代表者", true},
  {"ZipCodeLabel", K::Label, {269, 102, 185, 11}, 11, nullptr, taRightJustify, "", "郵便番号", true},
  {"AddressLabel1", K::Label, {269, 114, 185, 11}, 11, nullptr, taRightJustify, "", "住所１", true},
  {"AddressLabel2", K::Label, {269, 126, 185, 11}, 11, nullptr, taRightJustify, "", "住所２", true},
  {"TELLabel", K::Label, {353, 138, 101, 11}, 11, nullptr, taRightJustify, "", "電話番号", true},
  {"FAXLabel", K::Label, {353, 150, 101, 11}, 11, nullptr, taRightJustify, "", "FAX番号", true},
  {"ItemEdit", K::Edit, {72, 147, 278, 16}, 16, nullptr, taLeftJustify, "", "", false},
  {"TitleLabel", K::Label, {23, 151, 50, 13}, 13, nullptr, taLeftJustify, "御件名", "件名ラベル", true},
  {"Shape6", K::Bar, {23, 165, 327, 2}, 0, nullptr, taLeftJustify, "", "", false},
  {"StampImage1", K::Stamp, {371, 168, 42, 46}, 0, nullptr, taCenter, "", "", false},
  {"StampImage2", K::Stamp, {412, 168, 42, 46}, 0, nullptr, taCenter, "", "", false},
  {"MoneyEdit", K::Edit, {105, 188, 204, 21}, 24, nullptr, taRightJustify, "", "", false},
  {"ChargedAmountLabel", K::Label, {23, 197, 82, 15}, 15, nullptr, taLeftJustify, "ご請求金額", "金額ラベル", true},
  {"Shape8", K::Bar, {22, 213, 301, 2}, 0, nullptr, taLeftJustify, "", "", false},
  {"UnitLabel", K::Label, {379, 218, 75, 9}, 9, nullptr, taRightJustify, "単位:円", "単位", true},
  {"Grid", K::Grid, {23, 229, 437, 300}, 12, nullptr, taLeftJustify, "", "", false},
  {"Shape9", K::Box, {278, 528, 109, 20}, 0, nullptr, taLeftJustify, "", "", false},
  {"SubTotalLabel", K::Label, {280, 533, 101, 12}, 12, nullptr, taCenter, "小\u3000計", "小計ラベル", true},
  {"SubtotalEdit", K::Edit, {386, 528, 68, 20}, 12, nullptr, taRightJustify, "", "", false},
  {"Shape11", K::Box, {278, 547, 109, 20}, 0, nullptr, taLeftJustify, "", "", false},
  {"TaxLabel", K::Label, {280, 551, 102, 12}, 12, nullptr, taCenter, "消費税", "消費税", true},
  {"TaxEdit", K::Edit, {386, 547, 68, 20}, 12, nullptr, taRightJustify, "", "", false},
  {"Shape13", K::Box, {278, 566, 109, 20}, 0, nullptr, taLeftJustify, "", "", false},
  {"TotalLabel", K::Label, {280, 569, 102, 12}, 12, nullptr, taCenter, "合計金額", "合計金額", true},
  {"TotalEdit", K::Edit, {386, 566, 68, 20}, 12, nullptr, taRightJustify, "", "", false},
  {"NoteLabel", K::Label, {24, 597, 430, 9}, 9, nullptr, taLeftJustify, "備考：", "備考", false},
  {"Shape2", K::Line, {23, 612, 431, 1}, 0, nullptr, taLeftJustify, "", "", false},
  {"TransferLabel1", K::Label, {23, 621, 320, 13}, 11, nullptr, taLeftJustify, "", "振込先１", true},
  {"TransferLabel2", K::Label, {23, 635, 320, 13}, 11, nullptr, taLeftJustify, "", "振込先２", true},
  {"LogoImage", K::Logo, {384, 620, 70, 35}, 0, nullptr, taCenter, "", "", false},
  {"WinsSizeBtn", K::SizeButton, {395, 660, 75, 12}, 0, nullptr, taLeftJustify, "", "", false},
};
// clang-format on

constexpr const char* kCompanyLabels[] = {"CompanyNameLabel", "PersonLabel",   "ZipCodeLabel",
                                          "AddressLabel1",    "AddressLabel2", "TELLabel",
                                          "FAXLabel",         "TransferLabel1", "TransferLabel2"};

// The labels that name the document, and what each kind starts from: a
// delivery note or an estimate never reads as a bill.
constexpr const char* kKindLabels[] = {"BillLabel", "RequestLabel", "ChargedAmountLabel"};
// The row is the DocumentKind value and the column follows kKindLabels, so [2][0] is the
// estimate's title. A new kind needs a row here and wider range checks in KindLabelText and
// StoredDocumentKind.
constexpr const char* kKindTexts[3][3] = {
    {"請 求 書", "下記の通りご請求申し上げます", "ご請求金額"},
    {"納 品 書", "下記の通り納品いたしました", "合計金額"},
    {"御 見 積 書", "下記の通りお見積り申し上げます", "御見積金額"},
};

const QString kSystemSetting = QStringLiteral("SYSTEM_SETTING");
const QString kReportType = QStringLiteral("REPORT_TYPE");
const QString kPaperSize = QStringLiteral("PaperSize");

// Given to ReadString as the default, so that a missing value comes back as this marker and a
// caption stored as empty text can still be told from it.
QString None() { return QString::fromLatin1(kLayoutValueNone); }
// Column names count from 0 with two digits: COLUMN_00 to COLUMN_04.
QString ColumnKey(int i) { return QStringLiteral("COLUMN_%1").arg(i, 2, 10, QLatin1Char('0')); }

// The search result is used without a null test, so the table must keep an element named
// LogoImage.
QPoint LogoDesignPos() { return FindDocumentPageElement(QStringLiteral("LogoImage"))->rect.topLeft(); }

// There are three outcomes. An empty path gives the blank framed box, a readable bitmap gives the
// box with the picture, and an unreadable one clears the caller's path and gives a null image. As
// the path is then empty, a second call for the same layout returns the blank framed box.
QImage PictureOf(QString& path, QSize box, bool logo) {
  if (path.isEmpty()) return DocumentPictureImage(box, QImage(), logo);
  const QImage bitmap = ReadDocumentBitmap(path);
  if (bitmap.isNull()) {
    path.clear();
    return QImage();
  }
  return DocumentPictureImage(box, bitmap, logo);
}

}  // namespace

QString DocumentPageFontFace() { return QStringLiteral("ＭＳ Ｐゴシック"); }

std::span<const DocumentPageElement> DocumentPageElements() { return kElements; }

// Walks the table in order and compares names with case. The pointer leads into the constant
// table, so it stays valid for the whole run and nobody has to free it.
const DocumentPageElement* FindDocumentPageElement(const QString& name) {
  for (const auto& e : kElements)
    if (name == QLatin1String(e.name)) return &e;
  return nullptr;
}

std::span<const char* const> CompanyLabelNames() { return kCompanyLabels; }

// The order must match kCompanyLabels entry by entry, since only the position ties a text to its
// label: index 2 is the zip number for ZipCodeLabel. A new company text has to be added to both
// lists at the same place.
std::array<QString, 9> CompanyTexts() {
  const auto& s = ProjectSettings;
  return {s.COMPANY_COMPANYNAME, s.COMPANY_REPRESENT, s.COMPANY_ZIPNUMBER, s.COMPANY_ADDRESS1, s.COMPANY_ADDRESS2,
          s.COMPANY_TELEPHONE,   s.COMPANY_FAXNUMBER, s.COMPANY_TRANSFER1, s.COMPANY_TRANSFER2};
}

// The range is checked here, on reading, so callers get a kind that is a valid row of kKindTexts:
// a stored 7 comes back as dkBill.
int StoredDocumentKind() {
  const int kind = KVRegIni().ReadInteger(kSystemSetting, kReportType, dkBill);
  return kind >= dkBill && kind <= dkEstimate ? kind : dkBill;
}

// Writes the number as given, without a range check; StoredDocumentKind maps an unknown one to a
// bill when it is read again.
void StoreDocumentKind(int kind) { KVRegIni().WriteInteger(kSystemSetting, kReportType, kind); }

// An unknown kind falls to the bill's section, in step with KindLabelText, which falls back to the
// bill's texts.
QString LayoutSectionOfKind(int kind) {
  switch (kind) {
    case dkDelivered: return QStringLiteral("DELIVERED_LABELS");
    case dkEstimate: return QStringLiteral("ESTIMATE_LABELS");
    default: return QStringLiteral("BILL_LABELS");
  }
}

std::optional<QString> KindLabelText(int kind, const QString& name) {
  // Brought into range before it is used as a row index below.
  const int k = kind >= dkBill && kind <= dkEstimate ? kind : dkBill;
  for (std::size_t i = 0; i < std::size(kKindLabels); ++i)
    if (name == QLatin1String(kKindLabels[i])) return QString::fromUtf8(kKindTexts[k][i]);
  // Tells callers that the label does not depend on the kind, so they fall back to a caption from
  // elsewhere.
  return std::nullopt;
}

std::array<QString, 5> DefaultColumnCaptions() {
  return {QStringLiteral("項目"), QStringLiteral("品 目 名"), QStringLiteral("数量"), QStringLiteral("単 価"),
          QStringLiteral("金額")};
}

// Gives every label element an entry in the map. The table holds the bill's wording for the title,
// request and amount labels, so a layout for another kind is right only after LoadDocumentLayout
// has run.
DocumentLayout::DocumentLayout() : logoPos(LogoDesignPos()) {
  for (const auto& e : kElements)
    if (e.kind == PageElementKind::Label) labels[QString::fromLatin1(e.name)] = QString::fromUtf8(e.text);
}

// The layout is input as well as output. When one object is loaded for a second kind, a label with
// no stored text there keeps the caption of the first kind, unless KindLabelText has a text for
// it. Start from a fresh DocumentLayout where that carry-over is not wanted.
void LoadDocumentLayout(int kind, DocumentLayout& layout) {
  const KVRegIni reg;
  const QString section = LayoutSectionOfKind(kind);
  const QPoint design = LogoDesignPos();
  // X and Y fall back separately, so a section with only one of them still gives a usable
  // position.
  layout.logoPos = QPoint(reg.ReadInteger(section, QStringLiteral("LogoImage_X"), design.x()),
                          reg.ReadInteger(section, QStringLiteral("LogoImage_Y"), design.y()));
  // Only a stored 1 means B5; any other number is read as A4.
  layout.b5 = reg.ReadInteger(section, kPaperSize, 0) == 1;
  const auto defaults = DefaultColumnCaptions();
  for (int i = 0; i < 5; ++i) layout.captions[i] = reg.ReadString(section, ColumnKey(i), defaults[i]);
  for (const auto& e : kElements) {
    const QString name = QString::fromLatin1(e.name);
    if (e.kind == PageElementKind::Label) {
      const QString text = reg.ReadString(section, name, None());
      const std::optional<QString> own = KindLabelText(kind, name);
      // Every kind used to start from the bill's texts and store them at its
      // first print or layout change: a delivery note's or an estimate's
      // section holding the bill's text has no text of its own there.
      const bool notBill = kind == dkDelivered || kind == dkEstimate;
      // For an estimate whose BillLabel is stored as "請 求 書", this is true and the label becomes
      // "御 見 積 書". For a bill it stays false, so the stored text is used as it is. The test on own
      // limits the comparison to the three labels that name the kind.
      const bool billsText = own && notBill && text == KindLabelText(dkBill, name);
      if (text != None() && !billsText)
        layout.labels[name] = text;
      else if (own)
        layout.labels[name] = *own;
    } else if (e.kind == PageElementKind::Stamp || e.kind == PageElementKind::Logo) {
      QString path = reg.ReadString(section, name, None());
      // The marker and a stored empty path both mean no picture. Below, the last character of the
      // name picks the stamp: a name ending in 1 fills stamp1 and any other stamp fills stamp2.
      if (path == None()) path.clear();
      (e.kind == PageElementKind::Logo ? layout.logo : name.endsWith(u'1') ? layout.stamp1 : layout.stamp2) = path;
    }
  }
}

void SaveDocumentLayout(int kind, const DocumentLayout& layout) {
  // Collects the writes that follow until Commit, so a failure part way does not leave a section
  // with half of the new layout.
  SettingsBatch batch;
  KVRegIni reg;
  const QString section = LayoutSectionOfKind(kind);
  reg.WriteInteger(section, kPaperSize, layout.b5 ? 1 : 0);
  for (int i = 0; i < 5; ++i) reg.WriteString(section, ColumnKey(i), layout.captions[i]);
  for (const auto& e : kElements) {
    // Pictures are skipped here because they are written by name after the loop.
    if (e.kind != PageElementKind::Label) continue;
    const QString name = QString::fromLatin1(e.name);
    const auto it = layout.labels.find(name);
    // A label missing from the map gets the kind's own text, or else the table's caption. After a
    // save the section therefore holds a text for every label, and the next load no longer relies
    // on carried-over captions.
    reg.WriteString(section, name,
                    it != layout.labels.end() ? it->second : KindLabelText(kind, name).value_or(QString::fromUtf8(e.text)));
  }
  // Empty paths are written too; that overwrites the path of a picture that has since been
  // removed.
  reg.WriteString(section, QStringLiteral("StampImage1"), layout.stamp1);
  reg.WriteString(section, QStringLiteral("StampImage2"), layout.stamp2);
  reg.WriteString(section, QStringLiteral("LogoImage"), layout.logo);
  reg.WriteInteger(section, QStringLiteral("LogoImage_X"), layout.logoPos.x());
  reg.WriteInteger(section, QStringLiteral("LogoImage_Y"), layout.logoPos.y());
  batch.Commit();
}

QImage ReadDocumentBitmap(const QString& path) {
  if (path.isEmpty()) return QImage();
  QImageReader reader(path, "bmp");
  // With detection left on, the reader could go by the file's content and accept another format
  // despite the "bmp" given above.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// Measures the bitmap at its own size, before it is shrunk for the page. Both sides have to fit,
// and a bitmap exactly at the limit is accepted.
PictureCheck CheckDocumentPicture(const QString& path, bool logo) {
  const QImage bitmap = ReadDocumentBitmap(path);
  if (bitmap.isNull()) return PictureCheck::NotBitmap;
  // At these limits the shrunk picture still fits its box in the table: a 65 x 75 stamp becomes 38
  // x 44 in 42 x 46, and a 115 x 55 logo becomes 68 x 32 in 70 x 35.
  const QSize limit = logo ? QSize(115, 55) : QSize(65, 75);
  if (bitmap.width() > limit.width() || bitmap.height() > limit.height()) return PictureCheck::TooLarge;
  return PictureCheck::Accepted;
}

QSize ShrunkPictureSize(QSize bitmap) {
  // Whole-number arithmetic rounds down: 50 gives 30 - 1 = 29. A side of 1 would give 0 - 1 = -1,
  // which the lower bound lifts to 1 so that the target rectangle is never empty.
  return QSize(std::max(1, bitmap.width() * 60 / 100 - 1), std::max(1, bitmap.height() * 60 / 100 - 1));
}

QImage DocumentPictureImage(QSize box, const QImage& bitmap, bool logo) {
  QImage image(box, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  if (!bitmap.isNull()) {
    const QSize shrunk = ShrunkPictureSize(bitmap.size());
    // Half of the free space goes on each side: a 38 x 44 stamp in a 42 x 46 box starts at (2, 1).
    // Drawing into this rectangle also does the scaling.
    const QRect target((box.width() - shrunk.width()) / 2, (box.height() - shrunk.height()) / 2, shrunk.width(),
                       shrunk.height());
    p.drawImage(target, bitmap);
  }
  // The frame is drawn after the bitmap, so it stays visible where the two meet.
  QPen pen(toQColor(clGray));
  pen.setStyle(logo ? Qt::DotLine : Qt::SolidLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // An outline drawn with a one-pixel pen reaches one pixel past the given width and height;
  // without the - 1 the right and bottom edges would fall outside the image.
  p.drawRect(0, 0, box.width() - 1, box.height() - 1);
  return image;
}

// Takes the layout writable because PictureOf may clear its paths. The images do not follow later
// changes to the layout, so call this again after a path changes.
DocumentPictures BuildDocumentPictures(DocumentLayout& layout) {
  DocumentPictures pictures;
  // One size serves both stamps, which holds as long as StampImage1 and StampImage2 have equal
  // boxes in the table (now 42 x 46).
  const QSize stampBox = FindDocumentPageElement(QStringLiteral("StampImage1"))->rect.size();
  const QSize logoBox = FindDocumentPageElement(QStringLiteral("LogoImage"))->rect.size();
  pictures.stamp1 = PictureOf(layout.stamp1, stampBox, false);
  pictures.stamp2 = PictureOf(layout.stamp2, stampBox, false);
  pictures.logo = PictureOf(layout.logo, logoBox, true);
  return pictures;
}

}  // namespace kv
