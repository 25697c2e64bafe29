#pragma once

// Barcode encoders of the barcode image control.
//
// Each encoder turns a code text into a module string, the human-readable
// text printed under the bars and the check value. The encoders are pure:
// they read nothing but their arguments and never report anything; a code
// that its symbology cannot carry yields an empty module string.
//
// Module string (every symbology but the customer barcode): one digit
// '0'..'7' per element, left to right. An odd digit is a bar, an even digit
// a space; the element is (digit / 2 + 1) modules wide.
//
// Customer barcode: one digit per one-module column, a mask of three
// stacked blocks (4 upper, 2 middle, 1 lower); 0 is a space column.

#include <QChar>
#include <QString>

#include <cstdint>
#include <string>

enum TBarTypes : std::uint8_t {
  cbarJAN = 0,
  cbarUPC = 1,
  cbarCODE39 = 2,
  cbarNW7 = 3,
  cbarITF = 4,
  cbarCTF = 5,
  cbarIATA = 6,
  cbarMATRIX = 7,
  cbarNEC = 8,
  cbarCUSTOMER = 9,
  cbarCODE128 = 10,
  cbarCODE93 = 11,
};

namespace kv {

// Result of one encoding. An empty module string means "not encodable";
// symbol is then empty and cdn -1.
struct BarEncoding {
  std::string modules;
  QString symbol;
  std::int32_t cdn = -1;

  bool ok() const { return !modules.empty(); }
};

// True for the symbologies with narrow and wide elements only, whose wide
// elements follow the element ratio.
bool IsTwoWidthSymbology(TBarTypes type);

// A start/stop character of the Codabar and Code 128 settings: 'A' to 'D'
// stay, anything else becomes 'A'.
QChar NormalizeStartStopChar(QChar c);

// Escapes data for the Code 128 encoder, whose code text uses '<' and '>'
// as markup: '<' becomes "<<" and '>' becomes ">>", so the data is encoded
// character for character. Data passed to a Code 128 barcode must go
// through this unless it is meant to carry names such as <FNC1>.
QString EscapeCode128(const QString& data);

// Runs the encoder of the given symbology. startChar may be rewritten to
// 'A' by the Code 128 encoder.
BarEncoding EncodeBarcode(TBarTypes type, const QString& code, bool cd, QChar& startChar,
                          QChar stopChar);

}  // namespace kv

// The encoders, one per symbology. Arguments they do not use are left out.
kv::BarEncoding Make_JAN(const QString& code);
kv::BarEncoding Make_UPC(const QString& code);
kv::BarEncoding Make_CODE39(const QString& code, bool cd);
kv::BarEncoding Make_NW7(const QString& code, bool cd, QChar startChar, QChar stopChar);
kv::BarEncoding Make_ITF(const QString& code, bool cd);
kv::BarEncoding Make_CTF(const QString& code, bool cd);
kv::BarEncoding Make_IATA(const QString& code);
kv::BarEncoding Make_MATRIX(const QString& code, bool cd);
kv::BarEncoding Make_NEC(const QString& code, bool cd);
kv::BarEncoding Make_CUSTOMER(const QString& code);
// startChar 'A', 'B' or 'C' chooses the start set; anything else starts in
// set A and is rewritten to 'A'.
kv::BarEncoding Make_CODE128(const QString& code, QChar& startChar);
kv::BarEncoding Make_CODE93(const QString& code);

// UPC-E (7 digits, number system 0) to UPC-A (11 digits), both without
// check digit; empty when the code has no such form.
QString UPCE2A(const QString& upce);
// UPC-A (11 digits, number system 0) to UPC-E (7 digits), both without
// check digit; empty when the code has no such form.
QString UPCA2E(const QString& upca);
