/*
 * Builds the lines a run log should hold and compares them with the log's bytes, or takes a log
 * apart into lines, descriptions and operations. The builders return UTF-8 with placeholders for
 * date and time; CompareLines encodes each line as Windows-1250 and lets MatchesLine resolve the
 * placeholders. The readers rely on the layout LogEntry shows: a blank line, the operation, the
 * error, a description indented by 11 columns and an underline of 80 dashes.
 */
#include "testing/log_lines.h"

#include <algorithm>

#include "base/unicode.h"
#include "build_settings.h"
#include "support/log_lines.h"
#include "support/runlog.h"
#include "testing/polish_bytes.h"
#include "testing/temp_dir.h"

namespace ledgerix::testing_support {

namespace {

// "@DATE@" stands for dd.mm.yyyy and "@TIME@" for hh:mm:ss; "9" in a shape is any digit.
bool MatchesLine(const std::string& line, const std::string& want) {
  size_t l = 0;
  for (size_t w = 0; w < want.size();) {
    std::string shape;
    if (want.compare(w, 6, "@DATE@") == 0) shape = "99.99.9999";
    if (want.compare(w, 6, "@TIME@") == 0) shape = "99:99:99";
    if (shape.empty()) {
      // Outside a placeholder the characters must be equal; both positions move on within this
      // test.
      if (l >= line.size() || line[l++] != want[w++]) return false;
      continue;
    }
    // Both placeholders are 6 characters long, but they take 10 (date) or 8 (time) characters of
    // the line.
    w += 6;
    for (const char c : shape) {
      if (l >= line.size()) return false;
      const char got = line[l++];
      if (c == '9' ? (got < '0' || got > '9') : got != c) return false;
    }
  }
  // `want` is used up here, so anything left over in the line is a difference.
  return l == line.size();
}

}  // namespace

std::string SummaryFor(const std::string& errorText) {
  // Encoded in code page 852, unlike the log's lines, which are compared as Windows-1250.
  // PolishBytes throws if the text has a letter that is neither ASCII nor Polish.
  return Cp852("103: Błąd w trakcie działania programu\r\n\r\nBłąd nr: " + errorText +
               "\r\n Opis błędu w pliku: JPK\\LOGS\\LEDGERIX.log\r\n");
}

std::string CompareLines(const std::string& bytes, const std::vector<std::string>& expected) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) return "last line not ended by CR LF";
    lines.push_back(bytes.substr(start, end - start));
    // The split is at CR LF pairs only, so a lone CR or LF stays inside its piece: "a\nb\r\n" is
    // one line with a stray LF, not two lines.
    if (lines.back().find_first_of("\r\n") != std::string::npos) {
      return "stray CR or LF in line " + std::to_string(lines.size());
    }
    start = end + 2;
  }
  if (lines.size() != expected.size()) {
    return "line count " + std::to_string(lines.size()) + ", expected " +
           std::to_string(expected.size());
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    // The expected text is encoded rather than the log decoded, so the message below carries
    // Windows-1250 bytes.
    const std::string want = Cp1250(expected[i]);
    if (!MatchesLine(lines[i], want)) {
      return "line " + std::to_string(i + 1) + ": [" + lines[i] + "], expected [" + want + "]";
    }
  }
  return {};
}

std::vector<std::string> LogHeader() {
  const std::string indent(11, ' ');
  return {
      "  Raportowanie przebiegu tworzenia dokumentu LEDGERIX",
      "",
      std::string("Producent:    ") + build::kMakerName,
      indent + build::kMakerAddress,
      indent + "tel.: " + build::kMakerPhone1,
      std::string(17, ' ') + build::kMakerPhone2,
      std::string(17, ' ') + build::kMakerPhone3,
      indent + "fax.: " + build::kMakerFax,
      indent + "email: " + build::kMakerEmail + " ",
      indent + "www: " + build::kMakerWww,
      "",
      std::string(80, '='),
  };
}

