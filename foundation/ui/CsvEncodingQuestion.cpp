#include "CsvEncodingQuestion.h"

#include "MessageRoutines.h"

namespace kv {

std::optional<CsvEncoding> AskCsvEncoding(const std::vector<QStringList>& rows, int columns) {
  CsvCharacterCheck check;
  check.CheckRows(rows, columns);
  if (check.Empty()) return CsvEncoding::Cp932;
  switch (PresentMessage(MessageButtons::YesNoCancel, kIconWarning, check.Question())) {
    case kAnswerYes:
      return CsvEncoding::Utf8;
    case kAnswerNo:
      return CsvEncoding::Cp932;
    default:
      return std::nullopt;
  }
}

}  // namespace kv
