/*
 * Turns a report font name into an installed TrueType face and finds a substitute for a character
 * that face lacks. Both lookups use one list of faces, read from fontconfig at the first request
 * and kept until the process ends. A name loses its style suffix, then goes through a fixed table,
 * then the installed families, and ends at a default family. The substitute search walks the
 * regular faces in a fixed order and remembers its result per character.
 */
#include "PrintFaces.h"

#include <fontconfig/fontconfig.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>
#include <vector>

namespace kv {

namespace {

constexpr const char* kDefaultFamily = "IPAPGothic";

struct HouseFace {
  const char16_t* name;
  const char* family;
};

// Names are compared exactly, case and character width included, so "ms-gothic" misses this table
// and is looked up among the installed families instead.
constexpr HouseFace kHouseFaces[] = {
    {u"ＭＳ ゴシック", "IPAGothic"},  {u"MS-Gothic", "IPAGothic"},
    {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"MS-PGothic", "IPAPGothic"},
    {u"ＭＳ 明朝", "IPAMincho"},      {u"MS-Mincyo", "IPAMincho"},
    {u"MS-Mincho", "IPAMincho"},     {u"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u"MS-PMincyo", "IPAPMincho"},   {u"MS-PMincho", "IPAPMincho"},
};

QString StripStyle(const QString& name) {
  const qsizetype comma = name.indexOf(QLatin1Char(','));
  return comma < 0 ? name : name.left(comma);
}

QString PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

int PatternInt(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  if (FcPatternGetInteger(pattern, object, 0, &value) != FcResultMatch) return fallback;
  return value;
}

bool PatternBool(FcPattern* pattern, const char* object, bool fallback) {
  FcBool value = fallback ? FcTrue : FcFalse;
  if (FcPatternGetBool(pattern, object, 0, &value) != FcResultMatch) return fallback;
  return value == FcTrue;
}

// An upright face of regular weight scores lowest; the rest by distance.
int StyleDistance(FcPattern* pattern) {
  // A face without a weight or slant entry counts as regular and upright. With fontconfig's bold
  // at 200 and regular at 80, upright bold scores 120 and regular italic 1000, so a bold upright
  // face still beats a slanted one.
  const int weight = PatternInt(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  const int slant = PatternInt(pattern, FC_SLANT, FC_SLANT_ROMAN);
  return std::abs(weight - FC_WEIGHT_REGULAR) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
}

// A TrueType face that libharu can embed: glyph outlines in a glyf table
// (fontconfig says "TrueType"), no colour bitmaps.
bool IsEmbeddable(FcPattern* pattern) {
  if (PatternString(pattern, FC_FONTFORMAT) != QLatin1String("TrueType")) return false;
  // The defaults differ in effect: a face that does not say it has outlines is refused, one that
  // says nothing about colour passes.
  if (!PatternBool(pattern, FC_OUTLINE, false)) return false;
  if (PatternBool(pattern, FC_COLOR, false)) return false;
  return true;
}

struct Candidate {
  PrintFace face;
  int distance = 0;
  FcCharSet* charset = nullptr;  // owned by the font set kept below
};

// Every installed embeddable face, the regular one of each family, DejaVu
// Sans first and the rest by family name; listed once per process.
class FaceList {
 public:
  static FaceList& Get() {
    static FaceList list;
    return list;
  }

  PrintFace Family(const QString& family) const {
    const auto it = byFamily_.find(family.toCaseFolded());
    return it == byFamily_.end() ? PrintFace{} : candidates_[it->second].face;
  }

  // The cache is keyed by the character alone, not by `except`, so it keeps the first holder in
  // order_ and the exception is handled afterwards. If A and B hold a character in that order, the
  // cache keeps A; a caller whose own face is A gets B from the second scan, which is not cached.
  PrintFace Holding(const PrintFace& except, char32_t ch) {
    const auto cached = fallback_.constFind(ch);
    int found = -1;
    if (cached != fallback_.constEnd()) {
      found = cached.value();
    } else {
      for (std::size_t i = 0; i < order_.size(); ++i) {
        const Candidate& c = candidates_[order_[i]];
        if (c.charset && FcCharSetHasChar(c.charset, ch)) {
          found = static_cast<int>(order_[i]);
          break;
        }
      }
      // -1 is stored as well, so a character that no listed face holds is searched for only once.
      fallback_.insert(ch, found);
    }
    if (found < 0) return {};
    if (candidates_[static_cast<std::size_t>(found)].face == except) {
      // The face asked for holds it after all: look past it.
      for (std::size_t i : order_) {
        const Candidate& c = candidates_[i];
        if (!(c.face == except) && c.charset && FcCharSetHasChar(c.charset, ch)) return c.face;
      }
      return {};
    }
    return candidates_[static_cast<std::size_t>(found)].face;
  }

 private:
  FaceList() {
    FcPattern* pattern = FcPatternCreate();
    // The font list carries only the properties named here, so a property read from these patterns
    // must be in this list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE,
                                            FC_COLOR, FC_WEIGHT, FC_SLANT, FC_CHARSET, nullptr);
    fonts_ = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts_) return;
    // family (case-folded) -> best candidate of that family
    std::map<QString, std::size_t> best;
    for (int i = 0; i < fonts_->nfont; ++i) {
      FcPattern* font = fonts_->fonts[i];
      if (!IsEmbeddable(font)) continue;
      Candidate c;
      // The canonical path resolves links, so one file reached by two paths compares equal as a
      // PrintFace. It is empty for a file that does not exist, which drops the face.
      c.face.file = QFileInfo(PatternString(font, FC_FILE)).canonicalFilePath();
      if (c.face.file.isEmpty()) continue;
      c.face.index = PatternInt(font, FC_INDEX, 0);
      // Measuring reads a file's first face only.
      if (c.face.index != 0) continue;
      c.face.family = PatternString(font, FC_FAMILY);
      c.distance = StyleDistance(font);
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) c.charset = charset;
      const std::size_t at = candidates_.size();
      candidates_.push_back(c);
      // A face may carry several family names ("IPAGothic", "IPAゴシック").
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        const QString key = QString::fromUtf8(reinterpret_cast<const char*>(name)).toCaseFolded();
        auto it = best.find(key);
        if (it == best.end()) {
          best.emplace(key, at);
          continue;
        }
        const Candidate& old = candidates_[it->second];
        // On equal distance the smaller path wins, so the choice does not depend on the order in
        // which fontconfig lists the files.
        if (c.distance < old.distance ||
            (c.distance == old.distance && c.face.file < old.face.file)) {
          it->second = at;
        }
      }
    }
    byFamily_ = best;
    // One candidate per face file and index, regular ones only, in a fixed order.
    std::vector<std::size_t> chosen;
    for (const auto& [key, index] : best) {
      // A family installed only in bold or italic is still found by name through byFamily_, but
      // does not serve as a substitute.
      if (candidates_[index].distance != 0) continue;
      // A face with two family names is in `best` under both; comparing file and index lists it
      // once.
      const bool seen = std::any_of(chosen.begin(), chosen.end(), [&](std::size_t j) {
        return candidates_[j].face == candidates_[index].face;
      });
      if (!seen) chosen.push_back(index);
    }
    auto rank = [this](std::size_t i) {
      return candidates_[i].face.family == QLatin1String("DejaVu Sans") ? 0 : 1;
    };
    std::sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      if (candidates_[a].face.family != candidates_[b].face.family)
        return candidates_[a].face.family < candidates_[b].face.family;
      return candidates_[a].face.file < candidates_[b].face.file;
    });
    order_ = std::move(chosen);
  }
  ~FaceList() {
    if (fonts_) FcFontSetDestroy(fonts_);
  }

  // Must stay alive while candidates_ is in use, since the charset pointers there point into it.
  FcFontSet* fonts_ = nullptr;
  std::vector<Candidate> candidates_;
  std::map<QString, std::size_t> byFamily_;
  std::vector<std::size_t> order_;
  QHash<char32_t, int> fallback_;
};

}  // namespace

