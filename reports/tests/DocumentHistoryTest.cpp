// The document window's history (save, list, open, copy, delete, sort) and
// its printing onto the report and into PDF files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <functional>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "DocumentFrm.h"
#include "DocumentHistory.h"
#include "FileChooser.h"
#include "FoundationRegistration.h"
#include "MessageRoutines.h"
#include "PdfTools.h"
#include "PrintFaces.h"
#include "PrintText.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "ReportsRegistration.h"
#include "SeikyuPrintFrm.h"
#include "SettingsStore.h"
#include "StavrokStart.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TWinLabel.h"
#include "XyxGrid.h"
#include "Yxqreppdf.h"

namespace {

// Takes the sign from the program's own constant, so the amounts expected below hold the same
// character the window puts before them.
const QString kYen = QString(QChar(kv::kYenSign));

// A document as it is typed into the page. The date parts are text, so a case can hold what no
// date type could, such as the month "ab" or an empty day.
struct Doc {
  QString year, month, day, customer, subject;
};

// Runs each test against its own settings file and the real document window. WithWindow opens the
// dialog and passes it to the test's body, the static helpers fill and read its controls, and
// messages the program would show are collected in told_ for TakeMessages. Because the store is a
// file, a test can close one window and open another to see what was really kept, as the tax test
// does.
class DocumentHistory : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The tests count history entries from zero, so each one needs a store that no other test has
    // written to.
    kv::SetSettingsFilePath(dir_.filePath(QStringLiteral("Morvane.ini")));
    kv::RegisterFoundationLibrary();
    kv::RegisterReportsLibrary();
    ProjectSettings = ProjectSettingsRecord();
    // The amounts expected in this file rest on this rate: 1,000 gives a tax of 100 and a total of
    // 1,100.
    ProjectSettings.COMPANY_TAXRATIO = 10;
    ProjectSettings.COMPANY_COMPANYNAME = QStringLiteral("森商店");
    CurrentProject.Symbol = QStringLiteral("P1");
  }
  void TearDown() override {
    // The print window that printing made lives until the program ends;
    // the next test of the process starts without it, as a program does.
    delete FindFormByName(QStringLiteral("SeikyuPrintForm"));
    // The project and the settings are globals shared by the tests of the process, so what SetUp
    // and the test changed is put back here.
    ProjectRecordInit(CurrentProject);
    ProjectSettings = ProjectSettingsRecord();
    kv::SetSettingsFilePath(QString());
  }

  // Shows the dialog, runs body inside its event loop and closes it again. An ASSERT that fails in
  // body returns from body alone: the window is still closed and the test goes on after this call,
  // so code behind it must not count on body having reached its end.
  void WithWindow(const std::function<void(TDocumentForm&)>& body) {
    bool ran = false;
    // Queued before the dialog opens, because ShowDocumentDialog does not return until the dialog
    // is closed. The callback runs from the dialog's own event loop, and capturing locals by
    // reference holds since this function is still on the stack then.
    QTimer::singleShot(0, [&] {
      auto* form = kv::OpenDialogAs<TDocumentForm>(QStringLiteral("TDocumentForm"));
      if (!form) {
        ADD_FAILURE() << "the document window is not open";
        // Without this, another modal window in place of the document would keep its event loop
        // running and the test would hang instead of failing.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      ran = true;
      // Qt gives a widget the focus only within the active window, and the date test asks for
      // hasFocus.
      QApplication::setActiveWindow(form);
      body(*form);
      form->close();
    });
    MovementRow row;
    StockRecord stock;
    ShowDocumentDialog(true, row, stock);
    // Catches the case in which the dialog returned without the callback reaching the body;
    // otherwise a test whose checks never ran would pass.
    EXPECT_TRUE(ran);
  }

  static TBaseEdit* E(TDocumentForm& f, const char* name) { return f.Edit(QString::fromLatin1(name)); }
  static QString T(TDocumentForm& f, const char* name) { return E(f, name)->text(); }
  // Sets the five fields that make up an entry's identity and leaves the number, the grid and the
  // totals as they are. Tests that need a blank page call NewBtnClick first.
  static void Fill(TDocumentForm& f, const Doc& d) {
    E(f, "YearEdit")->setText(d.year);
    E(f, "MonthEdit")->setText(d.month);
    E(f, "DayEdit")->setText(d.day);
    E(f, "NameEdit")->setText(d.customer);
    E(f, "ItemEdit")->setText(d.subject);
  }
  // The list as its lines read: date, customer, subject.
  static QStringList Lines(TDocumentForm& f) {
    QStringList lines;
    for (int i = 0; i < f.HistListView()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = f.HistListView()->topLevelItem(i);
      lines << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return lines;
  }
  // Selects by customer name alone and does not stop at a match, so of several entries with the
  // same customer the last one in the list wins. With no match the selection stays as it was.
  static void Select(TDocumentForm& f, const QString& customer) {
    for (int i = 0; i < f.HistListView()->topLevelItemCount(); ++i)
      if (f.HistListView()->topLevelItem(i)->text(1) == customer) f.HistListView()->SetItemIndex(i);
  }
  // Setting the item index is followed by a direct call of the click handler, which loads the
  // selected entry into the page.
  static void Open(TDocumentForm& f, const QString& customer) {
    Select(f, customer);
    f.HistListViewClick();
  }

  // Empties the list as it reads it, so each check sees just the messages that came since the last
  // one. An empty result proves that the steps between asked and reported nothing.
  QStringList TakeMessages() {
    QStringList texts;
    for (const auto& r : told_) texts << r.text;
    told_.clear();
    return texts;
  }

  // Declared first and so destroyed last: the directory outlives the other members.
  QTemporaryDir dir_;
  std::vector<kv::MessageRequest> told_;
  // Answers every message with 0 at once, so no message box can block a test. It writes to told_
  // and must be declared after it, so that it is gone before told_ is destroyed.
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    told_.push_back(r);
    return 0;
  }};
};

// ------------------------------------------------------------------ names

