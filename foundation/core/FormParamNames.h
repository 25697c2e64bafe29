#pragma once

// The names under which windows exchange values through FormParams. Writers
// and readers use these constants, never a spelled-out literal, so the two
// sides cannot drift apart. The map each name lives in is given beside it.

#include <QLatin1StringView>

namespace kv::FormParamName {

// Project dialogs.
inline constexpr QLatin1StringView Symbol{"Symbol"};  // text: project symbol
inline constexpr QLatin1StringView Name{"Name"};      // text: project name
inline constexpr QLatin1StringView Dir{"Dir"};        // text: project data folder
inline constexpr QLatin1StringView anken{"anken"};    // ProjectRecord: project to back up
// Project taken over from the free edition (text each).
inline constexpr QLatin1StringView ankenSymbol{"ankenSymbol"};
inline constexpr QLatin1StringView ankenName{"ankenName"};
inline constexpr QLatin1StringView prjPos{"prjPos"};
inline constexpr QLatin1StringView ankenDir{"ankenDir"};
inline constexpr QLatin1StringView Pass{"Pass"};  // text: stored password of the user

// Item the set diagram, stock-taking, take-back and receiving-reference
// windows work on (text: item number 品番).
inline constexpr QLatin1StringView GoodsTurn{"GoodsTurn"};
inline constexpr QLatin1StringView InventoryMode{"InventoryMode"};  // integer: stock-taking mode

// Imports.
inline constexpr QLatin1StringView CSVFilePath{"CSVFilePath"};    // text: file to import
inline constexpr QLatin1StringView CSVFileDir{"CSVFileDir"};      // text: its folder
inline constexpr QLatin1StringView ClipBoardStr{"ClipBoardStr"};  // text: clipboard text instead
inline constexpr QLatin1StringView import_type{"import_type"};    // flag: import kind

// Goods master.
inline constexpr QLatin1StringView isMasterRefMode{"isMasterRefMode"};  // flag: open to choose
inline constexpr QLatin1StringView SelectGoodsID{"SelectGoodsID"};      // text: chosen goods ID
inline constexpr QLatin1StringView DefaultGoodsID{"DefaultGoodsID"};    // text: goods ID to select first
inline constexpr QLatin1StringView Mode{"Mode"};  // flag: editor mode (true edit, false add)
inline constexpr QLatin1StringView MasterData{"MasterData"};  // GoodsMasterRecord: row edited
// Pointer: the goods-master list to export. Its writer sets it back to null
// once the export window has closed; null means there is nothing to export.
inline constexpr QLatin1StringView GoodsMasterDataList{"GoodsMasterDataList"};
inline constexpr QLatin1StringView DispItemName{"DispItemName"};    // text: column display name
inline constexpr QLatin1StringView StdItemName{"StdItemName"};      // text: column standard name
inline constexpr QLatin1StringView DispItemWidth{"DispItemWidth"};  // integer: column width

// Search dialog.
inline constexpr QLatin1StringView CondChangeID{"CondChangeID"};  // text: condition edited
inline constexpr QLatin1StringView IsSaveOnly{"IsSaveOnly"};      // flag
inline constexpr QLatin1StringView IsSrchBtnCondChange{"IsSrchBtnCondChange"};  // flag

// Set goods (double each).
inline constexpr QLatin1StringView NumberRemain{"NumberRemain"};  // sets available
inline constexpr QLatin1StringView DivideNum{"DivideNum"};        // sets to divide
inline constexpr QLatin1StringView CellNum{"CellNum"};            // quantity of one component

// Records of the stock library.
inline constexpr QLatin1StringView Setting{"Setting"};      // SortSetting: sort setting edited
inline constexpr QLatin1StringView StockInf{"StockInf"};    // StockRecord: item of a goods page
inline constexpr QLatin1StringView Invalid{"Invalid"};      // flag: document without an item
inline constexpr QLatin1StringView Item{"Item"};            // MovementRow: row of a document
inline constexpr QLatin1StringView StockItem{"StockItem"};  // StockRecord: item of a document

}  // namespace kv::FormParamName
