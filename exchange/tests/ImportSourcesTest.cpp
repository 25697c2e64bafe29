// Hostile sources fed to the three import windows, the number and date
// rules, and the column lengths the check pass uses against a real project.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QLabel>
#include <QTest>
#include <QTreeWidgetItem>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "DelivImportFrm.h"
#include "GoodsMasterInportFrm.h"
#include "ImportSource.h"
#include "ImportWindowTestSupport.h"
#include "InportFrm.h"
#include "MessageRoutines.h"
#include "PixelTest.h"
#include "TListView2.h"
#include "XyxGrid.h"
#include "UnsetMarkers.h"
#include "QtTestPrinters.h"

using namespace kvtest;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

TEST(ImportNumberRule, ReadsTheLeadingNumber) {
  struct Case {
    QString cell;
    double value;  // kv::kUnsetDouble for unset
    bool converted;
    bool outOfRange;
    bool tooPrecise = false;
    bool noNumber = false;
    bool rounded = false;
  };
  const Case cases[] = {
      {"1,200", 1200, false, false},       {"12abc", 12, true, false},
      {"abc", 0, true, false, false, true}, {"", kv::kUnsetDouble, false, false},
      {QString(65, u'9'), kv::kUnsetDouble, false, false},
      {" -1.5e2", -150, false, false},     {"+.5", 0.5, false, false},
      {"1e", 1, true, false},              {"¥1,200", 0, true, false, false, true},
      {"inf", 0, true, false, false, true}, {"nan", 0, true, false, false, true},
      {"0x10", 0, true, false, false, true}, {"-0X1f", 0, true, false, false, true},
      {"0xyz", 0, true, false},            {"1e400", 0, false, true},
      {"1000000000000000", 1e15, false, true},
      {"12345678901234.5678", 12345678901234.5678, false, false, true},
      {"549755813888.0003", 549755813888.0003, false, false, true},
      {"549755813887.9999", 549755813887.9999, false, false, false},
      {"12,345,678,901,234", 12345678901234, false, false, false},
      // Four decimals are kept, a fifth is rounded away as the column does.
      {"1.23456", 1.2346, false, false, false, false, true},
      {"0.00001", 0, false, false, false, false, true},
      {"-0.00004", 0, false, false, false, false, true},
      {"1.00000", 1, false, false},        {"1.5e-3", 0.0015, false, false},
      {"1.5e-5", 0, false, false, false, false, true},
      {"2.50005x", 2.5, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.toStdString());
    const kv::ImportNumber n = kv::ReadImportNumber(c.cell);
    EXPECT_EQ(n.value, c.value);
    if (c.value == 0) {
      EXPECT_FALSE(std::signbit(n.value)) << "no -0 from a negative that rounds away";
    }
    EXPECT_EQ(n.converted, c.converted);
    EXPECT_EQ(n.outOfRange, c.outOfRange);
    EXPECT_EQ(n.tooPrecise, c.tooPrecise);
    EXPECT_EQ(n.noNumber, c.noNumber);
    EXPECT_EQ(n.rounded, c.rounded);
    EXPECT_EQ(n.unset, c.value == kv::kUnsetDouble);
  }
}

TEST(ImportDateRule, WritesYearMonthDay) {
  EXPECT_EQ(kv::ImportDateText(QStringLiteral("2023/1/5")), QStringLiteral("2023/01/05"));
  EXPECT_EQ(kv::ImportDateText(QStringLiteral("0012/12/31")), QStringLiteral("0012/12/31"));
  EXPECT_EQ(kv::ImportDateText(QStringLiteral(" 9999/9/09")), QStringLiteral("9999/09/09"));
  EXPECT_EQ(kv::ImportDateText(QStringLiteral("2023/02/30")), QString());
  EXPECT_EQ(kv::ImportDateText(QStringLiteral("2023-01-05")), QString());
  EXPECT_EQ(kv::ImportStockKey(QStringLiteral(" ａｂ１\t")), QStringLiteral("AB1"));
}

