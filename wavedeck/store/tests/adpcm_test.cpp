// Microsoft ADPCM: the format record, block decoding worked by hand, and ADPCM files loaded
// and saved through the store, with every refusal and failure the files can meet.
#include "platform/core/machine.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/memory.h"
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/tests/adpcm_fixture.h"
#include "wavedeck/testsupport/riff_builder.h"

#include <algorithm>
#include <cmath>

namespace wavedeck::testing {
namespace {

// --- The format record ---

struct HeaderRow {
  DWORD rate;
  WORD channels;
  WORD blockAlign;
  WORD samplesPerBlock;
  DWORD averageBytes;
};

TEST(AdpcmHeader, ConvertWaveHeaderGivesTheTableOfBlockSizes) {
  const HeaderRow rows[] = {
      {8000, 1, 256, 500, 4112},     {11025, 1, 256, 500, 5666},    {8000, 2, 512, 500, 8224},
      {11025, 2, 512, 500, 11333},   {22050, 1, 512, 1012, 11179},  {22050, 2, 1024, 1012, 22358},
      {32000, 1, 512, 1012, 16224},  {32000, 2, 1024, 1012, 32448}, {44100, 1, 1024, 2036, 22204},
      {44100, 2, 2048, 2036, 44408}, {48000, 1, 1024, 2036, 24168}, {48000, 2, 2048, 2036, 48336},
  };
  for (const auto& row : rows) {
    for (const WORD bits : {8, 16}) {
      AdpcmWaveFormat record;
      ASSERT_EQ(ConvertWaveHeader(pcmFormat(row.channels, row.rate, bits), record), 1) << row.rate;
      EXPECT_EQ(record.wf.wFormatTag, 2);
      EXPECT_EQ(record.wf.nChannels, row.channels);
      EXPECT_EQ(record.wf.nSamplesPerSec, row.rate);
      EXPECT_EQ(record.wf.nBlockAlign, row.blockAlign) << row.rate << " " << row.channels;
      EXPECT_EQ(record.wSamplesPerBlock, row.samplesPerBlock) << row.rate << " " << row.channels;
      EXPECT_EQ(record.wf.nAvgBytesPerSec, row.averageBytes) << row.rate << " " << row.channels;
      EXPECT_EQ(record.wBitsPerSample, 4);
      EXPECT_EQ(record.cbSize, 32);
      EXPECT_EQ(record.wNumCoef, 7);
      EXPECT_TRUE(IsStandardAdpcm(record));
    }
  }
}

TEST(AdpcmHeader, AverageBytesPassing16BitsAreKept) {
  AdpcmWaveFormat record;
  ASSERT_EQ(ConvertWaveHeader(pcmFormat(2, 96000, 16), record), 1);
  // align 512 x 8 = 4096, A = 96000: 96000 + 14 x (23 + 1)
  EXPECT_EQ(record.wf.nBlockAlign, 4096);
  EXPECT_EQ(record.wf.nAvgBytesPerSec, 96336u);
}

// Samples per block from the block align in 32 bits: the 16-bit arithmetic of the record's own
// fields would wrap from 187,000 Hz stereo and 363,000 Hz mono and disagree with the block.
// Where the block no longer fits the 16-bit fields there is no record (Save As refuses).
TEST(AdpcmHeader, HighRatesKeepBlockAndSamplesPerBlockInStep) {
  const HeaderRow rows[] = {
      {192000, 2, 8704, 8692, 0},   {384000, 1, 8704, 17396, 0},  {384000, 2, 17408, 17396, 0},
      {704000, 2, 32768, 32756, 0}, {1408000, 1, 32768, 65524, 0},
  };
  for (const auto& row : rows) {
    AdpcmWaveFormat record;
    ASSERT_EQ(ConvertWaveHeader(pcmFormat(row.channels, row.rate, 16), record), 1) << row.rate;
    EXPECT_EQ(record.wf.nBlockAlign, row.blockAlign) << row.rate << " " << row.channels;
    EXPECT_EQ(record.wSamplesPerBlock, row.samplesPerBlock) << row.rate << " " << row.channels;
    // A full block: 7 header bytes and two codes a byte per channel.
    EXPECT_EQ(7u * row.channels + (row.samplesPerBlock - 2u) * row.channels / 2u, row.blockAlign);
  }
  for (const auto& [rate, channels] : {std::pair<DWORD, WORD>{1408000, 2}, {1419000, 1}}) {
    AdpcmWaveFormat record;
    EXPECT_EQ(ConvertWaveHeader(pcmFormat(channels, rate, 16), record), 0) << rate << " " << channels;
  }
}

TEST(AdpcmHeader, OnlyPcmHasARecordAndTheRecordIsLeftAlone) {
  PCMWAVEFORMAT notPcm[] = {pcmFormat(1, 11025, 24), pcmFormat(3, 11025, 16), pcmFormat(1, 11025, 4),
                            pcmFormat(2, 2900000, 16)};
  notPcm[2].wf.wFormatTag = 2;
  PCMWAVEFORMAT tag2 = pcmFormat(1, 11025, 16);
  tag2.wf.wFormatTag = 2;
  for (const auto& format : {notPcm[0], notPcm[1], notPcm[2], notPcm[3], tag2}) {
    AdpcmWaveFormat record;
    record.wf.nSamplesPerSec = 1234;
    EXPECT_EQ(ConvertWaveHeader(format, record), 0) << format.wf.nSamplesPerSec;
    EXPECT_EQ(record.wf.nSamplesPerSec, 1234u);
  }
}

TEST(AdpcmHeader, TheRecordIsFiftyBytesAndReadsBack) {
  AdpcmWaveFormat record;
  ASSERT_EQ(ConvertWaveHeader(pcmFormat(2, 22050, 16), record), 1);
  BYTE bytes[kAdpcmFormatBytes];
  EncodeAdpcmFormat(record, bytes);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + kAdpcmFormatBytes), adpcmFmt(2, 2, 22050, 22358, 1024, 4, 1012));
  const AdpcmWaveFormat back = DecodeAdpcmFormat(bytes, kAdpcmFormatBytes);
  EXPECT_TRUE(IsStandardAdpcm(back));
  EXPECT_EQ(back.wSamplesPerBlock, 1012);
  EXPECT_EQ(back.wf.nAvgBytesPerSec, 22358u);
}

