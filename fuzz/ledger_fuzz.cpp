// Runs the whole conversion, as the entry does, on a ledger of five tables made of arbitrary
// bytes (the layout of ledger_layout.h). Every run must end in one of two ways: the log closes
// with "Zakonczenie raportowania", error 0, and the document it names is a complete, well-formed
// JPK document that the report file names; or the log holds an error entry, the error summary
// exists and no document is left behind. A crash, a leak, undefined behaviour or any other
// outcome is a fault; a hang is caught by libFuzzer's -timeout.
//
// The run log goes to logs/ beside this executable (removed before every run, so it never
// grows), everything else to a scratch directory made once a process and emptied between runs:
// ledger/ (the tables and the report file), out/ (the documents) and logs/ (the error summary of
// the current directory: the scratch directory is the current one during a run only, so give
// libFuzzer absolute paths for its corpus and artifacts). One process at a time per build
// directory, because of the run log.
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "base/unicode.h"
#include "ledger_layout.h"
#include "support/log_lines.h"

namespace fs = std::filesystem;

namespace {

fs::path g_scratch;
fs::path g_log;
int g_home = -1;  // the directory libFuzzer was started in
std::uint64_t g_runs = 0;

// With the target's standard error closed (-close_fd_mask=2) the message is lost; the stack of
// the report still names the check by its line.
[[noreturn]] void Fault(const char* what) {
  if (::fchdir(g_home) != 0) std::fprintf(stderr, "ledger_fuzz: cannot return to the start\n");
  std::fprintf(stderr, "ledger_fuzz: %s\n", what);
  __builtin_trap();
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(g_scratch, ignored);
}

// The log's last entry: its operation, error number and description lines.
struct Entry {
  std::u16string operation;
  int error = -1;
  std::vector<std::u16string> description;
};

bool IsOperationLine(const std::u16string& line) {
  // "dd.mm.yyyy Operacja: ..."; description lines start with blanks, so stored bytes that a
  // description quotes never look like one.
  return line.size() >= 21 && line[0] >= u'0' && line[0] <= u'9' &&
         line.compare(10, 11, u" Operacja: ") == 0;
}

// The number of an error line "hh:mm:ss   Błąd: nnnn: text"; -1 when it is none.
int ErrorNumber(const std::u16string& line) {
  if (line.size() < 23 || line.compare(8, 9, u"   Błąd: ") != 0) return -1;
  int number = 0;
  bool digits = false;
  for (std::size_t i = 17; i < 21; ++i) {
    if (line[i] == u' ' && !digits) continue;
    if (line[i] < u'0' || line[i] > u'9') return -1;
    number = number * 10 + (line[i] - u'0');
    digits = true;
  }
  return digits ? number : -1;
}

std::vector<Entry> Entries(const std::vector<std::u16string>& lines) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsOperationLine(lines[i])) continue;
    Entry e;
    e.operation = lines[i].substr(21);
    if (i + 1 < lines.size()) e.error = ErrorNumber(lines[i + 1]);
    for (std::size_t j = i + 2; j < lines.size(); ++j) {
      const std::u16string& line = lines[j];
      if (line.rfind(u"Opis:", 0) != 0 && line.rfind(u" ", 0) != 0) break;
      e.description.push_back(line.size() > 11 ? line.substr(11) : std::u16string());
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

bool HoldsDocument(const fs::path& dir) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".xml") return true;
  }
  return false;
}

// A well-formed document whose root is JPK and ends with the control section.
bool CompleteDocument(const std::string& bytes) {
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  bool complete = false;
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (root != nullptr && xmlStrcmp(root->name, BAD_CAST "JPK") == 0) {
    const xmlNode* last = xmlLastElementChild(const_cast<xmlNode*>(root));
    complete = last != nullptr && xmlStrcmp(last->name, BAD_CAST "PKPIRCtrl") == 0;
  }
  xmlFreeDoc(doc);
  return complete;
}

}  // namespace

// Durability is not what this target looks at, and a run's syncs of the log, the document and
// their directories would bound it by the disk: in this process they do nothing. Defined here,
// the converter's calls bind to it rather than to the C library's.
extern "C" int fsync(int) {
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The system's directory for temporary files (TMPDIR when set).
  std::string pattern = (fs::temp_directory_path() / "ledger_fuzz.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) Fault("cannot make the scratch directory");
  g_scratch = pattern;
  std::atexit(RemoveScratch);
  g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_home < 0) Fault("cannot open the current directory");
  g_log = fs::read_symlink("/proc/self/exe").parent_path() / "logs" / "LEDGERIX.log";
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ledgerix::fuzz::PackedLedger ledger = ledgerix::fuzz::Unpack(data, size);
  const fs::path dir = g_scratch / "ledger";
  const fs::path out = g_scratch / "out";
  const fs::path summary = g_scratch / "logs" / "LEDGERIX.ERR";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::remove_all(out, ec);
  fs::remove(summary, ec);
  fs::remove(g_log, ec);
  fs::create_directory(dir);
  // The summary is written into logs/ of the current directory only when it exists.
  fs::create_directory(g_scratch / "logs");
  for (std::size_t i = 0; i < ledger.tables.size(); ++i) {
    if (ledger.tables[i].empty()) continue;
    std::ofstream(dir / ledgerix::fuzz::kTables[i], std::ios::binary) << ledger.tables[i];
  }

  // The schema check (the schemas compiled afresh, a second thread) takes about twice the rest
  // of a small ledger's run: it is on for every 16th input and off (LEDGERIX_SCHEMA_CHECK=0)
  // for the others.
  ::setenv("LEDGERIX_SCHEMA_CHECK", g_runs++ % 16 == 0 ? "1" : "0", 1);
  const std::u16string standard(1, static_cast<char16_t>(u'0' + ledger.standard));
  if (::chdir(g_scratch.c_str()) != 0) Fault("cannot enter the scratch directory");
  const int code = ledgerix::Uruchom(
      {ledgerix::Utf8ToUtf16(dir.string()), standard, u"F", ledgerix::Utf8ToUtf16(out.string())});
  if (::fchdir(g_home) != 0) Fault("cannot return to the start directory");
  if (code != 0) Fault("the run ended with a non-zero exit code");

  const std::optional<std::string> log = ReadFile(g_log);
  if (!log) Fault("the run saved no log");
  const std::vector<Entry> entries = Entries(ledgerix::OdkodujLinie(*log));
  if (entries.empty()) Fault("the log holds no entry");
  const Entry& last = entries.back();
  if (last.operation == u"Zakonczenie raportowania" && last.error == 0) {
    const std::u16string saved = u"Zapisano do pliku: ";
    if (last.description.empty() || last.description[0].rfind(saved, 0) != 0)
      Fault("the closing entry names no document");
    const fs::path xml =
        out / "F" / ledgerix::Utf16ToUtf8(last.description[0].substr(saved.size()));
    const std::optional<std::string> document = ReadFile(xml);
    if (!document) Fault("the document the closing entry names does not exist");
    if (!CompleteDocument(*document)) Fault("the document is not complete and well-formed");
    const std::optional<std::string> report = ReadFile(dir / "LEDGERIX.rap");
    if (!report || report->find(xml.string()) == std::string::npos)
      Fault("the report file does not name the document");
    return 0;
  }
  bool error = false;
  for (const Entry& e : entries) error = error || e.error > 0;
  if (!error) Fault("the log holds neither the closing entry nor an error");
  if (!fs::exists(summary)) Fault("a failed run left no error summary");
  if (HoldsDocument(out)) Fault("a failed run left a document behind");
  return 0;
}
