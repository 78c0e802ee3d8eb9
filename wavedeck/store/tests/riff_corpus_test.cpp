// The fuzz corpus of the wave file reader, run through the fuzz entry's own checks.
#include "wavedeck/store/fuzz/wave_reader_exercise.h"
#include "wavedeck/store/tests/store_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace wavedeck::testing {
namespace {

std::filesystem::path corpusDirectory() {
  const char* source = std::getenv("PX_SOURCE_DIR");
  if (source != nullptr) return std::filesystem::path(source) / "wavedeck/store/fuzz/corpus";
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus";
}

class CorpusTest : public StoreTest {
 protected:
  // The fuzz entry runs without the recorder's strings: its boxes show only their place line.
  px::testing::ModalScript placeBoxes_;
  void SetUp() override {
    StoreTest::SetUp();
    placeBoxes_.answerBox("(6030.", IDOK, -1);
    placeBoxes_.answerBox("(6031.", IDOK, -1);
  }
};

TEST_F(CorpusTest, EveryCorpusFileReadsSavesAndReadsBackTheSame) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpusDirectory())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  std::size_t loaded = 0;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t before = log().count("common.box");
    EXPECT_TRUE(fuzzing::exerciseWaveReader(machineDir(), bytes.data(), bytes.size())) << file.filename();
    if (log().count("common.box") == before) ++loaded;
    EXPECT_EQ(px::openFileCount(), 0u) << file.filename();
  }
  // Some files load cleanly, the others are refused with a box.
  EXPECT_GE(loaded, 5u);
  EXPECT_LT(loaded, files.size());
}

}  // namespace
}  // namespace wavedeck::testing
