// The main window's command state: which commands the buttons, the
// 在庫管理 actions and the barcode box offer in each phase of the receiving
// panel, and how the buttons' state reaches the actions and the panel's own
// buttons.

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QMenu>

#include <optional>
#include <vector>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "MainFrm.h"
#include "ReceivingPanelLink.h"
#include "SalesDataList.h"
#include "SpeedButtonBase.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "XyxGrid.h"

namespace {

// Builds the stock commands of the main window and switches them on and off together.
// BuildCommands makes the buttons, then the actions that run the buttons' handlers, and last a
// CommandMirror that ties each button to its followers. SetCommandState then works out from the
// phase, the current folder and the current item what each button allows. Button changes travel on
// through Qt's EnabledChange events, and a closing pass over the links covers changes that sent no
// event. SetCommandState uses the controls and actions without null checks, apart from the bar
// buttons, so BuildCommands has to run first.
QString U(const char* text) { return QString::fromUtf8(text); }

// The state a button was given, whatever its parents' state.
bool OwnEnabled(const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); }

// Copies every change of a command button's enabled state onto the action
// that follows it and onto the receiving panel's button of the same role.
class CommandMirror : public QObject {
 public:
  // The pointers are not owned. ApplyAll reads each button directly, so a linked button has to
  // live as long as the mirror is used; action and panelButton may be left empty.
  struct Link {
    QWidget* button = nullptr;
    QAction* action = nullptr;
    std::optional<kv::PanelButton> panelButton;
  };

  explicit CommandMirror(QObject* parent) : QObject(parent) {}

  // Applies the link at once, because the event filter reports later changes only and the action
  // would otherwise start out of step.
  void Add(QWidget* button, QAction* action, std::optional<kv::PanelButton> panelButton = std::nullopt) {
    links_.push_back({button, action, panelButton});
    button->installEventFilter(this);
    Apply(links_.back());
  }

  // Needed beside the filter: Qt sends a button no EnabledChange when its own flag changes while
  // its parent is disabled, so that change would never reach the action.
  void ApplyAll() {
    for (const Link& link : links_) Apply(link);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Disabling a parent sends this event to the button as well. Its own flag is unchanged then,
    // so Apply leaves the action enabled.
    if (event->type() == QEvent::EnabledChange)
      for (const Link& link : links_)
        if (link.button == watched) Apply(link);
    // The base class returns false, which lets the event go on to the button; returning true would
    // keep the button from handling its own change.
    return QObject::eventFilter(watched, event);
  }

 private:
  static void Apply(const Link& link) {
    const bool enabled = OwnEnabled(link.button);
    if (link.action) link.action->setEnabled(enabled);
    if (link.panelButton) kv::ReceivingPanelSetButtonEnabled(*link.panelButton, enabled);
  }

  std::vector<Link> links_;
};

// The one handler of a command that a button, a popup entry and a menu
// action share: the button's click handler, run whatever the button's own
// state (the entries have their own).
void RunButtonHandler(TBitBtn2* button) { kv::Raise(button->GetOnClick(), button); }

}  // namespace

// The order matters: the actions capture the button pointers, and the mirror needs both buttons
// and actions.
void TMainForm::BuildCommands() {
  BuildCommandControls();
  BuildStockManageActions();
  BuildGridPopupMenu();

  auto* mirror = new CommandMirror(this);
  mirror->setObjectName(QStringLiteral("CommandMirror"));
  commandMirror_ = mirror;
  using PB = kv::PanelButton;
  mirror->Add(WarehousingBtn, WarehousingMainMenu, PB::WarehousingManagement);
  mirror->Add(AddStockBtn, AddStockMenu, PB::AddStock);
  // Without a panel button in the link, only the action follows.
  mirror->Add(DeleteStockBtn, DeleteStockMainMenu);
  mirror->Add(StockChangeBtn, StockChangeMainMenu, PB::ChangeStock);
  mirror->Add(WarehousingRefBtn, WarehousingRefMenu);
  mirror->Add(InventoryBtn, InventoryMainMenu);
  mirror->Add(DivideBtn, DivideMainMenu);
  mirror->Add(ShipmentReferenceBtn, ShipmentRefMainMenu, PB::ShipmentReference);
  mirror->Add(ShipmentBtn, ShipmentMainMenu, PB::Shipment);
  mirror->Add(ShipmentReturnBtn, ShipmentReturnMenu, PB::ShipmentReturn);
  ConnectMovementCommands();
}

