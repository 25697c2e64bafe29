// The options and reflect-settings dialogs on a project of their own: what
// the user sees when they open, what OK stores and saves, and that every
// refusal, Cancel and failed save leaves the settings as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "BitBtn2.h"
#include "ColumnNames.h"
#include "ControlClasses.h"
#include "DialogOpeners.h"
#include "FoundationRegistration.h"
#include "GeneralSettings.h"
#include "MessageRoutines.h"
#include "OptionFrm.h"
#include "PixelTest.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "ProjectSettings.h"
#include "ReflectSettingFrm.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "QtTestPrinters.h"


namespace {

// Display names the user gave some columns.
QString RenamedColumn(kv::ColumnList list, const QString& key) {
  static const struct {
    kv::ColumnList list;
    const char16_t* key;
    const char16_t* name;
  } renamed[] = {
      {kv::ColumnList::Stock, u"仕入税", u"消費税"},
      {kv::ColumnList::Stock, u"仕入", u"仕入値"},
      {kv::ColumnList::Stock, u"商品名", u"品名"},
      {kv::ColumnList::Stock, u"追加３", u"色"},
      {kv::ColumnList::Shipment, u"手数料", u"販売手数料"},
      {kv::ColumnList::Shipment, u"販売価格", u"売値"},
      {kv::ColumnList::Shipment, u"振込金額", u"入金額"},
      // The stock list's own 販売価格 must not be the one used.
      {kv::ColumnList::Stock, u"販売価格", u"在庫側の販売価格"},
  };
  // List and key must both match, since 販売価格 stands in the table twice: 売値 for Shipment, 在庫側の販売価格
  // for Stock.
  for (const auto& r : renamed)
    if (r.list == list && key == QString::fromUtf16(r.key)) return QString::fromUtf16(r.name);
  // A column the user did not rename gives an empty string. The dialogs then show a caption that
  // is not in this table, as the tests expect of 商品説明 and 仕入先.
  return QString();
}

// Gives each test a settings file in a temporary directory and known values in the global records
// the dialogs work on. The values are set in memory only and not saved as a project's settings, so
// a key that Stored finds was written by the dialog under test.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Set first, so that whatever the later steps or the dialogs save goes to the temporary
    // directory.
    kv::SetSettingsFilePath(dir_.filePath(QStringLiteral("Morvane.ini")));
    CurrentProject.Symbol = QStringLiteral("P1");
    ProjectSettings = ProjectSettingsRecord();
    ColorSettings = ColorSettingsRecord();
    ProjectSettings.RATE01 = QStringLiteral("10");
    ProjectSettings.RATE02 = QStringLiteral("5");
    ProjectSettings.RATEACCURACY01 = 2;
    ProjectSettings.RATEACCURACY02 = 1;
    ProjectSettings.RATETYP01 = 1;
    ProjectSettings.RATETYP02 = 2;
    // The colour that panel CPanel_03 must show, and the one the colour dialog must offer when
    // opened from Btn_03.
    ColorSettings.COLOR_SHIPMENTNONECOLOR = 0xFF0000;
    SetBackupInterval(1);
    previousProvider_ = kv::SetColumnNameProvider(RenamedColumn);
  }
  // The records, the column provider and the file path are global and outlive the fixture. Left as
  // they are, the next test in the process would start with this one's values and a path into a
  // directory that dir_ removes.
  void TearDown() override {
    kv::SetColumnNameProvider(previousProvider_);
    ProjectRecordInit(CurrentProject);
    ProjectSettings = ProjectSettingsRecord();
    ColorSettings = ColorSettingsRecord();
    kv::SetSettingsFilePath(QString());
  }

  // Reads the saved value, not the record in memory. The default "<missing>" tells a key that was
  // never written from one saved empty. The key belongs to the current project, so
  // CurrentProject.Symbol must be set when this is called.
  static QString Stored(const QString& key) {
    return KVRegItems().ReadString(kv::CurrentProjectKeyName(), key, QStringLiteral("<missing>"));
  }

  // Looks a child up by class and object name. A failure is reported with the name, and the
  // pointer returned is then null.
  template <class W>
  static W* Find(QWidget& form, const char* name) {
    auto* widget = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QTemporaryDir dir_;
  kv::ColumnNameProvider previousProvider_;
  // Declared before presenter_, whose callback appends to it: members are destroyed in reverse
  // order, so the vector outlives the callback.
  std::vector<kv::MessageRequest> messages_;
  // Takes each message in place of the message window and answers 0 at once. Without it a refusal
  // would open a modal window with nobody to close it, and the test would hang.
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& m) {
    messages_.push_back(m);
    return 0;
  }};
};

