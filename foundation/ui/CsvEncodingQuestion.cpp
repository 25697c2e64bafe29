/*
 * Settles the encoding of a CSV export before it is written, asking the user just when the check
 * finds characters CP932 cannot hold, and reports the outcome afterwards.
 */
#include "CsvEncodingQuestion.h"

#include "MessageRoutines.h"

namespace kv {

std::optional<CsvEncoding> AskCsvEncoding(const std::vector<QStringList>& rows, int columns) {
  CsvCharacterCheck check;
  check.CheckRows(rows, columns);
  // Nothing was found, so CP932 loses no character and no question is shown.
  if (check.Empty()) return CsvEncoding::Cp932;
  switch (PresentMessage(MessageButtons::YesNoCancel, kIconWarning, check.Question())) {
    case kAnswerYes:
      return CsvEncoding::Utf8;
    case kAnswerNo:
      return CsvEncoding::Cp932;
    // Any answer other than Yes or No counts as a cancel, and the caller gets no encoding.
    default:
      return std::nullopt;
  }
}

void TellCsvWritten(const QString& subject, CsvEncoding encoding, std::size_t replaced) {
  const QString done = (subject.isEmpty() ? QString() : subject + QStringLiteral("の")) +
                       QStringLiteral("CSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。");
  // Tested first, so a replaced count passed along with UTF-8 is ignored; the count matters for
  // CP932 alone.
  if (encoding == CsvEncoding::Utf8) {
    ShowInfoMessage(nullptr, "%s\n文字コードはUTF-8です。", done);
  } else if (replaced > 0) {
    ShowWarningMessage(nullptr, "%s\nCSVファイルの文字コードで表せない%d文字は「?」に置き換えて出力しました。", done,
                       static_cast<long long>(replaced));
  } else {
    ShowInfoMessage(nullptr, "%s", done);
  }
}

void TellCsvNotWritten(const QString& path, CsvFailure failure) {
  if (failure == CsvFailure::Open)
    ShowErrorMessage(nullptr,
                     "CSVファイル[%s]のオープンに失敗しました。\n正しくないパスかアクセス権が存在しない可能性があります。",
                     path);
  else
    ShowErrorMessage(nullptr, "CSVファイル[%s]への書き込みに失敗しました。\nディスクの空き容量やアクセス権を確認してください。",
                     path);
}

}  // namespace kv
