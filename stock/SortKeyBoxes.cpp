/*
 * Builds, fills and reads back three sort key groups, each a column box with an ascending and a
 * descending button. No pointers are kept: the builder gives the controls object names made from
 * the key index 0 to 2, and the other functions find them on the form by those names. Index 0 of a
 * box stands for no key, and the column's key travels as item data behind its caption.
 */
#include "SortKeyBoxes.h"

#include <QRadioButton>
#include <QWidget>
#include <algorithm>

#include "ComboBox2.h"
#include "Graphics.h"
#include "TGroupBox2.h"

namespace {

// The name joins both digits: key 1 gives RBtn_10 for ascending and RBtn_11 for descending.
QRadioButton* Radio(QWidget* form, int key, int which) {
  return form->findChild<QRadioButton*>(QStringLiteral("RBtn_%1%2").arg(QString::number(key), QString::number(which)));
}

}  // namespace

TComboBox2* kv::SortKeyBox(QWidget* form, int key) {
  return form->findChild<TComboBox2*>(QStringLiteral("CBox_%1").arg(key));
}

int kv::BuildSortKeyGroups(QWidget* form, int top) {
  struct Group {
    const char* name;
    const char16_t* caption;
  };
  static const Group groups[] = {{"GroupBox2", u"最優先される項目"},
                                 {"GroupBox3", u"２番目に優先される項目"},
                                 {"GroupBox1", u"３番目に優先される項目"}};
  int y = top;
  for (int j = 0; j < 3; ++j) {
    auto* box = new TGroupBox2(form);
    box->setObjectName(QString::fromLatin1(groups[j].name));
    box->SetCaption(QString::fromUtf16(groups[j].caption));
    box->setGeometry(12, y, 330, 62);
    auto* combo = new TComboBox2(box);
    combo->setObjectName(QStringLiteral("CBox_%1").arg(j));
    combo->SetStyle(csDropDownList);
    combo->setGeometry(12, 24, 180, 24);
    auto* up = new QRadioButton(QStringLiteral("昇順"), box);
    // The last digit is appended after arg(), because "%10" in the pattern would be read as place
    // marker 10.
    up->setObjectName(QStringLiteral("RBtn_%1").arg(j) + u'0');
    up->setGeometry(204, 26, 56, 20);
    auto* down = new QRadioButton(QStringLiteral("降順"), box);
    down->setObjectName(QStringLiteral("RBtn_%1").arg(j) + u'1');
    down->setGeometry(264, 26, 56, 20);
    up->setChecked(true);
    y += 70;
  }
  // Takes back the gap after the last group: from top 0 the groups start at 0, 70 and 140, y ends
  // at 210, and 202 is the last one's lower edge.
  return y - 8;
}

void kv::LoadSortKeyBoxes(QWidget* form, std::vector<SortColumnChoice> offered, const SortSetting& setting,
                          bool anyOtherDescending) {
  // Sorts the by-value copy, leaving the caller's list alone; columns of equal order keep their
  // given sequence.
  std::stable_sort(offered.begin(), offered.end(), [](const SortColumnChoice& a, const SortColumnChoice& b) {
    return a.item.order < b.item.order;
  });
  for (int j = 0; j < 3; ++j) {
    TComboBox2* box = SortKeyBox(form, j);
    QRadioButton* up = Radio(form, j, 0);
    QRadioButton* down = Radio(form, j, 1);
    if (!box || !up || !down) continue;
    const SortKey& key = setting.keys[static_cast<std::size_t>(j)];
    box->clear();
    box->addItem(QString::fromUtf16(kNoSortKeyText));
    // The captions start at index 1, after the entry for no key.
    for (const SortColumnChoice& choice : offered) box->addItem(choice.caption, choice.item.key);
    // A direction of 2 counts as descending with anyOtherDescending and as ascending without it; 0
    // selects ascending either way.
    const bool descending =
        anyOtherDescending ? key.direction != 0 && key.direction != 1 : key.direction == -1;
    (descending ? down : up)->setChecked(true);
    if (key.direction == 0) {
      box->setCurrentIndex(0);
      continue;
    }
    // A column that is no longer offered leaves -1, so the box shows no selection and
    // ReadSortKeyBoxes reads it as no key.
    int found = -1;
    for (int i = 1; i < box->count(); ++i)
      if (box->itemData(i).toString() == key.columnName) {
        found = i;
        break;
      }
    box->setCurrentIndex(found);
  }
}

bool kv::SortKeyBoxesClash(QWidget* form) {
  TComboBox2* boxes[3] = {SortKeyBox(form, 0), SortKeyBox(form, 1), SortKeyBox(form, 2)};
  if (!boxes[0] || !boxes[1] || !boxes[2]) return false;
  if (boxes[1]->currentIndex() < 1) return false;
  const QString a = boxes[0]->currentText(), b = boxes[1]->currentText(), c = boxes[2]->currentText();
  return a == b || a == c || b == c;
}

void kv::ReadSortKeyBoxes(QWidget* form, SortSetting& setting) {
  for (int j = 0; j < 3; ++j) {
    SortKey& key = setting.keys[static_cast<std::size_t>(j)];
    TComboBox2* box = SortKeyBox(form, j);
    QRadioButton* up = Radio(form, j, 0);
    if (!box || box->currentIndex() < 1) {
      key.direction = 0;
      key.columnName.clear();
      continue;
    }
    key.direction = up && up->isChecked() ? 1 : -1;
    key.columnName = box->currentData().toString();
  }
  // Closes a gap between the keys: with columns A, none, B the setting becomes A, B, none. An
  // empty first key is not filled from the later ones.
  SortKey& second = setting.keys[1];
  SortKey& third = setting.keys[2];
  if (second.direction == 0 && third.direction != 0) {
    second.direction = third.direction;
    second.columnName = third.columnName;
    third.direction = 0;
    third.columnName.clear();
  }
}
