/*
 * Keeps a tree of named keys and their text values in memory and mirrors it to one text file. A
 * typical call locks the single Store, gets the model from Current(), which re-reads the file when
 * its stamp has changed, and after a change calls Changed() to write the whole file anew. Parse
 * and Serialize convert between text and Model, so their escaping rules must be changed together.
 * While a SettingsBatch is open, Changed() only marks the model, and the outermost Commit does the
 * writing. A failed write drops the model, so the next access starts from the file again.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

SettingsError::SettingsError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace kv {
namespace {

// ---------------------------------------------------------------- names

QString Fold(const QString& s) { return s.toCaseFolded(); }

// "Items\\ABC\" -> "Items\ABC": empty components are dropped.
QString NormalizePath(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('\\'));
}

QString JoinPath(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QLatin1Char('\\') + b;
}

// When path lies at or below top (both normalised), the key names of path
// below top (empty for top itself); otherwise false.
bool RelativeParts(const QString& path, const QString& top, QStringList* rest = nullptr) {
  // Comparing whole components keeps "Items\ABCD" from counting as below "Items\ABC". Path
  // "Items\ABC\SOUTITEMS" with top "items" leaves ABC and SOUTITEMS in rest; an empty top has
  // every path below it.
  QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  const QStringList topParts = top.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  if (parts.size() < topParts.size()) return false;
  for (qsizetype i = 0; i < topParts.size(); ++i)
    if (Fold(parts[i]) != Fold(topParts[i])) return false;
  if (rest) *rest = parts.mid(topParts.size());
  return true;
}

// ------------------------------------------------------------- escaping

bool NeedsEscape(QChar ch, bool isName) {
  const char16_t u = ch.unicode();
  if (u == u'%' || u < 0x20 || u == 0x7F) return true;
  // In a name, '=' would end it early, a leading '[' would read as a header and a leading ';' as a
  // comment line. The codes escaped here are all below 0x80, the range Unescape accepts back.
  return isName && (u == u'=' || u == u'[' || u == u']' || u == u';');
}

void AppendEscaped(QString& out, QChar ch) {
  static const char kHex[] = "0123456789ABCDEF";
  const char16_t u = ch.unicode();
  out += QLatin1Char('%');
  out += QLatin1Char(kHex[(u >> 4) & 0xF]);
  out += QLatin1Char(kHex[u & 0xF]);
}

// Header texts escape their key names one by one so that '\' keeps its
// meaning as separator.
QString Escape(const QString& s, bool isName) {
  QString out;
  out.reserve(s.size() + 8);
  // Only blanks at the two ends are escaped: " a b " becomes "%20a b%20". In a text of blanks
  // alone, first runs to the end and every blank is escaped.
  qsizetype first = 0;
  qsizetype last = s.size();
  while (first < last && s.at(first) == QLatin1Char(' ')) ++first;
  while (last > first && s.at(last - 1) == QLatin1Char(' ')) --last;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar ch = s.at(i);
    if (i < first || i >= last || NeedsEscape(ch, isName))
      AppendEscaped(out, ch);
    else
      out += ch;
  }
  return out;
}

int HexDigit(QChar ch) {
  const char16_t u = ch.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// A '%' not followed by two hexadecimal digits of a code below 0x80 stands
// for itself, so hand-written files read as they look.
QString Unescape(QStringView s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar ch = s.at(i);
    if (ch == QLatin1Char('%') && i + 2 < s.size()) {
      const int hi = HexDigit(s.at(i + 1));
      const int lo = HexDigit(s.at(i + 2));
      // The limit on hi keeps codes up to 0x7F: "%25" gives '%', while "%E3" stays three
      // characters.
      if (hi >= 0 && lo >= 0 && hi < 8) {
        out += QChar(char16_t(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out += ch;
  }
  return out;
}

QString EscapePath(const QString& path) {
  QStringList parts = path.split(QLatin1Char('\\'));
  for (QString& p : parts) p = Escape(p, true);
  return parts.join(QLatin1Char('\\'));
}

QString UnescapePath(QStringView text) {
  QStringList parts;
  for (QStringView p : text.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) parts << Unescape(p);
  return parts.join(QLatin1Char('\\'));
}

// ---------------------------------------------------------------- model

struct Value {
  QString name;
  QString text;
};

struct Section {
  QString path;  // normalised, spelling as first written
  std::vector<Value> values;
  // Positions stay valid while the vector grows, but an erase shifts them, so it must be followed
  // by Reindex.
  QHash<QString, qsizetype> index;  // folded name -> position

  void Reindex() {
    index.clear();
    for (qsizetype i = 0; i < qsizetype(values.size()); ++i) index.insert(Fold(values[i].name), i);
  }
  const Value* Find(const QString& name) const {
    const auto it = index.constFind(Fold(name));
    return it == index.cend() ? nullptr : &values[it.value()];
  }
  void Set(const QString& name, const QString& text) {
    const QString key = Fold(name);
    const auto it = index.constFind(key);
    if (it != index.cend()) {
      // The stored name is left alone, so its first spelling and place stay: setting "abc" over
      // "ABC" changes only the text.
      values[it.value()].text = text;
    } else {
      index.insert(key, qsizetype(values.size()));
      values.push_back({name, text});
    }
  }
  bool Remove(const QString& name) {
    const auto it = index.constFind(Fold(name));
    if (it == index.cend()) return false;
    values.erase(values.begin() + it.value());
    Reindex();
    return true;
  }
};

struct Model {
  std::vector<Section> sections;
  QHash<QString, qsizetype> index;  // folded path -> position

  void Reindex() {
    index.clear();
    for (qsizetype i = 0; i < qsizetype(sections.size()); ++i) index.insert(Fold(sections[i].path), i);
  }
  Section* Find(const QString& path) {
    const auto it = index.constFind(Fold(path));
    return it == index.cend() ? nullptr : &sections[it.value()];
  }
  // The reference points into the vector, so it lasts only until another section is added or
  // erased.
  Section& Get(const QString& path) {
    if (Section* s = Find(path)) return *s;
    index.insert(Fold(path), qsizetype(sections.size()));
    sections.push_back({path, {}, {}});
    return sections.back();
  }
  bool HasAtOrBelow(const QString& path) const {
    // A parent may have no section of its own: with only "Items\ABC" stored, "Items" is not in the
    // index, but the scan below finds it.
    if (index.contains(Fold(path))) return true;
    return std::any_of(sections.begin(), sections.end(),
                       [&](const Section& s) { return RelativeParts(s.path, path); });
  }
  bool EraseAtOrBelow(const QString& path) {
    const auto before = sections.size();
    // An empty path would match every section; EraseKey turns that case away before calling.
    std::erase_if(sections, [&](const Section& s) { return RelativeParts(s.path, path); });
    if (sections.size() == before) return false;
    Reindex();
    return true;
  }
};

QString Serialize(const Model& model) {
  QString out;
  // Values of the product key itself come before the first header.
  for (const Section& s : model.sections) {
    // These lines carry no header, so placed after one they would be read back as values of that
    // section.
    if (!s.path.isEmpty()) continue;
    for (const Value& v : s.values) out += Escape(v.name, true) + u'=' + Escape(v.text, false) + u'\n';
    if (!s.values.empty()) out += u'\n';
  }
  for (const Section& s : model.sections) {
    if (s.path.isEmpty()) continue;
    // The header is written even without values, since it alone keeps an empty key in existence.
    out += u'[' + EscapePath(s.path) + QStringLiteral("]\n");
    for (const Value& v : s.values) out += Escape(v.name, true) + u'=' + Escape(v.text, false) + u'\n';
    out += u'\n';
  }
  return out;
}

Model Parse(const QString& text) {
  Model model;
  Section* current = nullptr;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    // Blank and comment lines do not enter the model, so the next write leaves them out.
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      QStringView inner = line.mid(1);
      if (inner.endsWith(u']')) inner.chop(1);
      // A header seen twice continues the same section. The pointer is set anew because adding a
      // section may move the others in memory.
      current = &model.Get(UnescapePath(inner));
      continue;
    }
    // A line outside any header belongs to the product key itself.
    if (!current) current = &model.Get(QString());
    const qsizetype eq = line.indexOf(u'=');
    // Only the first '=' splits: "a=b=c" is name "a" with text "b=c". A line without '=' is a name
    // with empty text.
    const QString name = Unescape(eq < 0 ? line : line.left(eq));
    const QString value = eq < 0 ? QString() : Unescape(line.mid(eq + 1));
    current->Set(name, value);
  }
  return model;
}

// ---------------------------------------------------------------- file

struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  qint64 mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp Stamp(const QString& path) {
  FileStamp st;
  struct stat sb {};
  if (::stat(QFile::encodeName(path).constData(), &sb) != 0) return st;
  st.exists = true;
  st.dev = sb.st_dev;
  st.ino = sb.st_ino;
  st.size = sb.st_size;
  st.mtimeNs = qint64(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec;
  return st;
}

[[noreturn]] void ThrowWriteError(const QString& path) {
  throw SettingsError(QStringLiteral("設定ファイル[%1]に書き込めません。").arg(QDir::toNativeSeparators(path)));
}

[[noreturn]] void ThrowReadError(const QString& path) {
  throw SettingsError(QStringLiteral("設定ファイル[%1]を読み込めません。").arg(QDir::toNativeSeparators(path)));
}

// Writes the whole file beside the old one and renames it into place, so
// that a failure at any point leaves the old file untouched.
void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) ThrowWriteError(path);
  // The temporary file must lie in the same folder, as rename cannot cross file systems. mkstemp
  // overwrites the X's in this buffer with the name it picks.
  QByteArray tmpName = QFile::encodeName(path) + ".XXXXXX";
  const int fd = ::mkstemp(tmpName.data());
  if (fd < 0) ThrowWriteError(path);
  bool ok = true;
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a result
    // of 0 counts as failure and cannot make it spin.
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= n;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmpName.constData());
    ThrowWriteError(path);
  }
  // Make the rename itself durable; a failure here no longer risks the data.
  const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

// ---------------------------------------------------------------- store

class Store {
 public:
  static Store& Instance() {
    static Store store;
    return store;
  }

  // Locked by the functions outside the class, not by the methods below. It is not recursive, so
  // code holding it must not call a function that locks it again.
  std::mutex mutex;

  QString Path() const { return path_.isEmpty() ? DefaultSettingsFilePath() : path_; }

  void SetPath(const QString& path) {
    path_ = path;
    Forget();
    // With the depth back at 0, a batch object still open finds nothing pending at its Commit, and
    // its destructor changes nothing.
    batchDepth_ = 0;
    batchBroken_ = false;
  }

  // The model as the file holds it now, with the pending writes of an open
  // batch.
  Model& Current() {
    // Within a batch the file is not looked at again, since a reload would throw away the pending
    // writes.
    if (batchDepth_ == 0) Refresh();
    return model_;
  }

  // Writes the model, or leaves it for the batch to write.
  void Changed() {
    if (batchDepth_ > 0) {
      dirty_ = true;
      return;
    }
    Flush();
  }

  void BeginBatch() {
    if (batchDepth_ == 0) {
      // Refresh may throw. It runs before the depth goes up, so a batch whose constructor failed
      // leaves no count behind.
      Refresh();
      dirty_ = false;
      batchBroken_ = false;
    }
    ++batchDepth_;
  }

  void CommitBatch() {
    if (batchDepth_ > 1) {
      --batchDepth_;
      return;
    }
    batchDepth_ = 0;
    // The writes of an abandoned inner batch are mixed into the model and cannot be picked out, so
    // the outer ones are dropped with them.
    if (batchBroken_) {
      batchBroken_ = false;
      Forget();
      throw SettingsError(QStringLiteral("設定の保存が中断されたため、設定ファイル[%1]は変更されていません。")
                              .arg(QDir::toNativeSeparators(Path())));
    }
    if (dirty_) Flush();
  }

  void AbandonBatch() {
    if (batchDepth_ == 0) return;
    --batchDepth_;
    // Abandoning at depth 2 leaves depth 1 with the mark set, so the outer Commit will throw. At
    // depth 0 nobody is left to tell, and the mark is cleared.
    batchBroken_ = true;
    if (batchDepth_ == 0) {
      batchBroken_ = false;
      Forget();
    }
  }

 private:
  void Forget() {
    loaded_ = false;
    dirty_ = false;
    model_ = Model();
  }

  void Refresh() {
    const QString path = Path();
    // Taken before reading: if the file changes in between, the older stamp no longer matches and
    // the next access reads again.
    const FileStamp stamp = Stamp(path);
    if (loaded_ && stamp == stamp_) return;
    // Filled apart from model_, so that a throw below leaves the old model and stamp in place and
    // the next access tries again.
    Model fresh;
    if (stamp.exists) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) ThrowReadError(path);
      QByteArray bytes = file.readAll();
      if (file.error() != QFileDevice::NoError) ThrowReadError(path);
      if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString text = decoder.decode(bytes);
      // A file that is not UTF-8 is refused rather than rewritten with
      // replacement characters.
      if (decoder.hasError()) ThrowReadError(path);
      fresh = Parse(text);
    }
    model_ = std::move(fresh);
    stamp_ = stamp;
    loaded_ = true;
  }

  void Flush() {
    const QString path = Path();
    try {
      WriteFileAtomically(path, Serialize(model_).toUtf8());
    } catch (...) {
      // The model holds a change the file does not; forgetting it makes the next access show what
      // is really stored.
      Forget();
      throw;
    }
    dirty_ = false;
    // Stamped after the write, so that the store's own change is not taken for one from outside
    // and read back.
    stamp_ = Stamp(path);
  }

  QString path_;
  Model model_;
  FileStamp stamp_;
  bool loaded_ = false;
  bool dirty_ = false;
  int batchDepth_ = 0;
  bool batchBroken_ = false;
};

}  // namespace

QString DefaultSettingsFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Ferrowyn/Morvane.ini");
}

QString SettingsFilePath() {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  return s.Path();
}

void SetSettingsFilePath(const QString& path) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  s.SetPath(path);
}

std::vector<SettingsSection> ReadSettingsBranch(const QString& keyPath) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  const QString top = NormalizePath(keyPath);
  std::vector<SettingsSection> branch;
  for (const Section& sec : s.Current().sections) {
    QStringList rest;
    if (!RelativeParts(sec.path, top, &rest)) continue;
    SettingsSection out;
    out.key = rest.join(QLatin1Char('\\'));
    for (const Value& v : sec.values) out.values.emplace_back(v.name, v.text);
    branch.push_back(std::move(out));
  }
  return branch;
}

void WriteSettingsBranch(const QString& keyPath, const std::vector<SettingsSection>& sections) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  const QString top = NormalizePath(keyPath);
  Model& model = s.Current();
  for (const SettingsSection& in : sections) {
    // An entry without values still creates its key. Unlike WriteValue, this function writes the
    // file even when no text differs.
    Section& sec = model.Get(JoinPath(top, NormalizePath(in.key)));
    for (const auto& [name, text] : in.values) sec.Set(name, text);
  }
  s.Changed();
}

SettingsBatch::SettingsBatch() {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  s.BeginBatch();
}

SettingsBatch::~SettingsBatch() {
  if (!open_) return;
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  s.AbandonBatch();
}

void SettingsBatch::Commit() {
  if (!open_) return;
  // Cleared before CommitBatch, which may throw; otherwise the destructor would abandon a batch
  // that is already closed.
  open_ = false;
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  s.CommitBatch();
}

namespace store {

bool ReadValue(const QString& keyPath, const QString& name, QString* value) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  Section* sec = s.Current().Find(NormalizePath(keyPath));
  const Value* v = sec ? sec->Find(name) : nullptr;
  if (!v) return false;
  if (value) *value = v->text;
  return true;
}

void WriteValue(const QString& keyPath, const QString& name, const QString& value) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  // Get may add the key here. A new key has no values, so the early return below cannot skip
  // writing it.
  Section& sec = s.Current().Get(NormalizePath(keyPath));
  // Writing the value a key already holds changes nothing in the file.
  if (const Value* old = sec.Find(name); old && old->text == value) return;
  sec.Set(name, value);
  s.Changed();
}

void DeleteValue(const QString& keyPath, const QString& name) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  Section* sec = s.Current().Find(NormalizePath(keyPath));
  // The section stays when its last value goes, so the key still exists afterwards.
  if (sec && sec->Remove(name)) s.Changed();
}

QStringList ValueNames(const QString& keyPath) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  QStringList names;
  if (Section* sec = s.Current().Find(NormalizePath(keyPath)))
    for (const Value& v : sec->values) names << v.name;
  return names;
}

// Takes no lock itself, because ReadValue does.
bool ValueExists(const QString& keyPath, const QString& name) { return ReadValue(keyPath, name, nullptr); }

bool KeyExists(const QString& keyPath) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  const QString path = NormalizePath(keyPath);
  // The product key counts as existing even when the file is missing or empty.
  if (path.isEmpty()) return true;
  return s.Current().HasAtOrBelow(path);
}

void CreateKey(const QString& keyPath) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  const QString path = NormalizePath(keyPath);
  if (path.isEmpty()) return;
  Model& model = s.Current();
  // A key that exists only through a key below it gets no header of its own.
  if (model.HasAtOrBelow(path)) return;
  model.Get(path);
  s.Changed();
}

void EraseKey(const QString& keyPath) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  const QString path = NormalizePath(keyPath);
  if (path.isEmpty()) return;  // never the whole tree
  if (s.Current().EraseAtOrBelow(path)) s.Changed();
}

QStringList SubKeyNames(const QString& keyPath) {
  Store& s = Store::Instance();
  std::lock_guard lock(s.mutex);
  const QString top = NormalizePath(keyPath);
  QStringList names;
  QHash<QString, bool> seen;
  for (const Section& sec : s.Current().sections) {
    QStringList rest;
    if (!RelativeParts(sec.path, top, &rest) || rest.isEmpty()) continue;
    const QString child = rest.first();
    // Below "Items", both "Items\ABC" and "Items\ABC\SOUTITEMS" yield ABC; it is listed once, in
    // the spelling met first.
    if (seen.contains(Fold(child))) continue;
    seen.insert(Fold(child), true);
    names << child;
  }
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

}  // namespace store
}  // namespace kv