TEST_F(DocumentHistory, SectionNamesKeepEveryDocumentApart) {
  // The expected names show the rules. A part that is no number becomes -1, padded like a number,
  // so 2024, "ab", 3 gives "2024" + "-1" + "03". Quotes inside a name are doubled, which keeps the
  // third and fourth cases apart. A backslash is stored as U+E05C, written as its three UTF-8
  // bytes; the literal is split after them because the hex escape would otherwise take in the B.
  const struct {
    Doc doc;
    const char* name;
  } cases[] = {
      {{"2024", "05", "03", "山田", "見積"}, "20240503,\"山田\",\"見積\""},
      {{"2024", "ab", "3", "", ""}, "2024-103,\"\",\"\""},
      {{"2024", "5", "3", "a\",\"b", "c"}, "20240503,\"a\"\",\"\"b\",\"c\""},
      {{"2024", "5", "3", "a", "b\",\"c"}, "20240503,\"a\",\"b\"\",\"\"c\""},
      {{"2024", "5", "3", "A\\B", "x"}, "20240503,\"A\xee\x81\x9c" "B\",\"x\""},
  };
  for (const auto& c : cases) {
    const QString key = kv::HistoryDateKey(c.doc.year, c.doc.month, c.doc.day);
    EXPECT_EQ(kv::HistorySectionName(key, c.doc.customer, c.doc.subject), QString::fromUtf8(c.name));
  }
  // Each field is quoted, empty ones too, so the number of fields and their places survive when
  // the line is read back. A comma inside the quotes needs no escape; a quote is doubled.
  EXPECT_EQ(kv::HistoryLineText({"1", "He said \"yes\", ok", "", "2", ""}),
            QStringLiteral("\"1\",\"He said \"\"yes\"\", ok\",\"\",\"2\",\"\""));
}

// ------------------------------------------------------------------ saving and listing

TEST_F(DocumentHistory, SavingKeepsOneEntryPerDateCustomerAndSubjectAndListsInDateOrder) {
  WithWindow([&](TDocumentForm& f) {
    Fill(f, {"2024", "05", "03", "山田", "見積"});
    f.SaveBtnClick();
    // The second save has the same date, customer and subject, so it must replace the entry and
    // not add a line.
    f.SaveBtnClick();
    EXPECT_EQ(Lines(f), QStringList{"2024/5/3|山田|見積"});
    // The entry saved last is remembered by its section name, with the date padded to 20240503,
    // while the list shows it as 2024/5/3.
    EXPECT_EQ(ReadSystemSetting(QStringLiteral("RECENT_REPORT"), QString()),
              QStringLiteral("20240503,\"山田\",\"見積\""));
    // The same date and customer with another subject is another entry.
    E(f, "ItemEdit")->setText(QStringLiteral("請求"));
    f.SaveBtnClick();
    Fill(f, {"2024", "12", "1", "alpha", "x"});
    f.SaveBtnClick();
    Fill(f, {"2023", "12", "31", "Beta", "y"});
    f.SaveBtnClick();
    EXPECT_EQ(TakeMessages(), QStringList());
    EXPECT_EQ(f.HistListView()->topLevelItem(f.HistListView()->GetItemIndex())->text(1), QStringLiteral("Beta"))
        << "the saved entry is selected";

    // Newest first; the date is compared as a date, not as text.
    const QStringList newest = {"2024/12/1|alpha|x", "2024/5/3|山田|見積", "2024/5/3|山田|請求", "2023/12/31|Beta|y"};
    // As text "2024/5/3" would come before "2024/12/1" in a newest-first list, since 5 is greater
    // than 1. The two entries of one date keep their order here and after the direction is turned
    // below.
    EXPECT_EQ(Lines(f), newest);
    f.HistListViewColumnClick(0);
    EXPECT_EQ(Lines(f), (QStringList{"2023/12/31|Beta|y", "2024/5/3|山田|見積", "2024/5/3|山田|請求",
                                     "2024/12/1|alpha|x"}));
    f.HistListViewColumnClick(1);
    // Compared by character code, "Beta" would come before "alpha", because capital letters have
    // the lower codes.
    EXPECT_EQ(Lines(f).mid(0, 2), (QStringList{"2024/12/1|alpha|x", "2023/12/31|Beta|y"})) << "case-insensitive";
    f.HistListViewColumnClick(1);
    // The second click on the same column turns its direction, so the Latin names now stand last,
    // with Beta before alpha.
    EXPECT_EQ(Lines(f).mid(2), (QStringList{"2023/12/31|Beta|y", "2024/12/1|alpha|x"}));
    // Coming back from another column sorts by date without turning the direction: it was oldest
    // first when the column was left, so 2023 is at the top again.
    f.HistListViewColumnClick(0);
    EXPECT_EQ(Lines(f).front(), QStringLiteral("2023/12/31|Beta|y")) << "the date keeps the direction it last had";
  });
}

TEST_F(DocumentHistory, SaveRefusesAnInvalidDateButPrintAndPdfSaveWithoutTheCheck) {
  WithWindow([&](TDocumentForm& f) {
    // Three ways to fail: a day the month does not have, a year of two digits and a missing month.
    for (const Doc& bad : {Doc{"2024", "2", "30", "a", ""}, Doc{"24", "2", "3", "a", ""}, Doc{"2024", "", "3", "a", ""}}) {
      Fill(f, bad);
      // Puts the focus elsewhere first, so that finding it in YearEdit afterwards shows that the
      // refusal moved it there.
      E(f, "NameEdit")->setFocus();
      f.SaveBtnClick();
      EXPECT_EQ(TakeMessages(), QStringList{"日付の内容が不正です。"}) << bad.year.toStdString() << "/" << bad.month.toStdString();
      EXPECT_TRUE(E(f, "YearEdit")->hasFocus());
    }
    // A refused save must leave nothing behind in the list.
    EXPECT_EQ(f.HistListView()->topLevelItemCount(), 0);

    // A cancelled PDF dialog still keeps the document. A document kept
    // without its date, or a part of it, is listed so, never under a date
    // nobody entered.
    kv::ScopedFileChooser cancel([](kv::FileChoice, const kv::FileRequest&) { return QString(); });
    // The key marks each missing part with -1, so an empty date gives "-001", "-1", "-1", as the
    // year is padded to four places. The list turns these marks back into blanks: "2024//3" for a
    // bad month, and no date text at all when all three parts are missing.
    const struct {
      Doc doc;
      const char* section;
      const char* line;
    } kept[] = {
        {{"2024", "ab", "3", "取引先", "件"}, "2024-103,\"取引先\",\"件\"", "2024//3|取引先|件"},
        {{"", "", "", "日付なし", "件"}, "-001-1-1,\"日付なし\",\"件\"", "|日付なし|件"},
        {{"2025", "", "", "年だけ", ""}, "2025-1-1,\"年だけ\",\"\"", "2025//|年だけ|"},
    };
    for (const auto& k : kept) {
      SCOPED_TRACE(k.line);
      Fill(f, k.doc);
      f.Button(QStringLiteral("MakePDFBtn"))->click();
      EXPECT_TRUE(kv::HistoryExists(QString::fromUtf8(k.section)));
      EXPECT_TRUE(Lines(f).contains(QString::fromUtf8(k.line))) << Lines(f).join(u'\n').toStdString();
    }
    EXPECT_EQ(Lines(f).size(), 3);
    // Opened again, the document has the date it was kept with.
    Open(f, QStringLiteral("日付なし"));
    // The three fields are joined, so one comparison shows that all of them are empty and that no
    // -1 reached the page.
    EXPECT_EQ(T(f, "YearEdit") + T(f, "MonthEdit") + T(f, "DayEdit"), QString());
  });
}

