// The dialog openers on fake dialogs: what each stores before the show, what
// it reads after, what the caller gets back for each result, and that the
// dialog is gone afterwards whatever happened.
#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "DialogOpeners.h"
#include "ModalDialog.h"
#include "QtTestPrinters.h"

namespace fp = kv::FormParamName;

// Readable failure output.

namespace {

// Records standing in for those of the higher libraries.
struct FakeStock {
  // Initializers such as FakeStock{"A-1", "ねじ"} fill the fields by position, so their order
  // matters. ChangedNames judges a stored record by goodsTurn alone.
  QString goodsTurn, goodsName;
  // Memberwise comparison lets a test compare a whole record with one EXPECT_EQ, so a field that
  // got lost or swapped on the way shows up.
  bool operator==(const FakeStock&) const = default;
};
struct FakeMovement {
  QString id, goodsTurn;
  bool operator==(const FakeMovement&) const = default;
};
struct FakeSort {
  std::int32_t enabled = 0;
  QString column;
  std::int32_t direction = 0;
  bool operator==(const FakeSort&) const = default;
};
struct FakeProject {
  // SetKeys below writes the first three fields and leaves folderSet as it was. The TRefAnkenForm
  // case relies on this: a record that starts with "set" there must still have it after the keys
  // are replaced.
  QString symbol, name, dir, folderSet;
  bool operator==(const FakeProject&) const = default;
};
struct FakeGoodsMaster {
  QString goodsId;
  bool operator==(const FakeGoodsMaster&) const = default;
};

}  // namespace

// A specialization has to be declared in a namespace that encloses kv and before the first use
// that would instantiate the template. That is why the unnamed namespace is closed above and
// opened again below.
template <>
struct kv::ProjectRecordTexts<FakeProject> {
  static QString Symbol(const FakeProject& p) { return p.symbol; }
  static QString Name(const FakeProject& p) { return p.name; }
  // Replaces the three keys together and touches nothing else in the record, so whatever the
  // caller held in folderSet survives.
  static void SetKeys(FakeProject& p, const QString& s, const QString& n, const QString& d) {
    p.symbol = s;
    p.name = n;
    p.dir = d;
  }
};

