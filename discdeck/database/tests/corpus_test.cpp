// The fuzz corpus of the database reader, run through the fuzz entry's own checks.
#include "discdeck/database/fuzz/disc_db_exercise.h"
#include "discdeck/database/tests/db_fixture.h"
#include "platform/testing/fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace discdeck::db::testing {
namespace {

std::filesystem::path corpusDirectory() { return px::testing::sourcePath("discdeck/database/fuzz/corpus"); }

TEST_F(DiscDbTest, EveryCorpusFileIsWalkedAndCompactedSafely) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDirectory())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzzing::exerciseDiscDb(data.data(), data.size())) << file.filename();
  }
}

}  // namespace
}  // namespace discdeck::db::testing