// Many findings of both kinds: each group keeps its count, its first
// findings and how many more there are, within the message limit.
TEST(ImportCheckQuestion, StaysWithinTheMessageLimit) {
  kv::ImportCheck check;
  for (int i = 0; i < 40; ++i) {
    check.Refuse(2 * i, 2 * i + 2, QStringLiteral("商品名"), QString(300, u'長'), kv::ReasonTooLong(255));
    check.Convert(2 * i, 2 * i + 2, QStringLiteral("仕入"), QStringLiteral("abc"), kv::ReasonNotNumber(),
                  kv::ResultNumber(0));  // of a refused row: not stored, not told
    check.Convert(2 * i + 1, 2 * i + 3, QStringLiteral("仕入日"), QStringLiteral("いつか"), kv::ReasonNoDate(),
                  kv::ResultEmpty());
  }
  EXPECT_EQ(check.ConvertedCells(), 40);
  const QString q = check.Question();
  EXPECT_LE(q.size(), 511);
  const QStringList lines = q.split(u'\n');
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("取り込みデータを確認しました。"));
  EXPECT_EQ(lines[1], QStringLiteral("取り込めない行：40行（次の行は取り込みません）"));
  EXPECT_EQ(lines[2], QStringLiteral("　2行目 商品名 [長長長長長長長長長長長長長長長長長長長長…] 長すぎます（255文字まで）"));
  const qsizetype converted = lines.indexOf(QStringLiteral("変換して取り込む値：40件"));
  ASSERT_GT(converted, 3);
  EXPECT_TRUE(lines[converted - 1].startsWith(QStringLiteral("　ほか"))) << lines[converted - 1].toStdString();
  EXPECT_EQ(lines[converted + 1], QStringLiteral("　3行目 仕入日 [いつか] 日付ではありません → 空欄で取り込みます"));
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("　ほか"))) << q.toStdString();
  EXPECT_EQ(lines.back(), QStringLiteral("取り込めない行を除いて取り込みますか？"));
}

class ImportSourcesTest : public ImportWindowTest {
 protected:
  // The three windows, each opened on the file.
  struct Window {
    const char* name;
    std::function<std::unique_ptr<kv::ImportWindowBase>()> make;
  };
  static std::vector<Window> Windows() {
    return {
        {"stock", [] { return std::unique_ptr<kv::ImportWindowBase>(new TInportForm()); }},
        {"shipment", [] { return std::unique_ptr<kv::ImportWindowBase>(new TDelivImportForm()); }},
        {"goods master", [] { return std::unique_ptr<kv::ImportWindowBase>(new TGoodsMasterInportForm()); }},
    };
  }
};

TEST_F(ImportSourcesTest, RefusedSourcesCloseWithTheirText) {
  ASSERT_TRUE(AddItem(QStringLiteral("A1"), QStringLiteral("甲")));
  const QString over = dir.filePath(QStringLiteral("over.csv"));
  {
    QFile f(over);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kv::kMaxImportFileBytes + 1));  // sparse
  }
  const struct {
    const char* name;
    QString path;
  } sources[] = {
      {"zero byte", WriteBytes(QByteArray("品番\nA\0B\n", 9), QStringLiteral("zero.csv"))},
      {"not CP932", WriteBytes(QByteArray("A,\x81\x20,B\n"), QStringLiteral("bytes.csv"))},
      {"unclosed quote", WriteCsv(QStringLiteral("品番,商品名\nA1,\"open\n"), QStringLiteral("quote.csv"))},
      {"too large", over},
  };
  const QString before = Dump();
  for (const auto& s : sources) {
    for (const Window& w : Windows()) {
      SCOPED_TRACE(std::string(s.name) + " / " + w.name);
      SetFileParams(s.path);
      std::unique_ptr<kv::ImportWindowBase> window = w.make();
      EXPECT_FALSE(window->PrepareShow());
      ImportPatternStore probe;
      const kv::SourceReadResult r = probe.LoadCsvFile(s.path);
      ASSERT_FALSE(r.Ok());
      EXPECT_EQ(messages.Shown().back(), kv::SourceReadMessage(r));
      EXPECT_EQ(window->CloseResult(), kv::mrCancel);
    }
  }
  // An empty file opens and stops at the mandatory link.
  SetFileParams(WriteBytes(QByteArray(), QStringLiteral("empty.csv")));
  for (const Window& w : Windows()) {
    SCOPED_TRACE(w.name);
    std::unique_ptr<kv::ImportWindowBase> window = w.make();
    ASSERT_TRUE(window->PrepareShow());
    window->OkBtnClick();
    EXPECT_TRUE(messages.Shown().back().endsWith(QStringLiteral("このデータ割り付けは必須です。")));
  }
  EXPECT_EQ(Dump(), before);
}