TEST(AdpcmHeader, StandardRecordsAreTheSevenPairsInOrder) {
  const auto standard = DecodeAdpcmFormat(adpcmFmt(2, 1, 8000, 4112, 256, 4, 500).data(), 50);
  EXPECT_TRUE(IsStandardAdpcm(standard));
  auto changed = standard;
  changed.aCoef[6].coefficient2 = -231;
  auto swapped = standard;
  std::swap(swapped.aCoef[0], swapped.aCoef[1]);
  auto threeChannels = standard;
  threeChannels.wf.nChannels = 3;
  auto threeBits = standard;
  threeBits.wBitsPerSample = 3;
  auto eightPairs = standard;
  eightPairs.wNumCoef = 8;
  auto ima = standard;
  ima.wf.wFormatTag = 0x11;
  for (const auto& record : {changed, swapped, threeChannels, threeBits, eightPairs, ima}) {
    EXPECT_FALSE(IsStandardAdpcm(record));
  }
}

TEST(AdpcmCodec, InitialDeltaIsTheMeanPredictionErrorOverFour) {
  const int ramp[5] = {0, 1000, 2000, 3000, 4000};
  // Pair (256, 0) predicts the last sample: errors 1000, 1000, 1000 -> 3000 / 12.
  EXPECT_EQ(InitialAdpcmDelta(256, 0, ramp), 250);
  // Pair (512, -256) continues the ramp exactly: no error, the least step.
  EXPECT_EQ(InitialAdpcmDelta(512, -256, ramp), 16);
  // Pair (0, 0) predicts silence: (2000 + 3000 + 4000) / 12.
  EXPECT_EQ(InitialAdpcmDelta(0, 0, ramp), 750);
  const int falling[5] = {0, -1000, -2000, -3000, -4000};
  EXPECT_EQ(InitialAdpcmDelta(0, 0, falling), 750);
  const int extremes[5] = {32767, -32768, 32767, -32768, 32767};
  // (|32767 - 85502 x ...|...) stays far inside 32 bits; (460, -208) of the extremes.
  const int expected = (std::abs(32767 - ((-32768 * 460 + 32767 * -208) >> 8)) +
                        std::abs(-32768 - ((32767 * 460 + -32768 * -208) >> 8)) +
                        std::abs(32767 - ((-32768 * 460 + 32767 * -208) >> 8))) /
                       12;
  EXPECT_EQ(InitialAdpcmDelta(460, -208, extremes), expected);
}

// A mono block worked out by hand: pair (256, 0), step 16, sample 1 = 100, sample 2 = 50,
// codes 1, 2, -1, -8, 7 (and an unused last nibble).
const std::vector<BYTE> kHandBlock = {0, 16, 0, 100, 0, 50, 0, 0x12, 0xF8, 0x70};
const std::vector<int> kHandSamples = {50, 100, 116, 148, 132, 4, 340};

