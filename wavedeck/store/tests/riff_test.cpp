/*
 * Drives the wave store's reader and writer through LoadWaveFile and SaveWaveFile. Each test
 * writes files built with the RIFF builder into the host folder, runs the store calls inside
 * inStore, then checks the buffer records, the bytes read back, the boxes shown and that no file
 * is left open. The reading tests cover chunks that must be skipped, data sizes cut to whole
 * frames, sparse files near and past 2 GB, and malformed files, each of which has one expected
 * box. The writing tests run a layout check over storage kinds and frame counts around
 * kBounceBlockBytes, then refusals and failures in which the old file must stay byte for byte.
 */
#include "platform/kernel/drives.h"
#include "platform/kernel/memory.h"
#include "platform/core/machine.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/store/tests/store_fixture.h"

#include <chrono>

namespace wavedeck::testing {
namespace {

using Storage = StorageKind;

// The two formats the tests compare loaded and saved records against; the stereo one has four-byte
// frames and the mono one has one-byte frames, which is what the frame counts below assume.
const PCMWAVEFORMAT kStereo16At44k = pcmFormat(2, 44100, 16);
const PCMWAVEFORMAT kMono8At11k = pcmFormat(1, 11025, 8);

// Builds a LIST body: the INFO form, then one ISFT subchunk holding `text` and a closing zero. The
// size counts that zero, so "odd" gives a size of 4 and a 16-byte body. No pad is added here;
// riffFile pads the whole LIST chunk.
std::vector<BYTE> listChunk(const std::string& text) {
  std::vector<BYTE> body;
  putId(body, "INFO");
  putId(body, "ISFT");
  putLe(body, static_cast<DWORD>(text.size() + 1), 4);
  body.insert(body.end(), text.begin(), text.end());
  body.push_back(0);
  return body;
}

// Compares the six format fields one by one, nAvgBytesPerSec included, so a reader that rebuilds
// that field differently from the file's value fails the match.
bool sameFormat(const PCMWAVEFORMAT& a, const PCMWAVEFORMAT& b) {
  return a.wf.wFormatTag == b.wf.wFormatTag && a.wf.nChannels == b.wf.nChannels &&
         a.wf.nSamplesPerSec == b.wf.nSamplesPerSec && a.wf.nAvgBytesPerSec == b.wf.nAvgBytesPerSec &&
         a.wf.nBlockAlign == b.wf.nBlockAlign && a.wBitsPerSample == b.wBitsPerSample;
}

// --- Reading ---

TEST_F(StoreTest, ChunksAroundFormatAndDataAreSkipped) {
  // The file has 1001 stereo 16-bit frames. The fmt chunk carries 2 extra bytes (18 in all), and
  // the 3-byte junk chunk is padded to 4, so the reader must honour both the declared sizes and
  // the even padding to reach data.
  const auto data = patternBytes(4 * 1001, 4);
  writeHostFile("C/SND/LISTS.WAV",
                riffFile({{"LIST", listChunk("odd")}, {"fmt ", fmtBody(1, 2, 44100, 4, 16, 2)}, {"junk", {1, 2, 3}},
                          {"LIST", listChunk("between")}, {"data", data}, {"LIST", listChunk("after")}}));
  inStore([&] {
    // The path is given in lower case, but the record below must hold it in upper case.
    const UINT index = LoadWaveFile(0, "c:\\snd\\lists.wav");
    ASSERT_NE(index, 0u);
    const WaveBuffer& record = *WaveBufferAt(index);
    // A loaded file is read in place and left closed; openFileCount below confirms no handle
    // outlives the load.
    EXPECT_EQ(record.storage, Storage::InPlace);
    EXPECT_EQ(record.isOpen, 0);
    EXPECT_STREQ(record.path, "C:\\SND\\LISTS.WAV");
    EXPECT_EQ(record.frames, 1001u);
    EXPECT_TRUE(sameFormat(record.fmt, kStereo16At44k));
    EXPECT_EQ(bufferBytes(index), data);
  });
  EXPECT_EQ(boxCount(), 0u);
  EXPECT_EQ(px::openFileCount(), 0u);
}

TEST_F(StoreTest, DataSizesGiveWholeFramesTheFileReallyHolds) {
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    DWORD frames;
  };
  // 4004 bytes is 1001 frames of 4 bytes; first1000 holds 4000 bytes, exactly 1000 frames.
  const auto data = patternBytes(4004, 5);
  const std::vector<BYTE> first1000(data.begin(), data.begin() + 4000);
  // The data chunk declares 0x10000000 bytes but only 4000 follow, so the frame count must come
  // from what the file holds.
  std::vector<BYTE> lying = riffFile({{"fmt ", fmtBody(1, 2, 22050, 4, 16)}, {"data", first1000, 0x10000000}});
  std::vector<BYTE> cut = pcmWave(2, 22050, 16, first1000);
  // The file was 44 + 4000 = 4044 bytes; 3043 remain, leaving 2999 data bytes, which is 749 whole
  // frames plus 3 spare bytes.
  cut.resize(cut.size() - 1001);  // the last 250 frames and a byte are missing
  const std::vector<Case> cases = {
      {"empty data", pcmWave(1, 8000, 8, {}), 0},
      {"trailing partial frame", pcmWave(2, 22050, 16, std::vector<BYTE>(data.begin(), data.begin() + 4003)), 1000},
      {"size past the end of the file", lying, 1000},
      {"file cut short", cut, 749},
  };
  for (const auto& c : cases) {
    writeHostFile("C/SIZE.WAV", c.file);
    inStore([&] {
      const UINT index = LoadWaveFile(0, "C:\\SIZE.WAV");
      ASSERT_NE(index, 0u) << c.name;
      EXPECT_EQ(WaveBufferFrames(index), c.frames) << c.name;
      const auto bytes = bufferBytes(index);
      // Each case's data is a prefix of `data`, so the bytes read must match its start; the empty
      // case compares nothing.
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data.begin())) << c.name;
    });
  }
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(StoreTest, OpeningALargeFileReadsOnlyItsChunkHeaders) {
  // An empty-data wave is 44 bytes: 12 of RIFF header, 24 of fmt chunk, then the data id at 36 and
  // its size at 40 to 43.
  auto header = pcmWave(2, 44100, 16, {});
  const DWORD dataBytes = 400u << 20;
  for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<BYTE>(dataBytes >> (8 * i));
  writeHostFile("C/BIG.WAV", header);
  // resize_file leaves a sparse hole, so the 400 MB is never written on the host; the expected
  // count is 104857600 frames of 4 bytes.
  std::filesystem::resize_file(hostPath("C/BIG.WAV"), header.size() + dataBytes);  // a hole
  px::setFileLogging(true);
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\BIG.WAV");
    EXPECT_EQ(WaveBufferFrames(index), dataBytes / 4);
    EXPECT_EQ(WaveBufferAt(index)->dataOffset, 44u);
  });
  px::setFileLogging(false);
  long long read = 0;
  for (const auto& entry : log().ofKind("file")) {
    if (entry["call"] == "read") read += entry.number("size");
  }
  // Summing every logged read proves the load touched at most 64 bytes, that is, only the chunk
  // headers and never the data.
  EXPECT_LE(read, 64);
}