// ------------------------------------------------------------------ round trip

TEST_F(DocumentHistory, ReopenedDocumentsComeBackWholeWithQuotesAndBackslashes) {
  WithWindow([&](TDocumentForm& f) {
    // Each case puts quotes, commas or a backslash where they could break the stored form, in the
    // key as well as in a grid cell. The last two would both read "a","b","c" if quotes were not
    // doubled, and the second would then overwrite the first.
    const struct {
      Doc doc;
      QString cell;
    } docs[] = {
        {{"2024", "6", "1", "A\\B", QStringLiteral("¥1,000 分")}, QStringLiteral("He said \"yes\", ok")},
        {{"2024", "6", "1", "a\",\"b", "c"}, QStringLiteral("\"")},
        {{"2024", "6", "1", "a", "b\",\"c"}, QStringLiteral("x,\"y\"")},
    };
    for (const auto& d : docs) {
      f.NewBtnClick();
      Fill(f, d.doc);
      E(f, "NoEdit")->setText(QStringLiteral("No-") + d.doc.customer);
      f.Grid()->SetStr(5, 1, d.cell);
      f.Grid()->SetStr(5, 4, QStringLiteral("1000"));
      // SetStr does not go through the editing of a cell, so the totals are worked out by an
      // explicit call before the save.
      f.RecalcSubtotal();
      f.SaveBtnClick();
    }
    ASSERT_EQ(f.HistListView()->topLevelItemCount(), 3) << "the colliding pairs stay two entries";
    for (const auto& d : docs) {
      // Clears the page before opening, so that the values compared below can come only from the
      // store and not from the entry shown before.
      f.NewBtnClick();
      Open(f, d.doc.customer);
      EXPECT_EQ(T(f, "NameEdit"), d.doc.customer);
      EXPECT_EQ(T(f, "ItemEdit"), d.doc.subject);
      EXPECT_EQ(T(f, "NoEdit"), QStringLiteral("No-") + d.doc.customer);
      EXPECT_EQ(f.Grid()->GetStr(5, 1), d.cell);
      EXPECT_EQ(f.Grid()->GetStr(5, 4), QStringLiteral("1000"));
      // An empty cell between filled ones must come back empty, with its neighbours still in their
      // own columns.
      EXPECT_EQ(f.Grid()->GetStr(5, 2), QString());
      // 1,000 and its tax of 100; the total follows from the reopened amount.
      EXPECT_EQ(T(f, "TotalEdit"), QStringLiteral("1,100"));
    }
    // Delete asks nothing and removes the entry from the list and the store.
    Select(f, QStringLiteral("A\\B"));
    f.DeleteHistMenuClick();
    EXPECT_EQ(TakeMessages(), QStringList());
    EXPECT_EQ(f.HistListView()->topLevelItemCount(), 2);
    EXPECT_EQ(kv::ReadHistoryEntries().size(), 2u);
  });
  QStringList sections;
  // Sections are counted in the store itself. A backslash left in a name could act as a path
  // separator and create a key inside a key, which the list of entries would not show.
  KVHistRegIni().ReadSections(sections);
  EXPECT_EQ(sections.size(), 2) << "no key was nested below a history entry";
}

TEST_F(DocumentHistory, AReopenedEntryTakesTheTaxOfTheCurrentRate) {
  WithWindow([&](TDocumentForm& f) {
    Fill(f, {"2024", "7", "1", "税", ""});
    f.Grid()->SetStr(1, 4, QStringLiteral("1000"));
    f.RecalcSubtotal();
    EXPECT_EQ(T(f, "TaxEdit"), QStringLiteral("100"));
    f.SaveBtnClick();
  });
  // The rate changes between two windows, so the second one has to work out the tax again: 1,000
  // at 8 % is 80, although the entry was saved with 100.
  ProjectSettings.COMPANY_TAXRATIO = 8;
  WithWindow([&](TDocumentForm& f) {
    Open(f, QStringLiteral("税"));
    EXPECT_EQ(T(f, "SubtotalEdit"), QStringLiteral("1,000"));
    EXPECT_EQ(T(f, "TaxEdit"), QStringLiteral("80"));
    EXPECT_EQ(T(f, "TotalEdit"), QStringLiteral("1,080"));
    EXPECT_EQ(T(f, "MoneyEdit"), kYen + QStringLiteral("1,080-"));
  });
}

// ------------------------------------------------------------------ copy and new