AdpcmWaveFormat monoRecord(WORD blockAlign, WORD samplesPerBlock) {
  auto record = DecodeAdpcmFormat(adpcmFmt(2, 1, 8000, 8000, blockAlign, 4, samplesPerBlock).data(), 50);
  return record;
}

std::vector<int> decode16(const AdpcmWaveFormat& record, const std::vector<BYTE>& input) {
  std::vector<BYTE> out(64 * 1024);
  const DWORD bytes = DecodeAdpcmBlocks(record, input.data(), pcmFormat(record.wf.nChannels, 8000, 16), out.data(),
                                        static_cast<DWORD>(input.size()));
  return samples16(std::vector<BYTE>(out.begin(), out.begin() + bytes));
}

TEST(AdpcmCodec, DecodingFollowsTheStepsOfTheFormat) {
  EXPECT_EQ(decode16(monoRecord(10, 7), kHandBlock), kHandSamples);
  // Two blocks in one run.
  std::vector<BYTE> two = kHandBlock;
  two.insert(two.end(), kHandBlock.begin(), kHandBlock.end());
  std::vector<int> twice = kHandSamples;
  twice.insert(twice.end(), kHandSamples.begin(), kHandSamples.end());
  EXPECT_EQ(decode16(monoRecord(10, 7), two), twice);
  // 8-bit output: the high byte, offset by 128.
  std::vector<BYTE> out(16);
  ASSERT_EQ(DecodeAdpcmBlocks(monoRecord(10, 7), kHandBlock.data(), pcmFormat(1, 8000, 8), out.data(), 10), 7u);
  for (std::size_t i = 0; i < kHandSamples.size(); ++i) {
    EXPECT_EQ(out[i], static_cast<BYTE>((kHandSamples[i] >> 8) + 128));
  }
}

TEST(AdpcmCodec, PredictionShiftsNegativeValuesDown) {
  // Pair (192, 64) from sample 1 = -1: -192 >> 8 is -1, not 0.
  const std::vector<BYTE> block = {3, 16, 0, 0xFF, 0xFF, 0, 0, 0x00};
  EXPECT_EQ(decode16(monoRecord(8, 4), block), (std::vector<int>{0, -1, -1, -1}));
  // Saturating codes clamp at the ends of the range, and the step keeps growing.
  const std::vector<BYTE> loud = {0, 0x00, 0x70, 0x00, 0x70, 0, 0, 0x77, 0x77};
  EXPECT_EQ(decode16(monoRecord(9, 6), loud), (std::vector<int>{0, 28672, 32767, 32767, 32767, 32767}));
}

TEST(AdpcmCodec, DecodingStopsAtTheEndOfEachBlocksCodes) {
  // Samples per block larger than the block holds: its codes end the block.
  EXPECT_EQ(decode16(monoRecord(10, 500), kHandBlock), (std::vector<int>{50, 100, 116, 148, 132, 4, 340, 340}));
  // Samples per block 2: only the header frames.
  EXPECT_EQ(decode16(monoRecord(10, 2), kHandBlock), (std::vector<int>{50, 100}));
  // A run ending inside a header gives nothing more; inside the codes, the frames it holds.
  std::vector<BYTE> cut = kHandBlock;
  cut.insert(cut.end(), kHandBlock.begin(), kHandBlock.begin() + 6);
  EXPECT_EQ(decode16(monoRecord(10, 7), cut), kHandSamples);
  EXPECT_EQ(decode16(monoRecord(10, 7), std::vector<BYTE>(kHandBlock.begin(), kHandBlock.begin() + 8)),
            (std::vector<int>{50, 100, 116, 148}));
  // A stereo block: one code byte per frame after the header.
  auto stereo = DecodeAdpcmFormat(adpcmFmt(2, 2, 8000, 8000, 20, 4, 8).data(), 50);
  const std::vector<BYTE> stereoBlock = {0, 0, 16, 0, 16, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0x11, 0x22, 0x33};
  EXPECT_EQ(decode16(stereo, stereoBlock).size(), 2u * 5);
  // A block align below the header: nothing.
  EXPECT_TRUE(decode16(monoRecord(6, 7), kHandBlock).empty());
}

TEST(AdpcmCodec, APredictorOutsideThePairsGivesNothingForTheRun) {
  std::vector<BYTE> bad = kHandBlock;
  bad[0] = 7;
  EXPECT_TRUE(decode16(monoRecord(10, 7), bad).empty());
  std::vector<BYTE> second = kHandBlock;
  second.insert(second.end(), bad.begin(), bad.end());
  EXPECT_TRUE(decode16(monoRecord(10, 7), second).empty());
}

