#pragma once

// The openers of the program's on-demand dialogs: whoever wants one of these
// dialogs calls its opener, never the dialog class. Each opener stores its
// arguments in FormParams, opens the dialog through RunDialog (so the dialog
// exists only while the opener runs), reads its results from FormParams when
// the dialog closed with OK, and returns the modal result. A dialog whose
// library has not registered it yet is not shown; its opener returns Cancel.
//
// Openers that take records of higher libraries are templates, so they
// compile where the record type is complete.

#include <QString>

#include "DialogFields.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ModalResult.h"
#include "RecordDeclarations.h"

class QWidget;

// Name input: on OK the trimmed text goes back into text.
int ShowNameInputDialog(QString& text, const QString& message, const QString& itemLabel,
                        const QString& caption, int keyFilterMode, int maxLength, bool allowEmpty);
// The long-lived print width window; width is written back on OK only.
int ShowPrintWidthDialog(int& width);
// The long-lived receiving reference window for the item; its modal result,
// or mrNone when the window does not exist.
int ShowWarehousingRefDialog(const QString& goodsTurn);
// The long-lived in/out import window on the CSV file; its modal result, or
// mrNone when the window does not exist.
int ShowDelivImportDialog(const QString& filePath, const QString& fileDir);
int ShowBackupFolderDialog();
int ShowRestoreDialog();
int ShowExportDialog();
int ShowDelivExportDialog();
int ShowStockPlaceMasterDialog();
int ShowChargePersonMasterDialog();
int ShowDelivShipmentNameMasterDialog();
int ShowSupplierMasterDialog();
int ShowUnitMasterDialog();
int ShowAboutBox();
int ShowShipmentListSettingDialog();
int ShowStockListSettingDialog();
int ShowCompanyInfoDialog();
int ShowOptionDialog();
// Its callers store "CondChangeID", "IsSaveOnly" and "IsSrchBtnCondChange".
int ShowSearchDialog();
int ShowPassChangeDialog();
// Its caller stores "Pass".
int ShowResistDialog();
int ShowReflectSettingDialog();
int ShowGoodsMasterInportDialog(const QString& filePath);
// On OK setsToDivide gets "DivideNum" (0 when the dialog stored none).
int ShowDivideNumDialog(double setsAvailable, double& setsToDivide);
// The picked date goes into the three boxes ("2024", "1", "5").
int ShowCalendarDocDialog(QWidget* year, QWidget* month, QWidget* day);
int ShowCalendarDialog(QWidget* target);
// The entry is read back whatever the result.
int ShowAddSetDialog(const QString& setGoodsTurn, kv::SetComponentEntry& entry);
// The trimmed quantity text is read back whatever the result.
int ShowCellNumDialog(QString& quantityText);
// On OK resultPath gets the picture the dialog made.
int ShowRemoveBackgroundDialog(const QString& picturePath, QString& resultPath);
int ShowSummaryDialog();
int ShowDiagramDialog(const QString& goodsTurn);
int ShowStockListPrintDialog();
int ShowItemDisplayPrintDialog();
int ShowInventoryListPrintDialog();
int ShowReturnDialog(const QString& goodsTurn);
// On OK name and dir get what the dialog stored under "Name" and "Dir".
int ShowChangeAnkenDialog(const QString& symbol, QString& name, QString& dir);
int ShowInventoryDialog(const QString& goodsTurn);
// On OK goodsId gets the chosen goods ID.
int ShowGoodsMasterDialog(bool referenceMode, QString& goodsId);
int ShowParetoChartDialog();
// On OK the four texts of the project taken over, in this order.
int ShowImportKV12Dialog(QString& symbol, QString& name, QString& position, QString& dir);
int ShowInportDialog(bool importType, const QString& clipboardText, const QString& filePath,
                     const QString& fileDir);

// The long-lived goods-master export window over the list, which it finds
// under "GoodsMasterDataList" while it is shown; its modal result, or mrNone
// when the window does not exist.
template <class List>
int ShowGoodsMasterExportDialog(List& list) {
  FormParams::SetPointer(kv::FormParamName::GoodsMasterDataList, &list);
  const int result = kv::ShowLongLivedDialog(QStringLiteral("TGoodsMasterExportForm"));
  FormParams::SetPointer(kv::FormParamName::GoodsMasterDataList, nullptr);
  return result;
}

template <class Stock = StockRecord>
int ShowMakeGoodsPageDialog(const Stock& stock) {
  FormParams::Set(kv::FormParamName::StockInf, stock);
  return kv::RunDialog(QStringLiteral("TMakeGoodsPageForm"));
}

// On OK the setting gets what the dialog stored under "Setting".
template <class Setting = SortSetting>
int ShowChangeRowSetDialog(Setting& setting) {
  FormParams::Set(kv::FormParamName::Setting, setting);
  const int result = kv::RunDialog(QStringLiteral("TChangeRowSetForm"));
  if (result == kv::mrOk) FormParams::Get(kv::FormParamName::Setting, setting);
  return result;
}

template <class Row = MovementRow, class Stock = StockRecord>
int ShowDocumentDialog(bool noItem, const Row& row, const Stock& stock) {
  FormParams::SetBool(kv::FormParamName::Invalid, noItem);
  FormParams::Set(kv::FormParamName::Item, row);
  FormParams::Set(kv::FormParamName::StockItem, stock);
  return kv::RunDialog(QStringLiteral("TDocumentForm"));
}

namespace kv {

// Shared by the project register and create dialogs: on OK the record gets
// the symbol, name and data folder the dialog stored.
template <class Project>
int ShowProjectKeysDialog(const QString& dialogClass, Project& project) {
  const int result = RunDialog(dialogClass);
  if (result == mrOk) {
    QString symbol, name, dir;
    FormParams::GetString(FormParamName::Symbol, symbol);
    FormParams::GetString(FormParamName::Name, name);
    FormParams::GetString(FormParamName::Dir, dir);
    ProjectRecordTexts<Project>::SetKeys(project, symbol, name, dir);
  }
  return result;
}

}  // namespace kv

template <class Project = ProjectRecord>
int ShowRefAnkenDialog(Project& project) {
  return kv::ShowProjectKeysDialog(QStringLiteral("TRefAnkenForm"), project);
}

template <class Project = ProjectRecord>
int ShowAddAnkenDialog(Project& project) {
  return kv::ShowProjectKeysDialog(QStringLiteral("TAddAnkenForm"), project);
}

template <class Project = ProjectRecord>
int ShowBackupAnkenDialog(const Project& project) {
  using Texts = kv::ProjectRecordTexts<Project>;
  FormParams::SetString(kv::FormParamName::Symbol, Texts::Symbol(project));
  FormParams::SetString(kv::FormParamName::Name, Texts::Name(project));
  FormParams::Set(kv::FormParamName::anken, project);
  return kv::RunDialog(QStringLiteral("TBackupAnkenForm"));
}