void TMainForm::BuildCommandControls() {
  // The command buttons share the row of the item buttons.
  QWidget* rowPanel = AddStockBtn->parentWidget();
  // Null when there is no parent or its layout is not a box layout. The buttons are still made and
  // get their handlers, but are not placed in a row.
  auto* row = rowPanel ? qobject_cast<QBoxLayout*>(rowPanel->layout()) : nullptr;
  auto makeButton = [&](const char* name, const char* caption) {
    auto* button = new TBitBtn2(rowPanel);
    // ApplyHouseStyles finds the buttons by these names, so a renamed one would miss its style.
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(U(caption));
    button->setMinimumHeight(28);
    button->setMaximumWidth(72);
    return button;
  };
  WarehousingBtn = makeButton("WarehousingBtn", "入庫");
  SummaryBtn = makeButton("SummaryBtn", "集計表");
  SortStockBtn = makeButton("SortStockBtn", "ｿｰﾄ設定");
  DispUpBtn = makeButton("DispUpBtn", "大きく表示");
  DispDownBtn = makeButton("DispDownBtn", "小さく表示");
  BuildBarcodeBar();
  if (row) {
    row->insertWidget(0, WarehousingBtn);
    // Looked up after the insertion at 0, which moves ShipmentBtn one place on. If it stood at 7
    // it is now at 8, and the four buttons go to 9, 10, 11 and 12. Were it not in the row, indexOf
    // would give -1 and they would start at 0.
    int after = row->indexOf(ShipmentBtn) + 1;
    for (TBitBtn2* b : {SummaryBtn, SortStockBtn, DispUpBtn, DispDownBtn}) row->insertWidget(after++, b);
  }

  SortStockBtn->SetOnClick([this](QObject*) { SortStockCommand(); });
  DispUpBtn->SetOnClick([this](QObject*) { ChangeStockGridFontSize(1); });
  DispDownBtn->SetOnClick([this](QObject*) { ChangeStockGridFontSize(-1); });
  DeleteStockBtn->SetOnClick([this](QObject*) { DeleteStockCommand(); });
}

void TMainForm::BuildStockManageActions() {
  auto makeAction = [&](const char* name, const char* caption, int key = 0) {
    auto* action = new QAction(U(caption), this);
    // PlaceGridActions looks up Action31, Action32 and Action41 by these names to put them into
    // their menus.
    action->setObjectName(QString::fromLatin1(name));
    if (key) {
      action->setShortcut(QKeySequence(key));
      action->setShortcutContext(Qt::WindowShortcut);
    }
    // A shortcut works only for an action that belongs to a widget; adding it to the window makes
    // the key independent of any menu.
    addAction(action);
    return action;
  };
  WarehousingMainMenu = makeAction("WarehousingMainMenu", "入庫(&W)", Qt::Key_F3);
  AddStockMenu = makeAction("AddStockMenu", "在庫追加(&A)", Qt::Key_F4);
  DeleteStockMainMenu = makeAction("DeleteStockMainMenu", "在庫削除(&D)");
  StockChangeMainMenu = makeAction("StockChangeMainMenu", "在庫変更(&C)", Qt::Key_F2);
  WarehousingRefMenu = makeAction("WarehousingRefMenu", "入庫参照(&R)");
  InventoryMainMenu = makeAction("InventoryMainMenu", "棚卸(&I)");
  DivideMainMenu = makeAction("DivideMainMenu", "分解(&V)");
  ShipmentRefMainMenu = makeAction("ShipmentRefMainMenu", "出庫参照(&H)", Qt::Key_F6);
  ShipmentMainMenu = makeAction("ShipmentMainMenu", "出庫(&S)", Qt::Key_F7);
  ShipmentReturnMenu = makeAction("ShipmentReturnMenu", "取戻(&Y)");
  PasteFromExcelMenu = makeAction("PasteFromExcelMenu", "Excelから貼り付け(&P)");
  Action41 = makeAction("Action41", "ソート設定(&T)");
  Action31 = makeAction("Action31", "文字を大きく表示する(&B)");
  Action32 = makeAction("Action32", "文字を小さく表示する(&S)");

  const std::pair<QAction*, TBitBtn2*> shared[] = {
      {WarehousingMainMenu, WarehousingBtn},   {AddStockMenu, AddStockBtn},
      {StockChangeMainMenu, StockChangeBtn},   {WarehousingRefMenu, WarehousingRefBtn},
      {InventoryMainMenu, InventoryBtn},       {DivideMainMenu, DivideBtn},
      {ShipmentRefMainMenu, ShipmentReferenceBtn}, {ShipmentMainMenu, ShipmentBtn},
      {ShipmentReturnMenu, ShipmentReturnBtn}};
  for (const auto& [action, button] : shared) {
    TBitBtn2* b = button;
    // The handler is read from the button when the action fires, so one set or replaced after this
    // connection is still the one that runs.
    connect(action, &QAction::triggered, this, [b] { RunButtonHandler(b); });
  }
  connect(DeleteStockMainMenu, &QAction::triggered, this, [this] { DeleteStockCommand(); });
  connect(Action41, &QAction::triggered, this, [this] { SortStockCommand(); });
  connect(Action31, &QAction::triggered, this, [this] { ChangeStockGridFontSize(1); });
  connect(Action32, &QAction::triggered, this, [this] { ChangeStockGridFontSize(-1); });
}