// Each window says in which encoding it read the file, above the preview,
// and the preview shows the text as written; pasted text names none.
TEST_F(ImportSourcesTest, EachWindowSaysWhichEncodingItReadTheFileIn) {
  const struct {
    const char* name;
    QString path;
    QString shown;  // the first data cell
    QString label;
  } sources[] = {
      {"utf-8 without a mark", WriteBytes(QStringLiteral("品番,商品名\nA1,ボールペン（黒）\n").toUtf8(), QStringLiteral("u.csv")),
       QStringLiteral("A1"), QStringLiteral("文字コード: UTF-8")},
      // One character of three bytes is enough (two-byte ones read as
      // half-width katakana just as well).
      {"utf-8 of one character", WriteBytes(QStringLiteral("a,b\n€,1\n").toUtf8(), QStringLiteral("j.csv")),
       QStringLiteral("€"), QStringLiteral("文字コード: UTF-8")},
      {"cp932", WriteCsv(QStringLiteral("品番,商品名\n東京,髙橋①\n"), QStringLiteral("s.csv")), QStringLiteral("東京"),
       QStringLiteral("文字コード: Shift_JIS")},
      // Latin letters in UTF-8, which CP932 reads as half-width katakana.
      {"utf-8 of latin letters", WriteBytes(QStringLiteral("code,name\nCafé,Größe\n").toUtf8(), QStringLiteral("l.csv")),
       QStringLiteral("Café"), QStringLiteral("文字コード: UTF-8")},
      // A letter alone whose katakana are a syllable reads as katakana,
      // and the window says what UTF-8 would have read.
      {"either way", WriteBytes(QStringLiteral("code,name\nð,1\n").toUtf8(), QStringLiteral("e.csv")),
       QStringLiteral("ﾃｰ"), QStringLiteral("文字コード: Shift_JIS（UTF-8とも読めます。UTF-8なら2行目「ð,1」）")},
      // The file's text is shown as text, never as markup.
      {"either way, with markup", WriteBytes(QStringLiteral("code,name\n<b>ð</b>,1\n").toUtf8(), QStringLiteral("m.csv")),
       QStringLiteral("<b>ﾃｰ</b>"), QStringLiteral("文字コード: Shift_JIS（UTF-8とも読めます。UTF-8なら2行目「<b>ð</b>,1」）")},
  };
  for (const auto& s : sources) {
    for (const Window& w : Windows()) {
      SCOPED_TRACE(std::string(s.name) + " / " + w.name);
      SetFileParams(s.path);
      std::unique_ptr<kv::ImportWindowBase> window = w.make();
      ASSERT_TRUE(window->PrepareShow());
      window->show();
      EXPECT_TRUE(window->EncodingLabel->isVisible());
      EXPECT_EQ(window->EncodingLabel->text(), s.label);
      // Drawn whole, right of the preview's caption.
      const QImage drawn = window->EncodingLabel->grab().toImage();
      const QRect ink = kv::test::InkBoundsOf(drawn, Qt::black);
      EXPECT_FALSE(ink.isEmpty());
      const int advance = window->EncodingLabel->fontMetrics().horizontalAdvance(s.label);
      EXPECT_LE(advance, window->EncodingLabel->width());
      EXPECT_GE(ink.left(), window->EncodingLabel->width() - advance - 2);
      EXPECT_EQ(window->Grid->GetStr(2, 0), s.shown);
    }
  }
  // Pasted text came as characters: no encoding to name.
  namespace fp = kv::FormParamName;
  FormParams::SetBool(fp::import_type, true);
  FormParams::SetString(fp::ClipBoardStr, QStringLiteral("品番\t商品名\nA1\tʤ\n"));
  TInportForm pasted;
  ASSERT_TRUE(pasted.PrepareShow());
  pasted.show();
  EXPECT_FALSE(pasted.EncodingLabel->isVisible());
  EXPECT_EQ(pasted.Grid->GetStr(2, 1), QStringLiteral("ʤ"));
}

