// The fuzz corpus of the ini file functions, run through the fuzz entry's own checks.
#include "platform/kernel/fuzz/profile_exercise.h"
#include "platform/kernel/tests/kernel_files_fixture.h"

#include <gtest/gtest.h>

namespace px {
namespace {

using ProfileCorpusTest = testing::DriveTest;

TEST_F(ProfileCorpusTest, EveryIniFileIsListedReadEditedAndWrittenBack) {
  const auto files = px::testing::corpusFiles("platform/kernel/fuzz/corpus");
  ASSERT_GE(files.size(), 10u);
  for (const auto& file : files) {
    EXPECT_TRUE(fuzzing::exerciseProfile(machineDir(), file.bytes.data(), file.bytes.size())) << file.name;
  }
}

}  // namespace
}  // namespace px