TEST(AdpcmCodec, HugeStepsFromAFileStayDefined) {
  // Step 32767 and code -8 again and again: the step grows past 32 bits and wraps.
  std::vector<BYTE> block = {0, 0xFF, 0x7F, 0, 0, 0, 0};
  block.resize(7 + 200, 0x88);
  const auto samples = decode16(monoRecord(static_cast<WORD>(block.size()), 402), block);
  ASSERT_EQ(samples.size(), 402u);
  for (const int s : samples) {
    EXPECT_GE(s, -32768);
    EXPECT_LE(s, 32767);
  }
}

TEST(AdpcmCodec, EncodingWritesFullBlocksAndDropsALastUnpairedCode) {
  AdpcmWaveFormat record;
  ASSERT_EQ(ConvertWaveHeader(pcmFormat(1, 11025, 16), record), 1);
  const auto pcm = sineBytes(1003, 1, 11025, 16);
  std::vector<BYTE> out(4096);
  const DWORD written = EncodeAdpcm(pcmFormat(1, 11025, 16), pcm.data(), record, out.data(), 1000 * 2);
  EXPECT_EQ(written, 512u);
  // 1003 frames: a last block of 3 frames has one code, which is not written.
  EXPECT_EQ(EncodeAdpcm(pcmFormat(1, 11025, 16), pcm.data(), record, out.data(), 1003 * 2), 512u + 7);
  // 1004: two codes, one byte.
  const auto more = sineBytes(1004, 1, 11025, 16);
  EXPECT_EQ(EncodeAdpcm(pcmFormat(1, 11025, 16), more.data(), record, out.data(), 1004 * 2), 512u + 8);
  // The block header holds the first two frames as they are.
  const auto first = samples16(pcm);
  EXPECT_EQ(static_cast<short>(out[3] | out[4] << 8), first[1]);
  EXPECT_EQ(static_cast<short>(out[5] | out[6] << 8), first[0]);
}

TEST(AdpcmCodec, EncodedSoundDecodesCloseToTheSource) {
  for (const WORD channels : {1, 2}) {
    AdpcmWaveFormat record;
    ASSERT_EQ(ConvertWaveHeader(pcmFormat(channels, 22050, 16), record), 1);
    const auto pcm = sineBytes(3000, channels, 22050, 16);
    std::vector<BYTE> encoded(16384);
    const DWORD bytes =
        EncodeAdpcm(pcmFormat(channels, 22050, 16), pcm.data(), record, encoded.data(), static_cast<DWORD>(pcm.size()));
    const auto decoded = decode16(record, std::vector<BYTE>(encoded.begin(), encoded.begin() + bytes));
    const auto source = samples16(pcm);
    ASSERT_GE(decoded.size(), source.size());
    double error = 0;
    for (std::size_t i = 0; i < source.size(); ++i) error += std::abs(decoded[i] - source[i]);
    // A sanity bound: two loud tones, one of them high, and noise.
    EXPECT_LT(error / static_cast<double>(source.size()), 1500.0) << channels;
  }
}

// --- Files ---

class AdpcmFileTest : public AdpcmTest {};

TEST_F(AdpcmFileTest, AThousandMonoFramesSaveAsTwoFullBlocks) {
  inStore([&] {
    const UINT index = makeBuffer(pcmFormat(1, 11025, 16), sineBytes(1000, 1, 11025, 16), false);
    ASSERT_EQ(SaveAdpcmFile("C:\\ONE.WAV", index), 1);
  });
  const auto file = readHostFile("C/ONE.WAV");
  const auto chunks = chunksOf(file);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].id, "fmt ");
  EXPECT_EQ(chunks[0].body, adpcmFmt(2, 1, 11025, 5666, 256, 4, 500));
  EXPECT_EQ(chunks[1].id, "fact");
  EXPECT_EQ(chunks[1].body, (std::vector<BYTE>{0xE8, 0x03, 0, 0}));
  EXPECT_EQ(chunks[2].id, "data");
  EXPECT_EQ(chunks[2].body.size(), 512u);
  EXPECT_EQ(file.size(), 12u + 58 + 12 + 8 + 512);
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

