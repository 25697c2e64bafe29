#pragma once

// The controls of the print dialogs (list print, summary print, item tags),
// each placed at its geometry in the dialogs' font ("メイリオ" 12).

#include <QRect>
#include <QString>
#include <QStringList>

#include "Kvwindowdef.h"

class QLabel;
class QRadioButton;
class QWidget;
class TBaseEdit;
class TBitBtn2;
class TGroupBox2;
class TRadioGroup2;

namespace kv {

const VclFont& PrintDialogFont();

TRadioGroup2* MakeRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                             int columns, const QRect& geometry);
TGroupBox2* MakeGroupBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry);
TBaseEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, const QRect& geometry);
// Buttons keep their own house font.
TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);

}  // namespace kv
