#include "LineSplit.h"

namespace {

// One state machine for bytes and for UTF-16 code units. Field is the string
// type a field is collected in; Unit reads one code unit of the line.
template <typename Field, typename Line, typename Add>
int SplitFields(const Line& line, typename Line::value_type sep, Add add) {
  using Unit = typename Line::value_type;
  const Unit quote = Unit('"');
  const auto n = line.size();
  if (n == 0) return 0;
  int count = 0;
  Field field;
  bool quoted = false;
  for (decltype(line.size()) i = 0; i < n; ++i) {
    const Unit c = line[i];
    if (c == quote) {
      if (!quoted) {
        quoted = true;
        continue;
      }
      if (i + 1 < n && line[i + 1] == sep) {
        // Closing quote followed by the separator: the field ends here.
        add(std::move(field));
        field = Field();
        ++count;
        quoted = false;
        ++i;
        continue;
      }
      if (i + 1 < n && line[i + 1] == quote) {
        field.push_back(quote);
        ++i;
        continue;
      }
      // Any other quote is dropped and the quoted state stays open.
      continue;
    }
    if (c == sep && !quoted) {
      add(std::move(field));
      field = Field();
      ++count;
      continue;
    }
    field.push_back(c);
  }
  add(std::move(field));
  return count + 1;
}

int SplitBytes(std::string_view line, char sep, std::vector<std::string>& fields) {
  fields.clear();
  return SplitFields<std::string>(line, sep,
                                  [&fields](std::string&& f) { fields.push_back(std::move(f)); });
}

int SplitText(QStringView line, char16_t sep, QStringList& fields) {
  fields.clear();
  return SplitFields<QString>(line, QChar(sep),
                              [&fields](QString&& f) { fields.append(std::move(f)); });
}

}  // namespace

int SplitCsvLineA(std::string_view line, std::vector<std::string>& fields) {
  return SplitBytes(line, ',', fields);
}

int SplitTsvLineA(std::string_view line, std::vector<std::string>& fields) {
  return SplitBytes(line, '\t', fields);
}

int SplitCsvLine(QStringView line, QStringList& fields) { return SplitText(line, u',', fields); }

int SplitTsvLine(QStringView line, QStringList& fields) { return SplitText(line, u'\t', fields); }

int SplitCsvLineToList(QStringList& list, QStringView line) { return SplitText(line, u',', list); }

int SplitTsvLineToList(QStringList& list, QStringView line) { return SplitText(line, u'\t', list); }
