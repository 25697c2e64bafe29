#include <gtest/gtest.h>

#include "DocumentPage.h"
#include "DocumentSheet.h"
#include "QtTestPrinters.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UnsetMarkers.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using kv::DocumentSheet;

const QString kYen = QString(QChar(kv::kYenSign));

// A sheet of the default rate settings: quantities and prices with the two
// decimals a cell keeps, amounts in whole yen, all cut.
DocumentSheet Sheet(double taxRate) {
  DocumentSheet s;
  s.taxRate = taxRate;
  return s;
}

// A line bills the quantity times the price as they were typed, worked out
// exactly, then rounded by the amount's own setting; subtotal, tax and
// total follow from it.
TEST(DocumentSheet, ALineBillsTheQuantityTimesThePriceAsTyped) {
  struct Case {
    const char* quantity;
    const char* price;
    kv::RateSetting amountRate;
    const char* storedPrice;
    const char* shownQuantity;
    const char* shownPrice;
    const char* amount;  // shown, and the subtotal
    const char* tax;
    const char* total;
  };
  const Case cases[] = {
      {"1.5", "1,000", {1, 0}, "1000", "1.5", "1,000", "1,500", "150", "1,650"},
      {"2.5", "1000", {1, 0}, "1000", "2.5", "1,000", "2,500", "250", "2,750"},
      {"12.5", "1,000", {1, 0}, "1000", "12.5", "1,000", "12,500", "1,250", "13,750"},
      {"13,579.5", "1,280,000", {1, 0}, "1280000", "13,579.5", "1,280,000", "17,381,760,000", "1,738,176,000",
       "19,119,936,000"},
      // 2.34 x 100 is 233.99999999999997 in binary: a cut of that bills 233.
      {"2.34", "100", {1, 0}, "100", "2.34", "100", "234", "23", "257"},
      {"3", "1,234.567", {1, 0}, "1234.567", "3", "1,234.567", "3,703", "370", "4,073"},
      // Four decimals, as a shipment's price keeps them: 1,000 x 1.125.
      {"1000", "1.125", {1, 0}, "1.125", "1,000", "1.125", "1,125", "112", "1,237"},
      {"1.1111", "2.2222", {1, 2}, "2.2222", "1.1111", "2.2222", "2.46", "0", "2"},
      // Rounded up, the eighth decimal of the product counts.
      {"0.0001", "0.0001", {0, 4}, "0.0001", "0.0001", "0.0001", "0.0001", "0", "0"},
      // The amount's own setting rounds the exact product 3.75.
      {"1.25", "3", {1, 0}, "3", "1.25", "3", "3", "0", "3"},
      {"1.25", "3", {2, 0}, "3", "1.25", "3", "4", "0", "4"},
      // The total keeps its own setting: whole yen, cut.
      {"1.25", "3", {0, 1}, "3", "1.25", "3", "3.8", "0", "3"},
      {"1.25", "3", {1, 2}, "3", "1.25", "3", "3.75", "0", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.price << " amount rate " << c.amountRate.type << ","
                                    << c.amountRate.decimals);
    DocumentSheet s = Sheet(10);
    s.rates.pair[2] = c.amountRate;
    s.CommitCell(1, DocumentSheet::ColQuantity, QString::fromUtf8(c.quantity));
    EXPECT_EQ(s.Cell(1, DocumentSheet::ColAmount), QString()) << "no price yet: no amount";
    s.CommitCell(1, DocumentSheet::ColPrice, QString::fromUtf8(c.price));
    EXPECT_EQ(s.Cell(1, DocumentSheet::ColPrice), QString::fromUtf8(c.storedPrice));
    EXPECT_EQ(s.ShownCell(1, DocumentSheet::ColQuantity), QString::fromUtf8(c.shownQuantity));
    EXPECT_EQ(s.ShownCell(1, DocumentSheet::ColPrice), QString::fromUtf8(c.shownPrice));
    EXPECT_EQ(s.ShownCell(1, DocumentSheet::ColAmount), QString::fromUtf8(c.amount));
    EXPECT_EQ(s.subtotal, QString::fromUtf8(c.amount));
    EXPECT_EQ(s.tax, QString::fromUtf8(c.tax));
    EXPECT_EQ(s.total, QString::fromUtf8(c.total));
    EXPECT_EQ(s.billed, kYen + QString::fromUtf8(c.total) + u'-');
  }
}