using OptionFormTest = SettingsDialogTest;

TEST_F(OptionFormTest, CaptionsUseTheColumnsDisplayNames) {
  TOptionForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("オプション"));
  // The buttons read as every other window's.
  EXPECT_EQ(Find<TBitBtn2>(form, "OkBtn")->text(), QStringLiteral("OK"));
  EXPECT_EQ(Find<TBitBtn2>(form, "CancelBtn")->text(), QStringLiteral("キャンセル"));
  EXPECT_EQ(Find<TGroupBox2>(form, "StockingTaxGBox")->GetCaption(),
            QStringLiteral(" 消費税の自動計算 "));
  EXPECT_EQ(Find<TGroupBox2>(form, "FeeGBox")->GetCaption(),
            QStringLiteral(" 販売手数料の自動計算 "));
  // All three names come from the Shipment list: 振込金額 as 入金額, 販売価格 as 売値, 手数料 as 販売手数料. A lookup
  // in the Stock list would put 在庫側の販売価格 into the caption.
  EXPECT_EQ(Find<QCheckBox>(form, "PaymentMoneyCalcCBox")->text(),
            QStringLiteral("入金額を売値+販売手数料にする"));
  EXPECT_EQ(Find<QLabel>(form, "SellingPriceLbl")->text(), QStringLiteral("売値の"));
  EXPECT_EQ(Find<QLabel>(form, "StockingFeeLbl")->text(), QStringLiteral("仕入値の"));
  EXPECT_EQ(Find<QCheckBox>(form, "TradeNameCBox")->text(), QStringLiteral("品名"));
  EXPECT_EQ(Find<QCheckBox>(form, "PrdExplanCBox")->text(), QStringLiteral("商品説明"));
  // The options dialog has no box for these three flags.
  for (const char* name : {"ExStr3CBox", "ExStr4CBox", "SupplierNameCBox"})
    EXPECT_EQ(form.findChild<QCheckBox*>(QLatin1String(name)), nullptr) << name;
  // Unlike the three boxes above, this one exists in the form but is not shown.
  EXPECT_FALSE(Find<QCheckBox>(form, "DefaultPaymentMoneyCBox")->isVisibleTo(&form));

  // The first page is shown, each time the dialog opens.
  form.SettingPageControl()->setCurrentIndex(3);
  form.hide();
  form.show();
  EXPECT_EQ(form.SettingPageControl()->currentWidget()->objectName(),
            QStringLiteral("RatioTabSheet"));
}

TEST_F(OptionFormTest, ShowsTheSettingsAsStored) {
  ProjectSettings.MOUSEWHEEL = true;
  ProjectSettings.RATETYP02 = 7;  // no such choice
  // Interval 0 belongs to EveryTimeRBtn and 1 to OnceParDayRBtn. SetUp chose 1, so the check below
  // cannot pass on the starting value.
  SetBackupInterval(0);
  TOptionForm form;
  form.show();
  EXPECT_EQ(Find<TBaseEdit>(form, "StockingTaxRatioEdit")->text(), QStringLiteral("10"));
  EXPECT_EQ(Find<TBaseEdit>(form, "FeeCNumEdit")->text(), QStringLiteral("1"));
  EXPECT_TRUE(Find<QRadioButton>(form, "RB01")->isChecked());
  // The stored 7 matches none of the three choices, so no button is checked; the dialog does not
  // fall back to one of them.
  for (const char* name : {"RB10", "RB11", "RB12"})
    EXPECT_FALSE(Find<QRadioButton>(form, name)->isChecked()) << name;
  EXPECT_TRUE(Find<QRadioButton>(form, "ScrolllRBtn")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(form, "EveryTimeRBtn")->isChecked());
  EXPECT_EQ(kv::GetControlColor(Find<QWidget>(form, "CPanel_03")), 0xFF0000u);
}