// What a reading test needs of each window: a file of one text cell per
// data row under a header of ASCII names (so that nothing but the cells
// weighs the file), the links a user sets for it, where the text shows in
// the preview, and what was stored.
struct TextColumn {
  const char* name;
  std::function<std::unique_ptr<kv::ImportWindowBase>()> make;
  std::vector<std::pair<QString, QString>> links;           // source name, target name
  std::function<QString(int n, const QString& text)> row;  // data row n (1..9) holding the text
  int column;                                               // the text's preview column
  std::function<std::string(int n)> stored;                 // the text stored by row n
};

std::vector<TextColumn> TextColumns() {
  const auto digit = [](int n) { return QString::number(n); };
  return {
      {"stock", [] { return std::unique_ptr<kv::ImportWindowBase>(new TInportForm()); },
       {{U("code"), U("品番")}, {U("name"), U("商品名")}},
       [digit](int n, const QString& t) { return U("K") + digit(n) + u',' + t; }, 1,
       [](int n) { return "SELECT 商品名 FROM 在庫データ WHERE 品番='K" + std::to_string(n) + "'"; }},
      {"shipment", [] { return std::unique_ptr<kv::ImportWindowBase>(new TDelivImportForm()); },
       {{U("code"), U("品番")}, {U("qty"), U("出庫数")}, {U("date"), U("販売日")}, {U("note"), U("備考")}},
       [digit](int n, const QString& t) { return U("S1,1,2024/01/0") + digit(n) + u',' + t; }, 3,
       [](int n) { return "SELECT 備考 FROM 販売データ WHERE 販売日='2024/01/0" + std::to_string(n) + "'"; }},
      {"goods master", [] { return std::unique_ptr<kv::ImportWindowBase>(new TGoodsMasterInportForm()); },
       {{U("id"), U("商品ID")}, {U("name"), U("商品名")}},
       [digit](int n, const QString& t) { return U("G") + digit(n) + u',' + t; }, 1,
       [](int n) { return "SELECT 商品名 FROM 商品マスタ WHERE 商品ID='G" + std::to_string(n) + "'"; }},
  };
}

class ImportReadingTest : public ImportWindowTest {
 protected:
  void SetUp() override {
    ImportWindowTest::SetUp();
    ASSERT_TRUE(AddItem(QStringLiteral("S1"), QStringLiteral("出庫先の品")));
  }
  // A file of the window's header and one row per text, in UTF-8 or in
  // CP932, shown as the user opens it.
  std::unique_ptr<kv::ImportWindowBase> Show(const TextColumn& c, const std::vector<std::pair<int, QString>>& rows,
                                             bool utf8, const QString& file) {
    QStringList header;
    for (const auto& link : c.links) header << link.first;
    QString text = header.join(u',') + u'\n';
    for (const auto& [n, cell] : rows) text += c.row(n, cell) + u'\n';
    SetFileParams(utf8 ? WriteBytes(text.toUtf8(), file) : WriteCsv(text, file));
    std::unique_ptr<kv::ImportWindowBase> w = c.make();
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Clicks each source column, its target and "セット".
  static void LinkByClicks(kv::ImportWindowBase& w, const TextColumn& c) {
    const auto click = [](TListView2* list, int column, const QString& text) {
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(column) != text) continue;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        return;
      }
      ADD_FAILURE() << "no list item " << text.toStdString();
    };
    for (const auto& [source, target] : c.links) {
      click(w.ReadDataLV, 0, source);
      click(w.RightDataLV, 1, target);
      QTest::mouseClick(w.LinkBtn, Qt::LeftButton);
    }
  }
  static void ForgetLastPatterns() {
    ProjectSettings.STOCKCSVPATTERN.clear();
    ProjectSettings.DELIVCSVPATTERN.clear();
    ProjectSettings.GMASTCSVPATTERN.clear();
  }
};

