#pragma once

// TBaseEdit: the standard one-line box of the windows (item numbers, codes,
// names, quantities, prices, postcodes, telephone numbers).
//
// On top of kv::StateLineEdit (colour states, own painting, text rectangle,
// filtered typing and paste) it adds:
//  * a key filter per box (KeyFilter) that every typed and pasted character
//    must pass; all filters but None refuse everything from U+007F on;
//  * the number boxes (filter Number or RealNumber) take full-width figures
//    as an input method in full-width mode types them: '０'-'９', '－',
//    '，' and '．' go in as '0'-'9', '-', ',' and '.' (then meeting the
//    filter like the typed ASCII form); a character or paste they refuse
//    is said in a tip at the box (ShowRefusedInput); the postcode and
//    telephone boxes take them so too, and every dash an input method
//    gives as '-' (kv::DigitCodeChar), and say their refusals the same way;
//  * a number display: a box of DataType Integer or Real shows the plain
//    number while it is edited and, with UseComma, thousands separators
//    once it is left; Format (printf style) prints the plain form;
//  * typed access with the unset markers (GetIntValue, GetRealValue,
//    SetIntValue, SetRealValue);
//  * a search icon shown while the box is empty and not focused.
//
// Windows read a box through GetTrimText, GetIntValue, GetRealValue or
// IsEmpty, and write numbers with SetRealValue or SetIntValue.

#include "EditNumbers.h"
#include "StateLineEdit.h"

#include <QImage>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class TEditKeyFilter { None, Alphanumeric, Number, RealNumber, PostCode, Date, Code, Telephone, Mail };
enum class TEditRound { Revalue, Omit, Round };
enum class TEditDataType { String, Integer, Real };

class TBaseEdit : public kv::StateLineEdit {
  Q_OBJECT
 public:
  explicit TBaseEdit(QWidget* parent = nullptr);

  // Alignment while editable; setting it re-applies colour and alignment of
  // the read-only state and recomputes the text rectangle.
  TAlignment GetAlignmentEdit() const { return EditAlignment(); }
  void SetAlignmentEdit(TAlignment value);

  TEditKeyFilter GetKeyFilter() const { return keyFilter_; }
  void SetKeyFilter(TEditKeyFilter value) { keyFilter_ = value; }
  bool GetUseComma() const { return useComma_; }
  void SetUseComma(bool value);
  // Most decimals SetRealValue writes. Entering and leaving a Real box show
  // two decimals, or this many when it is more.
  int GetNumberOfDecimal() const { return numberOfDecimal_; }
  void SetNumberOfDecimal(int value);
  TEditRound GetRoundType() const { return roundType_; }
  void SetRoundType(TEditRound value);
  TEditDataType GetDataType() const { return dataType_; }
  void SetDataType(TEditDataType value);
  // printf-style pattern of the plain number: one conversion for a double
  // (f e g E G F a) with DataType Real, for an integer (d i u x X o) with
  // DataType Integer. A pattern of the wrong kind, or with more or fewer
  // conversions, is kept but not used.
  const QString& GetFormat() const { return format_; }
  void SetFormat(const QString& value);

  const QImage& GetSrchIcon() const { return srchIcon_; }
  void SetSrchIcon(const QImage& icon);
  bool GetUseSrchIcon() const { return useSrchIcon_; }
  void SetUseSrchIcon(bool value);

  // The text as an integer: commas dropped, optional sign, nothing after
  // the digits; beyond 32 bits held at 2147483647 / -2147483648. Empty or
  // not a whole number: kv::kUnsetInt (0x80000001) - which is also what the
  // text "-2147483647" gives, as stored data relies on that marker value.
  std::int32_t GetIntValue() const;
  // kv::kUnsetInt writes an empty text.
  void SetIntValue(std::int32_t value);
  // The text as a real number (sign, digits, point, exponent; commas
  // dropped); empty, not a number or beyond the range of a double:
  // kv::kUnsetDouble.
  double GetRealValue() const;
  // Writes at most NumberOfDecimal decimals rounded by RoundType (Revalue
  // and Round round up, Omit cuts), trailing zeros dropped; with UseComma
  // and the box not being edited, with thousands separators. The unset
  // marker writes an empty text.
  void SetRealValue(double value);

  // Clears `list` and fills it with the pieces of `text` between the
  // separators (kept as they are, empty ones too); the rest after the last
  // separator is trimmed and added only when not empty. False (list empty)
  // when the text or the separator is empty.
  static bool SplitToList(QStringList& list, const QString& text, const QString& separator);

  const TNotifyEvent& GetOnAfterPaste() const { return onAfterPaste_; }
  void SetOnAfterPaste(TNotifyEvent handler) { onAfterPaste_ = std::move(handler); }

  // Whether the box takes figures (key filter Number or RealNumber).
  bool IsNumberBox() const;
  // Whether the box takes a code of digits (key filter PostCode or
  // Telephone).
  bool IsDigitCodeBox() const;
  // Tells the user, in a tip under the box, that what they typed or pasted
  // is no figure the box takes (kNumberRefusedText). Number and digit-code
  // boxes only.
  void ShowRefusedInput();
  static const QString kNumberRefusedText;
  // A number box takes typed and pasted figures whole or not at all: input
  // that would leave more characters in it than it holds (MaxLength, or
  // kNumberBoxLength when none is set) is refused, the text stays as it
  // was, and a tip under the box names the box (kv::FieldCaptionOf) and
  // what it holds: "<name>の数値が長すぎます。(<n>文字以内)".
  static constexpr int kNumberBoxLength = 25;  // "-922,337,203,685,477.5807"
  QString TooLongText() const;
  // The form a typed, committed or pasted character goes in in: a number
  // box's full-width figures as ASCII (kv::NumberBoxChar), a digit-code
  // box's also with its dashes as '-' (kv::DigitCodeChar); any other box
  // takes the character as it is.
  QChar InputChar(QChar c) const override;

 protected:
  bool IsKeyAccepted(QChar c) const override;
  void InputRefused() override;
  void AfterPaste() override;
  int InputLimit() const override;
  bool TakesInputWhole() const override { return IsNumberBox(); }
  void InputTooLong() override;
  void EnterText() override;
  void ExitText() override;
  void PaintEmpty(kv::Canvas& canvas) override;

 private:
  // The plain number text of entering; nullopt leaves the text alone.
  std::optional<QString> PlainNumberText() const;
  // Whether the box shows the number as it is edited.
  bool Editing() const { return hasFocus() && !isReadOnly(); }

  TEditKeyFilter keyFilter_ = TEditKeyFilter::None;
  bool useComma_ = false;
  int numberOfDecimal_ = 0;
  TEditRound roundType_ = TEditRound::Omit;
  TEditDataType dataType_ = TEditDataType::String;
  QString format_;
  QImage srchIcon_;
  bool useSrchIcon_ = false;
  TNotifyEvent onAfterPaste_;
};
