#pragma once

// The TrueType faces that paper prints and PDF files draw text with. Both
// outputs take a face from the same file, so that text measures, breaks and
// looks the same on paper and in a PDF, and the PDF can embed the face.
//
// Report font names map to installed TrueType faces:
//   "ＭＳ ゴシック", "MS-Gothic"               -> IPAGothic
//   "ＭＳ Ｐゴシック", "MS-PGothic"             -> IPAPGothic
//   "ＭＳ 明朝", "MS-Mincyo", "MS-Mincho"        -> IPAMincho
//   "ＭＳ Ｐ明朝", "MS-PMincyo", "MS-PMincho"    -> IPAPMincho
// A style suffix (",Bold", ",Italic", ",BoldItalic") is ignored here. Any
// other name prints in the face of that family when one is installed as
// TrueType, else in IPAPGothic. Files are found through fontconfig at run
// time. A character that the face lacks is drawn from the first installed
// TrueType face that holds it (DejaVu Sans first), see FallbackPrintFace.

#include <QString>
#include <QStringList>

namespace kv {

struct PrintFace {
  QString family;  // family name as fontconfig and Qt know it
  QString file;    // the TrueType file (a .ttf, or a .ttc with index)
  int index = 0;   // face inside a collection file (the first: measuring reads no other)
  bool IsValid() const { return !file.isEmpty(); }
  bool operator==(const PrintFace& o) const { return file == o.file && index == o.index; }
};

// The family a report font name prints in ("IPAPGothic" for an unknown name).
QString PrintFamilyOf(const QString& fontName);

// The installed face for a report font name; invalid when its family is not
// installed as a TrueType face.
PrintFace PrintFaceOf(const QString& fontName);

// The first installed TrueType face (outlines, not colour bitmaps) other than
// `face` that holds `ch`; invalid when there is none. Blanks and control
// characters never need one.
PrintFace FallbackPrintFace(const PrintFace& face, char32_t ch);

// The message for missing print faces (the family names in `families`).
QString MissingPrintFacesMessage(const QStringList& families);

}  // namespace kv
