#pragma once

// The JPK_PKPIR schema of a form variant, compiled from the copies built into the program.

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <string>

#include "xml/schema_check.h"

namespace ledgerix {

// The file name of the main schema of a form variant, as it is embedded.
const char* SchemaFileName(SchemaCheck::Form form);

// A compiled schema, freed with it, or why there is none. Once compiled, a schema is only read:
// any number of threads validate with it at once, each with a context of its own.
class CompiledSchema {
 public:
  CompiledSchema() = default;
  // Compiles the schema of the form; the schemas it imports come from the embedded copies too,
  // and anything else is refused, so that no file is read and the network is never used.
  static CompiledSchema Compile(SchemaCheck::Form form);

  ~CompiledSchema();
  CompiledSchema(CompiledSchema&& other) noexcept;
  CompiledSchema& operator=(CompiledSchema&& other) noexcept;

  xmlSchemaPtr get() const { return schema_; }
  // Why there is no schema; empty when there is one.
  const std::u16string& failure() const { return failure_; }

 private:
  xmlSchemaPtr schema_ = nullptr;
  std::u16string failure_;
};

}  // namespace ledgerix