namespace {

// Declared early because Script takes a FakeDialog& in its callback and Seen points to a
// FakeDialog, while the class itself needs both globals in exec().
class FakeDialog;
// exec() calls this, but its body needs kVocabulary and the stale values, which are defined
// further down.
std::set<QString> ChangedNames();

// What the next fake dialog does while it is shown.
struct Script {
  // Returned by exec() as it is, so it can be any number, not just one of the named results.
  int result = kv::mrOk;
  // The throw comes after onShow has run, so a script can do its part and still end in an
  // exception.
  bool throwOnShow = false;
  // Left empty, the dialog does nothing while shown. Otherwise it runs inside exec(), where it can
  // check what the opener handed over and store what a user would have entered.
  std::function<void(FakeDialog&)> onShow;
};
// Shared by every FakeDialog, nested ones included. Set it before calling the opener, because
// exec() reads it during that call.
Script script;

// What the test saw of the last fake dialog while it was shown.
struct Seen {
  // A QPointer turns null when its object is destroyed, which is how a test sees after the opener
  // returns whether the dialog is gone. It is also null if no dialog was ever shown, so the tests
  // check shown along with it.
  QPointer<FakeDialog> dialog;
  bool shown = false;
  bool isOpenInstance = false;
  bool foundByName = false;
  // Means something only if StoreStaleValues ran before the opener. Other tests get a set here
  // too, but do not look at it.
  std::set<QString> storedBeforeShow;  // names the opener had stored
};
// Holds the last exec() to start, so an inner dialog overwrites what the outer one recorded. Loops
// reset it before each call to keep one run's findings out of the next.
Seen seen;

// One class carries all the input and result interfaces, so the same fake can be registered under
// any dialog class. Each setter just keeps its argument for onShow to check, and each getter
// returns a public field that onShow can fill.
class FakeDialog : public kv::ModalDialog,
                   public kv::NameInputFields,
                   public kv::CalendarTargetField,
                   public kv::CalendarDateFields,
                   public kv::PrintWidthField,
                   public kv::AddSetFields,
                   public kv::CellNumField,
                   public kv::RemoveBackgroundFields {
 public:
  // The class name comes from the factory that made the dialog and serves to look up the open
  // instance in exec(). No object name is set here, so the lookup by name in exec() uses whatever
  // name the dialog has by then.
  FakeDialog(const QString& dialogClass, QWidget* parent) : ModalDialog(parent), dialogClass_(dialogClass) {}

  // Returns at once instead of running an event loop, so an opener call finishes without user
  // input. Everything is recorded first, then onShow runs, then the throw or the result follows.
  int exec() override {
    seen.dialog = this;
    seen.shown = true;
    seen.isOpenInstance = kv::OpenDialogInstance(dialogClass_) == this;
    seen.foundByName = FindFormByName(objectName()) == this;
    // Must be taken before onShow. The script stores results of its own, such as DivideNum, and
    // these would otherwise count as names the opener had stored.
    seen.storedBeforeShow = ChangedNames();
    // A copy: the script may be changed by what it runs.
    if (const auto onShow = script.onShow) onShow(*this);
    if (script.throwOnShow) throw std::runtime_error("failure inside the dialog");
    return script.result;
  }

  void SetNameInput(const QString& t, const QString& m, const QString& l, int f, int n, bool e) override {
    text = t, message = m, itemLabel = l, filterMode = f, maxLength = n, allowEmpty = e;
  }
  QString EnteredText() const override { return entered; }
  void SetTargetControl(QWidget* t) override { target = t; }
  void SetDateTargets(QWidget* y, QWidget* m, QWidget* d) override { dateTargets = {y, m, d}; }
  void SetPrintWidth(int w) override { width = w; }
  int PrintWidth() const override { return width; }
  void SetSetGoodsTurn(const QString& g) override { setGoodsTurn = g; }
  kv::SetComponentEntry AddedComponent() const override { return added; }
  void SetCellNumText(const QString& t) override { cellNum = t; }
  QString CellNumText() const override { return cellNum; }
  void SetSourcePath(const QString& p) override { source = p; }
  void SetResultPath(const QString& p) override { resultPath = p; }
  QString ResultPath() const override { return resultPath; }

  QString text, message, itemLabel, entered;
  // The -1 values are none that the tests pass, so a check fails if the opener never called the
  // setter.
  int filterMode = -1, maxLength = -1;
  bool allowEmpty = false;
  QWidget* target = nullptr;
  std::vector<QWidget*> dateTargets;
  int width = -1;
  QString setGoodsTurn;
  kv::SetComponentEntry added;
  QString cellNum;
  // Starts out filled so that a test can tell whether the opener clears it: the
  // TremoveBackgroundForm case expects an empty path by the time the dialog is shown.
  QString source, resultPath = QStringLiteral("<left from before>");

 private:
  QString dialogClass_;
};

// Each class in AllCreatingOpeners needs its entry here, or no fake is registered for it. The
// long-lived windows, such as TPrintWidthForm, are left out because their tests register a window
// object instead of a factory.
const char* const kDialogClasses[] = {
    "TsetFolderNameForm", "TBackupFolderForm", "TRestoreForm", "TExportForm",
    "TDelivExportForm", "TStockPlaceMasterForm", "TChargePersonMasterForm",
    "TDelivShipmentNameMasterForm", "TSupplierMasterForm", "TUnitMasterForm", "TAboutBox",
    "TShipmentListSettingForm", "TStockListSettingForm", "TCompanyInfoForm", "TOptionForm",
    "TSearchForm", "TPassChangeForm", "TResistForm", "TReflectSettingForm",
    "TGoodsMasterInportForm", "TDivideNumForm", "TCalendarDocForm", "TCalendarForm", "TAddSetForm",
    "TCellNumForm", "TremoveBackgroundForm", "TSummaryForm", "TMakeGoodsPageForm", "TDiagramForm",
    "TStockListPrintForm", "TItemDisplayPrintForm", "TInventoryListPrintForm", "TReturnForm",
    "TChangeRowSetForm", "TChangeAnkenForm", "TDocumentForm", "TInventoryForm", "TGoodsMasterForm",
    "TParetoChartForm", "TRefAnkenForm", "TAddAnkenForm", "TBackupAnkenForm", "TImportKV12Form",
    "TInportForm"};

void RegisterFakes() {
  for (const char* name : kDialogClasses) {
    const QString dialogClass = QString::fromLatin1(name);
    // The name is captured by value because the factory runs long after this loop iteration and
    // its local string have ended.
    kv::RegisterDialogFactory(dialogClass, [dialogClass](QWidget* parent) {
      return std::unique_ptr<QDialog>(new FakeDialog(dialogClass, parent));
    });
  }
}

// Every opener that creates its dialog, called with some arguments.
struct Opener {
  // Used for the trace text and for looking up the open instance, so it has to match the class
  // that the opener really creates.
  const char* dialogClass;
  std::function<int()> open;
};

// The locals are static so that the lambdas can name them without a capture and still use them
// after this function has returned. They keep their values between calls, so what one opener
// writes to text is what the next one gets; the tests using this list check only results and
// lifetime.
std::vector<Opener> AllCreatingOpeners() {
  static QString text, path;
  static double sets = 0;
  static kv::SetComponentEntry entry;
  // Built on the first call, from inside a running test, because a QWidget may only be created
  // once a QApplication exists.
  static QWidget box;
  static FakeSort sort;
  static FakeProject project;
  return {
      {"TsetFolderNameForm", [] { return ShowNameInputDialog(text, "m", "l", "c", 0, 32, false); }},
      {"TBackupFolderForm", [] { return ShowBackupFolderDialog(); }},
      {"TRestoreForm", [] { return ShowRestoreDialog(); }},
      {"TExportForm", [] { return ShowExportDialog(); }},
      {"TDelivExportForm", [] { return ShowDelivExportDialog(); }},
      {"TStockPlaceMasterForm", [] { return ShowStockPlaceMasterDialog(); }},
      {"TChargePersonMasterForm", [] { return ShowChargePersonMasterDialog(); }},
      {"TDelivShipmentNameMasterForm", [] { return ShowDelivShipmentNameMasterDialog(); }},
      {"TSupplierMasterForm", [] { return ShowSupplierMasterDialog(); }},
      {"TUnitMasterForm", [] { return ShowUnitMasterDialog(); }},
      {"TAboutBox", [] { return ShowAboutBox(); }},
      {"TShipmentListSettingForm", [] { return ShowShipmentListSettingDialog(); }},
      {"TStockListSettingForm", [] { return ShowStockListSettingDialog(); }},
      {"TCompanyInfoForm", [] { return ShowCompanyInfoDialog(); }},
      {"TOptionForm", [] { return ShowOptionDialog(); }},
      {"TSearchForm", [] { return ShowSearchDialog(); }},
      {"TPassChangeForm", [] { return ShowPassChangeDialog(); }},
      {"TResistForm", [] { return ShowResistDialog(); }},
      {"TReflectSettingForm", [] { return ShowReflectSettingDialog(); }},
      {"TGoodsMasterInportForm", [] { return ShowGoodsMasterInportDialog("a.csv"); }},
      {"TDivideNumForm", [] { return ShowDivideNumDialog(2, sets); }},
      {"TCalendarDocForm", [] { return ShowCalendarDocDialog(&box, &box, &box); }},
      {"TCalendarForm", [] { return ShowCalendarDialog(&box); }},
      {"TAddSetForm", [] { return ShowAddSetDialog("S-1", entry); }},
      {"TCellNumForm", [] { return ShowCellNumDialog(text); }},
      {"TremoveBackgroundForm", [] { return ShowRemoveBackgroundDialog("a.png", path); }},
      {"TSummaryForm", [] { return ShowSummaryDialog(); }},
      {"TMakeGoodsPageForm", [] { return ShowMakeGoodsPageDialog(FakeStock{}); }},
      {"TDiagramForm", [] { return ShowDiagramDialog("A-1"); }},
      {"TStockListPrintForm", [] { return ShowStockListPrintDialog(); }},
      {"TItemDisplayPrintForm", [] { return ShowItemDisplayPrintDialog(); }},
      {"TInventoryListPrintForm", [] { return ShowInventoryListPrintDialog(); }},
      {"TReturnForm", [] { return ShowReturnDialog("A-1"); }},
      {"TChangeRowSetForm", [] { return ShowChangeRowSetDialog(sort); }},
      {"TChangeAnkenForm", [] { return ShowChangeAnkenDialog("P", text, path); }},
      {"TDocumentForm", [] { return ShowDocumentDialog(false, FakeMovement{}, FakeStock{}); }},
      {"TInventoryForm", [] { return ShowInventoryDialog("A-1"); }},
      {"TGoodsMasterForm", [] { return ShowGoodsMasterDialog(true, text); }},
      {"TParetoChartForm", [] { return ShowParetoChartDialog(); }},
      {"TRefAnkenForm", [] { return ShowRefAnkenDialog(project); }},
      {"TAddAnkenForm", [] { return ShowAddAnkenDialog(project); }},
      {"TBackupAnkenForm", [] { return ShowBackupAnkenDialog(project); }},
      {"TImportKV12Form", [] { return ShowImportKV12Dialog(text, text, text, path); }},
      {"TInportForm", [] { return ShowInportDialog(true, "clip", "a.csv", "/in"); }},
  };
}

class DialogOpenersTest : public ::testing::Test {
 protected:
  // The fakes are registered again for each test because some tests replace or withdraw a factory.
  // The stored form parameters are not reset here, so a test that depends on them must first set
  // them itself.
  void SetUp() override {
    RegisterFakes();
    script = Script{};
    seen = Seen{};
  }
};

TEST_F(DialogOpenersTest, EveryOpenerShowsItsDialogAndReturnsItsResultUnchanged) {
  for (const Opener& opener : AllCreatingOpeners()) {
    SCOPED_TRACE(opener.dialogClass);
    // The plain 7 is held to the same rule as the named results: the opener has to hand back the
    // number from exec() and not turn it into an OK or a cancel.
    for (int result : {int(kv::mrOk), int(kv::mrCancel), int(kv::mrAbort), 7}) {
      script.result = result;
      seen = Seen{};
      EXPECT_EQ(opener.open(), result);
      EXPECT_TRUE(seen.shown);
      // Recorded inside exec(), so this covers the time of the show, while the last check in this
      // loop covers the time after it.
      EXPECT_TRUE(seen.isOpenInstance) << "open instance not set while shown";
      EXPECT_TRUE(seen.foundByName) << "open dialog not found by its name";
      EXPECT_TRUE(seen.dialog.isNull()) << "dialog still alive after its opener returned";
      EXPECT_EQ(kv::OpenDialogInstance(opener.dialogClass), nullptr);
    }
  }
}

// The exception must reach the caller, and the unwinding must still destroy the dialog and clear
// its open instance and its name. Without that, a later lookup would find a dialog that no longer
// exists.
TEST_F(DialogOpenersTest, DialogIsDestroyedWhenItThrows) {
  script.throwOnShow = true;
  for (const Opener& opener : AllCreatingOpeners()) {
    SCOPED_TRACE(opener.dialogClass);
    seen = Seen{};
    EXPECT_THROW(opener.open(), std::runtime_error);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.dialog.isNull());
    EXPECT_EQ(kv::OpenDialogInstance(opener.dialogClass), nullptr);
    // The form name is the class name without its first letter: "TAboutBox" is looked up as
    // "AboutBox".
    EXPECT_EQ(FindFormByName(QString::fromLatin1(opener.dialogClass).mid(1)), nullptr);
  }
}