TEST_F(AdpcmFileTest, ShortLastBlocksLoadAsTheFactCountWithSilenceForDroppedCodes) {
  const auto source = sineBytes(1003, 1, 11025, 8);
  std::vector<BYTE> file1001;
  std::vector<BYTE> file1003;
  inStore([&] {
    for (const DWORD frames : {1001u, 1003u}) {
      const UINT index =
          makeBuffer(pcmFormat(1, 11025, 8), std::vector<BYTE>(source.begin(), source.begin() + frames), false);
      ASSERT_EQ(SaveAdpcmFile(frames == 1001 ? "C:\\F1001.WAV" : "C:\\F1003.WAV", index), 1);
    }
    // 1001 frames: the last block holds one frame, in its header.
    const UINT loaded1001 = LoadAdpcmFile("C:\\F1001.WAV");
    ASSERT_NE(loaded1001, 0u);
    const auto bytes1001 = bufferBytes(loaded1001);
    ASSERT_EQ(bytes1001.size(), 1001u);
    EXPECT_EQ(bytes1001[1000], source[1000]);
    // 1003 frames: its third frame's code was dropped; that frame is silence.
    const UINT loaded1003 = LoadAdpcmFile("C:\\F1003.WAV");
    ASSERT_NE(loaded1003, 0u);
    const auto bytes1003 = bufferBytes(loaded1003);
    ASSERT_EQ(bytes1003.size(), 1003u);
    EXPECT_EQ(bytes1003[1000], source[1000]);
    EXPECT_EQ(bytes1003[1001], source[1001]);
    EXPECT_EQ(bytes1003[1002], 128);
  });
  for (const char* name : {"C/F1001.WAV", "C/F1003.WAV"}) {
    const auto file = readHostFile(name);
    const auto chunks = chunksOf(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].body.size(), 512u + 7) << name;
    // The odd data chunk has its pad byte.
    EXPECT_EQ(file.size(), 12u + 58 + 12 + 8 + 519 + 1) << name;
  }
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

TEST_F(AdpcmFileTest, A16BitBufferSavedAndLoadedIsAn8BitBufferOfTheSameLength) {
  inStore([&] {
    const UINT index = makeBuffer(pcmFormat(2, 22050, 16), sineBytes(5000, 2, 22050, 16), true);
    // Through the wave file functions, as the documents save and open.
    ASSERT_EQ(SaveWaveFile("C:\\ST.WAV", index, TRUE), 1);
    EXPECT_EQ(WaveBufferFormat(index).wBitsPerSample, 16);
    const UINT loaded = LoadWaveFile(0, "c:\\st.wav");
    ASSERT_NE(loaded, 0u);
    const PCMWAVEFORMAT format = WaveBufferFormat(loaded);
    EXPECT_EQ(format.wf.wFormatTag, 1);
    EXPECT_EQ(format.wf.nChannels, 2);
    EXPECT_EQ(format.wf.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wf.nBlockAlign, 2);
    EXPECT_EQ(format.wf.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(format.wBitsPerSample, 8);
    EXPECT_EQ(WaveBufferFrames(loaded), 5000u);
    EXPECT_NE(WaveBufferStorage(loaded), StorageKind::InPlace);
    // Near the source's high bytes.
    const auto source = samples16(sineBytes(5000, 2, 22050, 16));
    const auto loadedBytes = bufferBytes(loaded);
    double error = 0;
    for (std::size_t i = 0; i < source.size(); ++i) error += std::abs((source[i] >> 8) + 128 - loadedBytes[i]);
    EXPECT_LT(error / static_cast<double>(source.size()), 6.0);
  });
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
  EXPECT_EQ(px::openFileCount(), 0u);
}

TEST_F(AdpcmFileTest, FactCountsDecideTheLength) {
  const auto data = blocksOf(kHandBlock, 3);  // 3 blocks of 7 frames
  struct Case {
    DWORD fact;
    std::vector<BYTE> expected;
  };
  std::vector<BYTE> all;
  for (int i = 0; i < 3; ++i) {
    for (const int s : kHandSamples) all.push_back(static_cast<BYTE>((s >> 8) + 128));
  }
  std::vector<BYTE> longer = all;
  longer.resize(30, 128);
  const Case cases[] = {{21, all}, {10, std::vector<BYTE>(all.begin(), all.begin() + 10)}, {30, longer}, {0, {}}};
  for (const auto& c : cases) {
    writeHostFile("C/FACT.WAV", adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), c.fact, data));
    inStore([&] {
      const UINT index = LoadAdpcmFile("C:\\FACT.WAV");
      ASSERT_NE(index, 0u) << c.fact;
      EXPECT_EQ(WaveBufferFrames(index), c.fact);
      EXPECT_EQ(bufferBytes(index), c.expected) << c.fact;
    });
  }
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

TEST_F(AdpcmFileTest, ABlockWithABadPredictorGivesNoFramesAndTheRestLoads) {
  std::vector<BYTE> bad = kHandBlock;
  bad[0] = 9;
  std::vector<BYTE> data = kHandBlock;
  data.insert(data.end(), bad.begin(), bad.end());
  data.insert(data.end(), kHandBlock.begin(), kHandBlock.end());
  writeHostFile("C/BAD.WAV", adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), 21, data));
  inStore([&] {
    const UINT index = LoadAdpcmFile("C:\\BAD.WAV");
    ASSERT_NE(index, 0u);
    const auto bytes = bufferBytes(index);
    ASSERT_EQ(bytes.size(), 21u);
    std::vector<BYTE> block;
    for (const int s : kHandSamples) block.push_back(static_cast<BYTE>((s >> 8) + 128));
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 7), block);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 7, bytes.begin() + 14), block);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 14, bytes.end()), std::vector<BYTE>(7, 128));
  });
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

