#include "app/file_inspection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "base/unicode.h"
#include "jpk/complaint_lines.h"
#include "platform/input_file.h"
#include "xml/schema_check.h"

namespace ledgerix {

namespace {

// The file is read in pieces of this size, so memory stays the same whatever its size.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// A JPK_PKPIR document names its root in its first few hundred bytes; a file that has not within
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

SchemaCheck::Form FormOf(int variant) {
  if (variant == 1) return SchemaCheck::Form::Variant1;
  return variant == 3 ? SchemaCheck::Form::Variant3 : SchemaCheck::Form::Variant2;
}

FileFinding FromComplaint(SchemaViolation&& v, std::int64_t line) {
  FileFinding f;
  f.line = line;
  f.row = v.row;
  f.k1 = std::move(v.k1);
  f.element = std::move(v.element);
  if (v.value) f.value = std::move(*v.value);
  f.problem = u"niezgodność ze schematem: ";
  f.problem.append(v.message);
  return f;
}

// The lines of the complaints: a second scan, as far as the last of them.
std::vector<std::int64_t> LinesOf(const std::vector<SchemaViolation>& complaints, Source& source,
                                  std::vector<char>& buffer) {
  ComplaintLines lines(complaints);
  DocumentScan scan(lines);
  std::uint64_t offset = 0;
  std::size_t got = 0;
  while (!lines.done() && source.Read(offset, buffer.data(), buffer.size(), got) && got > 0) {
    offset += got;
    if (!scan.Write(std::string_view(buffer.data(), got))) break;
  }
  if (!lines.done()) scan.Finish();
  return lines.lines();
}

FileInspection Inspect(Source& source, std::size_t keep) {
  FileInspection out;
  FileCheck check(keep);
  DocumentScan scan(check);
  std::unique_ptr<SchemaCheck> schema;
  std::string beginning;  // the bytes before the root was known
  std::vector<char> buffer(kPiece);

  const auto notJpk = [&] {
    out.outcome = FileInspection::Outcome::kNotJpk;
    out.facts = check.facts();
    return out;
  };
  const auto notWellFormed = [&] {
    out.outcome = FileInspection::Outcome::kNotWellFormed;
    out.fault = scan.fault();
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
    const bool wellFormed = scan.Write(bytes);
    if (check.RootSeen() && check.facts().variant == 0) return notJpk();
    if (!wellFormed) return notWellFormed();
    if (schema) {
      schema->Write(bytes);
    } else if (check.RootSeen()) {
      schema = std::make_unique<SchemaCheck>(FormOf(check.facts().variant), keep);
      schema->Write(beginning);
      beginning = std::string();
      schema->Write(bytes);
    } else if (beginning.size() + bytes.size() > kMostBeforeRoot) {
      return notJpk();
    } else {
      beginning.append(bytes);
    }
  }
  const bool wellFormed = scan.Finish();
  if (check.RootSeen() && check.facts().variant == 0) return notJpk();
  if (!wellFormed) return notWellFormed();
  if (!schema) return notJpk();  // well-formed without a root cannot be; kept for safety

  check.Finish();
  SchemaVerdict verdict = schema->Finish();
  schema.reset();
  if (!verdict.checked) {
    out.outcome = FileInspection::Outcome::kUnreadable;
    out.message = u"sprawdzenie zgodności ze schematem nie powiodło się: " + verdict.failure;
    return out;
  }
  out.facts = check.facts();
  out.schemaFindings = verdict.count;
  out.otherFindings = check.findingCount();
  if (verdict.details.size() > keep) verdict.details.resize(keep);
  const std::vector<std::int64_t> lines = verdict.details.empty()
                                              ? std::vector<std::int64_t>()
                                              : LinesOf(verdict.details, source, buffer);
  out.findings.reserve(keep);
  for (std::size_t i = 0; i < verdict.details.size(); ++i)
    out.findings.push_back(FromComplaint(std::move(verdict.details[i]), lines[i]));
  for (const FileFinding& f : check.findings()) {
    if (out.findings.size() >= keep) break;
    out.findings.push_back(f);
  }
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
