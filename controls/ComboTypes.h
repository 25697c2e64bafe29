#pragma once

// Enumerations of the drop-down controls: the combo box styles, the state
// flags of an owner-drawn entry, and the two descriptive properties of the
// house combo box.

// How a drop-down control lets the user choose: an editable text with a
// list (csDropDown), a list only (csDropDownList), or an owner-drawn list.
enum TComboBoxStyle {
  csDropDown,
  csSimple,
  csDropDownList,
  csOwnerDrawFixed,
  csOwnerDrawVariable,
};

// State of an owner-drawn entry, combined with |.
enum TOwnerDrawFlag : unsigned {
  odSelected = 1u,
  odDisabled = 2u,
  odFocused = 4u,
  // The entry is drawn in the edit part of the box, not in its list.
  odComboBoxEdit = 8u,
};
using TOwnerDrawState = unsigned;

// What a combo box holds; stored for the windows, the box does not use it.
enum class TComboDataType { String, Integer, Real };

// The key filter a combo box is meant for; stored only, the box filters
// nothing itself.
enum class TComboKeyFilter { None, Alphanumeric, Number, RealNumber, PostCode, Date, Code, Telephone, Mail };
