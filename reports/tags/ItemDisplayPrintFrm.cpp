/*
 * Builds the item-tag print dialog in code and runs its preview and PDF output. Each
 * non-spontaneous showing loads the settings into the list-print engine's record and from there
 * into the controls. Either output button reads the controls back, checks the sheet, stores the
 * record and only then starts the shared report form, which takes its settings from that same
 * engine record and not from the dialog. The order check, store, barcode question, report
 * therefore matters: a report started before the store would print with the old values.
 */
#include "ItemDisplayPrintFrm.h"

#include "AppExceptionHook.h"
#include "PrintDialogControls.h"

#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ComboBox2.h"
#include "FileChooser.h"
#include "Graphics.h"
#include "ItemDisplayQR.h"
#include "Itemdisplaysettingdef.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "Kvprintdef.h"
#include "Kvwindowdef.h"
#include "ListPrintDialogBase.h"
#include "ListReportForm.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "UnsetMarkers.h"

namespace {

// Only ASCII digits pass; a full-width digit fails the comparison as well and comes back as a null
// QChar.
QChar FilterKeyDigitsOnly(QChar key) { return key >= QLatin1Char('0') && key <= QLatin1Char('9') ? key : QChar(); }

// Rows and columns: digits only, two of them.
TBaseEdit* MakeCountEdit(QWidget* parent, const char* name, const QRect& geometry) {
  TBaseEdit* edit = kv::MakeEdit(parent, name, 2, geometry);
  edit->SetKeyFilter(TEditKeyFilter::Number);
  kv::InstallKeyFilter(edit, &FilterKeyDigitsOnly);
  return edit;
}

// Lengths: a real number of at most six characters, shown with 2 decimals.
TBaseEdit* MakeLengthEdit(QWidget* parent, const char* name, const QRect& geometry) {
  TBaseEdit* edit = kv::MakeEdit(parent, name, 6, geometry);
  edit->SetKeyFilter(TEditKeyFilter::RealNumber);
  edit->SetDataType(TEditDataType::Real);
  edit->SetNumberOfDecimal(2);
  edit->SetFormat(QStringLiteral("%.2f"));
  return edit;
}

// An edit without a value reports the unset marker, which must not reach the sheet arithmetic as a
// length; it counts as 0 mm.
double LengthOf(const TBaseEdit* edit) {
  const double value = edit->GetRealValue();
  return kv::IsUnsetDouble(value) ? 0.0 : value;
}

// The list prints' preview seam serves this print too.
void ShowPreview(TQuickRep& report) {
  // The setter is the way used here to read the current previewer: it hands back the one in place,
  // which the next line restores at once. Without that, the next preview would find none.
  kv::ListPrintPreviewer previewer = kv::SetListPrintPreviewer({});
  kv::SetListPrintPreviewer(previewer);
  if (previewer)
    previewer(report);
  else
    report.Preview();
}

}  // namespace

TItemDisplayPrintForm::TItemDisplayPrintForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("ItemDisplayPrintForm"));
  setWindowTitle(QStringLiteral("現品票印刷"));
  FormCreate();
}