// Lines of decimals add up without drift, and several lines make the
// subtotal the tax is taken of.
TEST(DocumentSheet, SeveralLinesAddUpToTheSubtotal) {
  DocumentSheet s = Sheet(10);
  s.rates.pair[2] = {1, 2};
  s.rates.pair[3] = {1, 2};
  s.rates.pair[4] = {1, 2};
  const char* lines[][2] = {{"0.1", "1"}, {"0.2", "1"}, {"1.5", "1,000"}, {"2.5", "1,000"}};
  for (int i = 0; i < 4; ++i) {
    s.CommitCell(i + 1, DocumentSheet::ColQuantity, QString::fromUtf8(lines[i][0]));
    s.CommitCell(i + 1, DocumentSheet::ColPrice, QString::fromUtf8(lines[i][1]));
  }
  EXPECT_EQ(s.subtotal, QStringLiteral("4,000.3"));
  EXPECT_EQ(s.tax, QStringLiteral("400.03"));
  EXPECT_EQ(s.total, QStringLiteral("4,400.33"));
}

TEST(DocumentSheet, DeletingAPriceEmptiesTheAmountAndLowersTheSubtotal) {
  DocumentSheet s = Sheet(kv::kUnsetDouble);
  s.CommitCell(1, 2, QStringLiteral("2"));
  s.CommitCell(1, 3, QStringLiteral("100"));
  s.CommitCell(2, 4, QStringLiteral("50"));  // an amount typed without quantity counts
  EXPECT_EQ(s.subtotal, QStringLiteral("250"));
  s.CommitCell(1, 3, QString());
  EXPECT_EQ(s.Cell(1, 3), QString());
  EXPECT_EQ(s.Cell(1, 4), QString());
  EXPECT_EQ(s.subtotal, QStringLiteral("50"));
  s.CommitCell(2, 4, QString());
  for (const QString* text : {&s.subtotal, &s.tax, &s.total, &s.billed}) EXPECT_EQ(*text, QString());
}