// Covers two ways a factory can fail. An exception passes through the opener to the caller,
// whereas a null dialog gives mrNone. SetUp puts the normal factory back for the next test.
TEST_F(DialogOpenersTest, FailingFactoryLeavesNoOpenInstance) {
  kv::RegisterDialogFactory(QStringLiteral("TOptionForm"),
                            [](QWidget*) -> std::unique_ptr<QDialog> { throw std::bad_alloc(); });
  EXPECT_THROW(ShowOptionDialog(), std::bad_alloc);
  EXPECT_EQ(kv::OpenDialogInstance(QStringLiteral("TOptionForm")), nullptr);
  kv::RegisterDialogFactory(QStringLiteral("TOptionForm"),
                            [](QWidget*) { return std::unique_ptr<QDialog>(); });
  EXPECT_EQ(ShowOptionDialog(), kv::mrNone);
}


// The outer exec() runs onShow, which opens a second dialog of the same class. That one becomes
// the open instance while shown, and when it closes the instance must be the outer dialog again
// and not null.
TEST_F(DialogOpenersTest, NestedDialogOfTheSameClassGivesTheOuterOneItsInstanceBack) {
  const QString search = QStringLiteral("TSearchForm");
  QDialog* outer = nullptr;
  QDialog* afterInner = nullptr;
  script.onShow = [&](FakeDialog& d) {
    outer = &d;
    // Cleared before the inner call, or the inner dialog would run this same script and open
    // dialogs without end. exec() runs its own copy, so clearing it here does not destroy the
    // function being executed.
    script.onShow = {};
    ShowSearchDialog();  // e.g. a dialog that opens a second search from its own
    // Read while the outer dialog is still inside exec(), the only moment when the restored
    // instance can be seen.
    afterInner = kv::OpenDialogInstance(search);
  };
  EXPECT_EQ(ShowSearchDialog(), kv::mrOk);
  EXPECT_NE(outer, nullptr);
  EXPECT_EQ(afterInner, outer);
  EXPECT_EQ(kv::OpenDialogInstance(search), nullptr);
}

