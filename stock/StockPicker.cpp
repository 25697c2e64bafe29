/*
 * Clears the picker dialog and refills it in the candidates' order before each run, so no entry of
 * an earlier choice is left to pick.
 */
#include "StockPicker.h"

#include "SelectStockDataFrm.h"

QString kv::StockPickerChooser::Choose(const std::vector<Candidate>& candidates, const QString& caption) {
  TSelectStockDataForm* picker = SelectStockDataForm();
  picker->ClearCandidates();
  for (const Candidate& candidate : candidates) picker->AddCandidate(candidate.goodsTurn, candidate.goodsName);
  picker->SetTitle(caption);
  if (picker->exec() != QDialog::Accepted) return {};
  return picker->ChosenGoodsTurn();
}