// Runs once from the constructor. The members stay null until their control is made here, so the
// sizing, the styling and the handlers' targets depend on everything above them having been
// created.
void TItemDisplayPrintForm::FormCreate() {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("GroupBox"));
  panel->setFrameShape(QFrame::Box);
  panel->setGeometry(4, 4, 700, 404);
  StylePanel(panel);

  // Left: what is printed.
  TGroupBox2* range = kv::MakeGroupBox(panel, "PrintRangeGroupBox", QStringLiteral("印刷するデータ範囲の選択"),
                                QRect(8, 6, 340, 66));
  // Qt makes radio buttons with the same parent exclude one another, so each choice needs a group
  // box of its own; two choices in one box would clear each other.
  AllDataRBtn = kv::MakeRadio(range, "AllDataRBtn", QStringLiteral("現在表示中の在庫一覧表の在庫データ"),
                          QRect(10, 20, 320, 20));
  SelDataRBtn = kv::MakeRadio(range, "SelDataRBtn", QStringLiteral("在庫一覧表で選択されている範囲の在庫データ"),
                          QRect(10, 42, 320, 20));
  TGroupBox2* count = kv::MakeGroupBox(panel, "PrintNumGroupBox", QStringLiteral("印刷枚数"), QRect(8, 76, 340, 46));
  OnePrintRBtn = kv::MakeRadio(count, "OnePrintRBtn", QStringLiteral("１商品につき１枚"), QRect(10, 20, 150, 20));
  StockNumPrintRBtn = kv::MakeRadio(count, "StockNumPrintRBtn", QStringLiteral("在庫数の枚数"), QRect(170, 20, 160, 20));

  TGroupBox2* sheet = kv::MakeGroupBox(panel, "SheetGroupBox", QStringLiteral("用紙(A4)とラベルの設定 (mm)"),
                                QRect(8, 126, 340, 220));
  kv::MakeLabel(sheet, QStringLiteral("行数"), QRect(10, 24, 40, 20));
  RowNumEdit = MakeCountEdit(sheet, "RowNumEdit", QRect(54, 22, 40, 22));
  kv::MakeLabel(sheet, QStringLiteral("列数"), QRect(120, 24, 40, 20));
  ColNumEdit = MakeCountEdit(sheet, "ColNumEdit", QRect(164, 22, 40, 22));
  // Each entry carries the address of the form's member, and the loop stores the new edit through
  // it. A length added here also needs its line in ShowSettings and in ReadControls.
  const struct {
    const char* name;
    const char16_t* caption;
    TBaseEdit** edit;
  } lengths[] = {
      {"TopMarginEdit", u"(A) 上余白", &TopMarginEdit},
      {"LeftMarginEdit", u"(B) 左余白", &LeftMarginEdit},
      {"LabelWidthEdit", u"(C) ラベルの幅", &LabelWidthEdit},
      {"LabelHeightEdit", u"(D) ラベルの高さ", &LabelHeightEdit},
      {"LabelToLabelWidthEdit", u"(E) ラベルの横の間隔", &LabelToLabelWidthEdit},
      {"LabelToLabelHeightEdit", u"(F) ラベルの縦の間隔", &LabelToLabelHeightEdit},
  };
  // Six rows 27 pixels apart put the last edit at 54 + 5 * 27 = 189, ending at 211 inside the
  // box's height of 220.
  int y = 54;
  for (const auto& l : lengths) {
    kv::MakeLabel(sheet, QString::fromUtf16(l.caption), QRect(10, y + 2, 200, 20));
    *l.edit = MakeLengthEdit(sheet, l.name, QRect(220, y, 70, 22));
    y += 27;
  }

  TGroupBox2* bar = kv::MakeGroupBox(panel, "BarTypeGroupBox", QStringLiteral("バーコードの種類"), QRect(8, 350, 340, 48));
  BarTypeCBox = new TComboBox2(bar);
  BarTypeCBox->setObjectName(QStringLiteral("BarTypeCBox"));
  BarTypeCBox->SetStyle(csDropDownList);
  // The items follow the order of the table. ShowSettings and ReadControls convert between list
  // index and stored bar type through the kv helpers, never through the text.
  for (const kv::ItemTagBarTypeEntry& entry : kv::kItemTagBarTypes)
    BarTypeCBox->addItem(QString::fromUtf16(entry.text));
  BarTypeCBox->setGeometry(10, 18, 200, 24);

  // Right: the tag's titles and the data of rows ③ and ④.
  TGroupBox2* titles = kv::MakeGroupBox(panel, "TitleGroupBox", QStringLiteral("現品票の項目"), QRect(356, 6, 336, 392));
  const struct {
    const char* name;
    const char16_t* caption;
    int maxLength;
    TBaseEdit** edit;
  } texts[] = {
      {"Title1Edit", u"① タイトル", 32, &Title1Edit}, {"Title2Edit", u"② 項目名", 10, &Title2Edit},
      {"Title3Edit", u"③ 項目名", 32, &Title3Edit},   {"Title4Edit", u"④ 項目名", 32, &Title4Edit},
      {"Title5Edit", u"⑤ 項目名", 10, &Title5Edit},   {"Title6Edit", u"⑥ 最下行", 32, &Title6Edit},
  };
  y = 24;
  for (const auto& t : texts) {
    kv::MakeLabel(titles, QString::fromUtf16(t.caption), QRect(10, y + 2, 90, 20));
    *t.edit = kv::MakeEdit(titles, t.name, t.maxLength, QRect(100, y, 226, 22));
    y += 30;
    // The data choices for ③ and ④ sit directly below their title edit, recognised by the member's
    // address. Traced: titles ① to ③ stand at 24, 54 and 84, the ③ box at 114, title ④ at 166, its
    // box at 196, and titles ⑤ and ⑥ at 248 and 278.
    if (t.edit == &Title3Edit) {
      TGroupBox2* row3 = kv::MakeGroupBox(titles, "Row3DataGroupBox", QStringLiteral("③ の印刷データ"), QRect(10, y, 316, 46));
      NoteRBtn = kv::MakeRadio(row3, "NoteRBtn", QStringLiteral("備考"), QRect(10, 20, 90, 20));
      Keihi1RBtn = kv::MakeRadio(row3, "Keihi1RBtn", QStringLiteral("経費１"), QRect(110, 20, 90, 20));
      Keihi2RBtn = kv::MakeRadio(row3, "Keihi2RBtn", QStringLiteral("経費２"), QRect(210, 20, 90, 20));
      y += 52;
    } else if (t.edit == &Title4Edit) {
      TGroupBox2* row4 = kv::MakeGroupBox(titles, "Row4DataGroupBox", QStringLiteral("④ の印刷データ"), QRect(10, y, 316, 46));
      GoodsTurnRBtn = kv::MakeRadio(row4, "GoodsTurnRBtn", QStringLiteral("品番"), QRect(10, 20, 90, 20));
      GoodsIDRBtn = kv::MakeRadio(row4, "GoodsIDRBtn", QStringLiteral("商品ID"), QRect(110, 20, 90, 20));
      y += 52;
    }
  }

  // The buttons are laid out from the panel's lower right corner: the top is 4 + 404 + 8 = 416 and
  // the right edge 4 + 700 = 704, so the close button spans 594 to 704.
  const int buttonsTop = panel->y() + panel->height() + 8;
  const int right = panel->x() + panel->width();
  StockListPrintBtn = new TBitBtn2(this);
  StockListPrintBtn->setObjectName(QStringLiteral("StockListPrintBtn"));
  StockListPrintBtn->SetCaption(QStringLiteral("現品票印刷"));
  StockListPrintBtn->setGeometry(right - 400, buttonsTop, 130, 30);
  StockListPrintBtn->SetOnClick([this](QObject* sender) { StockListPrintBtnClick(sender); });
  StockListPDFBtn = new TBitBtn2(this);
  StockListPDFBtn->setObjectName(QStringLiteral("StockListPDFBtn"));
  StockListPDFBtn->SetCaption(QStringLiteral("現品票PDF出力"));
  StockListPDFBtn->setGeometry(right - 265, buttonsTop, 150, 30);
  // Shares the print button's handler, which tells the two apart by the sender.
  StockListPDFBtn->SetOnClick([this](QObject* sender) { StockListPrintBtnClick(sender); });
  CancelBtn = new TBitBtn2(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->SetCaption(QStringLiteral("閉じる"));
  CancelBtn->SetCancel(true);
  CancelBtn->setGeometry(right - 110, buttonsTop, 110, 30);
  CancelBtn->SetOnClick([this](QObject*) { CancelBtnClick(); });

  // Takes the close button as its reference, so it comes after that button has its geometry.
  SizeFormToButton(this, CancelBtn);
  StyleTitleBar(this);
  for (TBitBtn2* button : {StockListPrintBtn, StockListPDFBtn, CancelBtn}) StyleButton(button);
  StyleComboBox(BarTypeCBox);
  // findChildren searches all levels, so this reaches the edits inside the group boxes too, but
  // only those that exist by now.
  for (TBaseEdit* edit : findChildren<TBaseEdit*>()) StyleBaseEdit(edit);
  StyleForm(this);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Reloading then would throw away entries the user has not stored yet.
void TItemDisplayPrintForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  if (!event->spontaneous()) ShowSettings();
}