// Each case spoils one box of a fresh form while the others keep the good values from SetUp, so
// the single message must be about that box.
TEST_F(OptionFormTest, ABadRateOrMissingDecimalsIsRefusedAndNothingStored) {
  const struct {
    const char* edit;
    const char* text;
    const char* message;
  } cases[] = {
      {"StockingTaxRatioEdit", "", "消費税の掛け率の値が不正です。"},
      {"StockingTaxRatioEdit", "abc", "消費税の掛け率の値が不正です。"},
      {"FeeEdit", "", "販売手数料の掛け率の値が不正です。"},
      {"FeeEdit", "-", "販売手数料の掛け率の値が不正です。"},
      {"StockingTaxRatioCNumEdit", " ", "消費税の小数点以下の桁数が入力されていません。"},
      {"FeeCNumEdit", "", "販売手数料の小数点以下の桁数が入力されていません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit + std::string(" = '") + c.text + "'");
    messages_.clear();
    TOptionForm form;
    form.show();
    // Two valid changes that differ from the stored state, MOUSEWHEEL false and interval 1. If OK
    // stored anything before it had checked all the boxes, they would show up in the checks below.
    Find<QRadioButton>(form, "ScrolllRBtn")->setChecked(true);
    Find<QRadioButton>(form, "EveryTimeRBtn")->setChecked(true);
    auto* edit = Find<TBaseEdit>(form, c.edit);
    // setText sends no key events, so the text gets in whatever a key filter would refuse, and the
    // check made by OK has to catch it.
    edit->setText(QString::fromUtf8(c.text));
    // Leaves the page with the bad box, so that the refusal has to bring that page back and put
    // the focus into the box.
    form.SettingPageControl()->setCurrentIndex(5);
    Find<TBitBtn2>(form, "OkBtn")->Click();

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(messages_[0].icon, kv::kIconError);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.SettingPageControl()->currentWidget()->objectName(),
              QStringLiteral("RatioTabSheet"));
    EXPECT_EQ(form.focusWidget(), edit);
    EXPECT_FALSE(ProjectSettings.MOUSEWHEEL);
    EXPECT_EQ(GetBackupInterval(), 1);
    EXPECT_EQ(Stored(QStringLiteral("RATE01")), QStringLiteral("<missing>"));
  }
}

TEST_F(OptionFormTest, OkStoresAndSavesWhatTheDialogShows) {
  // Set beforehand because this dialog has no box for them: storing a missing box as unchecked
  // would clear them.
  ProjectSettings.GMREFLECT_EXSTR3 = true;
  ProjectSettings.GMREFLECT_EXSTR4 = true;
  ProjectSettings.GMREFLECT_SUPPLIERNAME = true;
  // SetUp starts with interval 1, so the first round changes it to 0 and the second changes it
  // back; neither passes by leaving it alone.
  for (const int interval : {0, 1}) {
    SCOPED_TRACE(interval);
    TOptionForm form;
    form.show();
    Find<TBaseEdit>(form, "StockingTaxRatioEdit")->setText(QStringLiteral("8.5"));
    Find<TBaseEdit>(form, "FeeEdit")->setText(QStringLiteral(" 3"));
    Find<TBaseEdit>(form, "StockingTaxRatioCNumEdit")->setText(QStringLiteral("0"));
    Find<TBaseEdit>(form, "FeeCNumEdit")->setText(QStringLiteral("."));  // no integer
    Find<QRadioButton>(form, "RB02")->setChecked(true);
    Find<QCheckBox>(form, "TradeNameCBox")->setChecked(true);
    Find<QCheckBox>(form, "CostStockingNumCBox")->setChecked(true);
    Find<QRadioButton>(form, "ScrolllRBtn")->setChecked(true);
    Find<QRadioButton>(form, interval == 1 ? "OnceParDayRBtn" : "EveryTimeRBtn")->setChecked(true);
    kv::SetControlColor(Find<QWidget>(form, "CPanel_08"), 0x123456);
    Find<TBitBtn2>(form, "OkBtn")->Click();

    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), kv::mrOk);
    EXPECT_EQ(ProjectSettings.RATE01, QStringLiteral("8.5"));
    EXPECT_EQ(Stored(QStringLiteral("RATE01")), QStringLiteral("8.5"));
    // The rate is kept as typed, leading blank included; it is checked as a number but not
    // rewritten.
    EXPECT_EQ(ProjectSettings.RATE02, QStringLiteral(" 3"));
    EXPECT_EQ(ProjectSettings.RATEACCURACY01, 0);
    // The "." is neither blank nor an integer. It passes the check for missing decimals and is
    // stored as 2, not as the 1 that SetUp put there; a blank box would have been refused.
    EXPECT_EQ(ProjectSettings.RATEACCURACY02, 2);
    EXPECT_EQ(ProjectSettings.RATETYP01, 2);
    EXPECT_EQ(ProjectSettings.RATETYP02, 2);
    EXPECT_TRUE(ProjectSettings.GMREFLECT_TRADENAME);
    EXPECT_TRUE(ProjectSettings.COSTSTOCKINGNUM);
    EXPECT_EQ(ColorSettings.COLOR_UNNECESSARYCOLOR, 0x123456u);
    // Colours are saved as decimal text: 0x123456 is stored as "1193046".
    EXPECT_EQ(Stored(QStringLiteral("COLOR_UNNECESSARYCOLOR")), QString::number(0x123456));
    EXPECT_TRUE(ProjectSettings.MOUSEWHEEL);
    EXPECT_EQ(GetBackupInterval(), interval);
    // No box, no change.
    EXPECT_TRUE(ProjectSettings.GMREFLECT_EXSTR3 && ProjectSettings.GMREFLECT_EXSTR4 &&
                ProjectSettings.GMREFLECT_SUPPLIERNAME);
  }
}

