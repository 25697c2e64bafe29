#pragma once

// Columns 19-27 of the in/out list: the shipment destination's address and
// the free texts, the same in a sales record and in an in/out row.

#include <QString>

namespace kv {

// The text of column 19-27 of `r`; false (text untouched) for any other
// column.
template <class Row>
bool DestinationColumnText(const Row& r, int column, QString& text) {
  switch (column) {
    case 19: text = r.郵便番号; return true;
    case 20: text = r.住所; return true;
    case 21: text = r.住所２; return true;
    case 22: text = r.電話番号; return true;
    case 23: text = r.FAX番号; return true;
    case 24: text = r.メール; return true;
    case 25: text = r.備考; return true;
    case 26: text = r.追加１; return true;
    case 27: text = r.追加２; return true;
    default: return false;
  }
}

}  // namespace kv
