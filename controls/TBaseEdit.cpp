/*
 * Decides which characters a one-line edit takes and turns its text into numbers and back. The
 * number is held nowhere but in the text, so entering, leaving and the typed getters each read the
 * text again. Entering writes the plain form and leaving writes the display form, both going
 * through RewriteText, while the value setters pick the form by whether the box is being edited.
 * The input hooks lead refusals to a tip under the box.
 */
#include "TBaseEdit.h"

#include <algorithm>

#include "Canvas.h"
#include "EditNumbers.h"
#include "FieldCaption.h"
#include "GeneralSettings.h"
#include "NumberFormat.h"
#include "TextHelpers.h"
#include "UnsetMarkers.h"

#include <QToolTip>

#include <cmath>

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// The characters a filter takes beyond control characters.
bool FilterAccepts(TEditKeyFilter filter, char16_t c) {
  if (filter == TEditKeyFilter::None) return true;
  // Refuses U+007F and everything above, so full-width figures can pass only after InputChar has
  // made them ASCII.
  if (c >= 0x7F) return false;
  const bool digit = IsAsciiDigit(c);
  switch (filter) {
    case TEditKeyFilter::Alphanumeric: return digit || IsUpper(c) || IsLower(c) || c == u'-' || c == u'_';
    // A comma passes neither number filter; ExitText, SetIntValue and SetRealValue put the
    // separators in themselves.
    case TEditKeyFilter::Number: return digit || c == u'.';
    case TEditKeyFilter::RealNumber: return digit || c == u'.' || c == u'-';
    case TEditKeyFilter::PostCode:
    case TEditKeyFilter::Telephone: return digit || c == u'-';
    case TEditKeyFilter::Date: return digit || c == u'/';
    case TEditKeyFilter::Code:
      return digit || IsUpper(c) || IsLower(c) || QStringView(u"-_%+.*").contains(QChar(c));
    case TEditKeyFilter::Mail: return digit || IsLower(c) || QStringView(u"!#$%&'*+-/=?^_`{|}~.@").contains(QChar(c));
    default: return true;
  }
}

// Rounding type of FormatNumber for a RoundType: Round rounds up like
// Revalue, as the windows' price calculations expect.
int FormatType(TEditRound round) { return round == TEditRound::Omit ? 1 : 0; }

// A real shown in the box: two decimals cut, or as many as the box holds
// when it is set to hold more (a figure of four decimals stays whole).
kv::NumberText DecimalsCut(double value, int numberOfDecimal) {
  // With numberOfDecimal at 0, 12.345 shows as 12.34; with 4, 12.3456 stays whole.
  return FormatNumber(value, std::max(2, numberOfDecimal), 1, true);
}

}  // namespace

TBaseEdit::TBaseEdit(QWidget* parent) : kv::StateLineEdit(parent) { UpdateEditRect(); }

void TBaseEdit::SetAlignmentEdit(TAlignment value) {
  SetEditAlignment(value);
  ApplyReadOnlyState();
  UpdateEditRect();
}

// Like the setters after it, this stores and repaints only: a number already in the box keeps its
// form until the box is entered, left or given a value again.
void TBaseEdit::SetUseComma(bool value) {
  useComma_ = value;
  Repaint();
}

void TBaseEdit::SetNumberOfDecimal(int value) {
  numberOfDecimal_ = value;
  Repaint();
}

void TBaseEdit::SetRoundType(TEditRound value) {
  roundType_ = value;
  Repaint();
}

void TBaseEdit::SetDataType(TEditDataType value) {
  dataType_ = value;
  Repaint();
}

void TBaseEdit::SetFormat(const QString& value) {
  format_ = value;
  Repaint();
}

void TBaseEdit::SetSrchIcon(const QImage& icon) {
  // copy() gives the box pixels of its own, even when the caller's QImage wraps an outside buffer.
  srchIcon_ = icon.copy();
  Repaint();
}

void TBaseEdit::SetUseSrchIcon(bool value) {
  useSrchIcon_ = value;
  Repaint();
}

