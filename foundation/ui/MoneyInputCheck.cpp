#include "MoneyInputCheck.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <string>

#include "MessageRoutines.h"
#include "MoneyAmount.h"
#include "UnsetMarkers.h"

namespace kv {

namespace {

// The decimal number at the start of an input's text, its thousands
// separators dropped, as the windows read it.
std::string LeadingDecimal(QString text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
  const QRegularExpressionMatch m = number.match(text.remove(u','));
  return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

}  // namespace

bool CheckMoneyInputs(QWidget* window, std::initializer_list<MoneyInput> inputs) {
  for (const MoneyInput& in : inputs) {
    if (IsUnsetDouble(in.value)) continue;
    const auto* edit = qobject_cast<const QLineEdit*>(in.input);
    // Judged as typed too: above 549,755,813,888 the value read may already
    // stand for another last decimal.
    MoneyFit fit = FitOfMoney(in.value);
    if (fit == MoneyFit::Fits && edit) {
      const std::string typed = LeadingDecimal(edit->text());
      if (!typed.empty() && FitOfMoneyText(typed) == MoneyFit::TooPrecise) fit = MoneyFit::TooPrecise;
    }
    if (fit == MoneyFit::Fits) continue;
    const QString shown = edit ? edit->text() : QString::number(in.value, 'f', 4);
    ShowErrorMessage(window, "%s[%s]\n%s", in.name, shown, MoneyFitMessage(fit));
    if (in.input) in.input->setFocus();
    return false;
  }
  return true;
}

}  // namespace kv
