// The fuzz corpora of the wave file reader and of the ADPCM file reader, each run through its
// fuzz entry's own checks.
#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"
#include "wavedeck/store/fuzz/adpcm_reader_exercise.h"
#include "wavedeck/store/fuzz/wave_reader_exercise.h"
#include "wavedeck/store/tests/store_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace wavedeck::testing {
namespace {

using Exercise = bool (*)(const std::filesystem::path&, const std::uint8_t*, std::size_t);

class CorpusTest : public StoreTest {
 protected:
  // The fuzz entries run without the recorder's strings: their boxes show only the place line.
  px::testing::ModalScript placeBoxes_;
  void SetUp() override {
    StoreTest::SetUp();
    placeBoxes_.answerBox("(6030.", IDOK, -1);
    placeBoxes_.answerBox("(6031.", IDOK, -1);
  }

  // Runs every file of a corpus; some must load cleanly, the others be refused with a box.
  void runCorpus(const std::string& name, Exercise exercise, std::size_t atLeast, std::size_t loadingAtLeast) {
    const auto files = px::testing::corpusFiles("wavedeck/store/fuzz/" + name);
    ASSERT_GE(files.size(), atLeast);
    std::size_t loaded = 0;
    for (const auto& file : files) {
      const std::size_t before = log().count("common.box");
      EXPECT_TRUE(exercise(machineDir(), file.bytes.data(), file.bytes.size())) << file.name;
      if (log().count("common.box") == before) ++loaded;
      EXPECT_EQ(px::openFileCount(), 0u) << file.name;
    }
    EXPECT_GE(loaded, loadingAtLeast);
    EXPECT_LT(loaded, files.size());
  }
};

TEST_F(CorpusTest, EveryCorpusFileReadsSavesAndReadsBackTheSame) {
  runCorpus("corpus", fuzzing::exerciseWaveReader, 10, 5);
}

// The ADPCM fuzz machine's small memory and disk.
class AdpcmCorpusTest : public CorpusTest {
 protected:
  void configure(px::MachineConfig& config) override { config.memoryCapBytes = fuzzing::kAdpcmFuzzMemoryBytes; }
  void SetUp() override {
    CorpusTest::SetUp();
    px::setDriveFreeSpace('C', fuzzing::kAdpcmFuzzDiskBytes);
  }
};

TEST_F(AdpcmCorpusTest, EveryAdpcmCorpusFileLoadsSavesAndLoadsBackOrIsRefused) {
  runCorpus("adpcm_corpus", fuzzing::exerciseAdpcmReader, 20, 10);
}

}  // namespace
}  // namespace wavedeck::testing
