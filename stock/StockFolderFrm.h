#pragma once

// TStockFolderForm "在庫フォルダ": the folder window beside the stock list.
// A row of tabs, one per folder set, above a tree whose root is the project,
// with the folders of the selected set and the trash as the last top-level
// node; below them four buttons that move the selected folder.
//
// Selecting a node makes its folder CurrentFolder, reads that folder's
// search condition into SrchCond and makes the main window reload its list
// (MainRefreshStockList) and its buttons (MainUpdateButtons). Pop-up menus
// create, rename and delete real and virtual folders, set a virtual
// folder's condition, empty the trash and create, rename and delete folder
// sets. Every change of the tree is stored at once (SaveTreeToList: RANK in
// pre-order from 1, OPEN, PARENT); a change the database refuses is told,
// and the tree and StockFolders go back to what is stored. Dragging the
// current tab onto another exchanges the two sets' places.
//
// The window is a plain widget: the main window puts it into its left dock
// and calls, when it shows it, BuildFolderSetTabs, BuildFolderTree,
// SelectFolderSet with the saved set, SelectFolderById with the saved
// folder and, when that fails, SelectFirstNode. The tree is built only
// while the window is visible. Closing the window hands it to the dock's
// close handler (SetOnDockClose) and hides it.

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "Component.h"
#include "Stockfolderdef.h"

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class TBitBtn2;

namespace kv {
class FolderSetTabBar;
class FolderTreeView;

// The tree's pictures of the project (root), a real folder and the trash,
// for menus that list folders.
enum class FolderPictureKind { Root, Folder, Trash };
QPixmap FolderPicture(FolderPictureKind kind);
}  // namespace kv

class TStockFolderForm : public QWidget {
  Q_OBJECT

 public:
  // Data roles of the tree's nodes: the folder id, the image index and the
  // selected image index (0 root, 1/2 real folder, 3 trash, 5/6 virtual).
  static constexpr int kFolderIdRole = Qt::UserRole;
  static constexpr int kImageRole = Qt::UserRole + 1;
  static constexpr int kSelectedImageRole = Qt::UserRole + 2;

  explicit TStockFolderForm(QWidget* parent = nullptr);
  ~TStockFolderForm() override;

  void BuildFolderSetTabs();
  void BuildFolderTree();
  bool SelectFolderSet(const QString& fsid);
  bool SelectFolderById(std::int32_t id);
  void SelectFirstNode();
  // Empties the tree (the dock does it when the window is closed).
  void ClearTree();

  QTreeWidgetItem* RootNode() const { return rootNode_; }
  QTreeWidgetItem* TrashNode() const { return trashNode_; }
  QTreeWidgetItem* LastSelectedNode() const { return lastSelectedNode_; }

  // Folder commands; each acts on the selected node.
  void NewFolderMenuClick();
  void NewVirtualFolderMenuClick();
  void VirtualSrchCondMenuClick();
  void DeleteFolderMenuClick();
  void ChangeFolderNameMenuClick();
  void VoidTrushBoxMenuClick();
  // Folder-set commands; each acts on the current tab's set.
  void NewFolderSetMenuClick();
  void ChangeFolderSetNameMenuClick();
  void DeleteTabMenuClick();
  // The move buttons.
  void UpBtnClick();
  void DownBtnClick();
  void LeftBtnClick();
  void RightBtnClick();

  // A new folder under the selected node; false (nothing changed) when a
  // folder of the set already has the name or no node is selected, or when
  // it cannot be stored (the tree and StockFolders as stored again).
  bool CreateFolder(const QString& name);
  bool CreateVirtualFolder(const QString& name);
  // Stores the tree's order, nesting and expansion into StockFolders and
  // the table; false when the table keeps its rows.
  bool SaveTreeToList();

  // What the tabs do with the mouse (public for the tab bar).
  void FolderSetTabControlChange();
  void FolderSetTabControlMouseDown(Qt::MouseButton button, const QPoint& pos);
  void FolderSetTabControlDragDrop(int dropIndex);
  void StockTreeViewMouseDown(Qt::MouseButton button, const QPoint& pos);

