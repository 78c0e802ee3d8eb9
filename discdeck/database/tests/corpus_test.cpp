// The fuzz corpus of the database reader, run through the fuzz entry's own checks.
#include "discdeck/database/fuzz/disc_db_exercise.h"
#include "discdeck/database/tests/db_fixture.h"
#include "platform/testing/fixture.h"

namespace discdeck::db::testing {
namespace {

TEST_F(DiscDbTest, EveryCorpusFileIsWalkedAndCompactedSafely) {
  const auto files = px::testing::corpusFiles("discdeck/database/fuzz/corpus");
  ASSERT_GE(files.size(), 8u);
  for (const auto& file : files) {
    EXPECT_TRUE(fuzzing::exerciseDiscDb(file.bytes.data(), file.bytes.size())) << file.name;
  }
}

}  // namespace
}  // namespace discdeck::db::testing