const QString TBaseEdit::kNumberRefusedText = QStringLiteral("入力できない文字です。数字で入力してください。");

bool TBaseEdit::IsNumberBox() const {
  return keyFilter_ == TEditKeyFilter::Number || keyFilter_ == TEditKeyFilter::RealNumber;
}

bool TBaseEdit::IsDigitCodeBox() const {
  return keyFilter_ == TEditKeyFilter::PostCode || keyFilter_ == TEditKeyFilter::Telephone;
}

void TBaseEdit::ShowRefusedInput() {
  // InputRefused sends every refusal here, but the message speaks of figures, so boxes with other
  // filters stay silent.
  if (!IsNumberBox() && !IsDigitCodeBox()) return;
  QToolTip::showText(mapToGlobal(QPoint(0, height())), kNumberRefusedText, this, QRect(), 3000);
}

QChar TBaseEdit::InputChar(QChar c) const {
  if (IsNumberBox()) return kv::NumberBoxChar(c);
  if (IsDigitCodeBox()) return kv::DigitCodeChar(c);
  return c;
}

bool TBaseEdit::IsKeyAccepted(QChar c) const {
  if (!kv::StateLineEdit::IsKeyAccepted(c)) return false;
  // Control characters such as backspace (0x08) skip the filter, which would refuse them under
  // every setting but None.
  if (c.unicode() < 0x20) return true;
  return FilterAccepts(keyFilter_, c.unicode());
}

void TBaseEdit::InputRefused() { ShowRefusedInput(); }

void TBaseEdit::AfterPaste() { kv::Raise(onAfterPaste_, this); }

int TBaseEdit::InputLimit() const {
  const int limit = kv::StateLineEdit::InputLimit();
  // Zero or less from the base class counts as no limit set; a positive limit is kept even for a
  // number box.
  return limit <= 0 && IsNumberBox() ? kNumberBoxLength : limit;
}

QString TBaseEdit::TooLongText() const {
  const QString name = kv::FieldCaptionOf(this);
  // Without a caption the particle goes too, so that the sentence starts at the word for the
  // number.
  return (name.isEmpty() ? QString() : name + QStringLiteral("の")) + QStringLiteral("数値が長すぎます。(") +
         QString::number(InputLimit()) + QStringLiteral("文字以内)");
}

void TBaseEdit::InputTooLong() {
  QToolTip::showText(mapToGlobal(QPoint(0, height())), TooLongText(), this, QRect(), 3000);
}

// --- number display -----------------------------------------------------------

std::optional<QString> TBaseEdit::PlainNumberText() const {
  // Text that does not read as a number gives an empty string, which makes the callers clear the
  // box; only a String box gives nullopt. A usable Format comes first, the default form second.
  if (dataType_ == TEditDataType::Real) {
    const auto value = kv::ReadDisplayReal(text());
    if (!value) return QString();
    if (const auto printed = kv::PrintfReal(format_, *value)) return *printed;
    // RoundType has no say here: the typed figure is cut, never rounded up.
    return DecimalsCut(*value, numberOfDecimal_).toQString();
  }
  if (dataType_ == TEditDataType::Integer) {
    const auto value = kv::ReadDisplayInt(text());
    if (!value) return QString();
    if (const auto printed = kv::PrintfInt(format_, *value)) return *printed;
    return QString::number(*value);
  }
  return std::nullopt;
}

void TBaseEdit::EnterText() {
  if (isReadOnly()) return;
  if (const auto plain = PlainNumberText()) RewriteText(*plain);
}