// ---------------------------------------------------------------------------
// Keys stored before the show and results read after it.

enum class Map { Text, Flag, Int, Double, Pointer, Stock, Movement, Sort, Project, GoodsMaster };
// The kind picks the setter in StoreStaleValues and the getter in ChangedNames, so it must agree
// with the type the openers use for that name.
struct Vocabulary {
  QLatin1StringView name;
  Map map;
};
// A name missing here gets no stale value and can never appear in storedBeforeShow, so an opener
// storing it would go unnoticed. A new parameter name needs an entry before a KeyCase can expect
// it.
const Vocabulary kVocabulary[] = {
    {fp::Symbol, Map::Text}, {fp::Name, Map::Text}, {fp::Dir, Map::Text},
    {fp::anken, Map::Project}, {fp::ankenSymbol, Map::Text}, {fp::ankenName, Map::Text},
    {fp::prjPos, Map::Text}, {fp::ankenDir, Map::Text}, {fp::Pass, Map::Text},
    {fp::GoodsTurn, Map::Text}, {fp::InventoryMode, Map::Int}, {fp::CSVFilePath, Map::Text},
    {fp::CSVFileDir, Map::Text}, {fp::ClipBoardStr, Map::Text}, {fp::import_type, Map::Flag},
    {fp::isMasterRefMode, Map::Flag}, {fp::SelectGoodsID, Map::Text},
    {fp::DefaultGoodsID, Map::Text}, {fp::Mode, Map::Flag}, {fp::MasterData, Map::GoodsMaster},
    {fp::GoodsMasterDataList, Map::Pointer}, {fp::DispItemName, Map::Text},
    {fp::StdItemName, Map::Text}, {fp::DispItemWidth, Map::Int}, {fp::CondChangeID, Map::Text},
    {fp::IsSaveOnly, Map::Flag}, {fp::IsSrchBtnCondChange, Map::Flag},
    {fp::NumberRemain, Map::Double}, {fp::DivideNum, Map::Double}, {fp::CellNum, Map::Double},
    {fp::Setting, Map::Sort}, {fp::StockInf, Map::Stock}, {fp::Invalid, Map::Flag},
    {fp::Item, Map::Movement}, {fp::StockItem, Map::Stock},
};

// Only its address is used, as a pointer value that differs from anything an opener passes.
int staleObject;
const QString kStale = QStringLiteral("<stale>");

// Every name holds a value no opener under test stores.
void StoreStaleValues() {
  for (const auto& [name, map] : kVocabulary) {
    switch (map) {
      case Map::Text: FormParams::SetString(name, kStale); break;
      // A flag has just two values, so only a stored false can be told from the stale true. That
      // is why the key cases call ShowInportDialog, ShowDocumentDialog and ShowGoodsMasterDialog
      // with false; with true the name would look untouched.
      case Map::Flag: FormParams::SetBool(name, true); break;
      case Map::Int: FormParams::SetInt(name, -99); break;
      case Map::Double: FormParams::SetDouble(name, -99.5); break;
      case Map::Pointer: FormParams::SetPointer(name, &staleObject); break;
      case Map::Stock: FormParams::Set(name, FakeStock{kStale, kStale}); break;
      case Map::Movement: FormParams::Set(name, FakeMovement{kStale, kStale}); break;
      case Map::Sort: FormParams::Set(name, FakeSort{-99, kStale, -99}); break;
      case Map::Project: FormParams::Set(name, FakeProject{kStale, kStale, kStale, kStale}); break;
      case Map::GoodsMaster: FormParams::Set(name, FakeGoodsMaster{kStale}); break;
    }
  }
}

