#pragma once

// The page of the business documents: one table of its elements (labels,
// edits, bars, boxes, the line, the pictures and the item grid) in page
// order, the layout each document kind keeps in the settings (label texts,
// column captions, pictures, logo position, paper), and the stamp and logo
// pictures. The window lays its page out from this table, and printing walks
// the same table, so screen and paper agree.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <span>

#include "Graphics.h"

namespace kv {

enum class PageElementKind { Label, Edit, Bar, Box, Line, Stamp, Logo, Grid, SizeButton };

struct DocumentPageElement {
  const char* name;  // component name; also the settings value of a label or picture
  PageElementKind kind;
  QRect rect;        // on the page, pixels at 60 % of the paper
  int fontHeight;    // pixels; 0 where nothing is written
  const char* fontFace;  // UTF-8; null for the page's default face
  TAlignment alignment;
  const char* text;         // initial caption of a label (UTF-8)
  const char* placeholder;  // shown by an empty label (UTF-8)
  bool textEditable;        // the user may change the label's caption
};

// Page size in pixels (A4 at 60 %).
inline constexpr int kDocumentPageWidth = 476;
inline constexpr int kDocumentPageHeight = 674;
// The page's default face.
QString DocumentPageFontFace();

// Every element of the page, in page order.
std::span<const DocumentPageElement> DocumentPageElements();
// The element of that name; null when there is none.
const DocumentPageElement* FindDocumentPageElement(const QString& name);

// The company labels, in the order of the company texts they show.
std::span<const char* const> CompanyLabelNames();
// The nine company texts of the project in use, in that order.
std::array<QString, 9> CompanyTexts();

// Document kinds.
enum DocumentKind { dkBill = 0, dkDelivered = 1, dkEstimate = 2 };
// REPORT_TYPE of SYSTEM_SETTING; a value outside 0-2 counts as a bill.
int StoredDocumentKind();
// Raises SettingsError when the file cannot be written.
void StoreDocumentKind(int kind);
// "BILL_LABELS", "DELIVERED_LABELS" or "ESTIMATE_LABELS".
QString LayoutSectionOfKind(int kind);

// The text a kind's document starts from in a label that names the kind:
// the title (BillLabel) "請 求 書", "納 品 書" or "御 見 積 書", the request
// line (RequestLabel) and the amount's caption (ChargedAmountLabel). None
// for the other labels, which start from the same text in every kind.
std::optional<QString> KindLabelText(int kind, const QString& name);

// The default captions of the grid columns.
std::array<QString, 5> DefaultColumnCaptions();
// Stored in place of a value that is not present; never written.
inline constexpr const char* kLayoutValueNone = "@@_QTFREE_SETTING_NONE_@@";

// What a document kind keeps of its page.
struct DocumentLayout {
  bool b5 = false;
  std::array<QString, 5> captions = DefaultColumnCaptions();
  // Caption of every label by its name.
  std::map<QString, QString> labels;
  // Full paths of the pictures; empty for none.
  QString stamp1, stamp2, logo;
  QPoint logoPos;

  // The design: the initial captions, default column captions, no
  // pictures, the logo at its design place, A4.
  DocumentLayout();
};

// Reads the layout of a kind over `layout`: a label whose caption the kind
// does not store keeps the caption it has, except the labels that name the
// kind, which take the kind's own text (KindLabelText); so do they when a
// delivery note or an estimate stores exactly the bill's text there (which
// every kind used to store at its first print); every other value takes its
// default when missing. The picture paths are the stored ones (empty for
// none); BuildDocumentPictures decides whether they can be shown.
void LoadDocumentLayout(int kind, DocumentLayout& layout);
// Writes every value of the layout under the kind's section in one replace
// of the settings file; raises SettingsError when it cannot be written.
void SaveDocumentLayout(int kind, const DocumentLayout& layout);

// Pictures -----------------------------------------------------------------

// A bitmap file read strictly as a bitmap (a file of another format fails
// whatever its name); a null image when it cannot be read.
QImage ReadDocumentBitmap(const QString& path);

enum class PictureCheck { Accepted, NotBitmap, TooLarge };
// Whether a chosen file may become a stamp (at most 65 x 75 pixels) or the
// logo (at most 115 x 55).
PictureCheck CheckDocumentPicture(const QString& path, bool logo);

// The size a picture is shown at on the page: 60 % less one pixel, at
// least one pixel each way.
QSize ShrunkPictureSize(QSize bitmap);

// The screen picture of a stamp or logo box of the given size: white with a
// grey frame (dotted for the logo), the bitmap shrunk and centred on it
// when one is given.
QImage DocumentPictureImage(QSize box, const QImage& bitmap, bool logo);

struct DocumentPictures {
  QImage stamp1, stamp2, logo;  // a null image shows nothing
};
// The screen pictures of the layout. A path whose file cannot be read as a
// bitmap shows nothing and is dropped from the layout, so the next save
// forgets it.
DocumentPictures BuildDocumentPictures(DocumentLayout& layout);

}  // namespace kv