void TItemDisplayPrintForm::ShowSettings() {
  // A reference, not a copy: loading changes the engine's own record, which the report reads
  // later.
  ItemTagSettings& s = kv::ListPrintEngine().ItemTagSettings();
  LoadItemTagSettings(s);
  (s.SelectionOnly ? SelDataRBtn : AllDataRBtn)->setChecked(true);
  (s.OneTagPerItem ? OnePrintRBtn : StockNumPrintRBtn)->setChecked(true);
  RowNumEdit->setText(QString::number(s.RowsPerSheet));
  ColNumEdit->setText(QString::number(s.ColumnsPerSheet));
  TopMarginEdit->SetRealValue(s.TopMargin);
  LeftMarginEdit->SetRealValue(s.LeftMargin);
  LabelWidthEdit->SetRealValue(s.LabelWidth);
  LabelHeightEdit->SetRealValue(s.LabelHeight);
  LabelToLabelWidthEdit->SetRealValue(s.GapAcross);
  LabelToLabelHeightEdit->SetRealValue(s.GapDown);
  Title1Edit->setText(s.Title1);
  Title2Edit->setText(s.Title2);
  Title3Edit->setText(s.Title3);
  Title4Edit->setText(s.Title4);
  Title5Edit->setText(s.Title5);
  Title6Edit->setText(s.Title6);
  (s.Row3Data == 1 ? Keihi1RBtn : s.Row3Data == 0 ? NoteRBtn : Keihi2RBtn)->setChecked(true);
  (s.Row4Data != 0 ? GoodsIDRBtn : GoodsTurnRBtn)->setChecked(true);
  BarTypeCBox->SetItemIndex(kv::ItemTagIndexOfBarType(s.BarType));
}

