/*
 * Serves tests of saved documents: one helper picks the form by namespace, feeds the bytes to
 * SchemaCheck and turns the verdict into text, the other blanks the creation time so that
 * documents made at different moments can compare equal.
 */
#include "testing/schema.h"

#include "base/unicode.h"
#include "testing/temp_dir.h"
#include "xml/schema_check.h"

namespace ledgerix::testing_support {

std::string SchemaComplaints(const std::filesystem::path& document) {
  const std::string bytes = ReadFile(document);
  const auto declares = [&](const char* ns) {
    // Matches only a default declaration in double quotes, not a prefixed one such as xmlns:etd;
    // when neither namespace is found, Variant2 is used.
    return bytes.find(std::string("xmlns=\"") + ns + "\"") != std::string::npos;
  };
  SchemaCheck check(
      declares("http://jpk.mf.gov.pl/wzor/2016/03/09/03096/")   ? SchemaCheck::Form::Variant1
      : declares("http://jpk.mf.gov.pl/wzor/2024/10/30/10302/") ? SchemaCheck::Form::Variant3
                                                                : SchemaCheck::Form::Variant2);
  check.Write(bytes);
  const SchemaVerdict verdict = check.Finish();
  if (!verdict.checked) return "not checked: " + Utf16ToUtf8(verdict.failure);
  std::string complaints;
  for (const SchemaViolation& v : verdict.details) complaints += Utf16ToUtf8(v.message) + "\n";
  // A count of 13 with 10 details adds "and 3 more"; the guard also keeps the unsigned subtraction
  // from wrapping.
  if (verdict.count > static_cast<std::int64_t>(verdict.details.size())) {
    complaints += "and " + std::to_string(verdict.count - verdict.details.size()) + " more\n";
  }
  return complaints;
}

std::string WithoutCreationTime(std::string document) {
  const std::string tag = "<DataWytworzeniaJPK>";
  const std::size_t at = document.find(tag);
  if (at != std::string::npos) {
    const std::size_t from = at + tag.size();
    // Both tags stay; if no further tag follows, the rest of the document is erased.
    document.erase(from, document.find('<', from) - from);
  }
  return document;
}

}  // namespace ledgerix::testing_support