TEST_F(OptionFormTest, NoRoundingChosenKeepsTheStoredChoice) {
  // No button stands for 9, so none is checked when OK is pressed. Storing a default then would
  // change the user's setting without a word.
  ProjectSettings.RATETYP01 = 9;
  TOptionForm form;
  form.show();
  Find<TBitBtn2>(form, "OkBtn")->Click();
  EXPECT_EQ(form.result(), kv::mrOk);
  EXPECT_EQ(ProjectSettings.RATETYP01, 9);
}

TEST_F(OptionFormTest, AFailedSaveKeepsEverythingAsItWas) {
  const ProjectSettingsRecord before = ProjectSettings;
  TOptionForm form;
  form.show();
  Find<TBaseEdit>(form, "StockingTaxRatioEdit")->setText(QStringLiteral("8"));
  Find<QRadioButton>(form, "EveryTimeRBtn")->setChecked(true);
  kv::SetControlColor(Find<QWidget>(form, "CPanel_01"), 0x00FF00);
  // Cleared only after the form is open and filled in, so the failure happens in the save that OK
  // makes, after the input has passed its checks.
  CurrentProject.Symbol.clear();  // no project in use: nothing can be saved
  Find<TBitBtn2>(form, "OkBtn")->Click();

  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("設定の保存に失敗しました。"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ProjectSettings.RATE01, before.RATE01);
  // CPanel_01 was given 0x00FF00 above; 0 is the value of the fresh record from SetUp.
  EXPECT_EQ(ColorSettings.COLOR_GRIDCOLOR, 0u);
  // The interval is kept outside the two records, so it needs a check of its own: EveryTimeRBtn
  // was chosen, yet 0 must not have been applied.
  EXPECT_EQ(GetBackupInterval(), 1);

  // Cancel afterwards leaves it so.
  Find<TBitBtn2>(form, "CancelBtn")->Click();
  EXPECT_EQ(form.result(), kv::mrCancel);
  EXPECT_EQ(ProjectSettings.RATE01, before.RATE01);
}