QString PrintFamilyOf(const QString& fontName) {
  const QString name = StripStyle(fontName);
  // The table answers even when the family is not installed: "MS-Mincho" without IPAMincho still
  // gives "IPAMincho", and PrintFaceOf then returns an invalid face. Only names outside the table
  // are checked against the installed families and can end at the default.
  for (const HouseFace& h : kHouseFaces) {
    if (name == QStringView(h.name)) return QString::fromLatin1(h.family);
  }
  if (!name.isEmpty() && FaceList::Get().Family(name).IsValid()) return name;
  return QString::fromLatin1(kDefaultFamily);
}

PrintFace PrintFaceOf(const QString& fontName) {
  return FaceList::Get().Family(PrintFamilyOf(fontName));
}

PrintFace FallbackPrintFace(const PrintFace& face, char32_t ch) {
  // Controls, the space, DEL up to the no-break space, and the ideographic space are answered
  // without searching the faces.
  if (ch <= 0x20 || (ch >= 0x7F && ch <= 0xA0) || ch == 0x3000) return {};
  return FaceList::Get().Holding(face, ch);
}

QString MissingPrintFacesMessage(const QStringList& families) {
  return QStringLiteral("印刷用の書体（%1）が見つかりません。\n"
                        "fonts-ipafont-gothic と fonts-ipafont-mincho をインストールして下さい。")
      .arg(families.join(QStringLiteral("、")));
}

}  // namespace kv
