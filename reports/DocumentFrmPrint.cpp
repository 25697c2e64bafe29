// Printing of the document window: the page is described element by
// element, in page order, for the band of the print window's report, which
// then shows its preview or is written into a PDF file.
#include <QRadioButton>

#include "DocumentFrm.h"
#include "FileChooser.h"
#include "MessageRoutines.h"
#include "SeikyuPrintFrm.h"
#include "TBaseEdit.h"
#include "TWinLabel.h"
#include "XyxGrid.h"
#include "Yxqreppdf.h"

namespace {

using kv::DocumentPrintItem;
using kv::PageElementKind;

int ReportAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return 1;
    case taCenter: return 2;
    default: return 0;
  }
}

DocumentPrintItem Text(const kv::DocumentPageElement& e, const QRect& r, int alignment, const QString& caption) {
  DocumentPrintItem item;
  item.kind = DocumentPrintItem::Text;
  item.rect = r;
  item.face = e.fontFace ? QString::fromUtf8(e.fontFace) : kv::DocumentPageFontFace();
  item.fontHeight = e.fontHeight;
  item.alignment = alignment;
  item.caption = caption;
  return item;
}

DocumentPrintItem Shape(DocumentPrintItem::Kind kind, const QRect& r) {
  DocumentPrintItem item;
  item.kind = kind;
  item.rect = r;
  return item;
}

// The room a customer's name may take on the page: its own width, from
// below the date's line down to its own line.
QRect NameRoom(const QRect& name) {
  const kv::DocumentPageElement* above = kv::FindDocumentPageElement(QStringLiteral("DayUnderShape"));
  const kv::DocumentPageElement* below = kv::FindDocumentPageElement(QStringLiteral("NameUnderShape"));
  if (!above || !below) return QRect();
  const int top = above->rect.bottom() + 2;
  return QRect(name.left(), top, name.width(), below->rect.top() - 1 - top);
}

// A picture path of the stored layout, or none.
QString PicturePath(const QString& stored) {
  if (stored.isEmpty() || stored == QLatin1String(kv::kLayoutValueNone)) return QString();
  return stored;
}

}  // namespace