// The names an opener stored: those that no longer hold their stale value.
std::set<QString> ChangedNames() {
  // Compares by value, not by recording writes: an opener that stored exactly the stale value
  // would not be noticed.
  std::set<QString> changed;
  for (const auto& [name, map] : kVocabulary) {
    bool stale = false;
    switch (map) {
      case Map::Text: { QString v; FormParams::GetString(name, v); stale = v == kStale; break; }
      case Map::Flag: { bool v = false; FormParams::GetBool(name, v); stale = v; break; }
      case Map::Int: { std::int32_t v = 0; FormParams::GetInt(name, v); stale = v == -99; break; }
      // Exact comparison works because -99.5 has an exact binary form and is read back without any
      // arithmetic.
      case Map::Double: { double v = 0; FormParams::GetDouble(name, v); stale = v == -99.5; break; }
      case Map::Pointer: { void* v = nullptr; FormParams::GetPointer(name, v); stale = v == &staleObject; break; }
      // Records are recognised by one field, here goodsTurn, and below by id, column, symbol or
      // goodsId. An opener's record therefore counts as stored once that field differs from the
      // stale text.
      case Map::Stock: { FakeStock v; FormParams::Get(name, v); stale = v.goodsTurn == kStale; break; }
      case Map::Movement: { FakeMovement v; FormParams::Get(name, v); stale = v.id == kStale; break; }
      case Map::Sort: { FakeSort v; FormParams::Get(name, v); stale = v.column == kStale; break; }
      case Map::Project: { FakeProject v; FormParams::Get(name, v); stale = v.symbol == kStale; break; }
      case Map::GoodsMaster: { FakeGoodsMaster v; FormParams::Get(name, v); stale = v.goodsId == kStale; break; }
    }
    if (!stale) changed.insert(name);
  }
  return changed;
}

QString Text(const QString& name) {
  QString v;
  FormParams::GetString(name, v);
  return v;
}

// Makes the text differ for each result, for example Tag("S", 7) gives "S-7", so a value left over
// from the previous run cannot pass for the current one. The base is read as UTF-8 because some
// cases use Japanese text.
QString Tag(const char* base, int result) { return QStringLiteral("%1-%2").arg(QString::fromUtf8(base)).arg(result); }

// One opener's exchange, run for each result: the names it stores before the
// show (and no others); inside onShow the case checks what the dialog finds
// and plays the dialog's part; after the opener returns it checks what the
// caller got.
struct KeyCase {
  const char* dialogClass;
  // Compared as a whole set, so an extra name fails the test just like a missing one. It is empty
  // where the opener hands its input over through an interface or stores nothing before the show.
  std::set<QString> storedBefore;
  std::function<void(int result)> run;
};

