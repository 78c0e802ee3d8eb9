// The fuzz corpus of the clipboard's CF_WAVE image and the OLE Native data, run through the
// fuzz entry's own checks: read as paste and as Native data read them, and rebuilt.
#include "wavedeck/clipboard/fuzz/wave_image_exercise.h"
#include "wavedeck/store/tests/store_fixture.h"

namespace wavedeck::testing {
namespace {

class WaveImageCorpusTest : public StoreTest {
 protected:
  // The fuzz entry runs without the recorder's strings: its boxes show only the place line.
  px::testing::ModalScript placeBoxes_;
  void SetUp() override {
    StoreTest::SetUp();
    placeBoxes_.answerBox("(6013.", IDOK, -1);
    placeBoxes_.answerBox("(6106.", IDOK, -1);
  }
};

TEST_F(WaveImageCorpusTest, EveryImageIsReadInsideItsBlockAndRebuiltTheSame) {
  const auto files = px::testing::corpusFiles("wavedeck/clipboard/fuzz/corpus");
  ASSERT_GE(files.size(), 10u);
  std::size_t refused = 0;
  for (const auto& file : files) {
    const std::size_t before = log().count("common.box");
    EXPECT_TRUE(fuzzing::exerciseWaveImage(file.bytes.data(), file.bytes.size())) << file.name;
    if (log().count("common.box") > before) ++refused;
  }
  // Both roads are taken: some images read, the others are refused with a box.
  EXPECT_GT(refused, 0u);
  EXPECT_LT(refused, files.size());
}

}  // namespace
}  // namespace wavedeck::testing