// Sparse files past what a 32-bit file offset reaches. Their data chunks claim what a RIFF size
// can say (the whole rest of the file, or 0xFFFFFFFF when that does not fit 32 bits); cut to 32
// bits, the 4 GB + 50 MB file would look 50 MB long.
TEST_F(StoreTest, FilesPast2GbAreRefusedAsTooLargeNotOpenedInPart) {
  struct Case {
    const char* name;
    std::uint64_t fileBytes;
    WORD formatTag;
  };
  const Case cases[] = {
      {"3 GB", 3ull << 30, WAVE_FORMAT_PCM},
      {"4 GB + 50 MB", (4ull << 30) + (50ull << 20), WAVE_FORMAT_PCM},
      {"2 GB exactly", 2ull << 30, WAVE_FORMAT_PCM},
      {"3 GB of ADPCM (refused before its decoder reads anything)", 3ull << 30, WAVE_FORMAT_ADPCM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forgetBoxes();
    auto header = pcmWave(2, 44100, 16, {});
    // Byte 20 is the low byte of wFormatTag (12 + 8), and both tags fit in that one byte.
    header[20] = static_cast<BYTE>(c.formatTag);
    // For 3 GB the claim is the file size less 44; for 4 GB + 50 MB it saturates at 0xFFFFFFFF;
    // for exactly 2 GB it is 0x7FFFFFD4. All three, and the ADPCM case, must give the same box.
    const auto claimed = static_cast<DWORD>(std::min<std::uint64_t>(c.fileBytes - header.size(), 0xFFFFFFFFu));
    for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<BYTE>(claimed >> (8 * i));
    writeHostFile("C/HUGE.WAV", header);
    std::filesystem::resize_file(hostPath("C/HUGE.WAV"), c.fileBytes);
    inStore([&] {
      EXPECT_EQ(LoadWaveFile(0, "C:\\HUGE.WAV"), 0u);
      EXPECT_EQ(WaveBuffersInUse(), 0u);
    });
    // boxes() is cleared per case by forgetBoxes, so exactly one box is expected each time.
    EXPECT_EQ(boxes(), (std::vector<Box>{{4, 11, 2067}}));
    EXPECT_EQ(px::openFileCount(), 0u);
  }
  // The sparse files are removed so the next files start from an empty host folder.
  std::filesystem::remove(hostPath("C/HUGE.WAV"));
  // One byte under 2 GB still opens, cut to whole frames of what a RIFF file holds.
  forgetBoxes();
  auto header = pcmWave(2, 44100, 16, {});
  // With a 0x7FFFFFFF-byte file the claim is 2147483603 bytes, which gives 536870900 frames
  // (2147483600 bytes) and drops the last 3 bytes.
  const DWORD claimed = 0x7FFFFFFF - 44;
  for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<BYTE>(claimed >> (8 * i));
  writeHostFile("C/LARGEST.WAV", header);
  std::filesystem::resize_file(hostPath("C/LARGEST.WAV"), 0x7FFFFFFF);
  inStore([&] { EXPECT_EQ(WaveBufferFrames(LoadWaveFile(0, "C:\\LARGEST.WAV")), (0x7FFFFFFFu - 44) / 4); });
  EXPECT_EQ(boxCount(), 0u);
  std::filesystem::remove(hostPath("C/LARGEST.WAV"));
}

// One file the reader must refuse, paired with the single box its load must show.
struct Malformed {
  const char* name;
  std::vector<BYTE> file;
  Box box;
};

std::vector<Malformed> malformedFiles() {
  // An 8-bit mono PCM block at 8000 Hz with block align 1, which is valid on its own, so each case
  // below breaks one thing at a time.
  const auto fmt = fmtBody(1, 1, 8000, 1, 8);
  const std::vector<BYTE> data(100, 128);
  std::vector<BYTE> shortFormat = fmt;
  // Cut to 14 bytes, too short for the 16 bytes of the PCM fmt fields.
  shortFormat.resize(14);
  // Several kinds of damage share one box: no RIFF and no WAVE form give the same one, and every
  // zero or inconsistent field (rate, align, channels, or an align that is not channels times
  // bytes per sample) gives another. Data placed before fmt has its own box, separate from a file
  // with no fmt at all.
  return {
      {"no RIFF", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, {4, 3, 2002}},
      {"empty file", {}, {4, 3, 2002}},
      {"no WAVE form", riffFile({{"fmt ", fmt}, {"data", data}}, "AVI "), {4, 3, 2002}},
      {"no fmt", riffFile({{"data", data}}), {4, 4, 2003}},
      {"fmt of 14 bytes", riffFile({{"fmt ", shortFormat}, {"data", data}}), {4, 5, 2005}},
      {"fmt cut by the end of the file", riffFile({{"fmt ", shortFormat, 16}}), {4, 5, 2005}},
      {"data before fmt", riffFile({{"data", data}, {"fmt ", fmt}}), {4, 10, 2068}},
      {"data before fmt and LIST after", riffFile({{"data", data}, {"fmt ", fmt}, {"LIST", listChunk("x")}}),
       {4, 10, 2068}},
      {"no data", riffFile({{"fmt ", fmt}, {"LIST", listChunk("x")}}), {4, 7, 2008}},
      {"format tag 3", riffFile({{"fmt ", fmtBody(3, 1, 8000, 4, 32)}, {"data", data}}), {4, 6, 2006}},
      {"format tag 0xFFFE", riffFile({{"fmt ", fmtBody(0xFFFE, 4, 8000, 8, 16, 24)}, {"data", data}}), {4, 6, 2006}},
      {"zero rate", riffFile({{"fmt ", fmtBody(1, 1, 0, 1, 8)}, {"data", data}}), {4, 8, 2003}},
      {"zero block align", riffFile({{"fmt ", fmtBody(1, 1, 8000, 0, 8)}, {"data", data}}), {4, 8, 2003}},
      {"no channels", riffFile({{"fmt ", fmtBody(1, 0, 8000, 1, 8)}, {"data", data}}), {4, 8, 2003}},
      {"align 1 for 16-bit mono", riffFile({{"fmt ", fmtBody(1, 1, 8000, 1, 16)}, {"data", data}}), {4, 8, 2003}},
      {"align 2 for 8-bit stereo of 3 channels", riffFile({{"fmt ", fmtBody(1, 3, 8000, 2, 8)}, {"data", data}}),
       {4, 8, 2003}},
      {"RIFF size of 4 GB over a few bytes", [] {
         // The RIFF size is 0xFFFFFFFF and the fmt chunk claims 0x7FFFFFFF bytes, yet the file
         // ends right after that size, so this must be refused like a short fmt rather than
         // trusted.
         std::vector<BYTE> f = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0xFF, 0xFF, 0xFF, 0x7F};
         return f;
       }(), {4, 5, 2005}},
  };
}

