#pragma once

// What the stock export and the in/out export share: the check list holds
// the window's columns, ticked when the project's stored list names them;
// the rows come from the main stock grid (all rows or the selection
// rectangle) under a first row of the chosen columns' display names; after
// each successful export the ticked columns are stored again; the outcome
// is told with what was exported.

#include <QString>
#include <QStringList>

#include "ExportWindowBase.h"

namespace kv {

// The project's stored list of chosen columns (display names).
struct StoredColumnList {
  bool (*load)(QStringList& names);
  bool (*save)(const QStringList& displayNames);
};

class StockGridExportWindow : public ExportWindowBase {
  Q_OBJECT

 public:
  // `subject` names what is exported in the messages ("在庫情報").
  StockGridExportWindow(QWidget* parent, const ExportWindowTexts& texts, StoredColumnList stored,
                        QString subject);

 protected:
  // The check list filled anew from AddColumns and sorted.
  void FormShow() override;
  // The ticked columns, then BuildRows.
  bool BuildExport() override;
  void ExportDone() override;
  void Report(Outcome outcome, const QString& path) override;

  // Adds the window's columns to the check list, ticked when `stored` names
  // them.
  virtual void AddColumns(const QStringList& stored) = 0;
  // Builds rows_ for columns_; false when nothing is to be exported (the
  // window has said why).
  virtual bool BuildRows() = 0;

  // rows_ emptied and led by the display names of columns_; the grid rows
  // of the chosen range, first to last.
  void StartRows(int& first, int& last);

  // A column's caption in the check list: its display name, else its key.
  static QString CaptionOf(const ItemDef& def);

 private:
  StoredColumnList stored_;
  QString subject_;
  QStringList captions_;  // the ticked captions, stored after an export
};

}  // namespace kv