TEST_F(DocumentHistory, CopyMovesAnEntryToTodayOnceAndNewStartsEmpty) {
  const QDate today = QDate::currentDate(), yesterday = today.addDays(-1);
  const auto n = [](int v) { return QString::number(v); };
  WithWindow([&](TDocumentForm& f) {
    Fill(f, {n(today.year()), n(today.month()), n(today.day()), "今日", "s"});
    f.SaveBtnClick();
    Fill(f, {n(yesterday.year()), n(yesterday.month()), n(yesterday.day()), "昨日", "s"});
    // Typed before the second save, so yesterday's entry alone holds this cell, and finding it
    // after the copy shows that the grid was copied as well.
    f.Grid()->SetStr(1, 1, QStringLiteral("品物"));
    f.SaveBtnClick();

    Select(f, QStringLiteral("今日"));
    f.CopyHistMenuClick();
    EXPECT_EQ(TakeMessages(), QStringList{"今日の日付のデータはコピー出来ません。"});

    // The page is emptied so that the day and the cell checked after the copy cannot be left over
    // from the saving above.
    f.NewBtnClick();
    Select(f, QStringLiteral("昨日"));
    f.CopyHistMenuClick();
    EXPECT_EQ(TakeMessages(), QStringList());
    // The original stays: today's entry, yesterday's and the new copy of yesterday's.
    EXPECT_EQ(f.HistListView()->topLevelItemCount(), 3);
    EXPECT_EQ(T(f, "DayEdit"), n(today.day())) << "the copy stays open";
    EXPECT_EQ(f.Grid()->GetStr(1, 1), QStringLiteral("品物"));
    // Two entries now carry this customer, and Select would take whichever stands last. The date
    // text, written without leading zeros as in the list, picks the original.
    for (int i = 0; i < f.HistListView()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = f.HistListView()->topLevelItem(i);
      if (item->text(1) == QStringLiteral("昨日") && item->text(0) == QDate(yesterday).toString("yyyy/M/d"))
        f.HistListView()->SetItemIndex(i);
    }
    // Copying again would produce the same date, customer and subject as the first copy, so it is
    // refused rather than overwriting that copy.
    f.CopyHistMenuClick();
    EXPECT_EQ(TakeMessages(), QStringList{"コピー元を今日の日付にしたデータはすでに存在します。"});

    // Changed while the window is open: a new document takes the company name from the current
    // settings, not from the time the window opened.
    ProjectSettings.COMPANY_COMPANYNAME = QStringLiteral("新しい社名");
    f.NewBtnClick();
    EXPECT_EQ(T(f, "YearEdit"), n(today.year()));
    EXPECT_EQ(T(f, "MonthEdit"), n(today.month()));
    EXPECT_EQ(T(f, "DayEdit"), n(today.day()));
    for (const char* name : {"NoEdit", "NameEdit", "ItemEdit", "MoneyEdit", "SubtotalEdit", "TaxEdit", "TotalEdit"})
      EXPECT_EQ(T(f, name), QString()) << name;
    EXPECT_EQ(f.Grid()->GetStr(1, 1), QString());
    EXPECT_EQ(f.Label(QStringLiteral("CompanyNameLabel"))->GetCaption(), QStringLiteral("新しい社名"));
  });
}

// ------------------------------------------------------------------ printing

QString WriteBitmap(const QString& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // Solid black, so that wherever the picture is printed InkBox has something to find.
  image.fill(Qt::black);
  image.save(path, "BMP");
  return path;
}

// Fills the page with a small bill whose total is 13,579.
void FillBill(TDocumentForm& f) {
  f.Edit(QStringLiteral("YearEdit"))->setText(QStringLiteral("2024"));
  f.Edit(QStringLiteral("MonthEdit"))->setText(QStringLiteral("3"));
  f.Edit(QStringLiteral("DayEdit"))->setText(QStringLiteral("9"));
  f.Edit(QStringLiteral("NameEdit"))->setText(QStringLiteral("青葉商事"));
  f.Grid()->SetStr(1, 1, QStringLiteral("木製トレイ"));
  // 10 % of 12,345 is 1,234.5; the fraction is dropped, and 12,345 + 1,234 gives 13,579.
  f.Grid()->SetStr(1, 4, QStringLiteral("12345"));
  f.RecalcSubtotal();
}

// Pixel rows of the image whose dark run across the box is at least 80 %.
std::vector<int> FrameRows(const QImage& page, const QRect& box) {
  // A rule runs nearly the whole width, while a row of text has gaps and stays below the
  // threshold. The row numbers count from the top of the box, not of the page.
  return pdftest::DarkRows(page.copy(box), box.width() * 8 / 10);
}

// Distinct lines among rows (neighbouring rows merged).
std::vector<int> DistinctLines(const std::vector<int>& rows) {
  // Needs the rows in ascending order. A merged line is recorded by its last row: 10, 11, 12, 30
  // gives 12, 30.
  std::vector<int> lines;
  for (int r : rows)
    if (lines.empty() || r > lines.back() + 1) lines.push_back(r);
    else lines.back() = r;
  return lines;
}

