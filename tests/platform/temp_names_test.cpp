#include "platform/temp_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "testing/temp_dir.h"

namespace ledgerix::platform {
namespace {

// The clean-up of a killed run's files recognises a temporary file by its name alone: every name
// given must read back as its process's, in the narrow and the wide form the systems list.
TEST(TempNames, EveryNameGivenReadsBackAsItsProcesssAndNoneRepeats) {
  const std::string first = NextTempName(4242);
  const std::string second = NextTempName(4242);
  EXPECT_NE(first, second);
  const std::pair<std::string, std::uint32_t> cases[] = {
      {first, 4242}, {second, 4242}, {NextTempName(999'999'999), 999'999'999}};
  for (const auto& [name, owner] : cases) {
    EXPECT_EQ(TempNameOwner(name), owner) << name;
    EXPECT_EQ(TempNameOwner(std::wstring(name.begin(), name.end())), owner) << name;
    EXPECT_TRUE(testing_support::IsTemporaryName(name)) << name;
  }
}

}  // namespace
}  // namespace ledgerix::platform
