#include "inspect/file_inspection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "base/unicode.h"
#include "inspect/complaint_lines.h"
#include "platform/input_file.h"
#include "xml/schema_check.h"

namespace ledgerix {

namespace {

// The file is read in pieces of this size, so memory stays the same whatever its size.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// A JPK document names its root in its first few hundred bytes; a file that has not within
// this many is no such document (and its beginning is what the schema check is handed once the
// variant is known, so it is kept until then).
constexpr std::size_t kMostBeforeRoot = std::size_t{1} << 20;

// Where the bytes come from: `Read` fills `buffer` from `offset` and returns how many it gave,
// 0 at the end; false on a read error.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool Read(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) = 0;
};

class FileSource : public Source {
 public:
  explicit FileSource(platform::InputFile& file) : file_(file) {}
  bool Read(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
    got = file_.ReadAt(offset, buffer, size);
    // Fewer bytes than asked before the end the file had at opening is a read error.
    const std::uint64_t left = offset < file_.Size() ? file_.Size() - offset : 0;
    return got == size || got >= left;
  }

 private:
  platform::InputFile& file_;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  bool Read(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    if (offset < bytes_.size()) {
      got = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
      std::memcpy(buffer, bytes_.data() + offset, got);
    }
    return true;
  }

 private:
  std::string_view bytes_;
};

// The root of a document: its name, and the variant its namespace names. The scan that finds it
// stops there; the validators parse the rest.
class RootProbe : public ScanEvents {
 public:
  void StartElement(std::string_view localName, std::string_view nameSpace, std::int64_t) override {
    if (seen_) return;
    seen_ = true;
    std::string name(1, '{');
    name.append(nameSpace).append(1, '}').append(localName);
    facts_.rootName = Utf8ToUtf16(name);
    facts_.variant = localName == "JPK" ? VariantOfNamespace(nameSpace) : 0;
  }
  void Attribute(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
  void EndElement() override {}

  bool seen() const { return seen_; }
  const FileFacts& facts() const { return facts_; }

 private:
  bool seen_ = false;
  FileFacts facts_;
};

// Follows nothing: a scan only for whether the document is well-formed.
class NoEvents : public ScanEvents {
 public:
  void StartElement(std::string_view, std::string_view, std::int64_t) override {}
  void Attribute(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
  void EndElement() override {}
};

FileFinding FromComplaint(SchemaViolation&& v, std::int64_t line) {
  FileFinding f;
  f.line = line;
  f.section = std::move(v.section);
  f.row = v.row;
  f.k1 = std::move(v.k1);
  f.element = std::move(v.element);
  if (v.value) f.value = std::move(*v.value);
  f.problem = u"niezgodność ze schematem: ";
  f.problem.append(v.message);
  return f;
}

// Hands each event to both.
class BothEvents : public ScanEvents {
 public:
  BothEvents(ScanEvents& a, ScanEvents& b) : a_(a), b_(b) {}
  void StartElement(std::string_view name, std::string_view ns, std::int64_t line) override {
    a_.StartElement(name, ns, line);
    b_.StartElement(name, ns, line);
  }
  void Attribute(std::string_view name, std::string_view value) override {
    a_.Attribute(name, value);
    b_.Attribute(name, value);
  }
  void Text(std::string_view text) override {
    a_.Text(text);
    b_.Text(text);
  }
  void EndElement() override {
    a_.EndElement();
    b_.EndElement();
  }

