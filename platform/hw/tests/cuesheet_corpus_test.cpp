// The fuzz corpora of the CUE sheet reader and of the MIDI file reader, each run through its
// fuzz entry's own checks.
#include "platform/hw/fuzz/cuesheet_exercise.h"
#include "platform/hw/fuzz/smf_exercise.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

TEST(CueSheetCorpusTest, EverySheetIsReadOrRefusedSafely) {
  const auto files = px::testing::corpusFiles("platform/hw/fuzz/corpus");
  ASSERT_GE(files.size(), 10u);
  const auto dir = std::filesystem::temp_directory_path() / ("cuecorpus-" + std::to_string(::getpid()));
  for (const auto& file : files) {
    EXPECT_TRUE(px::hw::fuzzing::exerciseCueSheet(dir, file.bytes.data(), file.bytes.size())) << file.name;
  }
  std::filesystem::remove_all(dir);
}

TEST(MidiFileCorpusTest, EveryFileIsReadOrRefusedWithItsTimesInOrder) {
  const auto files = px::testing::corpusFiles("platform/hw/fuzz/smf_corpus");
  ASSERT_GE(files.size(), 9u);
  for (const auto& file : files) {
    EXPECT_TRUE(px::hw::fuzzing::exerciseMidiFile(file.bytes.data(), file.bytes.size())) << file.name;
  }
}

}  // namespace
