/*
 * Opens the program's dialogs by class name and carries values in and out, so callers need no
 * dialog header. Values travel one of two ways: through FormParams, stored before the dialog runs
 * and read back after it, or through a field interface that the dialog implements, filled before
 * the show and read after it. A few windows are long-lived and are shown again instead of being
 * run through RunDialog. Most openers copy results to the caller's variables just on mrOk; the set
 * component and quantity openers do so whatever the result.
 */
#include "DialogOpeners.h"

#include <QDialog>
#include <QWidget>

#include "BlankTrim.h"

namespace fp = kv::FormParamName;

namespace {

// An opener without arguments or results.
int Open(const char16_t* dialogClass) { return kv::RunDialog(QString::fromUtf16(dialogClass)); }

}  // namespace

// The text goes in as the starting value and comes back without surrounding blanks. Any result but
// mrOk leaves the caller's text as it was.
int ShowNameInputDialog(QString& text, const QString& message, const QString& itemLabel,
                        const QString& caption, int keyFilterMode, int maxLength, bool allowEmpty) {
  return kv::RunDialogWithFields<kv::NameInputFields>(
      QStringLiteral("TsetFolderNameForm"),
      [&](QDialog& dialog, kv::NameInputFields& fields) {
        dialog.setWindowTitle(caption);
        fields.SetNameInput(text, message, itemLabel, keyFilterMode, maxLength, allowEmpty);
      },
      [&](kv::NameInputFields& fields, int result) {
        if (result == kv::mrOk) text = kv::TrimBlanks(fields.EnteredText());
      });
}

int ShowPrintWidthDialog(int& width) {
  // The window lives for the whole run: it is only shown here.
  const QString dialogClass = QStringLiteral("TPrintWidthForm");
  QDialog* dialog = kv::LongLivedDialog(dialogClass);
  // dynamic_cast of a null pointer gives null, so this line is fine before the check. Failure here
  // means either that no window is registered or that it lacks the PrintWidthField interface.
  auto* fields = dynamic_cast<kv::PrintWidthField*>(dialog);
  if (!dialog || !fields) {
    kv::ReportUnopenableDialog(dialogClass, "the long-lived window is not registered");
    // The caller's width is left untouched on this path.
    return kv::mrNone;
  }
  // The same window object serves each call, so the width is set anew before each show; otherwise
  // it could still hold the value of the previous one.
  fields->SetPrintWidth(width);
  const int result = dialog->exec();
  if (result == kv::mrOk) width = fields->PrintWidth();
  return result;
}

int ShowWarehousingRefDialog(const QString& goodsTurn) {
  // The parameter must be stored before the show, because the call below passes nothing but the
  // class name.
  FormParams::SetString(fp::GoodsTurn, goodsTurn);
  return kv::ShowLongLivedDialog(QStringLiteral("TWarehousingRefForm"));
}

int ShowDelivImportDialog(const QString& filePath, const QString& fileDir) {
  FormParams::SetString(fp::CSVFilePath, filePath);
  FormParams::SetString(fp::CSVFileDir, fileDir);
  return kv::ShowLongLivedDialog(QStringLiteral("TDelivImportForm"));
}

// These openers pass nothing but the class name. The name is plain text to the compiler, so a
// misspelt or renamed dialog class shows up at run time, not at build time.
int ShowBackupFolderDialog() { return Open(u"TBackupFolderForm"); }
int ShowRestoreDialog() { return Open(u"TRestoreForm"); }
int ShowExportDialog() { return Open(u"TExportForm"); }
int ShowDelivExportDialog() { return Open(u"TDelivExportForm"); }
int ShowStockPlaceMasterDialog() { return Open(u"TStockPlaceMasterForm"); }
int ShowChargePersonMasterDialog() { return Open(u"TChargePersonMasterForm"); }
int ShowDelivShipmentNameMasterDialog() { return Open(u"TDelivShipmentNameMasterForm"); }
int ShowSupplierMasterDialog() { return Open(u"TSupplierMasterForm"); }
int ShowUnitMasterDialog() { return Open(u"TUnitMasterForm"); }
int ShowAboutBox() { return Open(u"TAboutBox"); }
int ShowShipmentListSettingDialog() { return Open(u"TShipmentListSettingForm"); }
int ShowStockListSettingDialog() { return Open(u"TStockListSettingForm"); }
int ShowCompanyInfoDialog() { return Open(u"TCompanyInfoForm"); }
int ShowOptionDialog() { return Open(u"TOptionForm"); }
int ShowSearchDialog() { return Open(u"TSearchForm"); }
int ShowPassChangeDialog() { return Open(u"TPassChangeForm"); }
int ShowResistDialog() { return Open(u"TResistForm"); }
int ShowReflectSettingDialog() { return Open(u"TReflectSettingForm"); }

// Stores just the file path; unlike ShowDelivImportDialog and ShowInportDialog it does not touch
// CSVFileDir.
int ShowGoodsMasterInportDialog(const QString& filePath) {
  FormParams::SetString(fp::CSVFilePath, filePath);
  return Open(u"TGoodsMasterInportForm");
}

// With setsAvailable 5, NumberRemain holds 5 while the dialog runs. On mrOk, DivideNum is read
// into setsToDivide; on any other result setsToDivide keeps the caller's value.
int ShowDivideNumDialog(double setsAvailable, double& setsToDivide) {
  FormParams::SetDouble(fp::NumberRemain, setsAvailable);
  const int result = Open(u"TDivideNumForm");
  if (result == kv::mrOk) FormParams::GetDouble(fp::DivideNum, setsToDivide);
  return result;
}

