#pragma once

// Fields that some openers set on their dialog before the show and read
// after it. A dialog that such an opener opens implements the matching
// interface next to its QDialog base; the opener reaches it through
// dynamic_cast, so the dialog's library stays above this one.

#include <QString>

#include <cstdint>

class QWidget;

namespace kv {

// One component of a set item: the element of a stock record's set
// composition.
struct SetComponentEntry {
  QString parentGoodsTurn;  // 親品番
  QString childGoodsTurn;   // 子品番
  QString goodsName;        // 商品名
  double count = 0.0;       // 個数
  std::int32_t rank = 0;    // 順位

  friend bool operator==(const SetComponentEntry&, const SetComponentEntry&) = default;
};

// The one-line name input (TsetFolderNameForm). The opener sets the caption
// itself.
class NameInputFields {
 public:
  virtual ~NameInputFields() = default;
  virtual void SetNameInput(const QString& text, const QString& message, const QString& itemLabel,
                            int keyFilterMode, int maxLength, bool allowEmpty) = 0;
  virtual QString EnteredText() const = 0;
};

// The date picker (TCalendarForm): the box it writes the picked date into.
class CalendarTargetField {
 public:
  virtual ~CalendarTargetField() = default;
  virtual void SetTargetControl(QWidget* target) = 0;
};

// The document date picker (TCalendarDocForm): the year, month and day boxes
// it writes the picked date into.
class CalendarDateFields {
 public:
  virtual ~CalendarDateFields() = default;
  virtual void SetDateTargets(QWidget* year, QWidget* month, QWidget* day) = 0;
};

// The long-lived print width window (TPrintWidthForm).
class PrintWidthField {
 public:
  virtual ~PrintWidthField() = default;
  virtual void SetPrintWidth(int width) = 0;
  virtual int PrintWidth() const = 0;
};

// The set-component adder (TAddSetForm). The entry holds empty texts and
// zeros when no component was added.
class AddSetFields {
 public:
  virtual ~AddSetFields() = default;
  virtual void SetSetGoodsTurn(const QString& setGoodsTurn) = 0;
  virtual SetComponentEntry AddedComponent() const = 0;
};

// The component quantity input (TCellNumForm): the text of its CellNumEdit.
class CellNumField {
 public:
  virtual ~CellNumField() = default;
  virtual void SetCellNumText(const QString& text) = 0;
  virtual QString CellNumText() const = 0;
};

// The background remover front end (TremoveBackgroundForm).
class RemoveBackgroundFields {
 public:
  virtual ~RemoveBackgroundFields() = default;
  virtual void SetSourcePath(const QString& path) = 0;
  virtual void SetResultPath(const QString& path) = 0;
  virtual QString ResultPath() const = 0;
};

}  // namespace kv
