#pragma once

#include <filesystem>
#include <string>

namespace ledgerix::testing_support {

// Checks a saved JPK_PKPIR document against the schema of the form variant its root namespace
// names, with the converter's own check. Empty when the document is valid; otherwise the
// complaints, one a line, or why the check could not run.
std::string SchemaComplaints(const std::filesystem::path& document);

// A document's bytes with the text of DataWytworzeniaJPK, the moment it was made, left out.
std::string WithoutCreationTime(std::string document);

}  // namespace ledgerix::testing_support
