#pragma once

#include <string>

namespace ledgerix::testing_support {

// Compares output with a file committed under tests/ (the path relative to that folder) byte
// for byte, reporting the first difference. With LEDGERIX_UPDATE_GOLDEN=1 in the environment
// the file is rewritten with the output instead, and the test fails so that a rewrite is never
// taken for a pass.
void CompareWithGolden(const std::string& bytes, const std::string& goldenRelativePath);

}  // namespace ledgerix::testing_support
