#pragma once

// TGoodsMasterInportForm: rows of the goods master (商品マスタ) from a CSV
// file. Each row replaces (or adds) the goods master of its goods ID whole;
// pictures named in the file are copied into the project's picture folder.
// The import is one transaction; the window cannot be closed while it runs.

#include <QStringList>

#include "ImportWindowBase.h"

struct GoodsMasterRecord;

class TGoodsMasterInportForm : public kv::ImportWindowBase {
  Q_OBJECT

 public:
  explicit TGoodsMasterInportForm(QWidget* parent = nullptr);

  bool PrepareShow() override;
  void OkBtnClick() override;

 protected:
  QString& LastPatternSetting() override;
  void FillTargets() override;
  bool CancelDuringImport() const override { return false; }

 private:
  enum class Outcome { Done, Busy, RowFailed, Failed };

  void RunImport();
  void CheckRows(const std::map<QString, int>& links, kv::ImportCheck& check) override;
  // False when a picture of the row cannot be loaded or saved (the row is
  // then skipped and its pictures deleted).
  bool ConvertRow(GoodsMasterRecord& record, int gridRow, const std::map<QString, int>& links,
                  QStringList& rowFiles);
  Outcome WriteRows(const std::map<QString, int>& links, const kv::ImportCheck& check,
                    int& failedRow, QString& failedKey, int& leftOut);

  QString csvPath_;
  QString csvDir_;
  QStringList writtenFiles_;
};