struct Refusal {
  const char* name;
  std::vector<BYTE> file;
  AreaBox box;
};

TEST_F(AdpcmFileTest, RefusedFilesShowOneBoxAndLeaveNoBuffer) {
  const auto fmt = adpcmFmt(2, 1, 8000, 4112, 256, 4, 500);
  const auto data = blocksOf(kHandBlock, 2);
  auto withField = [&](std::size_t offset, WORD value) {
    auto changed = fmt;
    changed[offset] = static_cast<BYTE>(value);
    changed[offset + 1] = static_cast<BYTE>(value >> 8);
    return changed;
  };
  auto eightPairs = withField(20, 8);
  eightPairs.insert(eightPairs.end(), {0, 1, 0, 0});
  auto shortFmt = fmt;
  shortFmt.resize(48);
  const AreaBox unsupported{6031, 4, 6, 2046};
  const std::vector<Refusal> cases = {
      {"8 pairs", adpcmWave(eightPairs, 14, data), unsupported},
      {"3 channels", adpcmWave(withField(2, 3), 14, data), unsupported},
      {"3 bits", adpcmWave(withField(14, 3), 14, data), unsupported},
      {"a changed pair", adpcmWave(withField(46, 0xFF17), 14, data), unsupported},
      {"fmt under 50", adpcmWave(shortFmt, 14, data), unsupported},
      {"align 0", adpcmWave(withField(12, 0), 14, data), unsupported},
      {"1 sample per block", adpcmWave(withField(18, 1), 14, data), unsupported},
      {"no fact", riffFile({{"fmt ", fmt}, {"data", data}}), {6031, 4, 7, 2003}},
      // "fact" is looked for after "fmt ", and "data" after "fact".
      {"fact after data", riffFile({{"fmt ", fmt}, {"data", data}, {"fact", {14, 0, 0, 0}}}), {6031, 4, 9, 2008}},
      {"short fact", riffFile({{"fmt ", fmt}, {"fact", {14, 0}}, {"data", data}}), {6031, 4, 8, 2005}},
      {"no data", riffFile({{"fmt ", fmt}, {"fact", {14, 0, 0, 0}}}), {6031, 4, 9, 2008}},
      {"truncated data", truncated(adpcmWave(fmt, 14, data), 5), {6031, 4, 12, 2005}},
      {"no WAVE form", riffFile({{"fmt ", fmt}}, "AVI "), {6031, 4, 3, 2002}},
      {"no fmt", riffFile({{"fact", {14, 0, 0, 0}}, {"data", data}}), {6031, 4, 4, 2003}},
      {"fmt past the end", truncated(riffFile({{"fmt ", fmt}}), 10), {6031, 4, 5, 2005}},
      {"fmt of 1 GB", riffFile({{"fmt ", fmt, 0x40000000}}), {6031, 4, 99, 2004}},
      // Like a PCM file, a file of 0 Hz is corrupted.
      {"rate 0", adpcmWave(withField(4, 0), 14, data), {6031, 4, 13, 2003}},
      // The 20 data bytes begin one block of 500 frames: a frame count past what any buffer
      // holds is the file's fault, not a matter of disk space, also where the data chunk
      // claims more than is there. (A count a little past the data reads as silence.)
      {"fact of 0x7FFFFFFF", adpcmWave(fmt, 0x7FFFFFFF, data), {6031, 4, 14, 2003}},
      {"data past the end", riffFile({{"fmt ", fmt}, {"fact", {0xFF, 0xFF, 0xFF, 0x7F}}, {"data", data, 0x7FFFFFF0}}),
       {6031, 4, 14, 2003}},
  };
  for (const auto& c : cases) {
    writeHostFile("C/REFUSED.WAV", c.file);
    forgetBoxes();
    inStore([&] {
      EXPECT_EQ(LoadAdpcmFile("C:\\REFUSED.WAV"), 0u) << c.name;
      EXPECT_EQ(WaveBuffersInUse(), 0u) << c.name;
    });
    EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{c.box}) << c.name;
    EXPECT_EQ(px::openFileCount(), 0u) << c.name;
  }
  forgetBoxes();
  inStore([&] { EXPECT_EQ(LoadAdpcmFile("C:\\NONE.WAV"), 0u); });
  EXPECT_EQ(adpcmBoxes(), (std::vector<AreaBox>{{6031, 4, 2, 2001}}));
  // The wave file reader hands every file of format tag 2 to the ADPCM reader.
  writeHostFile("C/PAIRS.WAV", cases[0].file);
  forgetBoxes();
  inStore([&] { EXPECT_EQ(LoadWaveFile(0, "C:\\PAIRS.WAV"), 0u); });
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{unsupported});
}