std::vector<std::string> LogEntry(const std::string& operation, const std::string& error,
                                  const std::vector<std::string>& description) {
  std::vector<std::string> lines = {"", "@DATE@ Operacja: " + operation, "@TIME@   Błąd: " + error};
  // "Opis:" and its spaces fill 11 columns, the same as the indentation of the lines after it. An
  // empty description gives no "Opis:" line at all.
  for (size_t i = 0; i < description.size(); ++i)
    lines.push_back((i == 0 ? "Opis:      " : std::string(11, ' ')) + description[i]);
  lines.push_back(std::string(80, '-'));
  return lines;
}

std::vector<std::string> StartEntry() {
  // Unlike the entries of LogEntry, this one keeps an empty "Opis:" line and has no underline.
  return {"", "@DATE@ Operacja: Rozpoczęcie raportowania", "@TIME@   Błąd:    0: Ok",
          "Opis:      "};
}

std::vector<std::string> ClosingEntry(const std::string& file, const std::string& ledgerDirectory) {
  return LogEntry("Zakonczenie raportowania", "   0: Ok",
                  {"Zapisano do pliku: " + file, "Katalog: " + ledgerDirectory});
}

std::string CompareSingleRun(const std::string& bytes, const std::vector<std::string>& entries) {
  return CompareLines(bytes, Concat({LogHeader(), StartEntry(), entries}));
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find("\r\n", start);
    // A last line without CR LF runs to the end of the text, and `start` then lands past the end
    // and stops the loop. "a\r\nb" gives "a" and "b"; "a\r\n" gives only "a".
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> ReadLogLines(const std::filesystem::path& log) {
  std::vector<std::string> lines;
  for (const std::u16string& line : OdkodujLinie(ReadFile(log))) lines.push_back(Utf16ToUtf8(line));
  return lines;
}

std::vector<std::u16string> LastEntry(const std::vector<std::u16string>& lines) {
  // Goes back to the line after the last blank one. Without a blank line the entry is the whole
  // list; with a blank last line it is empty.
  std::size_t start = lines.size();
  while (start > 0 && !lines[start - 1].empty()) --start;
  std::vector<std::u16string> entry(lines.begin() + static_cast<std::ptrdiff_t>(start),
                                    lines.end());
  if (!entry.empty() && entry.back() == std::u16string(80, u'-')) entry.pop_back();
  return entry;
}

std::vector<std::string> EntryDescription(const std::vector<std::string>& log,
                                          const std::string& number) {
  std::vector<std::string> description;
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    // `number` must carry the padding of the log: for "Błąd:    0: Ok" it is "   0", as "0" alone
    // does not match. The descriptions of several matching entries run together in one list.
    if (log[i].find("Błąd: " + number + ":") == std::string::npos) continue;
    for (std::size_t j = i + 1; j < log.size() && log[j] != std::string(80, '-'); ++j) {
      // Drops the 11 columns of "Opis:      " or of the indentation; a shorter line becomes empty.
      description.push_back(log[j].substr(std::min<std::size_t>(11, log[j].size())));
    }
  }
  return description;
}

std::vector<std::string> EntryOperations(const std::vector<std::string>& log) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    const std::size_t op = log[i].find(" Operacja: ");
    if (op == std::string::npos || log[i].ends_with("Rozpoczęcie raportowania")) continue;
    const std::size_t error = log[i + 1].find("Błąd: ");
    // "Błąd: " is 8 bytes in UTF-8, as ł and ą take two each. The next 4 bytes are the padded
    // number, so "   0: Ok" gives "   0", and "0" once the spaces are erased.
    std::string number = log[i + 1].substr(error + 8, 4);
    number.erase(0, number.find_first_not_of(' '));
    // " Operacja: " is 11 bytes long, and the rest of the line is the operation.
    entries.push_back(number + ": " + log[i].substr(op + 11));
  }
  return entries;
}

}  // namespace ledgerix::testing_support
