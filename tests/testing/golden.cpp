/*
 * Compares a text with a stored file, or writes the file when the environment asks for it. Both
 * ways open it in binary mode, so that no line ends are translated on Windows and the bytes
 * compared are the bytes stored.
 */
#include "testing/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ledgerix::testing_support {

namespace {

std::string Line(const std::string& bytes, size_t at) {
  // The search back starts before `at`, so a line end at `at` itself closes its own line: in
  // "ab\ncd" offset 2 gives "ab".
  const size_t begin = bytes.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = begin == std::string::npos ? 0 : begin + 1;
  return bytes.substr(from, std::min<size_t>(bytes.find('\n', at) - from, 200));
}

}  // namespace

void CompareWithGolden(const std::string& bytes, const std::string& goldenRelativePath) {
  const std::string path = std::string(LEDGERIX_TESTS_DIR) + "/" + goldenRelativePath;
  const char* update = std::getenv("LEDGERIX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ADD_FAILURE() << "rewrote " << goldenRelativePath
                  << "; run again without LEDGERIX_UPDATE_GOLDEN";
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << goldenRelativePath
                  << " (LEDGERIX_UPDATE_GOLDEN=1 writes it from the output)";
  const std::string expected((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (bytes == expected) return;
  // mismatch stops at the end of the shorter text. If one text is the beginning of the other, `at`
  // is the shorter one's length, and the sizes in the message show which went on.
  const auto diff = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
  const size_t at = static_cast<size_t>(diff.first - bytes.begin());
  ADD_FAILURE() << goldenRelativePath << " differs at byte " << at << " (output " << bytes.size()
                << " bytes, golden " << expected.size() << ")\n  output: " << Line(bytes, at)
                << "\n  golden: " << Line(expected, at);
}

}  // namespace ledgerix::testing_support