TEST_F(DocumentHistory, PrintAndPdfShowThePageAsItIsOnA4AndB5) {
  const QString pdfA4 = dir_.filePath("a4.pdf"), pdfB5 = dir_.filePath("b5.pdf");
  WithWindow([&](TDocumentForm& f) {
    FillBill(f);
    EXPECT_EQ(T(f, "MoneyEdit"), kYen + QStringLiteral("13,579-"));
    // Cleared before printing; the text of the PDF is searched for this line at the end of the
    // test.
    f.Label(QStringLiteral("RequestLabel"))->SetCaption(QString());
    TSeikyuPrintForm* print = SeikyuPrintForm();

    QString chosen = pdfB5;
    // The chooser reads chosen at the time of the call, so setting the variable between the clicks
    // sends the second PDF to another file.
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return chosen; });
    f.B5RBtn()->click();
    f.Button(QStringLiteral("MakePDFBtn"))->click();
    EXPECT_EQ(print->Zoom(), 70);
    EXPECT_EQ(print->BandHeight(), 627);
    // A4 comes second on purpose for the checks below: the print window keeps the state of its
    // last use, and the pages prepared from it are compared with the A4 file.
    f.A4RBtn()->click();
    chosen = pdfA4;
    f.Button(QStringLiteral("MakePDFBtn"))->click();
    EXPECT_EQ(print->Zoom(), 60);
    EXPECT_EQ(print->BandHeight(), 630);
    EXPECT_EQ(TakeMessages(), QStringList());
    // Two PDFs were made of one document, and both saves went to the same entry.
    EXPECT_EQ(kv::ReadHistoryEntries().size(), 1u) << "printing keeps the document";

    // The page the print path paints, against the written file.
    ASSERT_TRUE(print->PreparePages());
    ASSERT_EQ(print->PageCount(), 1);
    const QImage printed = print->PageImage(0, 100);
    const QImage written = pdftest::Render(pdfA4, 1, 100);
    ASSERT_EQ(printed.width(), written.width());
    ASSERT_NEAR(printed.height(), written.height(), 1);
    // About 1.736 dots per page pixel: a box whose left edge is at 371 on the page begins at dot
    // 644.
    const double s = 100.0 / (96 * 0.6);  // page pixels at zoom 60 -> dots at 100 dpi
    // Two dots are added above and below so that the outermost rules fall inside the box, and the
    // width is trimmed so that it ends within the rules.
    const QRect grid(qRound(23 * s), qRound(229 * s) - 2, qRound(437 * s) - 4, qRound(300 * s) + 4);
    const std::vector<int> printedLines = DistinctLines(FrameRows(printed, grid));
    const std::vector<int> writtenLines = DistinctLines(FrameRows(written, grid));
    // Neighbouring rows share a rule, so fifteen rows give fifteen rules and one that closes the
    // last row.
    EXPECT_EQ(writtenLines.size(), 16u) << "fifteen rows, each framed";
    ASSERT_EQ(printedLines.size(), writtenLines.size());
    // The print path and the PDF are drawn separately and rounded to whole dots, hence the
    // tolerance of two dots for each rule.
    for (std::size_t i = 0; i < printedLines.size(); ++i)
      EXPECT_NEAR(printedLines[i], writtenLines[i], 2) << "frame " << i;

    // A stamp box without a picture keeps its frame; no logo prints nothing.
    const QRect stamp(qRound(371 * s), qRound(168 * s), qRound(42 * s), qRound(46 * s));
    // Looked at twice: a little larger, the box must contain its frame; drawn in by four dots,
    // past the frame, it must be blank.
    EXPECT_FALSE(pdftest::InkBox(written.copy(stamp.adjusted(-2, -2, 2, 2))).isNull());
    EXPECT_TRUE(pdftest::InkBox(written.copy(stamp.adjusted(4, 4, -4, -4))).isNull());
    const QRect logo(qRound(384 * s), qRound(620 * s), qRound(70 * s), qRound(35 * s));
    EXPECT_TRUE(pdftest::InkBox(written.copy(logo.adjusted(-1, -1, 1, 1))).isNull());
  });

  // Sizes in points, 72 to the inch: A4 is 210 x 297 mm. The B5 below is the Japanese size, 182 x
  // 257 mm, which is larger than ISO B5.
  EXPECT_NEAR(pdftest::PageSize(pdfA4).width(), 595.28, 0.05);
  EXPECT_NEAR(pdftest::PageSize(pdfA4).height(), 841.89, 0.05);
  EXPECT_NEAR(pdftest::PageSize(pdfB5).width(), 515.91, 0.05);
  EXPECT_NEAR(pdftest::PageSize(pdfB5).height(), 728.50, 0.05);
  // Titles are set with spaces between their characters, as in "請 求 書", so the spaces are taken
  // out before the search.
  const QString text = pdftest::Text(pdfA4).remove(QLatin1Char(' '));
  for (const QString& shown : {QStringLiteral("請求書"), QStringLiteral("青葉商事"), QStringLiteral("木製トレイ"),
                               kYen + QStringLiteral("13,579-"), QStringLiteral("12,345")})
    EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("下記の通り"))) << "a cleared label prints nothing";
}

// Each kind prints as itself: a delivery note and an estimate start from
// their own title, request line and amount caption, never from the bill's;
// a text the user stored for a kind stays as stored.
TEST_F(DocumentHistory, EachKindsPdfReadsAsThatKind) {
  // A wording of the user's own, which has to come through unchanged, unlike the bill's wordings
  // stored below.
  KVRegIni().WriteString(QStringLiteral("ESTIMATE_LABELS"), QStringLiteral("BillLabel"), QStringLiteral("お見積書（控）"));
  // What every print of a delivery note stored before it had texts of its
  // own: the bill's.
  KVRegIni().WriteString(QStringLiteral("DELIVERED_LABELS"), QStringLiteral("BillLabel"), QStringLiteral("請 求 書"));
  KVRegIni().WriteString(QStringLiteral("DELIVERED_LABELS"), QStringLiteral("RequestLabel"),
                         QStringLiteral("下記の通りご請求申し上げます"));
  KVRegIni().WriteString(QStringLiteral("DELIVERED_LABELS"), QStringLiteral("ChargedAmountLabel"),
                         QStringLiteral("ご請求金額"));
  // Mixed case: for the estimate the title is the user's own, but the amount caption is the
  // bill's. Each label is judged by itself, so the title stays and the caption becomes the
  // estimate's.
  KVRegIni().WriteString(QStringLiteral("ESTIMATE_LABELS"), QStringLiteral("ChargedAmountLabel"),
                         QStringLiteral("ご請求金額"));
  const struct {
    int kind;
    const char* file;
    QStringList shown;
  } kinds[] = {
      {kv::dkBill, "bill.pdf", {"請求書", "下記の通りご請求申し上げます", "ご請求金額"}},
      {kv::dkDelivered, "delivery.pdf", {"納品書", "下記の通り納品いたしました", "合計金額"}},
      {kv::dkEstimate, "estimate.pdf", {"お見積書（控）", "下記の通りお見積り申し上げます", "御見積金額"}},
  };
  // Wordings that belong to one kind. Those that are not part of a kind's own texts must be
  // missing from its PDF.
  const QStringList ofAKind = {"請求書", "納品書", "見積書", "ご請求申し上げます", "納品いたしました",
                               "お見積り申し上げます", "ご請求金額", "御見積金額"};
  WithWindow([&](TDocumentForm& f) {
    for (const auto& k : kinds) {
      // All three kinds are printed from one window, so a label left over from the kind before
      // would turn up in the next file as a foreign wording.
      f.KindBtnClick(k.kind);
      FillBill(f);
      const QString pdf = dir_.filePath(QString::fromLatin1(k.file));
      kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
      f.Button(QStringLiteral("MakePDFBtn"))->click();
    }
  });
  EXPECT_EQ(TakeMessages(), QStringList());
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    const QString text = pdftest::Text(dir_.filePath(QString::fromLatin1(k.file))).remove(QLatin1Char(' '));
    for (const QString& own : k.shown) EXPECT_TRUE(text.contains(own)) << own.toStdString() << "\n" << text.toStdString();
    for (const QString& other : ofAKind) {
      // Skips a wording contained in one of the kind's own texts: "見積書" is part of the stored
      // title "お見積書（控）" and so may appear in the estimate.
      if (std::none_of(k.shown.begin(), k.shown.end(), [&](const QString& own) { return own.contains(other); })) {
        EXPECT_FALSE(text.contains(other)) << other.toStdString() << "\n" << text.toStdString();
      }
    }
  }
}