// Every malformed file must load as index 0, leave no buffer in use, show exactly its own box and
// close its file.
TEST_F(StoreTest, MalformedFilesAreRefusedWithTheirTextAndDetail) {
  for (const auto& m : malformedFiles()) {
    forgetBoxes();
    writeHostFile("C/BAD.WAV", m.file);
    inStore([&] {
      EXPECT_EQ(LoadWaveFile(0, "C:\\BAD.WAV"), 0u) << m.name;
      EXPECT_EQ(WaveBuffersInUse(), 0u) << m.name;
    });
    EXPECT_EQ(boxes(), std::vector<Box>{m.box}) << m.name;
    EXPECT_EQ(px::openFileCount(), 0u) << m.name;
  }
}

TEST_F(StoreTest, LoadFailuresBeforeTheChunks) {
  inStore([&] {
    EXPECT_EQ(LoadWaveFile(0, "C:\\MISSING.WAV"), 0u);
    EXPECT_EQ(LoadWaveFile(0, "Q:\\NODRIVE.WAV"), 0u);
    // A full table that cannot grow.
    for (int i = 0; i < 19; ++i) CreateWaveBuffer(kMono8At11k, 1, FALSE);
    writeHostFile("C/OK.WAV", pcmWave(1, 8000, 8, {1, 2, 3}));
    px::failures().arm("kernel.global", px::FailureRule::always());
    EXPECT_EQ(LoadWaveFile(0, "C:\\OK.WAV"), 0u);
    px::failures().disarm("kernel.global");
    EXPECT_EQ(LoadWaveFile(0, "C:\\OK.WAV"), 20u);
  });
  // The missing file and the missing drive give the same box; the failed table growth gives a
  // third.
  EXPECT_EQ(boxes(), (std::vector<Box>{{4, 2, 2001}, {4, 2, 2001}, {4, 1, 2004}}));
}