TEST_F(AdpcmFileTest, AReadOnlyFileLoads) {
  writeHostFile("C/RO.WAV", adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), 7, kHandBlock));
  ASSERT_TRUE(px::setFileReadOnly("C:\\RO.WAV", true));
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\RO.WAV");
    ASSERT_NE(index, 0u);
    EXPECT_EQ(WaveBufferFrames(index), 7u);
  });
  std::filesystem::create_directories(hostPath("D"));
  writeHostFile("D/CD.WAV", adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), 7, kHandBlock));
  inStore([&] { EXPECT_NE(LoadAdpcmFile("D:\\CD.WAV"), 0u); });
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

TEST_F(AdpcmFileTest, LoadFailuresInsideTheDataFreeTheNewBuffer) {
  const auto file = adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), 21, blocksOf(kHandBlock, 3));
  struct Case {
    const char* name;
    std::function<void()> arm;
    AreaBox box;
  };
  // Global blocks in order: the fmt chunk, the buffer (a probe for room, then the block), the
  // input area, the output area.
  const std::vector<Case> cases = {
      {"no input area", [] { px::failures().arm("kernel.global", px::FailureRule::nth(4)); }, {6031, 4, 10, 2004}},
      {"no output area", [] { px::failures().arm("kernel.global", px::FailureRule::nth(5)); }, {6031, 4, 11, 2004}},
      {"no fmt block", [] { px::failures().arm("kernel.global", px::FailureRule::nth(1)); }, {6031, 4, 99, 2004}},
  };
  writeHostFile("C/DATA.WAV", file);
  for (const auto& c : cases) {
    forgetBoxes();
    inStore([&] {
      c.arm();
      EXPECT_EQ(LoadAdpcmFile("C:\\DATA.WAV"), 0u) << c.name;
      px::failures().clear();
      EXPECT_EQ(WaveBuffersInUse(), 0u) << c.name;
    });
    EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{c.box}) << c.name;
    EXPECT_EQ(px::openFileCount(), 0u) << c.name;
  }
}

TEST_F(AdpcmFileTest, ABufferThatJustFitsInMemoryStillLoads) {
  // 44.1 kHz stereo blocks of 2048 bytes and 2036 frames.
  const auto pcm = sineBytes(20000, 2, 44100, 16);
  inStore([&] {
    const UINT index = makeBuffer(pcmFormat(2, 44100, 16), pcm, true);
    ASSERT_EQ(SaveAdpcmFile("C:\\FIT.WAV", index), 1);
    FreeWaveBuffer(index);
    // Room for the "fmt " chunk and the buffer with its 51,200 bytes of headroom, no more.
    px::machine().mutableConfig().memoryCapBytes = px::globalBytesInUse() + 50 + 2 * 20000 + 51200;
    const UINT loaded = LoadAdpcmFile("C:\\FIT.WAV");
    ASSERT_NE(loaded, 0u);
    EXPECT_EQ(WaveBufferStorage(loaded), StorageKind::Memory);
    EXPECT_EQ(WaveBufferFrames(loaded), 20000u);
    px::machine().mutableConfig().memoryCapBytes = 64ull << 20;
  });
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

struct SaveFailure {
  const char* name;
  std::function<void()> arm;
  AreaBox box;
};

TEST_F(AdpcmFileTest, AFailedSaveKeepsTheOldFileAndReportsIt) {
  const auto old = adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), 7, kHandBlock);
  const std::vector<SaveFailure> cases = {
      {"disk full in the headers", [] { px::setDriveWriteFailAfter('C', 40); }, {6031, 8, 5, 2015}},
      {"disk full in the data", [] { px::setDriveWriteFailAfter('C', 5000); }, {6031, 8, 6, 2015}},
      {"a write refused in the data", [] { px::failures().arm("kernel.file.write", px::FailureRule::fromNth(10)); },
       {6031, 8, 6, 2015}},
      // The store shows its own box for a read of the buffer that fails.
      {"the source cannot be read", [] { px::failures().arm("kernel.file.read", px::FailureRule::fromNth(2)); },
       {6030, 9, 3, 2005}},
      {"temporary file not created", [] { px::failures().arm("kernel.file.create", px::FailureRule::always()); },
       {6031, 8, 4, 2013}},
      {"move over the target refused", [] { px::failures().arm("kernel.file.rename", px::FailureRule::always()); },
       {6031, 8, 4, 2013}},
      {"no record area", [] { px::failures().arm("kernel.global", px::FailureRule::nth(1)); }, {6031, 8, 0, 2004}},
      {"no PCM area", [] { px::failures().arm("kernel.global", px::FailureRule::nth(2)); }, {6031, 8, 2, 2004}},
      {"no encoded area", [] { px::failures().arm("kernel.global", px::FailureRule::nth(3)); }, {6031, 8, 3, 2004}},
  };
  for (const auto& c : cases) {
    writeHostFile("C/SND/OLD.WAV", old);
    forgetBoxes();
    inStore([&] {
      // Long enough for the data to be read in more than one piece.
      const UINT index = makeBuffer(pcmFormat(2, 44100, 16), sineBytes(70000, 2, 44100, 16), true);
      c.arm();
      EXPECT_EQ(SaveAdpcmFile("C:\\SND\\OLD.WAV", index), 0) << c.name;
      px::failures().clear();
      px::setDriveWriteFailAfter('C', std::nullopt);
      EXPECT_EQ(WaveBufferAt(index)->isOpen, 0) << c.name;
    });
    EXPECT_EQ(readHostFile("C/SND/OLD.WAV"), old) << c.name;
    EXPECT_EQ(hostFolder("C/SND"), std::vector<std::string>{"OLD.WAV"}) << c.name;
    EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{c.box}) << c.name;
    EXPECT_EQ(px::openFileCount(), 0u) << c.name;
  }
}