// Text copied from a bill's PDF is the text on the bill: kanji outside the
// old code page, symbols, an ASCII hyphen and 一 日 as themselves. A
// character no installed face holds is drawn as 〓 and the save says so.
TEST_F(DocumentHistory, BillTextReadsBackFromBothPdfs) {
  // Lies beyond U+FFFF and takes two QChars, so it is built from its code point.
  const QString yoshi = QString::fromUcs4(U"\U00020BB7");
  // Depends on the fonts of the machine. Both outcomes are valid, and the expected message and
  // customer name follow from this value.
  const bool yoshiHeld = kv::FallbackPrintFace(kv::PrintFaceOf(QStringLiteral("MS-PGothic")), 0x20BB7).IsValid();
  const QString written = dir_.filePath("bill.pdf");
  const QString printed = dir_.filePath("printed.pdf");
  WithWindow([&](TDocumentForm& f) {
    FillBill(f);
    f.Edit(QStringLiteral("NameEdit"))->setText(yoshi + QStringLiteral("野商事株式会社"));
    // 一 and 日 have look-alikes among the Kangxi radicals, and one glyph can serve both, so these
    // are the characters that could read back as the wrong code.
    f.Edit(QStringLiteral("ItemEdit"))->setText(QStringLiteral("一日分の納品"));
    // Row 0 is above the document's lines, which begin at row 1; its cells are printed too.
    f.Grid()->SetStr(0, 2, QStringLiteral("BP-0001"));
    f.Grid()->SetStr(1, 1, QStringLiteral("髙島屋 鷗外 ♥"));
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return written; });
    f.Button(QStringLiteral("MakePDFBtn"))->click();
    // The second way to a PDF: the report is printed through the print path, with no file chooser,
    // from what the click above has just built.
    pdftest::PrintToPdf(SeikyuPrintForm()->SeikyuRep(), printed);
  });
  const QStringList told = TakeMessages();
  if (yoshiHeld) {
    EXPECT_EQ(told, QStringList());
  } else {
    // A single message reports both the save and the replacement. It counts one character,
    // although the kanji takes two QChars.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("を保存しました"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("1文字は「〓」"))) << told[0].toStdString();
  }
  ASSERT_TRUE(pdftest::QpdfCheck(written));
  const QString fonts = pdftest::Fonts(written);
  EXPECT_TRUE(fonts.contains(QStringLiteral("IPA"))) << fonts.toStdString();
  // The first two lines of the listing are its heading. The three yes in a row are the embedded,
  // subset and Unicode-map columns as pdffonts prints them; the map is what lets copied text read
  // back.
  for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
    if (!line.trimmed().isEmpty()) {
      EXPECT_TRUE(line.contains(QRegularExpression("\\syes yes yes\\s"))) << line.toStdString();
    }
  }
  const QString customer = (yoshiHeld ? yoshi : QStringLiteral("〓")) + QStringLiteral("野商事株式会社");
  for (const QString& pdf : {written, printed}) {
    SCOPED_TRACE(pdf.toStdString());
    const QString text = pdftest::RawText(pdf);
    for (const QString& shown : {QStringLiteral("BP-0001"), QStringLiteral("髙島屋"), QStringLiteral("鷗外"),
                                 QStringLiteral("♥"), QStringLiteral("一日分の納品")})
      EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    // U+2010 and U+2011 look like the ASCII hyphen, and U+2F00 to U+2FDF are the Kangxi radicals.
    // A map from glyphs back to characters that picked one of these would look right on paper but
    // break copying and searching.
    for (const QChar c : text) {
      const int u = c.unicode();
      EXPECT_FALSE(u == 0x2010 || u == 0x2011) << "a hyphen read as U+" << std::hex << u;
      EXPECT_FALSE(u >= 0x2F00 && u <= 0x2FDF) << "a radical U+" << std::hex << u;
    }
  }
  // The customer's name is checked in the written file alone, the one the 〓 message speaks of.
  EXPECT_TRUE(pdftest::RawText(written).contains(customer)) << pdftest::RawText(written).toStdString();
}

TEST_F(DocumentHistory, PicturesPrintWhenReadableAndAnUnwritablePdfIsReported) {
  kv::DocumentLayout layout;
  layout.stamp1 = dir_.filePath("broken.bmp");
  QFile broken(layout.stamp1);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Starts with the two letters of a real bitmap, so the picture has to be decoded, not just
  // recognised by its signature, to be found unreadable.
  broken.write("BM not a bitmap");
  broken.close();
  layout.stamp2 = WriteBitmap(dir_.filePath("stamp.bmp"), 40, 40);
  // Stored before the window opens, so that the document builds its page with these two stamps.
  kv::SaveDocumentLayout(kv::dkBill, layout);

  WithWindow([&](TDocumentForm& f) {
    // Builds the printed page without a file or a chooser; PreparePages then works from it.
    f.BuildPrintBand();
    TSeikyuPrintForm* print = SeikyuPrintForm();
    ASSERT_TRUE(print->PreparePages());
    const QImage page = print->PageImage(0, 100);
    const double s = 100.0 / (96 * 0.6);
    // The inner part of a stamp box, four dots in from each side, so that its frame does not count
    // as ink. The boxes start at 371 and 412 and are 42 wide, so neighbours overlap by one page
    // pixel.
    const auto inside = [&](int x) { return QRect(qRound(x * s) + 4, qRound(168 * s) + 4, qRound(42 * s) - 8, qRound(46 * s) - 8); };
    EXPECT_TRUE(pdftest::InkBox(page.copy(inside(371))).isNull()) << "an unreadable stamp prints an empty box";
    EXPECT_FALSE(pdftest::InkBox(page.copy(inside(412))).isNull()) << "a readable stamp prints";

    // The folder does not exist, so the file cannot be created, and the message must name the path
    // that was chosen.
    const QString path = dir_.filePath("no-such-folder/bill.pdf");
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return path; });
    f.Button(QStringLiteral("MakePDFBtn"))->click();
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("PDFファイル[%1]の保存に失敗しました。").arg(path)});
  });
}

TEST_F(DocumentHistory, ThePrintWindowIsCreatedAtStartUp) {
  // This vector owns the windows: created points into it and is valid until the test body ends.
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  TSeikyuPrintForm* created = nullptr;
  for (const auto& w : windows)
    if (auto* p = dynamic_cast<TSeikyuPrintForm*>(w.get())) created = p;
  ASSERT_NE(created, nullptr);
  // The accessor must hand out the window made at start-up and not create a second one.
  EXPECT_EQ(SeikyuPrintForm(), created);
  EXPECT_EQ(FindFormByName(QStringLiteral("SeikyuPrintForm")), created);
  EXPECT_FALSE(created->isVisible());
}

}  // namespace


