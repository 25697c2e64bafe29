/*
 * Takes the goods masters shown in a grid and prepares them for export as a table of texts, a
 * header row followed by one row per grid row. Each showing looks up the goods-master list again
 * and enables the export buttons by whether one was found. BuildExport then fills columns_ and,
 * from them, rows_; WriteCsv hands both to the shared CSV writer, so the two must stay in step.
 * Report turns the outcome of an export into a message.
 */
#include "GoodsMasterExportFrm.h"

#include <QRadioButton>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterList.h"
#include "GoodsMasterRecord.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "TGroupBox2.h"
#include "XyxGrid.h"

namespace {

// The live goods-master columns, or the built-in ones before a project
// loaded them; always all of them, in table order.
std::vector<ItemDef> GoodsMasterColumns() {
  // The count must match exactly, so a partly loaded table falls back to the defaults. Either way
  // the caller gets its own copy, which later changes to the live columns do not reach.
  if (static_cast<int>(GoodsMasterListItems.size()) == kGoodsMasterListItemCount) return GoodsMasterListItems;
  return std::vector<ItemDef>(GoodsMasterListItemDefaults.begin(), GoodsMasterListItemDefaults.end());
}

}  // namespace

TGoodsMasterExportForm::TGoodsMasterExportForm(QWidget* parent)
    : kv::ExportWindowBase(parent, {QStringLiteral("GoodsMasterExportForm"), QStringLiteral("商品マスタデータ外部出力"),
                                    QStringLiteral("OutputTypeGroupBox"),
                                    QStringLiteral("出力するデータの範囲の選択"),
                                    QStringLiteral("現在表示中の商品マスタ表の商品マスタデータ"),
                                    QStringLiteral("商品マスタ表で選択されている範囲の商品マスタデータ"),
                                    QStringLiteral("商品マスタデータを出力する"), QStringLiteral("キャンセル"), false}) {
  RangeBox()->SetBorderColor(clSilver);
  kv::RegisterApplicationWindow(this);
  kv::RegisterLongLivedDialog(QStringLiteral("TGoodsMasterExportForm"), this);
}

void TGoodsMasterExportForm::FormShow() {
  kv::ExportWindowBase::FormShow();
  void* pointer = nullptr;
  // The pointer passes through void*, so what is stored under this name must have been a
  // GoodsMasterList* itself; the cast cannot check that.
  FormParams::GetPointer(QString(kv::FormParamName::GoodsMasterDataList), pointer);
  list_ = static_cast<GoodsMasterList*>(pointer);
  // Without a list there is nothing to export from.
  for (TBitBtn2* button : {CSVOutBtn(), HtmlOutBtn(), CopyOutBtn()}) button->setEnabled(list_ != nullptr);
}

void TGoodsMasterExportForm::BuildExportRows() {
  rows_.clear();
  QStringList header;
  for (const ItemDef& def : columns_) header << def.displayName;
  rows_.push_back(header);
  if (!list_) return;
  // This start describes an empty range: if it is left as it is, the loop below does not run and
  // the header stands alone.
  int first = 0, last = -1;
  kv::ExportRowRange(list_->Grid(), AllDataRBtn()->isChecked(), first, last);
  for (int row = first; row <= last; ++row) {
    GoodsMasterRecord record;
    GoodsMasterRecordInit(record);
    // A failed read may have filled part of the record, so it is reset. The row is still added,
    // which keeps the table at one row per grid row.
    if (!list_->GetRowRecord(row, record)) GoodsMasterRecordInit(record);
    QStringList cells;
    for (const ItemDef& def : columns_) {
      QString text;
      record.ColumnText(static_cast<unsigned>(def.id), text);
      cells << text;
    }
    rows_.push_back(cells);
  }
}

// The columns have to be set before the rows are built, because header and cells both follow
// columns_. Without a list it returns false and leaves the earlier rows and columns in place.
bool TGoodsMasterExportForm::BuildExport() {
  if (!list_) return false;
  columns_ = GoodsMasterColumns();
  BuildExportRows();
  return true;
}

bool TGoodsMasterExportForm::WriteCsv(const QString& path, kv::CsvEncoding encoding, kv::CsvWriteError& error,
                                      std::size_t& replaced) {
  return ClsExportDispList::WriteGoodsMasterCsvFile(path, rows_, columns_, &error, &replaced, encoding);
}

// There is no default branch, so an outcome added later shows no message until it gets a case
// here.
void TGoodsMasterExportForm::Report(Outcome outcome, const QString& path) {
  switch (outcome) {
    case Outcome::CsvDone:
      ShowInfoMessage(this, "商品マスタ情報のCSVファイルへの出力が完了しました。エクセル等で読込んで使用してください。");
      break;
    case Outcome::CsvDoneUtf8:
      ShowInfoMessage(this,
                      "商品マスタ情報のCSVファイルへの出力が完了しました。エクセル等で読込んで使用してください。\n"
                      "文字コードはUTF-8です。");
      break;
    case Outcome::CsvDoneReplaced:
      ShowWarningMessage(this,
                         "商品マスタ情報のCSVファイルへの出力が完了しました。エクセル等で読込んで使用してください。\n"
                         "CSVファイルの文字コードで表せない%d文字は「?」に置き換えて出力しました。",
                         static_cast<long long>(ReplacedCharacters()));
      break;
    case Outcome::OpenFailed:
      ShowErrorMessage(this,
                       "CSVファイル[%s]のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。",
                       path);
      break;
    case Outcome::WriteFailed:
      ShowErrorMessage(this, "CSVファイル[%s]への書き込みに失敗しました。ディスクの空き容量やアクセス権を確認してください。",
                       path);
      break;
    case Outcome::HtmlDone:
      ShowInfoMessage(this, "商品マスタ情報のクリップボードへの出力が完了しました。エクセルシート等に貼り付けてご使用下さい。");
      break;
    case Outcome::TabDone:
      ShowInfoMessage(this, "商品マスタのクリップボードへの出力が完了しました。エクセルシート等に貼り付けてご使用下さい。");
      break;
  }
}

// The window is made without a parent, so the returned pointer is its owner.
std::unique_ptr<QWidget> kv::CreateGoodsMasterExportForm() { return std::make_unique<TGoodsMasterExportForm>(); }