// Every write of Save As ADPCM failing in turn with its first half landed: the old file stays
// byte for byte, no temporary file is left, one box.
TEST_F(AdpcmFileTest, ASaveWhoseWriteLandsInPartKeepsTheOldFile) {
  const auto old = adpcmWave(adpcmFmt(2, 1, 8000, 8000, 10, 4, 7), 7, kHandBlock);
  const auto sound = sineBytes(70000, 2, 44100, 16);
  eachWriteLandingInPart(
      old,
      [&](LPCSTR path) {
        const UINT index = makeBuffer(pcmFormat(2, 44100, 16), sound, true);
        const BOOL saved = SaveAdpcmFile(path, index);
        FreeWaveBuffer(index);
        return saved;
      },
      [&] {
        const auto shown = adpcmBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, 2015);
      });
}

TEST_F(AdpcmFileTest, SaveRefusals) {
  inStore([&] {
    EXPECT_EQ(SaveAdpcmFile("C:\\NONE.WAV", 7), 0);  // not in use: no box
    const UINT wide = makeBuffer(pcmFormat(1, 11025, 24), std::vector<BYTE>(30, 1), false);
    EXPECT_EQ(SaveAdpcmFile("C:\\WIDE.WAV", wide), 0);
    const UINT index = makeBuffer(pcmFormat(1, 11025, 8), sineBytes(100, 1, 11025, 8), false);
    EXPECT_EQ(SaveAdpcmFile("D:\\CDROM.WAV", index), 0);  // a read-only drive
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    EXPECT_EQ(SaveAdpcmFile("C:\\OPEN.WAV", index), 0);  // in use by a player
    CloseWaveBuffer(index);
  });
  for (const char* name : {"C/NONE.WAV", "C/WIDE.WAV", "C/OPEN.WAV"}) EXPECT_FALSE(hostFileExists(name)) << name;
  EXPECT_EQ(adpcmBoxes(), (std::vector<AreaBox>{{6031, 8, 1, 2066}, {6031, 8, 4, 2013}, {6031, 8, 7, 2005}}));
}

TEST_F(AdpcmFileTest, SavingOverItsOwnInPlaceSourceKeepsTheSound) {
  const auto pcm = sineBytes(3000, 2, 22050, 16);
  writeHostFile("C/X.WAV", pcmWave(2, 22050, 16, pcm));
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\X.WAV");
    ASSERT_EQ(WaveBufferStorage(index), StorageKind::InPlace);
    ASSERT_EQ(SaveAdpcmFile("c:\\x.wav", index), 1);
    EXPECT_NE(WaveBufferStorage(index), StorageKind::InPlace);
    EXPECT_EQ(bufferBytes(index), pcm);
    const UINT loaded = LoadWaveFile(0, "C:\\X.WAV");
    ASSERT_NE(loaded, 0u);
    EXPECT_EQ(WaveBufferFormat(loaded).wBitsPerSample, 8);
    EXPECT_EQ(WaveBufferFrames(loaded), 3000u);
  });
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

}  // namespace
}  // namespace wavedeck::testing