// A pattern saved after a file that read both ways, the reading button
// untouched, keeps no reading: the next file of either encoding is weighed
// afresh and stored as written ("©" in UTF-8, "ﾃｽ100" in Shift_JIS, which
// UTF-8 would read as "ý100"), in whichever order they come.
TEST_F(ImportReadingTest, APatternSavedWithoutTheButtonForcesNoReadingOnTheNextFile) {
  const QString copyright = QStringLiteral("©"), katakana = QStringLiteral("ﾃｽ100");
  const struct {
    const char* name;
    bool firstUtf8;
    QString first, second;
  } orders[] = {{"utf-8 first", true, copyright, katakana}, {"shift_jis first", false, katakana, copyright}};
  for (const TextColumn& c : TextColumns()) {
    int n = 0;  // rows of one window, each its own key
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(c.name) + " / " + order.name);
      ForgetLastPatterns();
      const int asked = names.asked;
      auto w = Show(c, {{++n, order.first}}, order.firstUtf8, QStringLiteral("first.csv"));
      ASSERT_EQ(w->PatternCBox->currentIndex(), 0) << "新規パターン";
      ASSERT_TRUE(w->ReadingBtn->isVisible()) << "the file reads both ways";
      EXPECT_EQ(w->Grid->GetStr(2, c.column), order.first);
      LinkByClicks(*w, c);
      QTest::mouseClick(w->OkBtn, Qt::LeftButton);
      EXPECT_EQ(names.asked, asked + 1) << "the new pattern is saved";
      EXPECT_EQ(Scalar(c.stored(n)), order.first.toStdString());

      auto v = Show(c, {{++n, order.second}}, !order.firstUtf8, QStringLiteral("second.csv"));
      ASSERT_GT(v->PatternCBox->currentIndex(), 0) << "the saved pattern";
      EXPECT_EQ(v->Grid->GetStr(2, c.column), order.second);
      EXPECT_TRUE(v->EncodingLabel->text().startsWith(QStringLiteral("文字コード: ") +
                                                        (order.firstUtf8 ? U("Shift_JIS") : U("UTF-8"))))
          << v->EncodingLabel->text().toStdString();
      QTest::mouseClick(v->OkBtn, Qt::LeftButton);
      EXPECT_EQ(names.asked, asked + 1) << "the pattern is used as it stands";
      EXPECT_EQ(Scalar(c.stored(n)), order.second.toStdString());
    }
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 取込パターンマスタ WHERE ENCODING<>''"), "0");
}