TEST_F(OptionFormTest, TheColourDialogChangesOnlyThePanel) {
  TOptionForm form;
  form.show();
  auto* panel = Find<QWidget>(form, "CPanel_03");
  const struct {
    bool confirm;
    // The refused choice comes first: the panel is then still 0xFF0000 when the dialog opens the
    // second time, and both rounds expect the same colour to be offered.
    TColor panelAfter;
  } cases[] = {{false, 0xFF0000}, {true, 0x00FF00}};
  for (const auto& c : cases) {
    QColor offered;
    // Queued before the click on Btn_03, which does not return until the modal colour dialog is
    // closed.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      offered = dialog->currentColor();
      dialog->setCurrentColor(Qt::green);
      c.confirm ? dialog->accept() : dialog->reject();
    });
    Find<TBitBtn2>(form, "Btn_03")->Click();
    EXPECT_EQ(offered, kv::toQColor(0xFF0000));
    EXPECT_EQ(kv::GetControlColor(panel), c.panelAfter);
  }
  // Even a confirmed colour stays in the panel until OK stores it, so Cancel has nothing to undo
  // in the record or the file.
  EXPECT_EQ(ColorSettings.COLOR_SHIPMENTNONECOLOR, 0xFF0000u);
  Find<TBitBtn2>(form, "CancelBtn")->Click();
  EXPECT_EQ(form.result(), kv::mrCancel);
  EXPECT_EQ(ColorSettings.COLOR_SHIPMENTNONECOLOR, 0xFF0000u);
  EXPECT_EQ(Stored(QStringLiteral("COLOR_SHIPMENTNONECOLOR")), QStringLiteral("<missing>"));
}

TEST_F(OptionFormTest, DecimalsBoxesTakeOnly0To2) {
  TOptionForm form;
  form.show();
  form.activateWindow();
  // The boxes take the keyboard focus only in an active window, so the test waits for that before
  // it types.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 60000));
  for (const char* name : {"StockingTaxRatioCNumEdit", "FeeCNumEdit"}) {
    auto* edit = Find<TBaseEdit>(form, name);
    edit->setFocus();
    edit->clear();
    // A digit above 2, a letter and a blank: each is refused singly, so the box stays empty.
    QTest::keyClicks(edit, QStringLiteral("3a "));
    EXPECT_EQ(edit->text(), QString()) << name;
    QTest::keyClicks(edit, QStringLiteral("2"));
    EXPECT_EQ(edit->text(), QStringLiteral("2")) << name;
    // Backspace also arrives as a character, and the filter has to let it pass or a digit could
    // not be deleted.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString()) << name;
  }
}

// The filter returns the key itself when it passes and a null QChar when it is refused. 0x0133
// shows why the whole character counts: its low byte 0x33 is '3', which is refused, yet the
// character passes.
TEST(DecimalsKeyFilterTest, JudgesWholeCharacters) {
  const struct {
    char16_t key;
    bool passes;
  } cases[] = {
      {u'0', true},  {u'1', true},  {u'2', true},   {u'3', false},  {u'9', false},
      {u'a', false}, {u' ', false}, {u'.', false},  {u'\r', false}, {u'\b', true},
      {0x7F, false}, {u'０', true}, {0x0133, true}, {0x3042, true},  // judged whole, not by the low
                                                                     // byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::FilterKeyDecimals(QChar(c.key)), c.passes ? QChar(c.key) : QChar()) << int(c.key);
}

TEST_F(OptionFormTest, TheSelectedTabIsWhiteWithABlueCaption) {
  TOptionForm form;
  form.show();
  QTabBar* bar = form.SettingPageControl()->tabBar();
  const QImage image = bar->grab().toImage();
  const auto colours = [&](int index) {
    std::set<QRgb> seen;
    // One pixel is left out on each side so that the tab's border does not add its colours to the
    // set.
    const QRect r = bar->tabRect(index).adjusted(1, 1, -1, -1);
    // The mask drops the alpha byte, and the colours compared below are masked the same way.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) seen.insert(image.pixel(x, y) & 0xFFFFFF);
    return seen;
  };
  // The form opens on its first page, so tab 0 is the selected one and tab 1 stands for the
  // others.
  const std::set<QRgb> selected = colours(0), other = colours(1);
  EXPECT_TRUE(selected.count(kv::toQColor(clWhite).rgb() & 0xFFFFFF));
  // The captions' ink (anti-aliased: the strokes' cores come near the colour).
  auto inked = [](const std::set<QRgb>& seen, TColor colour) {
    return std::any_of(seen.begin(), seen.end(), [&](QRgb p) { return kv::test::IsInk(p, kv::toQColor(colour)); });
  };
  EXPECT_TRUE(inked(selected, clBlue));
  EXPECT_TRUE(other.count(kv::toQColor(clBtnFace).rgb() & 0xFFFFFF));
  EXPECT_TRUE(inked(other, clBlack));
  EXPECT_FALSE(other.count(kv::toQColor(clBlue).rgb() & 0xFFFFFF));
}

using ReflectSettingFormTest = SettingsDialogTest;

TEST_F(ReflectSettingFormTest, ChangesAllTwentyFlags) {
  TReflectSettingForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("在庫情報への反映設定"));
  const QList<QCheckBox*> boxes = form.findChildren<QCheckBox*>();
  // A check box added to or taken from the form must be counted here too. All of them start
  // unchecked, because SetUp leaves a fresh record.
  ASSERT_EQ(boxes.size(), 20);
  // 追加３ is renamed to 色 in the Stock list; 仕入先 below has no entry and shows its default name.
  EXPECT_EQ(Find<QCheckBox>(form, "ExStr3CBox")->text(), QStringLiteral("色"));
  EXPECT_EQ(Find<QCheckBox>(form, "SupplierNameCBox")->text(), QStringLiteral("仕入先"));
  for (QCheckBox* box : boxes) {
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    box->setChecked(true);
  }
  Find<TBitBtn2>(form, "OkBtn")->Click();
  EXPECT_EQ(form.result(), kv::mrOk);
  EXPECT_TRUE(ProjectSettings.GMREFLECT_EXSTR3 && ProjectSettings.GMREFLECT_EXSTR4 &&
              ProjectSettings.GMREFLECT_SUPPLIERNAME && ProjectSettings.GMREFLECT_UNIT);
  for (const char* key :
       {"GMREFLECT_EXSTR3", "GMREFLECT_EXSTR4", "GMREFLECT_SUPPLIERNAME", "GMREFLECT_TRADENAME"})
    EXPECT_EQ(Stored(QLatin1String(key)), QStringLiteral("1")) << key;
}