TEST_F(StoreTest, ReaderBoxesGoToItsOwner) {
  writeHostFile("C/BAD.WAV", {'x'});
  HWND owner = 0;
  inStore([&] {
    owner = CreateWindow("STATIC", "owner", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, program().instance, nullptr);
    // With the main window cleared, the box's owner must come from the handle passed to
    // LoadWaveFile.
    program().mainWindow = 0;
    LoadWaveFile(owner, "C:\\BAD.WAV");
    DestroyWindow(owner);
  });
  ASSERT_EQ(log().count("common.box"), 1u);
  EXPECT_EQ(log().last("common.box")->number("owner"), owner);
}

// --- Writing ---

// The file the writer must produce for `data` in `format`.
std::vector<BYTE> expectedFile(const PCMWAVEFORMAT& format, const std::vector<BYTE>& data) {
  // Every writer test compares against this one reference built by waveFile.
  return waveFile(format, data);
}

// The storage kind of the buffer being saved, which of the two formats to use, and how many frames
// it holds.
struct SaveCase {
  Storage storage;
  bool stereo16;
  std::size_t frames;
};

class SaveLayout : public StoreTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveLayout, FileHoldsHeaderFramesAndPad) {
  const SaveCase c = GetParam();
  const PCMWAVEFORMAT format = c.stereo16 ? kStereo16At44k : kMono8At11k;
  const auto data = patternBytes(c.frames * format.wf.nBlockAlign, 77);
  writeHostFile("C/SRC.WAV", pcmWave(format.wf.nChannels, format.wf.nSamplesPerSec, format.wBitsPerSample, data));
  inStore([&] {
    // In-place buffers come only from loading a file; the other two kinds are made directly, with
    // the last argument choosing temp-file backing.
    const UINT index = c.storage == Storage::InPlace ? LoadWaveFile(0, "C:\\SRC.WAV")
                                                     : makeBuffer(format, data, c.storage == Storage::TempFile);
    ASSERT_EQ(WaveBufferStorage(index), c.storage);
    // The path folds through "..\" to C:\SAVED.WAV, which the reload below and the host check both
    // rely on.
    ASSERT_EQ(SaveWaveFile("C:\\OUT\\..\\SAVED.WAV", index, FALSE), 1);
    // What was saved loads back as the same sound.
    const UINT again = LoadWaveFile(0, "C:\\SAVED.WAV");
    EXPECT_TRUE(sameFormat(WaveBufferFormat(again), format));
    EXPECT_EQ(bufferBytes(again), data);
  });
  EXPECT_EQ(readHostFile("C/SAVED.WAV"), expectedFile(format, data));
  EXPECT_EQ(boxCount(), 0u);
  EXPECT_EQ(px::openFileCount(), 0u);
}