 private:
  ScanEvents& a_;
  ScanEvents& b_;
};

// Reads the document again from its start into `events` until `done` says so or it ends;
// false when it is not well-formed.
template <class Done>
bool ScanAgain(Source& source, std::vector<char>& buffer, DocumentScan& scan, Done done) {
  std::uint64_t offset = 0;
  std::size_t got = 0;
  while (!done() && source.Read(offset, buffer.data(), buffer.size(), got) && got > 0) {
    offset += got;
    if (!scan.Write(std::string_view(buffer.data(), got))) return false;
  }
  return done() || scan.Finish();
}

// The lines of the findings kept: one more scan, as far as the last of them. The validators
// name where a finding lies by its section, row and element, not by line, since each sees only
// its share of the rows; the two kinds of findings are each in document order.
void FindLines(std::vector<SchemaViolation>& complaints, std::vector<FileFinding>& findings,
               Source& source, std::vector<char>& buffer) {
  std::vector<SchemaViolation> places(findings.size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    places[i].section = findings[i].section;
    places[i].row = findings[i].row;
    places[i].element = findings[i].element;
  }
  ComplaintLines complaintLines(complaints);
  ComplaintLines findingLines(places);
  BothEvents both(complaintLines, findingLines);
  DocumentScan scan(both);
  ScanAgain(source, buffer, scan, [&] { return complaintLines.done() && findingLines.done(); });
  for (std::size_t i = 0; i < findings.size(); ++i) findings[i].line = findingLines.lines()[i];
  std::vector<FileFinding> all;
  all.reserve(complaints.size() + findings.size());
  for (std::size_t i = 0; i < complaints.size(); ++i)
    all.push_back(FromComplaint(std::move(complaints[i]), complaintLines.lines()[i]));
  for (FileFinding& f : findings) all.push_back(std::move(f));
  findings = std::move(all);
}

FileInspection Inspect(Source& source, std::size_t keep) {
  FileInspection out;
  RootProbe probe;
  DocumentScan scan(probe);
  // The check follows the validators on their threads: it outlives the schema check.
  FileCheck check(keep);
  std::unique_ptr<SchemaCheck> schema;
  std::string beginning;  // the bytes before the root was known
  std::vector<char> buffer(kPiece);

  const auto notJpk = [&] {
    out.outcome = FileInspection::Outcome::kNotJpk;
    out.facts = probe.facts();
    return out;
  };
  const auto notWellFormed = [&](const ScanFault& fault) {
    out.outcome = FileInspection::Outcome::kNotWellFormed;
    out.fault = fault;
    return out;
  };

  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (!source.Read(offset, buffer.data(), buffer.size(), got)) {
      out.outcome = FileInspection::Outcome::kUnreadable;
      out.message = u"błąd odczytu pliku po " + Utf8ToUtf16(std::to_string(offset)) + u" bajtach";
      return out;
    }
    if (got == 0) break;
    offset += got;
    const std::string_view bytes(buffer.data(), got);
    if (schema) {
      schema->Write(bytes);
      continue;
    }
    const bool wellFormed = scan.Write(bytes);
    if (probe.seen() && probe.facts().variant == 0) return notJpk();
    if (!wellFormed) return notWellFormed(scan.fault());
    if (probe.seen() && scan.declarations()) {
      // The validators would apply the declarations (or stop at an entity they do not know)
      // where the scans do not: the file is not checked rather than checked in part.
      out.outcome = FileInspection::Outcome::kUnreadable;
      out.message =
          u"deklaracja typu dokumentu (DOCTYPE) zawiera deklaracje lub wskazuje zewnętrzną DTD, "
          u"a sprawdzenie ich nie stosuje";
      return out;
    }
    if (probe.seen()) {
      schema = std::make_unique<SchemaCheck>(SchemaFormOfVariant(probe.facts().variant), keep,
                                             SchemaCheck::kShareRows,
                                             std::array{&check.follower(0), &check.follower(1)});
      schema->Write(beginning);
      beginning = std::string();
      schema->Write(bytes);
    } else if (beginning.size() + bytes.size() > kMostBeforeRoot) {
      return notJpk();
    } else {
      beginning.append(bytes);
    }
  }
  if (!schema) {
    const bool wellFormed = scan.Finish();
    if (probe.seen() && probe.facts().variant == 0) return notJpk();
    if (!wellFormed) return notWellFormed(scan.fault());
    return notJpk();  // well-formed without a root cannot be; kept for safety
  }

  SchemaVerdict verdict = schema->Finish();
  schema.reset();
  if (!verdict.checked) {
    out.outcome = FileInspection::Outcome::kUnreadable;
    out.message = u"sprawdzenie zgodności ze schematem nie powiodło się: " + verdict.failure;
    return out;
  }
  if (!verdict.wellFormed) {
    // Where the fault lies in the document, not in what a validator was given.
    NoEvents none;
    DocumentScan again(none);
    if (!ScanAgain(source, buffer, again, [] { return false; })) {
      return notWellFormed(again.fault());
    }
    // Well-formed, yet a validator stopped short: what was followed is part of the file, and
    // is never shown as the whole.
    out.outcome = FileInspection::Outcome::kUnreadable;
    out.message = u"sprawdzenie zgodności ze schematem zatrzymało się przed końcem pliku";
    return out;
  }
  check.Finish();
  out.facts = check.facts();
  out.schemaFindings = verdict.count;
  out.otherFindings = check.findingCount();
  if (verdict.details.size() > keep) verdict.details.resize(keep);
  std::vector<FileFinding> findings = check.findings();
  findings.resize(std::min(findings.size(), keep - verdict.details.size()));
  if (!verdict.details.empty() || !findings.empty()) {
    FindLines(verdict.details, findings, source, buffer);
  }
  out.findings = std::move(findings);
  return out;
}

}  // namespace

FileInspection InspectFile(const std::u16string& path, std::size_t keep) {
  platform::InputFile file;
  if (!file.Open(path)) {
    FileInspection out;
    out.outcome = FileInspection::Outcome::kUnreadable;
    out.message =
        u"nie można otworzyć pliku (nie istnieje, nie jest zwykłym plikiem lub brak "
        u"dostępu)";
    return out;
  }
  FileSource source(file);
  return Inspect(source, keep);
}

FileInspection InspectDocument(std::string_view document, std::size_t keep) {
  MemorySource source(document);
  return Inspect(source, keep);
}

CheckExit ExitOf(const FileInspection& inspection) {
  if (inspection.outcome != FileInspection::Outcome::kChecked) return CheckExit::kNotChecked;
  return inspection.schemaFindings + inspection.otherFindings > 0 ? CheckExit::kFindings
                                                                  : CheckExit::kClean;
}

}  // namespace ledgerix