  // Called when the window is closed, before it hides.
  void SetOnDockClose(TNotifyEvent handler) { onDockClose_ = std::move(handler); }
  // Asked before a press, key or wheel notch of the user chooses another
  // folder or folder set (the trash included), and before a command of the
  // window deletes or empties the folder the list shows or selects another
  // (a new or deleted tab, a folder's search condition): false leaves the
  // folder, the tree and the list as they are. The main window asks the
  // item panel, whose typed input the new list would drop.
  void SetOnLeavingFolder(std::function<bool()> mayLeave) { mayLeave_ = std::move(mayLeave); }
  bool MayLeaveFolder() const { return !mayLeave_ || mayLeave_(); }
  // Runs the tree's own handling of a press or key (`handle`); when that
  // made another node current, the folder is left only when MayLeaveFolder
  // allows it, else the tree goes back to the node it had.
  void GuardTreeChange(const std::function<void()>& handle);
  // The same for the tabs of the folder sets.
  void GuardTabChange(const std::function<void()>& handle);

  QTabBar* FolderSetTabControl() const;
  QTreeWidget* StockTreeView() const;
  TBitBtn2* UpBtn() const { return upBtn_; }
  TBitBtn2* DownBtn() const { return downBtn_; }
  TBitBtn2* LeftBtn() const { return leftBtn_; }
  TBitBtn2* RightBtn() const { return rightBtn_; }
  QMenu* RootNodeMenu() const { return rootNodeMenu_; }
  QMenu* FolderNodeMenu() const { return folderNodeMenu_; }
  QMenu* TrushBoxMenu() const { return trushBoxMenu_; }
  QMenu* FolderSetPopupMenu() const { return folderSetPopupMenu_; }
  // A menu item by its object name ("NewFolderMenu" ...); null when unknown.
  QAction* MenuItem(const QString& name) const;

  std::uint32_t LastTabChangeTick = 0;
  int DragTabIndex = -1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void StockTreeViewChange(QTreeWidgetItem* node);
  // Selects the node; when it is already selected the selection step runs
  // for it again.
  void SelectNode(QTreeWidgetItem* node);
  void ApplyExpandedState();
  void ReparentNodes();
  bool FindFolder(const QTreeWidgetItem* node, StockFolderRecord& folder) const;
  bool CurrentTabSet(FolderSetRecord& set) const;
  void ReloadAfterSetChange();
  bool CreateFolderWithImages(const QString& name, const QString& virtualId, int image,
                              int selectedImage);
  // Moves the node with its sub-tree, keeping expansion and selection.
  void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, int index);
  // Stores the tree after a move of the node; when the table keeps its rows,
  // tells the user and goes back to what is stored.
  void SaveMovedNode(QTreeWidgetItem* node);
  // StockFolders and the tree as the table holds them, the folder with the
  // id selected again (the root when it is gone).
  void ReloadStoredTree(std::int32_t selectId);
  // In a tree built again, selects the folder the list shows (the id) as it
  // is stored now, a new name included, without searching the list again;
  // when it is gone, the root, which searches.
  void SelectListedFolder(std::int32_t id);

  kv::FolderSetTabBar* tabs_ = nullptr;
  kv::FolderTreeView* tree_ = nullptr;
  QWidget* mainPanel_ = nullptr;
  QWidget* folderMovePanel_ = nullptr;
  TBitBtn2* upBtn_ = nullptr;
  TBitBtn2* downBtn_ = nullptr;
  TBitBtn2* leftBtn_ = nullptr;
  TBitBtn2* rightBtn_ = nullptr;
  QMenu* rootNodeMenu_ = nullptr;
  QMenu* folderNodeMenu_ = nullptr;
  QMenu* trushBoxMenu_ = nullptr;
  QMenu* folderSetPopupMenu_ = nullptr;

  QTreeWidgetItem* rootNode_ = nullptr;
  QTreeWidgetItem* trashNode_ = nullptr;
  QTreeWidgetItem* lastSelectedNode_ = nullptr;
  // Tab object value -> FSID.
  std::map<int, QString> tabSets_;
  std::uint32_t lastLeftPressTick_ = 0;
  bool buildingTree_ = false;
  TNotifyEvent onDockClose_;
  std::function<bool()> mayLeave_;
};