void TItemDisplayPrintForm::StoreSettings() {
  ItemTagSettings& s = kv::ListPrintEngine().ItemTagSettings();
  // ReadControls returns a finished copy before the assignment, so the engine's record is replaced
  // as a whole.
  s = ReadControls();
  SaveItemTagSettings(s);
}

ItemTagSettings TItemDisplayPrintForm::ReadControls() const {
  // Starting from the engine's record keeps the value of any field that has no control here.
  ItemTagSettings s = kv::ListPrintEngine().ItemTagSettings();
  s.SelectionOnly = SelDataRBtn->isChecked();
  s.OneTagPerItem = OnePrintRBtn->isChecked();
  // The second argument is the fallback for a text that gives no number: 6 rows, and 2 columns
  // below.
  s.RowsPerSheet = kv::ReadIntOr(RowNumEdit->text(), 6);
  s.ColumnsPerSheet = kv::ReadIntOr(ColNumEdit->text(), 2);
  s.TopMargin = LengthOf(TopMarginEdit);
  s.LeftMargin = LengthOf(LeftMarginEdit);
  s.LabelWidth = LengthOf(LabelWidthEdit);
  s.LabelHeight = LengthOf(LabelHeightEdit);
  s.GapAcross = LengthOf(LabelToLabelWidthEdit);
  s.GapDown = LengthOf(LabelToLabelHeightEdit);
  s.Title1 = kv::TrimBlanks(Title1Edit->text());
  s.Title2 = kv::TrimBlanks(Title2Edit->text());
  s.Title3 = kv::TrimBlanks(Title3Edit->text());
  s.Title4 = kv::TrimBlanks(Title4Edit->text());
  s.Title5 = kv::TrimBlanks(Title5Edit->text());
  s.Title6 = kv::TrimBlanks(Title6Edit->text());
  // Reverses the choice made in ShowSettings. There, any value but 0 and 1 checks the third
  // button, so a stored 5 would be read back as 2; likewise any nonzero Row4Data comes back as 1.
  s.Row3Data = NoteRBtn->isChecked() ? 0 : Keihi1RBtn->isChecked() ? 1 : 2;
  s.Row4Data = GoodsTurnRBtn->isChecked() ? 0 : 1;
  s.BarType = static_cast<std::uint8_t>(kv::ItemTagBarTypeOfIndex(BarTypeCBox->GetItemIndex()));
  return s;
}

void TItemDisplayPrintForm::StockListPrintBtnClick(QObject* Sender) { RunPrint(Sender == StockListPDFBtn); }

// Stores nothing: entries changed since the last run are replaced from the settings at the next
// showing.
void TItemDisplayPrintForm::CancelBtnClick() { SetModalResult(kv::mrCancel); }