void TBaseEdit::ExitText() {
  // Done before the checks below, so read-only and String boxes also go back to the start of a
  // long text with nothing selected.
  setCursorPosition(0);
  deselect();
  if (isReadOnly() || dataType_ == TEditDataType::String) return;
  // UseComma goes before Format: a box with separators does not use its pattern on leaving.
  if (useComma_) {
    if (dataType_ == TEditDataType::Real) {
      const auto value = kv::ReadDisplayReal(text());
      // The decimals are cut before grouping: with numberOfDecimal at 0, 1234567.891 becomes
      // 1234567.89 and then 1,234,567.89.
      RewriteText(value ? AddThousandsSeparators(DecimalsCut(*value, numberOfDecimal_).view()).toQString() : QString());
    } else {
      const auto value = kv::ReadDisplayInt(text());
      RewriteText(value ? FormatIntWithSeparators(*value).toQString() : QString());
    }
    return;
  }
  const kv::PrintfKind wanted =
      dataType_ == TEditDataType::Real ? kv::PrintfKind::Real : kv::PrintfKind::Integer;
  // Without a pattern of the right kind the text stays as typed, and even an unreadable one is not
  // cleared.
  if (kv::PrintfPatternKind(format_) != wanted) return;
  if (const auto plain = PlainNumberText()) RewriteText(*plain);
}

// --- values -----------------------------------------------------------------------

std::int32_t TBaseEdit::GetIntValue() const {
  if (IsEmpty()) return kv::kUnsetInt;
  return kv::ReadIntValue(GetTrimText()).value_or(kv::kUnsetInt);
}

void TBaseEdit::SetIntValue(std::int32_t value) {
  if (kv::IsUnsetInt(value)) {
    setText(QString());
    return;
  }
  // While the user is editing, the plain form goes in; ExitText adds the separators later.
  if (useComma_ && !Editing())
    setText(FormatIntWithSeparators(value).toQString());
  else
    setText(QString::number(value));
}

double TBaseEdit::GetRealValue() const {
  if (IsEmpty()) return kv::kUnsetDouble;
  return kv::ReadRealValue(GetTrimText()).value_or(kv::kUnsetDouble);
}

void TBaseEdit::SetRealValue(double value) {
  // Infinity and NaN have no figures to show, so they empty the box just as the marker does.
  if (kv::IsUnsetDouble(value) || !std::isfinite(value)) {
    setText(QString());
    return;
  }
  const kv::NumberText plain = FormatNumber(value, numberOfDecimal_, FormatType(roundType_), true);
  // As on leaving, separators take the place of Format here.
  if (useComma_ && !Editing()) {
    setText(AddThousandsSeparators(plain).toQString());
    return;
  }
  QString shown = plain.toQString();
  if (kv::PrintfPatternKind(format_) == kv::PrintfKind::Real) {
    // The pattern prints the rounded number read back from the text, not the value passed in, so
    // RoundType is applied before printf's own rounding. With one decimal, Omit and "%.2f", 2.345
    // becomes 2.3 and is shown as 2.30.
    if (const auto again = kv::ReadRealValue(shown))
      if (const auto printed = kv::PrintfReal(format_, *again)) shown = *printed;
  }
  setText(shown);
}

bool TBaseEdit::SplitToList(QStringList& list, const QString& text, const QString& separator) {
  return SplitText(list, text, separator);
}

// --- painting -------------------------------------------------------------------

void TBaseEdit::PaintEmpty(kv::Canvas& canvas) {
  // An icon without pixels has to stop here, as the key pixel read below would not exist.
  if (!useSrchIcon_ || srchIcon_.width() <= 0 || srchIcon_.height() <= 0) return;
  // The colour of the bottom-left pixel is transparent.
  QImage icon = srchIcon_.convertToFormat(QImage::Format_ARGB32);
  // Read before the loop, which clears this pixel as well. The whole 32-bit value is compared,
  // alpha included, so near shades stay visible.
  const QRgb key = icon.pixel(0, icon.height() - 1);
  for (int y = 0; y < icon.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
    for (int x = 0; x < icon.width(); ++x)
      if (line[x] == key) line[x] = 0;
  }
  // One pixel is left free at the right and the height is centred: a 16 x 16 icon in a 100 x 24
  // box goes to (83, 4).
  canvas.Draw(width() - icon.width() - 1, (height() - icon.height()) / 2, icon);
}