// The menu receives the same action objects, not copies, so their enabled state and shortcuts hold
// there too. They must have been built before this call.
void TMainForm::FillStockManageMenu(QMenu* menu) {
  if (!menu) return;
  menu->addAction(WarehousingMainMenu);
  menu->addAction(AddStockMenu);
  menu->addAction(DeleteStockMainMenu);
  menu->addAction(StockChangeMainMenu);
  menu->addAction(WarehousingRefMenu);
  menu->addSeparator();
  menu->addAction(InventoryMainMenu);
  menu->addAction(DivideMainMenu);
  menu->addSeparator();
  menu->addAction(ShipmentRefMainMenu);
  menu->addAction(ShipmentMainMenu);
  menu->addAction(ShipmentReturnMenu);
  menu->addSeparator();
  menu->addAction(PasteFromExcelMenu);
}

// Phase 0 offers the normal commands. Phases 1, 2 and 3 each leave one button of the main group
// on: WarehousingBtn, AddStockBtn or StockChangeBtn. In phase 2, for example, AddStockBtn stays
// enabled while DeleteStockBtn and ShipmentBtn go off.
void TMainForm::SetCommandState(int phase) {
  const bool normal = phase == 0;
  const bool notVirtual = !StockFolderRecordIsVirtual(CurrentFolder);
  StockRecord record;
  // Outside phase 0 CurrentItem is not called and record stays unfilled, so later reads of record
  // depend on hasItem.
  const bool hasItem = normal && CurrentItem(record);
  bool hasSales = false;
  if (hasItem) {
    SalesDataList sales;
    std::vector<SalesDataRecord> rows;
    hasSales = sales.QueryItem(record.品番, rows);
  }
  // A virtual folder rules this out even in phase 1.
  WarehousingBtn->SetEnabled((normal || phase == 1) && notVirtual);
  AddStockBtn->SetEnabled(normal || phase == 2);
  DeleteStockBtn->SetEnabled(normal);
  StockChangeBtn->SetEnabled(normal || phase == 3);
  WarehousingRefBtn->SetEnabled(normal);
  ShipmentReferenceBtn->SetEnabled(normal);
  ShipmentBtn->SetEnabled(normal);
  // Set on the action itself, as no button is linked to it.
  PasteFromExcelMenu->setEnabled(normal);
  ShipmentReturnBtn->SetEnabled(hasSales);
  InventoryBtn->SetEnabled(normal);
  DivideBtn->SetEnabled(hasItem && record.isSet);
  // These are only switched here in phase 0; in the other phases they keep the state they had.
  if (normal) {
    SummaryBtn->SetEnabled(true);
    if (BarWarehousingBtn) BarWarehousingBtn->SetEnabled(notVirtual);
    for (kv::SpeedButton* b : {BarShipmentReturnBtn, BarInventoryBtn, BarShipmentBtn, BarWareHousingReturnBtn})
      if (b) b->SetEnabled(true);
  }
  // Read-only rather than disabled, so the box can still take the focus and show its text.
  BarCodeEdit->setReadOnly(phase >= 1 && phase <= 3);
  // A panel registered since the last change gets the current state too.
  MirrorCommandButtons();
}

void TMainForm::MirrorCommandButtons() {
  // Does nothing while no mirror is set. The static_cast relies on BuildCommands storing a
  // CommandMirror here; the class has no Q_OBJECT, so qobject_cast could not be used.
  if (auto* mirror = static_cast<CommandMirror*>(commandMirror_)) mirror->ApplyAll();
}