std::vector<KeyCase> KeyCases() {
  return {
      {"TsetFolderNameForm", {}, [](int r) {
         // The leading spaces are deliberate: the dialog must get the text as given, and after a
         // cancel the caller must still have it with its spaces. Only the entered text is trimmed,
         // from "  新名  " to "新名".
         QString text = Tag("  旧名", r);
         // Capturing locals by reference works because the opener shows the dialog and returns
         // before this case ends.
         script.onShow = [&](FakeDialog& d) {
           EXPECT_EQ(d.text, text);
           EXPECT_EQ(d.message, QStringLiteral("名前を入力"));
           EXPECT_EQ(d.itemLabel, QStringLiteral("フォルダ名"));
           EXPECT_EQ(d.windowTitle(), QStringLiteral("新しいフォルダ"));
           EXPECT_EQ(d.filterMode, 4);
           EXPECT_EQ(d.maxLength, 32);
           EXPECT_TRUE(d.allowEmpty);
           d.entered = QStringLiteral("  新名  ");
         };
         const QString before = text;
         ShowNameInputDialog(text, "名前を入力", "フォルダ名", "新しいフォルダ", 4, 32, true);
         EXPECT_EQ(text, r == kv::mrOk ? QStringLiteral("新名") : before);
       }},
      {"TGoodsMasterInportForm", {fp::CSVFilePath}, [](int r) {
         script.onShow = [=](FakeDialog&) { EXPECT_EQ(Text(fp::CSVFilePath), Tag("/in/master.csv", r)); };
         ShowGoodsMasterInportDialog(Tag("/in/master.csv", r));
       }},
      {"TDivideNumForm", {fp::NumberRemain}, [](int r) {
         script.onShow = [=](FakeDialog&) {
           double remain = 0;
           FormParams::GetDouble(fp::NumberRemain, remain);
           EXPECT_EQ(remain, 10.0 + r);
           // Plays the dialog's part. The opener may copy this 3 to the caller only after an OK;
           // after the other results divide must still be -1.
           FormParams::SetDouble(fp::DivideNum, 3);
         };
         double divide = -1;
         ShowDivideNumDialog(10.0 + r, divide);
         EXPECT_EQ(divide, r == kv::mrOk ? 3.0 : -1.0);
       }},
      {"TCalendarForm", {}, [](int) {
         QWidget dateBox;
         script.onShow = [&](FakeDialog& d) { EXPECT_EQ(d.target, &dateBox); };
         ShowCalendarDialog(&dateBox);
       }},
      {"TCalendarDocForm", {}, [](int) {
         QWidget year, month, day;
         script.onShow = [&](FakeDialog& d) { EXPECT_EQ(d.dateTargets, (std::vector<QWidget*>{&year, &month, &day})); };
         ShowCalendarDocDialog(&year, &month, &day);
       }},
      {"TAddSetForm", {}, [](int r) {
         const kv::SetComponentEntry added{Tag("S", r), "C-1", "部品", 2.5, 3};
         script.onShow = [=](FakeDialog& d) {
           EXPECT_EQ(d.setGoodsTurn, Tag("S", r));
           d.added = added;
         };
         // Every field differs from the added component, so one that was not copied back would
         // show in the comparison.
         kv::SetComponentEntry entry{"old", "old", "old", 9, 9};
         ShowAddSetDialog(Tag("S", r), entry);
         EXPECT_EQ(entry, added);  // whatever the result
       }},
      {"TCellNumForm", {}, [](int r) {
         QString quantity = Tag("4", r);
         script.onShow = [=](FakeDialog& d) {
           EXPECT_EQ(d.cellNum, Tag("4", r));
           // The spaces check the trimming: " 12 " has to reach the caller as "12", after a cancel
           // as well as after an OK.
           d.cellNum = QStringLiteral(" 12 ");
         };
         ShowCellNumDialog(quantity);
         EXPECT_EQ(quantity, QStringLiteral("12"));  // whatever the result
       }},
      {"TremoveBackgroundForm", {}, [](int r) {
         script.onShow = [=](FakeDialog& d) {
           EXPECT_EQ(d.source, Tag("/img/a.jpg", r));
           // The fake starts with text in this field, so an empty value here proves that the
           // opener cleared it before the show.
           EXPECT_EQ(d.resultPath, QString());
           d.resultPath = QStringLiteral("/tmp/KV1.png");
         };
         QString result = QStringLiteral("caller's");
         ShowRemoveBackgroundDialog(Tag("/img/a.jpg", r), result);
         EXPECT_EQ(result, r == kv::mrOk ? QStringLiteral("/tmp/KV1.png") : QStringLiteral("caller's"));
       }},
      {"TMakeGoodsPageForm", {fp::StockInf}, [](int r) {
         script.onShow = [=](FakeDialog&) {
           FakeStock s;
           FormParams::Get(fp::StockInf, s);
           EXPECT_EQ(s, (FakeStock{Tag("A", r), "ねじ"}));
         };
         ShowMakeGoodsPageDialog(FakeStock{Tag("A", r), "ねじ"});
       }},
      {"TDiagramForm", {fp::GoodsTurn}, [](int r) {
         script.onShow = [=](FakeDialog&) { EXPECT_EQ(Text(fp::GoodsTurn), Tag("SET", r)); };
         ShowDiagramDialog(Tag("SET", r));
       }},
      {"TReturnForm", {fp::GoodsTurn}, [](int r) {
         script.onShow = [=](FakeDialog&) { EXPECT_EQ(Text(fp::GoodsTurn), Tag("RET", r)); };
         ShowReturnDialog(Tag("RET", r));
       }},
      {"TInventoryForm", {fp::InventoryMode, fp::GoodsTurn}, [](int r) {
         script.onShow = [=](FakeDialog&) {
           std::int32_t mode = 0;
           FormParams::GetInt(fp::InventoryMode, mode);
           // The caller passes no mode, so the 1 comes from the opener itself; the stale value
           // would be -99.
           EXPECT_EQ(mode, 1);
           EXPECT_EQ(Text(fp::GoodsTurn), Tag("INV", r));
         };
         ShowInventoryDialog(Tag("INV", r));
       }},
      {"TChangeRowSetForm", {fp::Setting}, [](int r) {
         FakeSort setting{1, Tag("品番", r), 0};
         const FakeSort edited{1, "日付", 1};
         script.onShow = [=](FakeDialog&) {
           FakeSort s;
           FormParams::Get(fp::Setting, s);
           EXPECT_EQ(s, setting);
           // Overwrites the same name that carried the input. After a cancel the parameter still
           // holds the edited setting, and the caller's variable must nevertheless keep its old
           // value.
           FormParams::Set(fp::Setting, edited);
         };
         const FakeSort before = setting;
         ShowChangeRowSetDialog(setting);
         EXPECT_EQ(setting, r == kv::mrOk ? edited : before);
       }},
      {"TChangeAnkenForm", {fp::Symbol, fp::Name, fp::Dir}, [](int r) {
         QString name = Tag("旧名", r), dir = Tag("/old", r);
         script.onShow = [=](FakeDialog&) {
           EXPECT_EQ(Text(fp::Symbol), Tag("P", r));
           EXPECT_EQ(Text(fp::Name), Tag("旧名", r));
           EXPECT_EQ(Text(fp::Dir), Tag("/old", r));
           FormParams::SetString(fp::Name, QStringLiteral("新名"));
           FormParams::SetString(fp::Dir, QStringLiteral("/new"));
         };
         ShowChangeAnkenDialog(Tag("P", r), name, dir);
         EXPECT_EQ(name, r == kv::mrOk ? QStringLiteral("新名") : Tag("旧名", r));
         EXPECT_EQ(dir, r == kv::mrOk ? QStringLiteral("/new") : Tag("/old", r));
       }},
      {"TDocumentForm", {fp::Invalid, fp::Item, fp::StockItem}, [](int r) {
         script.onShow = [=](FakeDialog&) {
           // Starts as true so that the check below fails if nothing is read; the opener was
           // called with false.
           bool invalid = true;
           FakeMovement row;
           FakeStock stock;
           FormParams::GetBool(fp::Invalid, invalid);
           FormParams::Get(fp::Item, row);
           FormParams::Get(fp::StockItem, stock);
           EXPECT_FALSE(invalid);
           EXPECT_EQ(row, (FakeMovement{Tag("{G}", r), "A-1"}));
           EXPECT_EQ(stock, (FakeStock{"A-1", Tag("ねじ", r)}));
         };
         ShowDocumentDialog(false, FakeMovement{Tag("{G}", r), "A-1"}, FakeStock{"A-1", Tag("ねじ", r)});
       }},
      {"TGoodsMasterForm", {fp::isMasterRefMode}, [](int r) {
         script.onShow = [](FakeDialog&) {
           bool reference = true;
           FormParams::GetBool(fp::isMasterRefMode, reference);
           EXPECT_FALSE(reference);
           // Stored during the show, after the names were recorded, so it does not belong in this
           // case's expected set.
           FormParams::SetString(fp::SelectGoodsID, QStringLiteral("G-7"));
         };
         QString goodsId = QStringLiteral("caller's");
         ShowGoodsMasterDialog(false, goodsId);
         EXPECT_EQ(goodsId, r == kv::mrOk ? QStringLiteral("G-7") : QStringLiteral("caller's"));
       }},
      {"TRefAnkenForm", {}, [](int r) {
         script.onShow = [](FakeDialog&) {
           FormParams::SetString(fp::Symbol, QStringLiteral("P2"));
           FormParams::SetString(fp::Name, QStringLiteral("支店"));
           FormParams::SetString(fp::Dir, QStringLiteral("/p2"));
         };
         FakeProject project{"P1", "本社", "/p1", "set"};
         ShowRefAnkenDialog(project);
         // Symbol, name and folder change after an OK, while the "set" in the last field has to
         // come through unchanged.
         const FakeProject registered{"P2", "支店", "/p2", "set"}, before{"P1", "本社", "/p1", "set"};
         EXPECT_EQ(project, r == kv::mrOk ? registered : before);
       }},
      {"TAddAnkenForm", {}, [](int r) {
         script.onShow = [](FakeDialog&) {
           FormParams::SetString(fp::Symbol, QStringLiteral("P3"));
           FormParams::SetString(fp::Name, QStringLiteral("新案件"));
           FormParams::SetString(fp::Dir, QStringLiteral("/p3"));
         };
         FakeProject project;
         ShowAddAnkenDialog(project);
         const FakeProject created{"P3", "新案件", "/p3", ""};
         EXPECT_EQ(project, r == kv::mrOk ? created : FakeProject());
       }},
      {"TBackupAnkenForm", {fp::Symbol, fp::Name, fp::anken}, [](int r) {
         const FakeProject project{Tag("P", r), "本社", "/p1", "set"};
         script.onShow = [=](FakeDialog&) {
           FakeProject stored;
           FormParams::Get(fp::anken, stored);
           // The project is handed over twice, once as a whole record and once as separate symbol
           // and name texts, and the two must agree.
           EXPECT_EQ(stored, project);
           EXPECT_EQ(Text(fp::Symbol), Tag("P", r));
           EXPECT_EQ(Text(fp::Name), QStringLiteral("本社"));
         };
         ShowBackupAnkenDialog(project);
       }},
      {"TImportKV12Form", {}, [](int r) {
         script.onShow = [](FakeDialog&) {
           FormParams::SetString(fp::ankenSymbol, QStringLiteral("F1"));
           FormParams::SetString(fp::ankenName, QStringLiteral("旧版"));
           FormParams::SetString(fp::prjPos, QStringLiteral("2"));
           FormParams::SetString(fp::ankenDir, QStringLiteral("/free"));
         };
         QString symbol = "s", name = "n", position = "p", dir = "d";
         ShowImportKV12Dialog(symbol, name, position, dir);
         const bool ok = r == kv::mrOk;
         EXPECT_EQ(symbol, ok ? QStringLiteral("F1") : QStringLiteral("s"));
         EXPECT_EQ(name, ok ? QStringLiteral("旧版") : QStringLiteral("n"));
         EXPECT_EQ(position, ok ? QStringLiteral("2") : QStringLiteral("p"));
         EXPECT_EQ(dir, ok ? QStringLiteral("/free") : QStringLiteral("d"));
       }},
      {"TInportForm", {fp::import_type, fp::ClipBoardStr, fp::CSVFilePath, fp::CSVFileDir}, [](int r) {
         script.onShow = [=](FakeDialog&) {
           bool type = true;
           FormParams::GetBool(fp::import_type, type);
           EXPECT_FALSE(type);
           // The tab inside the clipboard text has to arrive unchanged.
           EXPECT_EQ(Text(fp::ClipBoardStr), Tag("A-1\t3", r));
           EXPECT_EQ(Text(fp::CSVFilePath), Tag("/in/s.csv", r));
           EXPECT_EQ(Text(fp::CSVFileDir), Tag("/in", r));
         };
         ShowInportDialog(false, Tag("A-1\t3", r), Tag("/in/s.csv", r), Tag("/in", r));
       }},
  };
}

