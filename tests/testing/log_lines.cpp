#include "testing/log_lines.h"

#include "build_settings.h"

namespace ledgerix::testing_support {

namespace {

using LetterBytes = std::pair<const char*, char>[18];

std::string Recode(const std::string& utf8, const LetterBytes& letters) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool found = false;
    for (const auto& [letter, byte] : letters) {
      if (utf8.compare(i, 2, letter) == 0) {
        out.push_back(byte);
        i += 2;
        found = true;
        break;
      }
    }
    if (!found) out.push_back(utf8[i++]);
  }
  return out;
}

// "@DATE@" stands for dd.mm.yyyy and "@TIME@" for hh:mm:ss; "9" in a shape is any digit.
bool MatchesLine(const std::string& line, const std::string& want) {
  size_t l = 0;
  for (size_t w = 0; w < want.size();) {
    std::string shape;
    if (want.compare(w, 6, "@DATE@") == 0) shape = "99.99.9999";
    if (want.compare(w, 6, "@TIME@") == 0) shape = "99:99:99";
    if (shape.empty()) {
      if (l >= line.size() || line[l++] != want[w++]) return false;
      continue;
    }
    w += 6;
    for (const char c : shape) {
      if (l >= line.size()) return false;
      const char got = line[l++];
      if (c == '9' ? (got < '0' || got > '9') : got != c) return false;
    }
  }
  return l == line.size();
}

}  // namespace

std::string Cp1250(const std::string& utf8) {
  static const LetterBytes kLetters = {
      {"ą", '\xB9'}, {"ć", '\xE6'}, {"ę", '\xEA'}, {"ł", '\xB3'}, {"ń", '\xF1'}, {"ó", '\xF3'},
      {"ś", '\x9C'}, {"ż", '\xBF'}, {"ź", '\x9F'}, {"Ą", '\xA5'}, {"Ć", '\xC6'}, {"Ę", '\xCA'},
      {"Ł", '\xA3'}, {"Ń", '\xD1'}, {"Ó", '\xD3'}, {"Ś", '\x8C'}, {"Ż", '\xAF'}, {"Ź", '\x8F'}};
  return Recode(utf8, kLetters);
}

std::string Cp852(const std::string& utf8) {
  static const LetterBytes kLetters = {
      {"ą", '\xA5'}, {"ć", '\x86'}, {"ę", '\xA9'}, {"ł", '\x88'}, {"ń", '\xE4'}, {"ó", '\xA2'},
      {"ś", '\x98'}, {"ż", '\xBE'}, {"ź", '\xAB'}, {"Ą", '\xA4'}, {"Ć", '\x8F'}, {"Ę", '\xA8'},
      {"Ł", '\x9D'}, {"Ń", '\xE3'}, {"Ó", '\xE0'}, {"Ś", '\x97'}, {"Ż", '\xBD'}, {"Ź", '\x8D'}};
  return Recode(utf8, kLetters);
}

std::string SummaryFor(const std::string& errorText) {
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

}  // namespace ledgerix::testing_support

namespace ledgerix::testing_support {

std::vector<std::string> LogEntry(const std::string& operation, const std::string& error,
                                  const std::vector<std::string>& description) {
  std::vector<std::string> lines = {"", "@DATE@ Operacja: " + operation, "@TIME@   Błąd: " + error};
  for (size_t i = 0; i < description.size(); ++i)
    lines.push_back((i == 0 ? "Opis:      " : std::string(11, ' ')) + description[i]);
  lines.push_back(std::string(80, '-'));
  return lines;
}

std::string CompareSingleRun(const std::string& bytes, const std::vector<std::string>& entries) {
  std::vector<std::string> expected = LogHeader();
  for (const char* line :
       {"", "@DATE@ Operacja: Rozpoczęcie raportowania", "@TIME@   Błąd:    0: Ok", "Opis:      "})
    expected.push_back(line);
  expected.insert(expected.end(), entries.begin(), entries.end());
  return CompareLines(bytes, expected);
}

}  // namespace ledgerix::testing_support