QStringList TDocumentForm::BuildPrintBand() {
  kv::DocumentLayout stored;
  kv::LoadDocumentLayout(kv::StoredDocumentKind(), stored);

  std::vector<DocumentPrintItem> items;
  for (const kv::DocumentPageElement& e : kv::DocumentPageElements()) {
    const QString name = QString::fromLatin1(e.name);
    switch (e.kind) {
      case PageElementKind::Bar:
      case PageElementKind::Box:
      case PageElementKind::Line: {
        const QRect r = e.rect;
        if (r.height() < 3)
          items.push_back(Shape(DocumentPrintItem::Line, QRect(r.left(), r.top(), r.width() - 1, 1)));
        else
          items.push_back(Shape(DocumentPrintItem::Box, QRect(r.left(), r.top(), r.width() - 1, r.height() - 1)));
        break;
      }
      case PageElementKind::Label: {
        const TWinLabel* label = Label(name);
        DocumentPrintItem text = Text(e, label->geometry(), ReportAlignment(label->GetAlignment()), label->GetCaption());
        text.asText = true;
        items.push_back(text);
        break;
      }
      case PageElementKind::Edit: {
        const TBaseEdit* edit = Edit(name);
        const QRect r = edit->geometry();
        if (name == QLatin1String("SubtotalEdit") || name == QLatin1String("TaxEdit") ||
            name == QLatin1String("TotalEdit")) {
          items.push_back(Shape(DocumentPrintItem::Box, QRect(r.left(), r.top(), r.width() - 1, r.height() - 1)));
          DocumentPrintItem text = Text(e, QRect(r.left() + 4, r.top(), r.width() - 8, r.height()), 1, edit->text());
          text.centreScale = 60;
          text.fallback = text.rect;
          text.figureName = TotalsName(name);
          items.push_back(text);
        } else {
          const bool left = name == QLatin1String("NameEdit") || name == QLatin1String("ItemEdit");
          DocumentPrintItem text = Text(e, r, left ? 0 : 1, edit->text());
          // The customer, the subject and the document number are texts;
          // the date and the billed amount figures.
          text.asText = left || name == QLatin1String("NoEdit");
          // A long name wraps in the room above its line rather than being
          // cut by the honorific beside it.
          if (name == QLatin1String("NameEdit")) text.grow = NameRoom(r);
          if (name == QLatin1String("MoneyEdit")) text.figureName = TotalsName(name);
          items.push_back(text);
        }
        break;
      }
      case PageElementKind::Stamp: {
        const QRect r = Picture(name)->geometry();
        DocumentPrintItem picture = Shape(DocumentPrintItem::Picture, r);
        picture.picturePath = PicturePath(name == QLatin1String("StampImage1") ? stored.stamp1 : stored.stamp2);
        items.push_back(picture);
        items.push_back(Shape(DocumentPrintItem::ClearBox, QRect(r.left(), r.top(), r.width() - 1, r.height() - 1)));
        break;
      }
      case PageElementKind::Logo: {
        DocumentPrintItem picture = Shape(DocumentPrintItem::Picture, logoPanel_->geometry());
        picture.picturePath = PicturePath(stored.logo);
        items.push_back(picture);
        break;
      }
      case PageElementKind::Grid: {
        const QRect g = grid_->geometry();
        const int lastRow = kv::DocumentSheet::kLines, lastCol = kv::DocumentSheet::kColumns - 1;
        int cellTop = g.top();
        for (int row = 0; row <= lastRow; ++row) {
          const int h = grid_->RowHeights(row);
          int cellLeft = g.left();
          for (int col = 0; col <= lastCol; ++col) {
            const int w = grid_->ColWidths(col);
            const int frameWidth = w - (col == lastCol ? 1 : 0);
            items.push_back(Shape(DocumentPrintItem::Box, QRect(cellLeft, cellTop, frameWidth, h - (row == lastRow ? 1 : 0))));
            const int alignment = row == 0 ? 2 : col == 1 ? 0 : 1;
            const QString caption = row == 0   ? grid_->GetStr(0, col)
                                    : col >= 2 ? sheet_.ShownCell(row, col)
                                               : sheet_.Cell(row, col);
            // Two units clear of the rules on both sides, so that a figure
            // shrunk to its cell never touches the rule before it.
            DocumentPrintItem text = Text(e, QRect(cellLeft + 2, cellTop, frameWidth - 4, h), alignment, caption);
            text.centreScale = -1;
            text.fallback = QRect(cellLeft + 2, cellTop + 1, frameWidth - 4, h - 2);
            // Captions and the line's goods name are texts; the line's code
            // keeps its start and its end.
            text.asText = row == 0 || col < 2;
            text.asCode = row > 0 && col == 0;
            if (row > 0 && col >= 2)
              text.figureName = QString::number(row) + QStringLiteral("行目の") + ColumnName(col);
            items.push_back(text);
            cellLeft += w;
          }
          cellTop += h;
        }
        break;
      }
      case PageElementKind::SizeButton:
        break;
    }
  }
  return SeikyuPrintForm()->BuildBand(b5RBtn_->isChecked(), items);
}

void TDocumentForm::PrintBtnClick(bool pdf) {
  EndLogoMove();
  SaveLayout();
  // Printed pages are kept: a print that would replace another stored
  // document of the same date, customer and subject asks first, and the
  // answer いいえ prints nothing.
  if (!MayReplaceStoredDocument()) return;
  SaveToHistory();
  LoadHistoryList();
  // A bill shows every figure it bills: a page on which a line's figure or
  // a total would print as "#" is not printed, and the user is told which.
  const QStringList hidden = BuildPrintBand();
  if (!hidden.isEmpty()) {
    ShowErrorMessage(this, "次の数値が欄に収まらないため、%sできません。\n%s", pdf ? "PDF保存" : "印刷",
                     hidden.join(QLatin1Char('\n')));
    return;
  }
  TSeikyuPrintForm* print = SeikyuPrintForm();
  if (!pdf) {
    print->ShowPreview();
    return;
  }
  kv::FileRequest request;
  request.parent = this;
  request.filter = QStringLiteral("PDFファイル (*.pdf)");
  request.defaultSuffix = QStringLiteral("pdf");
  const QString path = kv::ChooseSaveFile(request);
  if (path.isEmpty()) return;
  PdfWriteReport written;
  const bool saved = print->WritePdf(path, &written);
  kv::ShowPdfWriteResult(this, path, saved, written);
}
