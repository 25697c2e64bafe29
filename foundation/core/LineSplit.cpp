#include "LineSplit.h"

namespace {

// One state machine for bytes and for UTF-16 code units. Field is the string
// type a field is collected in; Unit reads one code unit of the line.
// `brokenField`, when given, receives the index of the first field whose
// quotes do not close as a quoted field does (a quote inside the quoted
// state followed by anything but the separator or a quote, or the line's
// end inside it), or -1.
template <typename Field, typename Line, typename Add>
int SplitFields(const Line& line, typename Line::value_type sep, Add add, int* brokenField = nullptr) {
  using Unit = typename Line::value_type;
  const Unit quote = Unit('"');
  const auto n = line.size();
  if (brokenField) *brokenField = -1;
  if (n == 0) return 0;
  int count = 0;
  Field field;
  bool quoted = false;
  bool closedByTheEnd = false;  // the line's last unit was a quote closing the field
  const auto broken = [&] {
    if (brokenField && *brokenField < 0) *brokenField = count;
  };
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
      if (i + 1 < n)
        broken();
      else
        closedByTheEnd = true;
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
  if (quoted && !closedByTheEnd) broken();
  add(std::move(field));
  return count + 1;
}

int SplitBytes(std::string_view line, char sep, std::vector<std::string>& fields, int* brokenField = nullptr) {
  fields.clear();
  return SplitFields<std::string>(
      line, sep, [&fields](std::string&& f) { fields.push_back(std::move(f)); }, brokenField);
}

int SplitText(QStringView line, char16_t sep, QStringList& fields) {
  fields.clear();
  return SplitFields<QString>(line, QChar(sep),
                              [&fields](QString&& f) { fields.append(std::move(f)); });
}

}  // namespace

int SplitLineA(std::string_view line, char sep, std::vector<std::string>& fields, int& brokenQuoteField) {
  return SplitBytes(line, sep, fields, &brokenQuoteField);
}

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