TEST_F(DialogOpenersTest, OpenersStoreTheirKeysBeforeAndReadResultsOnlyAfterOk) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(c.dialogClass);
    for (int result : {int(kv::mrOk), int(kv::mrCancel), int(kv::mrAbort)}) {
      SCOPED_TRACE(result);
      // Needed before each result, because the previous run left both the opener's and the
      // dialog's values behind.
      StoreStaleValues();
      // Also drops the previous case's callback, which may hold references to locals that ended
      // with that case.
      script = Script{};
      script.result = result;
      seen = Seen{};
      c.run(result);
      EXPECT_TRUE(seen.shown);
      EXPECT_EQ(seen.storedBeforeShow, c.storedBefore);
    }
  }
}

TEST_F(DialogOpenersTest, DivideNumWithoutResultAfterOkGivesZero) {
  double divide = -1;
  // No parameter is removed between tests, so once another test in the same process has stored
  // DivideNum, the situation of a missing result can no longer be produced. The test then skips
  // instead of reading that old value.
  if (FormParams::GetDouble(fp::DivideNum, divide)) GTEST_SKIP() << "needs a process of its own";
  // The lookup above was given this variable to write to, so it is set again. Starting from -1
  // also shows that the final 0.0 was written by the opener.
  divide = -1;
  ASSERT_EQ(ShowDivideNumDialog(1, divide), kv::mrOk);  // the dialog stores nothing
  EXPECT_EQ(divide, 0.0);
}

