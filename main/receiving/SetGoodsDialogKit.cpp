/*
 * Places and frames the small set dialogs and converts their quantities between text and double;
 * reading keeps a number, no number and a failed number apart, and TypedNumberOrZero folds the
 * last two into 0.
 */
#include "SetGoodsDialogKit.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include "EditNumbers.h"
#include "Kvwindowdef.h"
#include "NumberFormat.h"

void kv::FinishSetGoodsDialog(QWidget* form, QWidget* cancelButton, bool fixedSize) {
  SizeFormToButton(form, cancelButton);
  StyleTitleBar(form);
  // Frozen only after the fitting above, so the fixed size is the fitted one.
  if (fixedSize) form->setFixedSize(form->size());
  CenterOnScreen(form);
}

void kv::CenterOnScreen(QWidget* form) {
  QScreen* screen = form->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
}

kv::TypedNumber kv::ReadTypedNumber(const QString& text, double& value) {
  value = 0;
  QString plain = text;
  plain.remove(QLatin1Char(','));
  // A number starts (after blanks) with an optional sign and then an ASCII
  // digit, or a point followed by one.
  static const QRegularExpression start(QStringLiteral("^[ \\t-\\r]*[+-]?([0-9]|\\.[0-9])"));
  // Tested before the conversion, so that "abc" is NoNumber and not Failed; "1,234.5" passes and
  // is read as 1234.5.
  if (!start.match(plain).hasMatch()) return TypedNumber::NoNumber;
  const std::optional<double> read = ReadDisplayReal(plain);
  if (!read) return TypedNumber::Failed;
  value = *read;
  return TypedNumber::Number;
}

double kv::TypedNumberOrZero(const QString& text) {
  double value = 0;
  return ReadTypedNumber(text, value) == TypedNumber::Number ? value : 0.0;
}

QString kv::QuantityDisplayText(double value) {
  return AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString();
}