TEST(DocumentSheet, TaxAndTotalFollowTheRateSettings) {
  struct Case {
    double rate;
    const char* typedTax;  // typed into the tax box before the subtotal changes
    kv::RateSetting taxSetting, totalSetting;
    const char* tax;
    const char* total;
  };
  const Case cases[] = {
      {10, "", {1, 0}, {1, 0}, "1,234", "13,579"},
      {10, "", {2, 0}, {1, 0}, "1,235", "13,580"},
      {10, "", {1, 1}, {1, 1}, "1,234.5", "13,579.5"},
      {8, "", {0, 0}, {1, 0}, "988", "13,333"},  // 987.6 rounded up
      {kv::kUnsetDouble, "500", {1, 0}, {1, 0}, "500", "12,845"},
      {kv::kUnsetDouble, "", {1, 0}, {1, 0}, "", "12,345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " tax " << c.typedTax);
    DocumentSheet s = Sheet(c.rate);
    s.rates.pair[3] = c.taxSetting;
    s.rates.pair[4] = c.totalSetting;
    s.tax = QString::fromUtf8(c.typedTax);
    s.CommitCell(3, 4, QStringLiteral("12345"));
    EXPECT_EQ(s.subtotal, QStringLiteral("12,345"));
    EXPECT_EQ(s.tax, QString::fromUtf8(c.tax));
    EXPECT_EQ(s.total, QString::fromUtf8(c.total));
    EXPECT_EQ(s.billed, kYen + QString::fromUtf8(c.total) + u'-');
  }
}

TEST(DocumentSheet, ATypedTotalIsReplacedAndASubtotalWithoutLinesStillCounts) {
  DocumentSheet s = Sheet(10);
  s.subtotal = QStringLiteral("1,000");
  s.total = QStringLiteral("5");
  s.RecalcTax();
  EXPECT_EQ(s.tax, QStringLiteral("100"));
  EXPECT_EQ(s.total, QStringLiteral("1,100"));
  s.subtotal.clear();
  s.RecalcTax();
  EXPECT_EQ(s.tax, QString());
  EXPECT_EQ(s.total, QString());
  EXPECT_EQ(s.billed, QString());
}

TEST(DocumentSheet, NumberReading) {
  struct Case {
    QString text;
    double value;
  };
  const Case cases[] = {
      {QString(), kv::kUnsetDouble},
      {QString(64, u'1').replace(0, 1, u'0'), 1.11111111111111111e62},
      {QString(65, u'1'), kv::kUnsetDouble},
      {QStringLiteral("1,234.5円"), 1234.5},
      {QStringLiteral("abc"), 0.0},
      {QStringLiteral("-12"), -12.0},
      // Full-width figures as an input method gives them.
      {QStringLiteral("１２３"), 123.0},
      {QStringLiteral("１，２３４．５"), 1234.5},
      {QStringLiteral("－１２"), -12.0},
      {QStringLiteral("１２a"), 12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const double v = kv::ReadDocumentNumber(c.text);
    if (kv::IsUnsetDouble(c.value))
      EXPECT_TRUE(kv::IsUnsetDouble(v));
    else
      EXPECT_DOUBLE_EQ(v, c.value);
  }
  // Over-long cells count as nothing in the sums.
  DocumentSheet s = Sheet(kv::kUnsetDouble);
  s.SetCell(1, 4, QString(65, u'9'));
  s.SetCell(2, 4, QStringLiteral("7"));
  s.RecalcSubtotal();
  EXPECT_EQ(s.ShownCell(1, 4), QString());
  EXPECT_EQ(s.subtotal, QStringLiteral("7"));
}

// What a quantity, price or amount cell takes of a typed character.
TEST(DocumentSheet, FigureCellsTakeFullWidthFiguresAndNothingElse) {
  const struct {
    char16_t typed;
    char16_t taken;  // 0: refused
  } cases[] = {{u'7', u'7'}, {u',', u','}, {u'.', u'.'}, {u'-', u'-'}, {u'０', u'0'}, {u'９', u'9'},
               {u'，', u','}, {u'．', u'.'}, {u'－', u'-'}, {u'a', 0},    {u'ａ', 0},    {u' ', 0},
               {u'　', 0},    {u'円', 0},    {u'ー', 0},    {u'+', 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString(QChar(c.typed)).toStdString());
    EXPECT_EQ(kv::DocumentFigureChar(QChar(c.typed)), QChar(c.taken));
  }
  // A full-width number committed into a cell is the number, and its line
  // amount follows.
  DocumentSheet s = Sheet(kv::kUnsetDouble);
  s.CommitCell(1, DocumentSheet::ColQuantity, QStringLiteral("１２３"));
  s.CommitCell(1, DocumentSheet::ColPrice, QStringLiteral("１，０００"));
  EXPECT_EQ(s.Cell(1, DocumentSheet::ColQuantity), QStringLiteral("123"));
  EXPECT_EQ(s.Cell(1, DocumentSheet::ColPrice), QStringLiteral("1000"));
  EXPECT_EQ(s.ShownCell(1, DocumentSheet::ColAmount), QStringLiteral("123,000"));
  s.CommitCell(2, DocumentSheet::ColAmount, QStringLiteral("５００"));
  EXPECT_EQ(s.subtotal, QStringLiteral("123,500"));
}

TEST(DocumentSheet, BilledAmountWhileEditedAndShown) {
  struct Case {
    const char* in;
    const char* editing;
    const char* shown;
  };
  const Case cases[] = {
      {"¥13,579-", "13579", "¥13,579-"},
      {"\\1,234.5-", "1234.5", "¥1,234.5-"},
      {" 1234.567 ", "1234.56", "¥1,234.56-"},
      {"", "", ""},
      {"¥-", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(kv::BilledAmountForEditing(QString::fromUtf8(c.in)), QString::fromUtf8(c.editing));
    EXPECT_EQ(kv::BilledAmountForShowing(QString::fromUtf8(c.editing)), QString::fromUtf8(c.shown));
  }
}

// A settings file of the test's own.
class DocumentSettings : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    kv::SetSettingsFilePath(dir_.filePath(QStringLiteral("Morvane.ini")));
  }
  void TearDown() override { kv::SetSettingsFilePath(QString()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString SettingsText() const {
    QFile f(kv::SettingsFilePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
  }
  QString Bitmap(const QString& name, int w, int h, const char* format = "BMP") {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = Path(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(DocumentSettings, RatesDefaultAndComeBackUnchanged) {
  // Quantities and prices show the four decimals a cell keeps; amounts are
  // whole yen; all cut.
  const std::array<kv::RateSetting, 5> defaults = {{{1, 4}, {1, 4}, {1, 0}, {1, 0}, {1, 0}}};
  EXPECT_EQ(kv::DocumentRates::Load().pair, defaults);
  EXPECT_EQ(kv::DocumentSheet().rates.pair, defaults);

  // What the window wrote back at every closing before: whole numbers, cut,
  // for every pair, later two decimals for the quantities and prices. They
  // read as their default; a stored amount setting is the amount's setting.
  for (const kv::RateSetting typed : {kv::RateSetting{1, 2}, kv::RateSetting{1, 0}}) {
    kv::DocumentRates written;
    for (auto& p : written.pair) p = {1, 0};
    written.pair[0] = written.pair[1] = typed;
    written.Save();
    EXPECT_EQ(kv::DocumentRates::Load().pair, defaults);
  }

  // Any other stored setting stays as it is, and comes back unchanged.
  KVRegIni().WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("RATETYP01"), 2);
  KVRegIni().WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("RATEACCURACY02"), 1);
  KVRegIni().WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("RATETYP04"), 2);
  KVRegIni().WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("RATEACCURACY05"), 3);
  kv::DocumentRates rates = kv::DocumentRates::Load();
  EXPECT_EQ(rates.pair[0], (kv::RateSetting{2, 0}));
  EXPECT_EQ(rates.pair[1], (kv::RateSetting{1, 1}));
  EXPECT_EQ(rates.pair[2], (kv::RateSetting{1, 0}));
  EXPECT_EQ(rates.pair[3], (kv::RateSetting{2, 0}));
  EXPECT_EQ(rates.pair[4], (kv::RateSetting{1, 3}));
  rates.Save();
  EXPECT_EQ(kv::DocumentRates::Load().pair, rates.pair);
}

TEST_F(DocumentSettings, AFreshStoreGivesTheDesignForEveryKind) {
  // Each kind names itself: title, request line and the amount's caption.
  const struct {
    int kind;
    const char* title;
    const char* request;
    const char* amount;
  } kinds[] = {{kv::dkBill, "請 求 書", "下記の通りご請求申し上げます", "ご請求金額"},
               {kv::dkDelivered, "納 品 書", "下記の通り納品いたしました", "合計金額"},
               {kv::dkEstimate, "御 見 積 書", "下記の通りお見積り申し上げます", "御見積金額"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.title);
    kv::DocumentLayout layout;
    kv::LoadDocumentLayout(k.kind, layout);
    EXPECT_FALSE(layout.b5);
    EXPECT_EQ(layout.captions, kv::DefaultColumnCaptions());
    EXPECT_EQ(layout.labels.at(QStringLiteral("BillLabel")), QString::fromUtf8(k.title));
    EXPECT_EQ(layout.labels.at(QStringLiteral("RequestLabel")), QString::fromUtf8(k.request));
    EXPECT_EQ(layout.labels.at(QStringLiteral("ChargedAmountLabel")), QString::fromUtf8(k.amount));
    EXPECT_EQ(layout.labels.at(QStringLiteral("TotalLabel")), QStringLiteral("合計金額"));
    EXPECT_EQ(layout.labels.at(QStringLiteral("SubTotalLabel")), QStringLiteral("小\u3000計"));
    EXPECT_EQ(layout.logoPos, QPoint(384, 620));
    EXPECT_TRUE(layout.stamp1.isEmpty() && layout.stamp2.isEmpty() && layout.logo.isEmpty());
    const kv::DocumentPictures pictures = kv::BuildDocumentPictures(layout);
    // Empty boxes: white inside, framed grey.
    ASSERT_EQ(pictures.stamp1.size(), QSize(42, 46));
    EXPECT_EQ(pictures.stamp1.pixelColor(0, 0), QColor(128, 128, 128));
    EXPECT_EQ(pictures.stamp1.pixelColor(20, 20), QColor(Qt::white));
    ASSERT_EQ(pictures.logo.size(), QSize(70, 35));
  }
  EXPECT_FALSE(SettingsText().contains(QString::fromLatin1(kv::kLayoutValueNone)));
}

TEST_F(DocumentSettings, EachKindKeepsItsOwnLayout) {
  kv::DocumentLayout bill;
  bill.labels[QStringLiteral("BillLabel")] = QStringLiteral("御 請 求 書");
  bill.labels[QStringLiteral("UnitLabel")] = QString();  // a cleared label stays cleared
  bill.captions[1] = QStringLiteral("商品");
  bill.b5 = true;
  bill.logoPos = QPoint(10, 600);
  kv::SaveDocumentLayout(kv::dkBill, bill);

  // Estimate has no section yet: its load keeps what is on the page, but
  // for the texts that name the kind, which are the estimate's own.
  kv::DocumentLayout page = bill;
  kv::LoadDocumentLayout(kv::dkEstimate, page);
  EXPECT_EQ(page.labels.at(QStringLiteral("BillLabel")), QStringLiteral("御 見 積 書"));
  EXPECT_EQ(page.labels.at(QStringLiteral("ChargedAmountLabel")), QStringLiteral("御見積金額"));
  EXPECT_EQ(page.labels.at(QStringLiteral("UnitLabel")), QString());
  EXPECT_EQ(page.captions[1], QStringLiteral("品 目 名"));
  EXPECT_FALSE(page.b5);
  EXPECT_EQ(page.logoPos, QPoint(384, 620));
  page.labels[QStringLiteral("BillLabel")] = QStringLiteral("見 積 書");
  kv::SaveDocumentLayout(kv::dkEstimate, page);

  // A delivery note's section that stores a text of the user's own keeps
  // it.
  kv::DocumentLayout delivery;
  delivery.labels[QStringLiteral("BillLabel")] = QStringLiteral("納品書（控）");
  delivery.labels.erase(QStringLiteral("RequestLabel"));
  kv::SaveDocumentLayout(kv::dkDelivered, delivery);
  kv::DocumentLayout read;
  kv::LoadDocumentLayout(kv::dkDelivered, read);
  EXPECT_EQ(read.labels.at(QStringLiteral("BillLabel")), QStringLiteral("納品書（控）"));
  EXPECT_EQ(read.labels.at(QStringLiteral("RequestLabel")), QStringLiteral("下記の通り納品いたしました"))
      << "a label the layout lacks is stored as the kind's own text";

  kv::DocumentLayout again;
  kv::LoadDocumentLayout(kv::dkBill, again);
  EXPECT_EQ(again.labels.at(QStringLiteral("BillLabel")), QStringLiteral("御 請 求 書"));
  EXPECT_EQ(again.labels.at(QStringLiteral("UnitLabel")), QString());
  EXPECT_EQ(again.captions[1], QStringLiteral("商品"));
  EXPECT_TRUE(again.b5);
  EXPECT_EQ(again.logoPos, QPoint(10, 600));
  kv::LoadDocumentLayout(kv::dkEstimate, again);
  EXPECT_EQ(again.labels.at(QStringLiteral("BillLabel")), QStringLiteral("見 積 書"));
  EXPECT_EQ(again.labels.at(QStringLiteral("UnitLabel")), QString());
  EXPECT_FALSE(SettingsText().contains(QString::fromLatin1(kv::kLayoutValueNone)));
}

// An earlier version stored the bill's three texts under a delivery note or
// an estimate at its first print, paper switch or logo move: read back they
// are no text of the user's, and the kind names itself.
TEST_F(DocumentSettings, ABillsTextStoredUnderAnotherKindReadsAsThatKindsOwn) {
  const QString section[] = {QStringLiteral("BILL_LABELS"), QStringLiteral("DELIVERED_LABELS"),
                             QStringLiteral("ESTIMATE_LABELS")};
  const struct {
    int kind;
    const char* label;
    const char* stored;
    const char* read;
  } cases[] = {
      {kv::dkDelivered, "BillLabel", "請 求 書", "納 品 書"},
      {kv::dkDelivered, "RequestLabel", "下記の通りご請求申し上げます", "下記の通り納品いたしました"},
      {kv::dkDelivered, "ChargedAmountLabel", "ご請求金額", "合計金額"},
      {kv::dkEstimate, "BillLabel", "請 求 書", "御 見 積 書"},
      {kv::dkEstimate, "RequestLabel", "下記の通りご請求申し上げます", "下記の通りお見積り申し上げます"},
      {kv::dkEstimate, "ChargedAmountLabel", "ご請求金額", "御見積金額"},
      // Anything else stored stays: a text of the user's, a cleared label,
      // a text near the bill's, the bill's own texts under the bill.
      {kv::dkDelivered, "BillLabel", "請求書", "請求書"},
      {kv::dkDelivered, "BillLabel", "", ""},
      {kv::dkEstimate, "RequestLabel", "下記の通りご請求申し上げます。", "下記の通りご請求申し上げます。"},
      {kv::dkEstimate, "ChargedAmountLabel", "合計金額", "合計金額"},
      {kv::dkEstimate, "TitleLabel", "ご請求金額", "ご請求金額"},
      {kv::dkBill, "BillLabel", "請 求 書", "請 求 書"},
      {kv::dkBill, "ChargedAmountLabel", "ご請求金額", "ご請求金額"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.label << " " << c.stored);
    KVRegIni().WriteString(section[c.kind], QString::fromLatin1(c.label), QString::fromUtf8(c.stored));
    kv::DocumentLayout layout;
    kv::LoadDocumentLayout(c.kind, layout);
    EXPECT_EQ(layout.labels.at(QString::fromLatin1(c.label)), QString::fromUtf8(c.read));
    KVRegIni().EraseSection(section[c.kind]);
  }
}

TEST_F(DocumentSettings, StoredKindOutsideTheThreeIsABill) {
  EXPECT_EQ(kv::StoredDocumentKind(), kv::dkBill);
  kv::StoreDocumentKind(kv::dkEstimate);
  EXPECT_EQ(kv::StoredDocumentKind(), kv::dkEstimate);
  KVRegIni().WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("REPORT_TYPE"), 7);
  EXPECT_EQ(kv::StoredDocumentKind(), kv::dkBill);
}

TEST_F(DocumentSettings, PictureSizeLimits) {
  struct Case {
    int w, h;
    bool logo;
    kv::PictureCheck expected;
  };
  const Case cases[] = {
      {65, 75, false, kv::PictureCheck::Accepted}, {66, 75, false, kv::PictureCheck::TooLarge},
      {65, 76, false, kv::PictureCheck::TooLarge}, {115, 55, true, kv::PictureCheck::Accepted},
      {115, 56, true, kv::PictureCheck::TooLarge}, {116, 55, true, kv::PictureCheck::TooLarge},
      {1, 1, false, kv::PictureCheck::Accepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.logo ? " logo" : " stamp"));
    const QString path = Bitmap(QStringLiteral("p%1x%2.bmp").arg(c.w).arg(c.h), c.w, c.h);
    EXPECT_EQ(kv::CheckDocumentPicture(path, c.logo), c.expected);
  }
  // A PNG named .bmp is no bitmap, and neither is a missing file.
  const QString png = Bitmap(QStringLiteral("png.bmp"), 10, 10, "PNG");
  EXPECT_EQ(kv::CheckDocumentPicture(png, false), kv::PictureCheck::NotBitmap);
  EXPECT_EQ(kv::CheckDocumentPicture(Path(QStringLiteral("none.bmp")), true), kv::PictureCheck::NotBitmap);
}

TEST_F(DocumentSettings, PicturesShrinkToSixtyPercentAndUnreadableOnesAreDropped) {
  EXPECT_EQ(kv::ShrunkPictureSize(QSize(65, 75)), QSize(38, 44));
  EXPECT_EQ(kv::ShrunkPictureSize(QSize(1, 2)), QSize(1, 1));

  kv::DocumentLayout layout;
  layout.stamp1 = Bitmap(QStringLiteral("s1.bmp"), 65, 75);
  layout.stamp2 = Bitmap(QStringLiteral("s2.bmp"), 1, 1);
  layout.logo = Bitmap(QStringLiteral("logo.bmp"), 115, 55);
  kv::SaveDocumentLayout(kv::dkBill, layout);
  ASSERT_TRUE(QFile::remove(layout.stamp1));

  kv::DocumentLayout loaded;
  kv::LoadDocumentLayout(kv::dkBill, loaded);
  const kv::DocumentPictures pictures = kv::BuildDocumentPictures(loaded);
  EXPECT_TRUE(pictures.stamp1.isNull()) << "a deleted file shows an unframed empty picture";
  EXPECT_TRUE(loaded.stamp1.isEmpty());
  EXPECT_EQ(loaded.stamp2, layout.stamp2);
  // The 65 x 75 red square would sit at (2, 1) .. (39, 44); the 1 x 1 one
  // is shown as one pixel in the middle of its box.
  EXPECT_EQ(pictures.stamp2.pixelColor(20, 22), QColor(Qt::red));
  EXPECT_EQ(pictures.stamp2.pixelColor(21, 22), QColor(Qt::white));
  // Logo: 68 x 32 centred in 70 x 35, dotted frame around.
  EXPECT_EQ(pictures.logo.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(pictures.logo.pixelColor(68, 32), QColor(Qt::red));
  EXPECT_EQ(pictures.logo.pixelColor(68, 33), QColor(Qt::white));

  kv::SaveDocumentLayout(kv::dkBill, loaded);
  kv::DocumentLayout after;
  kv::LoadDocumentLayout(kv::dkBill, after);
  EXPECT_TRUE(after.stamp1.isEmpty());
  EXPECT_EQ(after.logo, layout.logo);
}

}  // namespace