TEST_F(DialogOpenersTest, PrintWidthUsesTheLongLivedWindowAndWritesBackOnOkOnly) {
  // Lives on the test's stack and is owned here, not by the opener.
  // UnregisteredDialogIsReportedAndGivesNoResult expects mrNone for this class, so the
  // registration must not outlast the window.
  FakeDialog window(QStringLiteral("TPrintWidthForm"), nullptr);
  kv::RegisterLongLivedDialog(QStringLiteral("TPrintWidthForm"), &window);
  for (int result : {int(kv::mrOk), int(kv::mrCancel)}) {
    script.result = result;
    script.onShow = [](FakeDialog& d) {
      // Also checks that the width is handed over at each show: the first run leaves 80 in the
      // window, yet the second must see 120 again.
      EXPECT_EQ(d.width, 120);
      d.width = 80;
    };
    int width = 120;
    EXPECT_EQ(ShowPrintWidthDialog(width), result);
    EXPECT_EQ(width, result == kv::mrOk ? 80 : 120);
    EXPECT_FALSE(seen.dialog.isNull()) << "the long-lived window must survive its show";
  }
}

// The openers of the other long-lived windows: what each stores before the
// show, its result unchanged, the window left alive; without a registered
// window nothing is shown and the result is mrNone.
TEST_F(DialogOpenersTest, LongLivedWindowsAreShownUnderTheirClassNames) {
  // Static so that the lambdas below can name it without a capture. Only its address matters, as
  // the list pointer handed to the export window.
  static int list = 0;
  const struct {
    const char* dialogClass;
    std::function<int()> open;
    std::set<QString> stored;
    std::function<void()> whileShown;
  } openers[] = {
      {"TWarehousingRefForm", [] { return ShowWarehousingRefDialog("A-1"); }, {QString(fp::GoodsTurn)},
       [] { EXPECT_EQ(Text(fp::GoodsTurn), "A-1"); }},
      {"TDelivImportForm", [] { return ShowDelivImportDialog("/in/a.csv", "/in"); },
       {QString(fp::CSVFilePath), QString(fp::CSVFileDir)},
       [] {
         EXPECT_EQ(Text(fp::CSVFilePath), "/in/a.csv");
         EXPECT_EQ(Text(fp::CSVFileDir), "/in");
       }},
      {"TGoodsMasterExportForm", [] { return ShowGoodsMasterExportDialog(list); },
       {QString(fp::GoodsMasterDataList)},
       [] {
         void* shown = nullptr;
         FormParams::GetPointer(fp::GoodsMasterDataList, shown);
         EXPECT_EQ(shown, &list);
       }},
  };
  for (const auto& opener : openers) {
    SCOPED_TRACE(opener.dialogClass);
    const QString dialogClass = QString::fromLatin1(opener.dialogClass);
    seen = Seen{};
    // Called before the window is registered, so nothing may be shown. From the second entry on,
    // this also requires that the earlier windows have left nothing usable behind.
    EXPECT_EQ(opener.open(), kv::mrNone);
    EXPECT_FALSE(seen.shown);

    FakeDialog window(dialogClass, nullptr);
    kv::RegisterLongLivedDialog(dialogClass, &window);
    for (int result : {int(kv::mrOk), int(kv::mrCancel)}) {
      StoreStaleValues();
      script.result = result;
      // Set after the unregistered call, and runs inside the window's exec(), when the stored
      // values must be readable.
      script.onShow = [&](FakeDialog&) { opener.whileShown(); };
      seen = Seen{};
      EXPECT_EQ(opener.open(), result);
      EXPECT_TRUE(seen.shown);
      EXPECT_EQ(seen.storedBeforeShow, opener.stored);
      EXPECT_FALSE(seen.dialog.isNull()) << "the long-lived window must survive its show";
    }
  }
  // The list is the export window's only while it is shown.
  void* left = &list;
  // The variable starts at the list's address, so the null expected below has to come from the
  // stored parameter and not from a lookup that left the variable alone.
  FormParams::GetPointer(fp::GoodsMasterDataList, left);
  EXPECT_EQ(left, nullptr);
}

TEST_F(DialogOpenersTest, UnregisteredDialogIsReportedAndGivesNoResult) {
  // Takes away just this one factory; SetUp registers it again for the following test.
  kv::WithdrawDialogFactory(QStringLiteral("TSummaryForm"));
  // Static because a Qt message handler is a plain function pointer and its lambda can capture
  // nothing. The list is cleared next, so a repeated run of this test starts from zero messages.
  static QStringList messages;
  messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
  const int result = ShowSummaryDialog();
  // Restored before the expectations, so that messages from later code go to the normal handler
  // again and do not add to the count.
  qInstallMessageHandler(previous);
  EXPECT_EQ(result, kv::mrNone) << "neither OK nor a user's cancel";
  EXPECT_FALSE(seen.shown);
  // Exactly one message is expected, and it must name the class so that a reader can tell which
  // dialog had no factory.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("TSummaryForm"))) << messages[0].toStdString();

  // An arbitrary width that must come back unchanged, since without a window there is no result to
  // copy.
  int width = 5;
  EXPECT_EQ(ShowPrintWidthDialog(width), kv::mrNone);  // no long-lived window
  EXPECT_EQ(width, 5);
}

}  // namespace