void TItemDisplayPrintForm::RunPrint(bool pdf) {
  // A refused sheet is not stored: the values stored before stay, and the
  // entries stay in the dialog to be corrected.
  switch (kv::CheckItemTagSheet(ReadControls())) {
    case kv::ItemTagSheetCheck::NoRowsOrColumns:
      ShowErrorMessage(this, "現品票の行数と列数は１以上を設定してください。");
      return;
    case kv::ItemTagSheetCheck::DoesNotFit:
      ShowErrorMessage(this,
                       "現品票のラベルがA4用紙に収まりません。\n余白・ラベルの大きさ・ラベル間隔の設定を見直してください。");
      return;
    case kv::ItemTagSheetCheck::Fits: break;
  }
  // Has to come before the barcode question and the report, since both read the engine's record.
  // The values stay stored even if the user then answers No or cancels the file choice.
  StoreSettings();
  TItemDisplayQRForm* form = ItemDisplayQRForm();
  if (!ConfirmTagsWithoutBarcode(*form)) return;
  // Lives until RunPrint returns, so it covers the preview, the file choice and the messages on
  // every path below.
  clsControlEnabled disabled(this, false);
  TQuickRep& report = form->ItemDisplayQuickRep();
  if (!pdf) {
    try {
      report.Prepare();
      ShowPreview(report);
    } catch (const kv::ReportError&) {
      // The specific handler stands before the catch-all, which would otherwise answer this case
      // with the general failure text.
      ShowErrorMessage(this, "現品票の印刷対象データが多すぎます。\n検索条件等を利用して、印刷対象を減らして下さい。");
    } catch (...) {
      ShowErrorMessage(this, "現品票の印刷に失敗しました。\n%s", kv::CaughtErrorText());
    }
    return;
  }
  try {
    // A first pass before asking for a file name, so that a run with too many pages fails before
    // the user has chosen one.
    report.Prepare();
    kv::FileRequest request;
    request.parent = this;
    // Keeps only the part before the first '|': "A|B|C" would give "A".
    request.filter = QString::fromUtf8(kv::kPdfFileFilter).section(QLatin1Char('|'), 0, 0);
    request.defaultSuffix = QStringLiteral("pdf");
    const QString path = kv::ChooseSaveFile(request);
    if (path.isEmpty()) return;
    // Runs the report again after the file choice: its BeforePrint handler clears the collector
    // and restarts the tag count, so the file holds the pages of this pass alone, not both.
    report.Prepare();
    PdfWriteReport written;
    // The PDF is written from the pages the form's collector gathered, not from the report object.
    const bool saved = WriteReportPdf(form->Collector(), path, &written);
    kv::ShowPdfWriteResult(this, path, saved, written);
  } catch (const kv::ReportError&) {
    // Past the report's page limit: the same answer as on the print path.
    ShowErrorMessage(this, "現品票の印刷対象データが多すぎます。\n検索条件等を利用して、印刷対象を減らして下さい。");
  } catch (...) {
    ShowErrorMessage(this, "現品票の印刷に失敗しました。\n%s", kv::CaughtErrorText());
  }
}

QString kv::ItemNumberListText(const QStringList& items, int shown) {
  constexpr qsizetype kLongest = 20;
  QStringList named;
  for (qsizetype i = 0; i < items.size() && i < shown; ++i) {
    QString item = items[i];
    if (item.size() > kLongest) {
      // One place is left for the ellipsis: a number of 25 characters becomes its first 19 plus
      // "…", 20 in all, while one of exactly 20 stays whole.
      qsizetype cut = kLongest - 1;
      // Cutting right after a high surrogate would leave half a character, so the cut moves one
      // place back.
      if (item.at(cut - 1).isHighSurrogate()) --cut;
      item = item.left(cut) + QChar(u'…');
    }
    named << item;
  }
  QString text = named.join(QChar(u'、'));
  // The rest is counted from the names really listed: 8 items with 5 shown add " ほか3件", and 5
  // items with 5 shown add nothing.
  if (items.size() > named.size()) text += QStringLiteral(" ほか") + QString::number(items.size() - named.size()) + QChar(u'件');
  return text;
}

bool TItemDisplayPrintForm::ConfirmTagsWithoutBarcode(const TItemDisplayQRForm& form) {
  // One entry per grid row, so an item number that stands in two rows is counted twice.
  const QStringList items = form.ItemsWithoutBarcode(kv::ListPrintEngine().ItemTagSettings());
  if (items.isEmpty()) return true;
  return AskYesNoWarning(this,
                         "バーコードを印刷できない在庫が%d件あります。\n品番: %s\n"
                         "（バーコードの種類で表せないか、現品票の枠に収まらない長さのコードです。）\n"
                         "これらの現品票はバーコードなしで印刷されます。続行しますか。",
                         static_cast<long long>(items.size()), kv::ItemNumberListText(items, 5)) == kv::kAnswerYes;
}