TEST_F(ReflectSettingFormTest, CancelOrAFailedSaveChangesNothing) {
  for (const bool failSave : {false, true}) {
    SCOPED_TRACE(failSave);
    messages_.clear();
    // An empty symbol means no project in use, which makes the save fail. The round that cancels
    // needs no failure and keeps P1.
    CurrentProject.Symbol = failSave ? QString() : QStringLiteral("P1");
    TReflectSettingForm form;
    form.show();
    Find<QCheckBox>(form, "ExStr4CBox")->setChecked(true);
    Find<TBitBtn2>(form, failSave ? "OkBtn" : "CancelBtn")->Click();
    EXPECT_FALSE(ProjectSettings.GMREFLECT_EXSTR4);
    // After a failed save the form stays open with one message; Cancel closes it without any.
    EXPECT_EQ(form.isVisible(), failSave);
    EXPECT_EQ(messages_.size(), failSave ? 1u : 0u);
  }
  // Stored reads under the current project's key, so the symbol the last round emptied has to be
  // back before the file is checked.
  CurrentProject.Symbol = QStringLiteral("P1");
  EXPECT_EQ(Stored(QStringLiteral("GMREFLECT_EXSTR4")), QStringLiteral("<missing>"));
}

TEST_F(SettingsDialogTest, TheOpenersShowTheRegisteredDialogs) {
  // The openers find their dialogs by class name, so the factories must be registered before the
  // first of them is called.
  kv::RegisterFoundationLibrary();
  const struct {
    const char* dialogClass;
    int (*open)();
    const char* title;
    const char* button;
    int result;
  } cases[] = {
      {"TOptionForm", &ShowOptionDialog, "オプション", "CancelBtn", kv::mrCancel},
      {"TReflectSettingForm", &ShowReflectSettingDialog, "在庫情報への反映設定", "OkBtn", kv::mrOk},
      {"TAboutBox", &ShowAboutBox, "Morvane Professional Edition のバージョン情報", "OKButton",
       kv::mrOk},
  };
  for (const auto& c : cases) {
    QString title;
    // Runs inside the event loop of c.open(), which returns only after the click here has closed
    // the dialog. The title is copied out now because it is compared after the dialog has closed.
    QTimer::singleShot(0, [&] {
      QDialog* dialog = kv::OpenDialogInstance(QLatin1String(c.dialogClass));
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      Find<TBitBtn2>(*dialog, c.button)->Click();
    });
    EXPECT_EQ(c.open(), c.result) << c.dialogClass;
    EXPECT_EQ(title, QString::fromUtf8(c.title));
  }
}

}  // namespace
