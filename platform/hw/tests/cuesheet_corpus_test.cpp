// The fuzz corpus of the CUE sheet reader, run through the fuzz entry's own checks.
#include "platform/hw/fuzz/cuesheet_exercise.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace {

std::filesystem::path corpusDirectory() { return px::testing::sourcePath("platform/hw/fuzz/corpus"); }

TEST(CueSheetCorpusTest, EverySheetIsReadOrRefusedSafely) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDirectory())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u);
  const auto dir = std::filesystem::temp_directory_path() / ("cuecorpus-" + std::to_string(::getpid()));
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(px::hw::fuzzing::exerciseCueSheet(dir, bytes.data(), bytes.size())) << file.filename();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