// A reading chosen with the button is kept with the pattern and reads the
// next file that leaves the choice open; a file that reads one way only, or
// far likelier the other way, opens in its own reading and the label says
// which one the pattern keeps (the button reads it so); "新規パターン" and
// a reading stored by earlier versions (chosen or not, it cannot tell)
// weigh the file afresh.
TEST_F(ImportReadingTest, AChosenReadingIsKeptOnlyWhereTheNextFileLeavesItOpen) {
  const QString katakana = QStringLiteral("ﾃｽ100");
  for (const TextColumn& c : TextColumns()) {
    SCOPED_TRACE(c.name);
    int n = 0;  // rows of one window, each its own key
    ForgetLastPatterns();
    // Shift_JIS katakana the user reads as UTF-8 with the button.
    auto w = Show(c, {{++n, katakana}}, false, QStringLiteral("chosen.csv"));
    ASSERT_EQ(w->ReadingBtn->GetCaption(), QStringLiteral("UTF-8で読む"));
    QTest::mouseClick(w->ReadingBtn, Qt::LeftButton);
    EXPECT_EQ(w->Grid->GetStr(2, c.column), QStringLiteral("ý100"));
    LinkByClicks(*w, c);
    QTest::mouseClick(w->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Scalar(c.stored(n)), "ý100");
    const std::string pattern = "SELECT ENCODING FROM 取込パターンマスタ WHERE NAME='取込" +
                                std::to_string(names.asked) + "'";
    EXPECT_EQ(Scalar(pattern), "chosen:UTF-8");

    // One cluster, either way: the pattern's reading.
    auto open = Show(c, {{++n, QStringLiteral("ﾐｿ")}}, false, QStringLiteral("open.csv"));
    EXPECT_EQ(open->Grid->GetStr(2, c.column), QStringLiteral("п"));
    EXPECT_TRUE(open->EncodingLabel->text().startsWith(QStringLiteral("文字コード: UTF-8（Shift_JISとも読めます。")))
        << open->EncodingLabel->text().toStdString();
    EXPECT_TRUE(open->EncodingLabel->text().endsWith(QStringLiteral("ﾐｿ」）")));
    // 新規パターン weighs the file again; the pattern reads it so again.
    QTest::keyClick(open->PatternCBox, Qt::Key_Up);
    ASSERT_EQ(open->PatternCBox->currentIndex(), 0);
    EXPECT_EQ(open->Grid->GetStr(2, c.column), QStringLiteral("ﾐｿ"));
    EXPECT_TRUE(open->EncodingLabel->text().startsWith(QStringLiteral("文字コード: Shift_JIS（UTF-8とも読めます。")));
    QTest::keyClick(open->PatternCBox, Qt::Key_Down);
    ASSERT_EQ(open->PatternCBox->currentIndex(), 1);
    EXPECT_EQ(open->Grid->GetStr(2, c.column), QStringLiteral("п"));

    // Three katakana cells and nothing for UTF-8: far likelier Shift_JIS.
    auto likely = Show(c, {{++n, katakana}, {++n, QStringLiteral("ﾐｿ")}, {++n, QStringLiteral("ﾄｰ")}}, false,
                       QStringLiteral("likely.csv"));
    EXPECT_EQ(likely->Grid->GetStr(2, c.column), katakana);
    const QString label = likely->EncodingLabel->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("文字コード: Shift_JIS（パターンの指定はUTF-8。UTF-8なら2行目「")))
        << label.toStdString();
    EXPECT_LE(likely->EncodingLabel->fontMetrics().horizontalAdvance(label), likely->EncodingLabel->width());
    EXPECT_FALSE(likely->EncodingLabel->toolTip().isEmpty());
    ASSERT_EQ(likely->ReadingBtn->GetCaption(), QStringLiteral("UTF-8で読む"));
    EXPECT_FALSE(likely->LinksModified());
    QTest::mouseClick(likely->ReadingBtn, Qt::LeftButton);
    EXPECT_EQ(likely->Grid->GetStr(2, c.column), QStringLiteral("ý100"));

    // Kanji that UTF-8 cannot read.
    auto oneWay = Show(c, {{++n, QStringLiteral("東京")}}, false, QStringLiteral("kanji.csv"));
    EXPECT_EQ(oneWay->Grid->GetStr(2, c.column), QStringLiteral("東京"));
    EXPECT_EQ(oneWay->EncodingLabel->text(),
              QStringLiteral("文字コード: Shift_JIS（パターンの指定はUTF-8ですが、このファイルはShift_JISです）"));
    EXPECT_FALSE(oneWay->ReadingBtn->isVisible());

    // The bare "UTF-8" of an earlier version keeps nothing.
    ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("UPDATE 取込パターンマスタ SET ENCODING='UTF-8'")));
    auto earlier = Show(c, {{++n, QStringLiteral("ﾐｿ")}}, false, QStringLiteral("earlier.csv"));
    ASSERT_EQ(earlier->PatternCBox->currentIndex(), 1);
    EXPECT_EQ(earlier->Grid->GetStr(2, c.column), QStringLiteral("ﾐｿ"));
    ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("DELETE FROM 取込パターンマスタ")));
  }
}

