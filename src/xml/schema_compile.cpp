/*
 * Turns an embedded schema file into a libxml2 schema object and owns the result. Compile picks
 * the file name by form, looks up its bytes in the embedded table and parses them while a callback
 * gathers the errors, ending with either a schema or a failure text. Moves hand the pointer over,
 * so that one object frees it.
 */
#include "xml/schema_compile.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string_view>
#include <utility>

#include "base/unicode.h"
#include "xml/embedded_schemas.h"
#include "xml/schema_violation.h"
#include "xml/xml_library.h"

namespace ledgerix {

const char* SchemaFileName(SchemaCheck::Form form) {
  switch (form) {
    case SchemaCheck::Form::Variant1:
      return "Schemat_JPK_PKPIR_v1-0.xsd";
    case SchemaCheck::Form::Variant3:
      return "Schemat_JPK_PKPIR(3)_v1-0.xsd";
    case SchemaCheck::Form::Ewp:
      return "Schemat_JPK_EWP(4)_v1-0.xsd";
    case SchemaCheck::Form::Variant2:
      break;
  }
  return "Schemat_JPK_PKPIR(2)_v1-0.xsd";
}

CompiledSchema CompiledSchema::Compile(SchemaCheck::Form form) {
  // Declared outside the try so that the parser context is freed below even after an exception.
  xmlSchemaParserCtxtPtr parser = nullptr;
  CompiledSchema compiled;
  std::string schemaErrors;
  try {
    InitXmlLibrary();
    const schemas::EmbeddedFile* main = schemas::FindFile(SchemaFileName(form));
    if (main != nullptr) {
      parser = xmlSchemaNewMemParserCtxt(reinterpret_cast<const char*>(main->data),
                                         static_cast<int>(main->size));
    }
    if (parser != nullptr) {
      xmlSchemaSetParserStructuredErrors(
          parser,
          [](void* context, xmlErrorPtr error) {
            // Warnings are left out, so the failure text is built from errors only, joined in the
            // order they come.
            if (error != nullptr && error->message != nullptr && error->level != XML_ERR_WARNING)
              static_cast<std::string*>(context)->append(error->message);
          },
          &schemaErrors);
      compiled.schema_ = xmlSchemaParse(parser);
    }
  } catch (...) {
    // Leaves the schema missing; the words below say so.
  }
  if (parser != nullptr) xmlSchemaFreeParserCtxt(parser);
  if (compiled.schema_ == nullptr) {
    compiled.failure_ = u"The schema " + Utf8ToUtf16(SchemaFileName(form)) +
                        u" cannot be compiled: " + CleanMessage(schemaErrors);
  }
  return compiled;
}

CompiledSchema::~CompiledSchema() {
  if (schema_ != nullptr) xmlSchemaFree(schema_);
}

// The source keeps a null pointer, which its destructor skips, so the schema is freed once.
CompiledSchema::CompiledSchema(CompiledSchema&& other) noexcept
    : schema_(std::exchange(other.schema_, nullptr)), failure_(std::move(other.failure_)) {}

CompiledSchema& CompiledSchema::operator=(CompiledSchema&& other) noexcept {
  // Without this test, moving an object onto itself would free the schema and then keep the dead
  // pointer.
  if (this != &other) {
    if (schema_ != nullptr) xmlSchemaFree(schema_);
    schema_ = std::exchange(other.schema_, nullptr);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

namespace schemas {

// The match is exact, case included. A name not in the table gives null, which Compile turns into
// a failure text.
const EmbeddedFile* FindFile(std::string_view name) {
  for (std::size_t i = 0; i < kFileCount; ++i) {
    if (name == kFiles[i].name) return &kFiles[i];
  }
  return nullptr;
}

}  // namespace schemas

}  // namespace ledgerix