// The form writes into the boxes itself, so no read-back step is passed. The result cannot tell a
// pick from a cancel, as TCalendarDocForm sets mrCancel for its OK button too.
int ShowCalendarDocDialog(QWidget* year, QWidget* month, QWidget* day) {
  return kv::RunDialogWithFields<kv::CalendarDateFields>(
      QStringLiteral("TCalendarDocForm"),
      [&](QDialog&, kv::CalendarDateFields& fields) { fields.SetDateTargets(year, month, day); }, {});
}

// Here too the form writes into the box itself, but mrOk does mean that a date was picked.
int ShowCalendarDialog(QWidget* target) {
  return kv::RunDialogWithFields<kv::CalendarTargetField>(
      QStringLiteral("TCalendarForm"),
      [&](QDialog&, kv::CalendarTargetField& fields) { fields.SetTargetControl(target); }, {});
}

// The read-back ignores the result, so a cancelled dialog replaces the caller's entry as well,
// with the empty one. Callers should look at the entry, not expect their old values.
int ShowAddSetDialog(const QString& setGoodsTurn, kv::SetComponentEntry& entry) {
  return kv::RunDialogWithFields<kv::AddSetFields>(
      QStringLiteral("TAddSetForm"),
      [&](QDialog&, kv::AddSetFields& fields) { fields.SetSetGoodsTurn(setGoodsTurn); },
      [&](kv::AddSetFields& fields, int) { entry = fields.AddedComponent(); });
}

// The text is both input and output. It is read back trimmed whatever the result, so what comes
// back after a cancel is whatever the dialog then holds.
int ShowCellNumDialog(QString& quantityText) {
  return kv::RunDialogWithFields<kv::CellNumField>(
      QStringLiteral("TCellNumForm"),
      [&](QDialog&, kv::CellNumField& fields) { fields.SetCellNumText(quantityText); },
      [&](kv::CellNumField& fields, int) { quantityText = fields.CellNumText().trimmed(); });
}

int ShowRemoveBackgroundDialog(const QString& picturePath, QString& resultPath) {
  return kv::RunDialogWithFields<kv::RemoveBackgroundFields>(
      QStringLiteral("TremoveBackgroundForm"),
      [&](QDialog&, kv::RemoveBackgroundFields& fields) {
        fields.SetSourcePath(picturePath);
        // Emptied before the show, so the form starts without a result path from the opener; the
        // caller's own resultPath changes just on mrOk.
        fields.SetResultPath(QString());
      },
      [&](kv::RemoveBackgroundFields& fields, int result) {
        if (result == kv::mrOk) resultPath = fields.ResultPath();
      });
}

int ShowSummaryDialog() { return Open(u"TSummaryForm"); }

int ShowDiagramDialog(const QString& goodsTurn) {
  FormParams::SetString(fp::GoodsTurn, goodsTurn);
  return Open(u"TDiagramForm");
}

int ShowStockListPrintDialog() { return Open(u"TStockListPrintForm"); }
int ShowItemDisplayPrintDialog() { return Open(u"TItemDisplayPrintForm"); }
int ShowInventoryListPrintDialog() { return Open(u"TInventoryListPrintForm"); }

int ShowReturnDialog(const QString& goodsTurn) {
  FormParams::SetString(fp::GoodsTurn, goodsTurn);
  return Open(u"TReturnForm");
}

// name and dir go in as starting values and are overwritten on mrOk; symbol goes in only.
int ShowChangeAnkenDialog(const QString& symbol, QString& name, QString& dir) {
  FormParams::SetString(fp::Symbol, symbol);
  FormParams::SetString(fp::Name, name);
  FormParams::SetString(fp::Dir, dir);
  const int result = Open(u"TChangeAnkenForm");
  if (result == kv::mrOk) {
    FormParams::GetString(fp::Name, name);
    FormParams::GetString(fp::Dir, dir);
  }
  return result;
}

int ShowInventoryDialog(const QString& goodsTurn) {
  FormParams::SetInt(fp::InventoryMode, 1);
  FormParams::SetString(fp::GoodsTurn, goodsTurn);
  return Open(u"TInventoryForm");
}

// goodsId is output only: its incoming value is not passed to the dialog, and it changes just on
// mrOk.
int ShowGoodsMasterDialog(bool referenceMode, QString& goodsId) {
  FormParams::SetBool(fp::isMasterRefMode, referenceMode);
  const int result = Open(u"TGoodsMasterForm");
  if (result == kv::mrOk) FormParams::GetString(fp::SelectGoodsID, goodsId);
  return result;
}

int ShowParetoChartDialog() { return Open(u"TParetoChartForm"); }

// All four arguments are output only. They are filled together on mrOk and otherwise keep the
// caller's values.
int ShowImportKV12Dialog(QString& symbol, QString& name, QString& position, QString& dir) {
  const int result = Open(u"TImportKV12Form");
  if (result == kv::mrOk) {
    FormParams::GetString(fp::ankenSymbol, symbol);
    FormParams::GetString(fp::ankenName, name);
    FormParams::GetString(fp::prjPos, position);
    FormParams::GetString(fp::ankenDir, dir);
  }
  return result;
}

// All four parameters are stored on each call, empty texts included. CSVFilePath and CSVFileDir
// are also written by ShowDelivImportDialog, so leaving one out here could let the dialog read a
// path from another import.
int ShowInportDialog(bool importType, const QString& clipboardText, const QString& filePath,
                     const QString& fileDir) {
  FormParams::SetBool(fp::import_type, importType);
  FormParams::SetString(fp::ClipBoardStr, clipboardText);
  FormParams::SetString(fp::CSVFilePath, filePath);
  FormParams::SetString(fp::CSVFileDir, fileDir);
  return Open(u"TInportForm");
}