namespace {

// The text item of the print record drawn inside `box` (page pixels).
const typQRepPDFData* TextIn(const QRepPdfCollector::Page& page, const QRect& box) {
  // Goes by the centre of an item, so a text whose edges pass slightly over the box still counts.
  // The first match is returned, null if there is none. The pointer refers into page and is good
  // only while the collector keeps that page.
  for (const typQRepPDFData& item : page) {
    if (item.Kind != 1 || item.Text.isEmpty()) continue;
    const QPoint centre((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
    if (box.contains(centre)) return &item;
  }
  return nullptr;
}

// The box of cell (`row`, `col`) of the document's grid (page pixels).
QRect GridCell(const XyxGrid* grid, int row, int col) {
  // Adds the widths of the columns before the cell and the heights of the rows above it to the
  // grid's corner, so cell (0, 0) begins at the corner itself. The grid's scroll position is not
  // taken into account.
  int x = grid->geometry().left(), y = grid->geometry().top();
  for (int c = 0; c < col; ++c) x += grid->ColWidths(c);
  for (int r = 0; r < row; ++r) y += grid->RowHeights(r);
  return QRect(x, y, grid->ColWidths(col), grid->RowHeights(row));
}

// A bill of the largest figures its cells print, a long document number,
// item code and customer name: every figure prints whole (smaller when it
// must), never cut into another value; codes and names shrink, then end with "…"; the
// name wraps above its line instead of running under the honorific; every
// text is drawn inside its box, and the PDF's text is what is drawn.
TEST_F(DocumentHistory, EveryFigureAndCodeOfABillPrintsWholeSmallerOrMarked) {
  const QString pdf = dir_.filePath("bill.pdf");
  const QString name = QStringLiteral("株式会社ながいながいなまえの取引先商事さん");
  WithWindow([&](TDocumentForm& f) {
    FillBill(f);
    f.Edit(QStringLiteral("NoEdit"))->setText(QStringLiteral("NO-2025-12-31-000000000000001"));
    f.Edit(QStringLiteral("NameEdit"))->setText(name);
    // The amounts are set as they are and not multiplied out from quantity and price. The last
    // line has no amount and adds nothing to the subtotal.
    const char* lines[3][5] = {{"BP-2025-0001-ITEM-NUMBER-LONG1", "ステンレス六角ボルト", "999999", "1", "999999"},
                               {"1", "特大", "1", "999999999", "999999999"},
                               {"123456789012345678901234567890", "123456789012345678901234567890123456789012345678901234567890", "", "", ""}};
    for (int line = 0; line < 3; ++line)
      for (int col = 0; col < 5; ++col) f.Grid()->SetStr(line + 1, col, QString::fromUtf8(lines[line][col]));
    f.RecalcSubtotal();
    // 999,999 + 999,999,999. The tax of 10 % is 100,099,999.8, cut to 100,099,999, which makes the
    // total 1,101,099,997.
    ASSERT_EQ(T(f, "SubtotalEdit"), QStringLiteral("1,000,999,998"));
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
    f.Button(QStringLiteral("MakePDFBtn"))->click();
    TSeikyuPrintForm* print = SeikyuPrintForm();
    // The collector holds the record of the PDF just made, with positions in page pixels, so they
    // can be compared directly with the geometry of the window's controls.
    ASSERT_EQ(print->Collector().Pages().size(), 1u);
    const QRepPdfCollector::Page& page = print->Collector().Pages()[0];

    // Every text fits its box at the size it is drawn.
    for (const typQRepPDFData& item : page) {
      if (item.Kind != 1 || item.Text.isEmpty()) continue;
      const kv::PrintTextMetrics drawn(item.Face, std::fabs(item.FontSize));
      // A wrapped text holds its line breaks, and each line has to fit by itself. The half pixel
      // allows for rounding.
      for (const QString& line : item.Text.split(QLatin1Char('\n')))
        EXPECT_LE(drawn.Width(line), item.Right - item.Left + 0.5) << line.toStdString();
    }

    // What may happen to a text too wide for its box. FigureWhole: nothing but a smaller size.
    // Marked: the end is replaced by the mark. CodeMarked: the middle is replaced, and both ends
    // stay.
    enum Rule { FigureWhole, Marked, CodeMarked };
    auto cell = [&](int row, int col) { return GridCell(f.Grid(), row, col); };
    // Grid figures are listed as they print, with separators: the cell holds 999999 and the page
    // shows 999,999.
    const struct {
      const char* what;
      QRect box;
      QString value;
      Rule rule;
    } fields[] = {
        {"小計", f.Edit(QStringLiteral("SubtotalEdit"))->geometry(), T(f, "SubtotalEdit"), FigureWhole},
        {"消費税", f.Edit(QStringLiteral("TaxEdit"))->geometry(), T(f, "TaxEdit"), FigureWhole},
        {"合計", f.Edit(QStringLiteral("TotalEdit"))->geometry(), T(f, "TotalEdit"), FigureWhole},
        {"ご請求金額", f.Edit(QStringLiteral("MoneyEdit"))->geometry(), T(f, "MoneyEdit"), FigureWhole},
        {"書類番号", f.Edit(QStringLiteral("NoEdit"))->geometry(), T(f, "NoEdit"), Marked},
        {"数量", cell(1, 2), QStringLiteral("999,999"), FigureWhole},
        {"単価", cell(2, 3), QStringLiteral("999,999,999"), FigureWhole},
        {"金額", cell(2, 4), QStringLiteral("999,999,999"), FigureWhole},
        // A line's code keeps its start and its end around the mark, a code
        // of digits alone as well, never "#".
        {"項目", cell(1, 0), QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1"), CodeMarked},
        {"項目 digits", cell(3, 0), QStringLiteral("123456789012345678901234567890"), CodeMarked},
        {"品目名 digits", cell(3, 1), QStringLiteral("123456789012345678901234567890123456789012345678901234567890"), Marked},
        {"数量 1", cell(2, 2), QStringLiteral("1"), FigureWhole},
    };
    for (const auto& field : fields) {
      SCOPED_TRACE(field.what);
      const typQRepPDFData* item = TextIn(page, field.box);
      ASSERT_NE(item, nullptr);
      switch (field.rule) {
        case FigureWhole: EXPECT_EQ(item->Text, field.value); break;
        case Marked:
          ASSERT_TRUE(item->Text.endsWith(QChar(kv::kCutMark))) << item->Text.toStdString();
          // chopped(1) takes off the mark; what is left must be an unchanged beginning of the
          // value.
          EXPECT_TRUE(field.value.startsWith(item->Text.chopped(1))) << item->Text.toStdString();
          break;
        case CodeMarked: {
          const qsizetype mark = item->Text.indexOf(QChar(kv::kCutMark));
          // Greater than 0 and not just found: an empty beginning would pass the startsWith check
          // below without proving anything.
          ASSERT_GT(mark, 0) << item->Text.toStdString();
          EXPECT_TRUE(field.value.startsWith(item->Text.left(mark))) << item->Text.toStdString();
          EXPECT_TRUE(field.value.endsWith(item->Text.mid(mark + 1))) << item->Text.toStdString();
          // For the same reason something must follow the mark, since every value ends with an
          // empty text.
          EXPECT_FALSE(item->Text.endsWith(QChar(kv::kCutMark))) << item->Text.toStdString();
          break;
        }
      }
    }
    EXPECT_TRUE(T(f, "MoneyEdit").startsWith(kYen));

    // The name: whole, on lines above its line, clear of the honorific.
    const QRect nameBox = f.Edit(QStringLiteral("NameEdit"))->geometry();
    // Searches from 38 to 80 on the page, which leaves room above the edit's own line, because the
    // wrapped name grows upwards.
    const typQRepPDFData* shown = TextIn(page, QRect(nameBox.left(), 38, nameBox.width(), 42));
    ASSERT_NE(shown, nullptr);
    // Joining the lines gives back the name, so wrapping neither lost nor added a character.
    EXPECT_EQ(shown->Text.split(QLatin1Char('\n')).join(QString()), name);
    const QRect honorific = f.Label(QStringLiteral("HonorificTitleLabel"))->geometry();
    EXPECT_LT(shown->Right, honorific.left());
    EXPECT_LE(shown->Bottom, 80);
  });
  // What a viewer copies is what is drawn (the reader joins a line ending
  // in "-" to the next).
  const QString text = pdftest::RawText(pdf);
  // Searched for without the closing "-", because the reader may join the line at that place.
  EXPECT_TRUE(text.contains(kYen + QStringLiteral("1,101,099,997"))) << text.toStdString();
  // The number was cut to fit, so neither the whole of it nor its last part may be hidden in the
  // file's text.
  EXPECT_FALSE(text.contains(QStringLiteral("NO-2025-12-31-000000000000001")));
  for (const char* part : {"3,844,775", "31-000000000000001"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(part))) << part;
  for (const char* figure : {"1,000,999,998", "100,099,999", "1,101,099,997", "999,999,999", "999,999"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << figure;
}

// A line's texts drawn at their fitted sizes keep 0.3 mm of paper from the
// rules of their cell on both papers: a name starting at the rule before it,
// or a figure shrunk to fill its cell, would read into the cell beside it.
TEST_F(DocumentHistory, LineTextsKeepClearOfTheRulesOfTheirCells) {
  for (const bool b5 : {false, true}) {
    SCOPED_TRACE(b5 ? "B5" : "A4");
    const QString pdf = dir_.filePath(b5 ? "b5.pdf" : "a4.pdf");
    WithWindow([&](TDocumentForm& f) {
      FillBill(f);
      // Figures wide enough to be shrunk to their cells, next to names that nearly fill theirs or
      // leave room. The amounts agree with the lines: 999,999 x 999 = 998,999,001.
      const char* lines[2][5] = {{"BP-2025-0001", "北海道産ゆめぴりか新米５キログラム袋入り", "999999", "999", "998999001"},
                                 {"1", "鷗印の高級万年筆", "1", "999999999", "999999999"}};
      for (int line = 0; line < 2; ++line)
        for (int col = 0; col < 5; ++col) f.Grid()->SetStr(line + 1, col, QString::fromUtf8(lines[line][col]));
      f.RecalcSubtotal();
      (b5 ? f.B5RBtn() : f.A4RBtn())->click();
      kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
      f.Button(QStringLiteral("MakePDFBtn"))->click();
      const QRepPdfCollector& record = SeikyuPrintForm()->Collector();
      ASSERT_EQ(record.Pages().size(), 1u);
      // Report units of a millimetre of paper; a rule reaches less than a
      // unit of the page at zoom 100 into its frame.
      const double mm = record.Zoom() / 100.0 * 96.0 / 25.4;
      const double pen = record.Zoom() / 100.0;
      const QRepPdfCollector::Page& page = record.Pages()[0];
      for (int row = 1; row <= 2; ++row) {
        for (int col = 0; col < 5; ++col) {
          const typQRepPDFData* item = TextIn(page, GridCell(f.Grid(), row, col));
          ASSERT_NE(item, nullptr) << row << "," << col;
          SCOPED_TRACE(item->Text.toStdString());
          // The item's box can be wider than its text, so the distance is measured from the width
          // of the text at the size it is drawn.
          const double width = kv::PrintTextMetrics(item->Face, std::fabs(item->FontSize)).Width(item->Text);
          // With alignment 1 the text ends at the right edge of its box and starts its own width
          // before it; otherwise it starts at the left edge.
          const double left = item->Alignment == 1 ? item->Right - width : item->Left;
          // The cell's frame: the smallest one around the text.
          const typQRepPDFData* frame = nullptr;
          // A larger frame may surround the cell's own, so of the shapes that enclose the text the
          // narrowest is taken.
          for (const typQRepPDFData& shape : page) {
            if (shape.Kind != 5 || shape.Left > left || shape.Right < left + width || shape.Top > item->Top ||
                shape.Bottom < item->Bottom)
              continue;
            if (!frame || shape.Right - shape.Left < frame->Right - frame->Left) frame = &shape;
          }
          ASSERT_NE(frame, nullptr);
          // Measured from the inner edge of the rule, which reaches up to pen into the frame, as
          // that is where the white paper begins.
          EXPECT_GE(left - (frame->Left + pen), 0.3 * mm);
          EXPECT_GE(frame->Right - pen - (left + width), 0.3 * mm);
        }
      }
    });
  }
}

}  // namespace