// Frame counts sit at 0, 1, and around one and three bounce blocks, so the writer's block loop
// meets empty, partial, exact and overflowing final blocks. There are 8 cases for each of the
// three storage kinds, 24 in all.
std::vector<SaveCase> saveCases() {
  std::vector<SaveCase> cases;
  // Mono 8-bit frames are bytes; stereo 16-bit frames are four bytes each.
  constexpr std::size_t block = kBounceBlockBytes;
  for (Storage s : {Storage::Memory, Storage::TempFile, Storage::InPlace}) {
    for (std::size_t frames : {std::size_t{0}, std::size_t{1}, block - 1, block, block + 1, 3 * block + 1}) {
      cases.push_back({s, false, frames});
    }
    // For stereo, block / 4 frames fill one block, and 3 * block / 4 + 1 frames spill one 4-byte
    // frame past three.
    cases.push_back({s, true, block / 4});
    cases.push_back({s, true, 3 * block / 4 + 1});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Buffers, SaveLayout, ::testing::ValuesIn(saveCases()), [](const auto& info) {
  const auto& c = info.param;
  // Produces names such as "Memory_Mono8_0", which gtest needs to be unique and alphanumeric.
  const char* s = c.storage == Storage::Memory ? "Memory" : c.storage == Storage::TempFile ? "TempFile" : "InPlace";
  return std::string(s) + (c.stereo16 ? "_Stereo16_" : "_Mono8_") + std::to_string(c.frames);
});

TEST_F(StoreTest, WriterTakesTheFormatBlockAsItStands) {
  PCMWAVEFORMAT odd = pcmFormat(2, 8000, 16);
  odd.wf.nAvgBytesPerSec = 12345;  // not derived again
  inStore([&] {
    const UINT index = makeBuffer(odd, patternBytes(40, 1), false);
    ASSERT_EQ(SaveWaveFile("C:\\ODD.WAV", index, FALSE), 1);
  });
  // The saved bytes must carry the odd average rate, so the writer copies the format block without
  // checking it.
  EXPECT_EQ(readHostFile("C/ODD.WAV"), expectedFile(odd, patternBytes(40, 1)));
}

TEST_F(StoreTest, UneditedInPlaceBufferSavedToItsOwnFileWritesNothing) {
  const auto file = riffFile({{"LIST", listChunk("kept")}, {"fmt ", fmtBody(1, 1, 8000, 1, 8)}, {"data", patternBytes(999, 1)}});
  writeHostFile("C/SND/OWN.WAV", file);
  // The file is stamped a day back so that any rewrite would show as a new time.
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(hostPath("C/SND/OWN.WAV"), stamp);
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\SND\\OWN.WAV");
    // Any write now fails, so a successful return can only mean the writer saw that nothing needed
    // writing.
    px::setDriveReadOnly('C', true);  // any write would fail
    // Case differences and "..\" must all be recognised as the buffer's own file.
    for (const char* spelling : {"C:\\SND\\OWN.WAV", "c:\\snd\\own.wav", "C:\\WINDOWS\\..\\SND\\OWN.WAV"}) {
      EXPECT_EQ(SaveWaveFile(spelling, index, FALSE), 1) << spelling;
    }
    px::setDriveReadOnly('C', false);
    EXPECT_EQ(WaveBufferStorage(index), Storage::InPlace);
  });
  // The LIST chunk survives and the timestamp is unchanged, proving the file was not rewritten.
  EXPECT_EQ(readHostFile("C/SND/OWN.WAV"), file);
  EXPECT_EQ(std::filesystem::last_write_time(hostPath("C/SND/OWN.WAV")), stamp);
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(StoreTest, SavingOverASourceKeepsEveryInPlaceOwnersSound) {
  const auto original = patternBytes(20000, 11);
  const auto edited = patternBytes(20000, 12);
  writeHostFile("C/SND/X.WAV", pcmWave(1, 11025, 8, original));
  // The link gives a third spelling of the same file, which must also be recognised as the source.
  std::filesystem::create_symlink(hostPath("C/SND/X.WAV"), hostPath("C/LINK.WAV"));
  for (const char* target : {"C:\\SND\\X.WAV", "C:\\SND\\..\\SND\\x.wav", "C:\\LINK.WAV"}) {
    // Rewritten on each pass because the previous pass saved the edited sound over it.
    writeHostFile("C/SND/X.WAV", pcmWave(1, 11025, 8, original));
    inStore([&] {
      const UINT document = LoadWaveFile(0, "C:\\SND\\X.WAV");
      const UINT undo = LoadWaveFile(0, "C:\\SND\\X.WAV");        // a second document or the undo copy
      const UINT clipboard = LoadWaveFile(0, "C:\\SND\\X.WAV");
      const UINT other = makeBuffer(kMono8At11k, patternBytes(500, 1), false);
      const UINT amplified = makeBuffer(kMono8At11k, edited, true);
      ASSERT_EQ(SaveWaveFile(target, amplified, FALSE), 1) << target;
      for (UINT index : {document, undo, clipboard}) {
        // Each buffer that read the file in place must have moved to other storage before the file
        // was replaced, still holding the original sound.
        EXPECT_NE(WaveBufferStorage(index), Storage::InPlace) << target;
        EXPECT_EQ(bufferBytes(index), original) << target;
      }
      EXPECT_EQ(bufferBytes(other), patternBytes(500, 1));
      // All five buffers remain: the save moves in-place readers but frees none.
      EXPECT_EQ(WaveBuffersInUse(), 5u);
      const UINT reread = LoadWaveFile(0, target);
      EXPECT_EQ(bufferBytes(reread), edited) << target;
    });
  }
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(StoreTest, SaveIsRefusedWhenAnInPlaceReaderCannotBeCopied) {
  const auto original = pcmWave(1, 11025, 8, patternBytes(200000, 11));
  writeHostFile("C/X.WAV", original);
  inStore([&] {
    const UINT reader = LoadWaveFile(0, "C:\\X.WAV");
    const UINT edited = makeBuffer(kMono8At11k, patternBytes(1000, 3), false);
    // Neither memory nor disk can take a copy of the reader.
    px::machine().mutableConfig().memoryCapBytes = px::globalBytesInUse() + 100000;
    px::setDriveFreeSpace('C', 1000);
    EXPECT_EQ(SaveWaveFile("C:\\X.WAV", edited, FALSE), 0);
    EXPECT_EQ(WaveBufferStorage(reader), Storage::InPlace);
  });
  EXPECT_EQ(readHostFile("C/X.WAV"), original);
  EXPECT_EQ(boxes(), (std::vector<Box>{{3, 2, 2018}}));
}

TEST_F(StoreTest, SaveIsRefusedWhileAnInPlaceReaderIsOpen) {
  const auto original = pcmWave(1, 11025, 8, patternBytes(3000, 11));
  writeHostFile("C/X.WAV", original);
  inStore([&] {
    const UINT playing = LoadWaveFile(0, "C:\\X.WAV");
    const UINT edited = makeBuffer(kMono8At11k, patternBytes(1000, 3), false);
    // An open buffer cannot be moved off its file, so the save over that file is refused and the
    // reader stays in place.
    ASSERT_EQ(OpenWaveBuffer(playing), 1);
    EXPECT_EQ(SaveWaveFile("C:\\X.WAV", edited, FALSE), 0);
    EXPECT_EQ(WaveBufferStorage(playing), Storage::InPlace);
    CloseWaveBuffer(playing);
  });
  EXPECT_EQ(readHostFile("C/X.WAV"), original);
  EXPECT_EQ(boxes(), (std::vector<Box>{{4, 1, 2013}}));
}

// A save that fails leaves the old file byte for byte and no temporary file.
struct FailedSave {
  const char* name;
  std::function<void()> arm;
  Box box;
};

TEST_F(StoreTest, AFailedSaveKeepsTheOldFile) {
  const auto old = pcmWave(2, 22050, 16, patternBytes(4 * 3000, 21));
  // The buffer saved is three full bounce blocks and four bytes after the 44-byte header.
  constexpr std::uint64_t block = kBounceBlockBytes;
  // The data is 3 * block + 4 bytes, so the failure points below fall in the header, in the second
  // block and in the trailing 4 bytes.
  constexpr DWORD frames = 3 * block / 4 + 1;
  const std::vector<FailedSave> cases = {
      {"disk full in the header", [] { px::setDriveWriteFailAfter('C', 30); }, {4, 2, 2015}},
      {"disk full in a full block", [] { px::setDriveWriteFailAfter('C', 44 + block + 100); }, {4, 3, 2015}},
      {"disk full in the last block", [] { px::setDriveWriteFailAfter('C', 44 + 3 * block + 2); }, {4, 4, 2015}},
      {"free space short", [] { px::setDriveFreeSpace('C', 44 + 2 * block + block / 2); }, {4, 3, 2015}},
      {"temporary file not created", [] { px::failures().arm("kernel.file.create", px::FailureRule::always()); },
       {4, 1, 2013}},
      {"move over the target refused", [] { px::failures().arm("kernel.file.rename", px::FailureRule::always()); },
       {4, 1, 2013}},
      {"no bounce block", [] { px::machine().mutableConfig().memoryCapBytes = px::globalBytesInUse(); }, {4, 0, 2004}},
  };
  for (const auto& c : cases) {
    writeHostFile("C/SND/OLD.WAV", old);
    forgetBoxes();
    inStore([&] {
      const UINT index = makeBuffer(kStereo16At44k, patternBytes(4 * frames, 22), true);
      c.arm();
      EXPECT_EQ(SaveWaveFile("C:\\SND\\OLD.WAV", index, FALSE), 0) << c.name;
      EXPECT_EQ(WaveBufferAt(index)->isOpen, 0) << c.name;
      // Faults are reset inside the store run so the next case starts on a working machine with
      // the 64 MB cap.
      px::failures().clear();
      px::setDriveWriteFailAfter('C', std::nullopt);
      px::setDriveFreeSpace('C', std::nullopt);
      px::machine().mutableConfig().memoryCapBytes = 64ull << 20;
    });
    EXPECT_EQ(readHostFile("C/SND/OLD.WAV"), old) << c.name;
    // Only the old file may remain in the folder: no temporary file is left behind.
    EXPECT_EQ(hostFolder("C/SND"), std::vector<std::string>{"OLD.WAV"}) << c.name;
    EXPECT_EQ(boxes(), std::vector<Box>{c.box}) << c.name;
    EXPECT_EQ(px::openFileCount(), 0u) << c.name;
  }
}

// Every write of a save failing in turn with its first half landed (a disk that fills in the
// middle of a write): the old file stays byte for byte, no temporary file is left, one box.
TEST_F(StoreTest, ASaveWhoseWriteLandsInPartKeepsTheOldFile) {
  const auto old = pcmWave(2, 22050, 16, patternBytes(4 * 3000, 21));
  constexpr DWORD frames = 2 * kBounceBlockBytes / 4 + 1;  // two full bounce blocks and a part
  for (const bool inFile : {false, true}) {
    SCOPED_TRACE(inFile ? "file-backed buffer" : "memory buffer");
    eachWriteLandingInPart(
        old,
        [&](LPCSTR path) {
          // The buffer is made and freed on each attempt so every failing write starts from the
          // same state.
          const UINT index = makeBuffer(kStereo16At44k, patternBytes(4 * frames, 22), inFile);
          const BOOL saved = SaveWaveFile(path, index, FALSE);
          FreeWaveBuffer(index);
          return saved;
        },
        [&] {
          // Each attempt must end with exactly one box, and it must be the write failure box.
          ASSERT_EQ(boxes().size(), 1u);
          EXPECT_EQ(boxes()[0].text, 2015);
        });
  }
}

TEST_F(StoreTest, ANewFileThatFailsLeavesNoFile) {
  std::filesystem::create_directories(hostPath("C/SND"));
  inStore([&] {
    const UINT index = makeBuffer(kMono8At11k, patternBytes(50000, 1), false);
    // The write fails after 20000 of the 50000 data bytes, and the folder must then be empty
    // rather than hold a partial NEW.WAV.
    px::setDriveWriteFailAfter('C', 20000);
    EXPECT_EQ(SaveWaveFile("C:\\SND\\NEW.WAV", index, FALSE), 0);
  });
  EXPECT_TRUE(hostFolder("C/SND").empty());
  EXPECT_EQ(boxes(), (std::vector<Box>{{4, 3, 2015}}));
}

TEST_F(StoreTest, SaveRefusalsWithoutWriting) {
  inStore([&] {
    EXPECT_EQ(SaveWaveFile("C:\\NONE.WAV", 5, FALSE), 0);  // not in use: no box
    const UINT index = makeBuffer(kMono8At11k, patternBytes(10, 1), false);
    EXPECT_EQ(SaveWaveFile("D:\\CDROM.WAV", index, FALSE), 0);  // a read-only drive
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    EXPECT_EQ(SaveWaveFile("C:\\OPEN.WAV", index, FALSE), 0);  // in use by a player
    CloseWaveBuffer(index);
  });
  EXPECT_FALSE(hostFileExists("C/OPEN.WAV"));
  EXPECT_FALSE(hostFileExists("C/NONE.WAV"));
  // The read-only drive and the open buffer each give the same box; the unused index gives none.
  EXPECT_EQ(boxes(), (std::vector<Box>{{4, 1, 2013}, {4, 1, 2013}}));
}

}  // namespace
}  // namespace wavedeck::testing