// Quotes, line breaks inside fields and ragged rows: the findings are
// listed; No writes nothing, Yes writes exactly the rows that can be
// stored and says how many were left out.
TEST_F(ImportSourcesTest, FindingsNoChangesNothingYesWritesTheValidRows) {
  ASSERT_TRUE(AddItem(QStringLiteral("A1"), QStringLiteral("甲")));
  const struct {
    const char* name;
    std::function<std::unique_ptr<kv::ImportWindowBase>()> make;
    QString csv;
    QStringList question;  // parts of the question
    std::string written;   // a query counting the valid rows
    std::string expected;
  } cases[] = {
      {"stock", Windows()[0].make,
       QStringLiteral("品番,商品名,単位\n"
                      "S1,\"他社\"\"製\"\"品\",個\n"
                      "S2,\"二\r\n行\"\n"
                      ",名前なし,個\n"
                      "S3,x\"y,個,余分\n"  // a stray quote groups the rest of the line
                      "S4,単位長すぎ,12345678901234567\n"),
       {QStringLiteral("取り込めない行：2行（"), QStringLiteral("変換して取り込む値：2件"),
        QStringLiteral("　3行目 項目数が2個です（先頭行は3個） → 足りない項目は空欄で取り込みます"),
        QStringLiteral("　6行目 商品名 [xy,個,余分] 引用符が閉じていないため、区切り文字を含めて一つの項目になっています"
                       " → 一つの項目のまま取り込みます")},
       "SELECT COUNT(*) FROM 在庫データ WHERE (品番='S1' AND 商品名='他社\"製\"品') OR "
       "(品番='S2' AND 商品名='二\\r\\n行') OR (品番='S3' AND 商品名='xy,個,余分')",
       "3"},
      {"shipment", Windows()[1].make,
       QStringLiteral("品番,出庫数,販売日,出庫先\n"
                      "A1,1,2023/03/04,\"東京\"\"本店\"\"\"\n"
                      "A1,2,2023/03/04\n"
                      "Q9,1,2023/03/04,x\n"),
       {QStringLiteral("取り込めない行：1行（"), QStringLiteral("変換して取り込む値：1件")},
       "SELECT COUNT(*) FROM 販売データ WHERE 品番='A1'", "2"},
      {"goods master", Windows()[2].make,
       QStringLiteral("商品ID,商品名\nG1,\"改\r\n行\"\n , 空\nG2,a,b\n"),
       {QStringLiteral("取り込めない行：1行（"), QStringLiteral("変換して取り込む値：1件")},
       "SELECT COUNT(*) FROM 商品マスタ WHERE 商品ID IN ('G1','G2')", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetFileParams(WriteCsv(c.csv));
    const QString before = Dump();
    {
      std::unique_ptr<kv::ImportWindowBase> w = c.make();
      ASSERT_TRUE(w->PrepareShow());
      messages.Answer(c.question[0], kv::kAnswerNo);
      w->OkBtnClick();
      EXPECT_EQ(Dump(), before);
      const QString asked = messages.Shown().back();
      for (const QString& part : c.question) EXPECT_TRUE(asked.contains(part)) << asked.toStdString();
    }
    std::unique_ptr<kv::ImportWindowBase> w = c.make();
    ASSERT_TRUE(w->PrepareShow());
    messages.Answer(c.question[0], kv::kAnswerYes);
    w->OkBtnClick();
    EXPECT_EQ(Scalar(c.written), c.expected) << Dump().toStdString();
    const QString done = messages.Shown().back();
    EXPECT_TRUE(done.contains(QStringLiteral("取り込みが終了しました。"))) << done.toStdString();
  }
}

// The lengths the check pass refuses are those the project's columns hold.
TEST_F(ImportSourcesTest, ColumnLimitsMatchTheProjectDatabase) {
  ASSERT_TRUE(AddItem(QStringLiteral("T1"), QStringLiteral("x")));
  ASSERT_TRUE(AddShipmentRow(QStringLiteral("T1"), 1));
  ASSERT_TRUE(kv::TheDatabase().Execute("INSERT INTO 商品マスタ (商品ID) VALUES('T1')"));
  const struct {
    kv::ImportTable table;
    const char* sqlTable;
    QStringList columns;
  } tables[] = {
      {kv::ImportTable::Stock, "在庫データ",
       {"品番", "商品ID", "保管場所", "仕入先", "担当者", "商品名", "URL", "備考", "単位", "仕入日",
        "初回仕入日", "追加１", "追加２", "追加３", "追加４", "写真１", "写真２", "写真３"}},
      {kv::ImportTable::Sales, "販売データ",
       {"販売日", "出庫先", "担当者", "郵便番号", "住所", "住所２", "電話番号", "FAX番号", "メール", "備考",
        "追加１", "追加２"}},
      {kv::ImportTable::GoodsMaster, "商品マスタ",
       {"商品ID", "商品名", "URL", "備考", "写真１", "写真２", "写真３", "追加１", "追加２", "追加３", "追加４",
        "保管場所", "仕入先", "担当者", "単位"}},
  };
  for (const auto& t : tables) {
    for (const QString& column : t.columns) {
      SCOPED_TRACE(std::string(t.sqlTable) + "." + column.toStdString());
      const int limit = kv::ImportColumnLimit(t.table, column);
      ASSERT_GT(limit, 0);
      const auto fits = [&](int length) {
        kv::TheDatabase().BeginTrans();
        const bool ok = kv::TheDatabase().Execute(
            QStringLiteral("UPDATE %1 SET %2='%3'").arg(QString::fromUtf8(t.sqlTable), column, QString(length, u'あ')));
        kv::TheDatabase().Rollback();
        return ok;
      };
      EXPECT_TRUE(fits(limit));
      EXPECT_FALSE(fits(limit + 1));
    }
  }
}

}  // namespace
