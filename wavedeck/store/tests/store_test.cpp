/*
 * Exercises the wave buffer store inside the test program's task: buffers held in memory, in a
 * temporary file, or in place in a loaded wave file, and the transfers, copies, moves and saves
 * between them. Each test builds buffers with makeBuffer or bufferOf inside inStore and drives the
 * store's calls. It then compares what bufferBytes reads back against a reference: a vector,
 * memmove, or the source bytes. Failures are provoked by lowering the machine's memory cap, arming
 * named failure points, limiting drive space or editing host files behind the store's back. The
 * boxes shown are then compared as place, detail and text numbers.
 */
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/memory.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/store/tests/store_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace wavedeck::testing {
namespace {

using Storage = StorageKind;

// 4 bytes per frame (2 channels of 2 bytes).
const PCMWAVEFORMAT kStereo16 = pcmFormat(2, 22050, 16);
// 1 byte per frame, so frame counts and byte counts are the same number.
const PCMWAVEFORMAT kMono8 = pcmFormat(1, 11025, 8);

// A buffer of `storage` holding `bytes`: memory, a temporary file, or in place in C:\SRC.WAV.
UINT bufferOf(Storage storage, const PCMWAVEFORMAT& format, const std::vector<BYTE>& bytes,
              const std::function<void(const std::vector<BYTE>&)>& writeFile) {
  // An in-place buffer is made by writing a wave file through the caller's writer and loading it.
  // The other kinds go through makeBuffer, whose flag forces a temporary file.
  if (storage == Storage::InPlace) {
    writeFile(pcmWave(format.wf.nChannels, format.wf.nSamplesPerSec, format.wBitsPerSample, bytes));
    return LoadWaveFile(0, "C:\\SRC.WAV");
  }
  return makeBuffer(format, bytes, storage == Storage::TempFile);
}

class StoragePerKind : public StoreTest, public ::testing::WithParamInterface<Storage> {};

TEST_P(StoragePerKind, RandomTransfersMatchAReferenceArray) {
  const Storage storage = GetParam();
  const DWORD frames = 5000;
  const DWORD align = kStereo16.wf.nBlockAlign;
  // 5000 frames of 4 bytes: 20,000 reference bytes mirroring every change made to the buffer.
  std::vector<BYTE> reference = patternBytes(frames * align, 7);
  inStore([&] {
    const UINT index = bufferOf(storage, kStereo16, reference, [&](const auto& file) { writeHostFile("C/SRC.WAV", file); });
    ASSERT_NE(index, 0u);
    ASSERT_EQ(WaveBufferStorage(index), storage);
    ASSERT_EQ(WaveBufferFrames(index), frames);
    // In-place buffers are read-only, so only the three read or seek operations are drawn for
    // them.
    const bool writable = storage != Storage::InPlace;
    // A fixed seed replays the same 400 steps on every run and for every storage kind.
    std::mt19937 random(20240611);
    auto pick = [&](DWORD most) { return std::uniform_int_distribution<DWORD>(0, most)(random); };
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    DWORD position = 0;
    std::vector<BYTE> block;
    for (int step = 0; step < 400; ++step) {
      // Op numbers 0 to 4 when writable, 0 to 2 otherwise.
      const int op = static_cast<int>(pick(writable ? 4 : 2));
      const DWORD n = pick(700);
      if (op == 0) {  // ReadFramesAt
        // The first frame is drawn from 0 to frames - n, so first + n never passes the end; e.g. n
        // = 700 gives a first frame of at most 4300.
        const DWORD first = pick(frames - std::min(n, frames));
        block.assign(n * align, 0);
        ASSERT_EQ(ReadFramesAt(index, first, n, block.data()), 1);
        ASSERT_TRUE(std::equal(block.begin(), block.end(), reference.begin() + first * align)) << "step " << step;
        // The test expects an *At call to leave the position after its last frame; the ReadFrames
        // and AppendFrames branches rely on this tracked position.
        position = first + n;
      } else if (op == 1) {  // SeekFrames
        position = pick(frames);
        ASSERT_EQ(SeekFrames(index, position), 1);
      } else if (op == 2) {  // ReadFrames
        // The count is cut to the frames left after the position, so a sequential read never asks
        // past the end; at position 5000 it reads nothing.
        const DWORD m = std::min(n, frames - position);
        block.assign(m * align, 0);
        ASSERT_EQ(ReadFrames(index, m, block.data()), 1);
        ASSERT_TRUE(std::equal(block.begin(), block.end(), reference.begin() + position * align)) << "step " << step;
        position += m;
      } else if (op == 3) {  // WriteFramesAt
        const DWORD first = pick(frames - std::min(n, frames));
        block = patternBytes(n * align, 1000 + step);
        ASSERT_EQ(WriteFramesAt(index, first, n, block.data()), 1);
        // The reference takes the same bytes at the same offset, so later reads compare against
        // what was written.
        std::copy(block.begin(), block.end(), reference.begin() + first * align);
        position = first + n;
      } else {  // AppendFrames
        const DWORD m = std::min(n, frames - position);
        block = patternBytes(m * align, 2000 + step);
        ASSERT_EQ(AppendFrames(index, m, block.data()), 1);
        // Appending at the tracked position overwrites frames there; the count cut above keeps it
        // inside the 5000 frames, so the length does not grow.
        std::copy(block.begin(), block.end(), reference.begin() + position * align);
        position += m;
      }
    }
    ASSERT_EQ(CloseWaveBuffer(index), 1);
    // After closing, every frame must equal the reference.
    EXPECT_EQ(bufferBytes(index), reference);
    EXPECT_EQ(boxCount(), 0u);
  });
}

TEST_P(StoragePerKind, DuplicateCopiesEveryFrameIntoMemory) {
  const Storage storage = GetParam();
  // 30,001 one-byte frames, an odd count.
  const auto bytes = patternBytes(30001, 3);
  inStore([&] {
    const UINT index = bufferOf(storage, kMono8, bytes, [&](const auto& file) { writeHostFile("C/SRC.WAV", file); });
    ASSERT_NE(index, 0u);
    const UINT copy = DuplicateWaveBuffer(index);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, index);
    // Whatever the source storage, the copy is expected in memory.
    EXPECT_EQ(WaveBufferStorage(copy), Storage::Memory);
    EXPECT_EQ(WaveBufferFrames(copy), 30001u);
    EXPECT_EQ(bufferBytes(copy), bytes);
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoragePerKind, ::testing::Values(Storage::Memory, Storage::TempFile, Storage::InPlace),
                         [](const auto& info) {
                           // Names the instances by storage so failures read as e.g.
                           // RandomTransfersMatchAReferenceArray/TempFile.
                           return info.param == Storage::Memory     ? std::string("Memory")
                                  : info.param == Storage::TempFile ? std::string("TempFile")
                                                                    : std::string("InPlace");
                         });

// --- CopyFrames across storages, around the bounce block ---

struct CopyCase {
  // Source storage, which may be in place.
  Storage from;
  // Destination storage: memory or temporary file only, since in-place buffers are read-only.
  Storage to;
  DWORD frames;
};

class CopyAcrossStorages : public StoreTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyAcrossStorages, BytesArriveWhereAsked) {
  const CopyCase c = GetParam();
  // 8-bit mono: frames and bytes are the same count, so the block edges are exact.
  const DWORD srcFirst = 37;
  const DWORD dstFirst = 11;
  // Source frames 0 to 36 and the last 5 lie outside the copied range. The destination keeps 11
  // frames before and 9 after it, so a copy that starts early or runs long changes bytes the
  // expected vector keeps.
  const auto source = patternBytes(c.frames + srcFirst + 5, 1);
  const auto before = patternBytes(c.frames + dstFirst + 9, 2);
  inStore([&] {
    const UINT src = bufferOf(c.from, kMono8, source, [&](const auto& file) { writeHostFile("C/SRC.WAV", file); });
    const UINT dst = makeBuffer(kMono8, before, c.to == Storage::TempFile);
    ASSERT_NE(src, 0u);
    ASSERT_NE(dst, 0u);
    ASSERT_EQ(WaveBufferStorage(src), c.from);
    ASSERT_EQ(WaveBufferStorage(dst), c.to);
    ASSERT_EQ(CopyFrames(dst, dstFirst, src, srcFirst, c.frames), 1);
    auto expected = before;
    // The expected destination is the old bytes with exactly the copied range replaced.
    std::copy_n(source.begin() + srcFirst, c.frames, expected.begin() + dstFirst);
    EXPECT_EQ(bufferBytes(dst), expected);
    // Both buffers are closed again.
    EXPECT_EQ(WaveBufferAt(src)->isOpen, 0);
    EXPECT_EQ(WaveBufferAt(dst)->isOpen, 0);
  });
  EXPECT_EQ(boxCount(), 0u);
}

std::vector<CopyCase> copyCases() {
  std::vector<CopyCase> cases;
  // 3 sources times 2 destinations times 5 lengths: 30 cases.
  for (Storage from : {Storage::Memory, Storage::TempFile, Storage::InPlace}) {
    for (Storage to : {Storage::Memory, Storage::TempFile}) {
      // Either side of one block, and more than 65,530 frames inside one block and across several.
      for (DWORD frames : {kBounceBlockBytes - 1, kBounceBlockBytes, kBounceBlockBytes + 1, DWORD{70001},
                           3 * kBounceBlockBytes + 70001}) {
        cases.push_back({from, to, frames});
      }
    }
  }
  return cases;
}

std::string storageName(Storage s) {
  return s == Storage::Memory ? "Memory" : s == Storage::TempFile ? "TempFile" : "InPlace";
}

// Names like MemoryToTempFile_70001 tell the two storages and the frame count apart.
INSTANTIATE_TEST_SUITE_P(Blocks, CopyAcrossStorages, ::testing::ValuesIn(copyCases()), [](const auto& info) {
  return storageName(info.param.from) + "To" + storageName(info.param.to) + "_" + std::to_string(info.param.frames);
});

TEST_F(StoreTest, CopyFramesRefusesOpenOrEqualBuffersWithoutABox) {
  inStore([&] {
    const UINT a = makeBuffer(kMono8, patternBytes(100, 1), false);
    const UINT b = makeBuffer(kMono8, patternBytes(100, 2), true);
    // With `a` open, copies that involve it are refused in either direction, except a copy of zero
    // frames.
    ASSERT_EQ(OpenWaveBuffer(a), 1);
    // Nothing to copy: done at once, open or not.
    EXPECT_EQ(CopyFrames(b, 0, a, 0, 0), 1);
    EXPECT_EQ(CopyFrames(b, 0, a, 0, 10), 0);
    EXPECT_EQ(CopyFrames(a, 0, b, 0, 10), 0);
    ASSERT_EQ(CloseWaveBuffer(a), 1);
    // Copying within one buffer, or from index 0, is refused too, all without a box.
    EXPECT_EQ(CopyFrames(a, 0, a, 50, 10), 0);
    EXPECT_EQ(CopyFrames(a, 0, 0, 0, 10), 0);
    EXPECT_EQ(bufferBytes(a), patternBytes(100, 1));
  });
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(StoreTest, CopyFramesPastAMemoryEndIsRefused) {
  inStore([&] {
    const UINT small = makeBuffer(kMono8, patternBytes(100, 1), false);
    const UINT file = makeBuffer(kMono8, patternBytes(1000, 2), true);
    // Each copy would reach frame 101 of a 100-frame memory buffer: 50 + 51. Both are refused,
    // each with its own box, and leave both buffers closed.
    EXPECT_EQ(CopyFrames(small, 50, file, 0, 51), 0);
    EXPECT_EQ(CopyFrames(file, 0, small, 50, 51), 0);
    EXPECT_EQ(bufferBytes(small), patternBytes(100, 1));
    EXPECT_EQ(WaveBufferAt(small)->isOpen, 0);
    EXPECT_EQ(WaveBufferAt(file)->isOpen, 0);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{12, 0, 2027}, {10, 0, 2027}}));
}

TEST_F(StoreTest, FileToFileCopyWithoutABounceBlockSaysOutOfMemory) {
  inStore([&] {
    const UINT a = makeBuffer(kMono8, patternBytes(100, 1), true);
    const UINT b = makeBuffer(kMono8, patternBytes(100, 2), true);
    // A cap equal to what is already in use leaves no room for the bounce block a file-to-file
    // copy needs.
    px::machine().mutableConfig().memoryCapBytes = px::globalBytesInUse();
    EXPECT_EQ(CopyFrames(a, 0, b, 0, 100), 0);
    EXPECT_EQ(bufferBytes(a), patternBytes(100, 1));
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{13, 0, 2004}}));
}

TEST_F(StoreTest, FileToFileCopyAndSaveRunInSmallerStepsOnANearlyFullHeap) {
  const auto source = patternBytes(2 * kBounceBlockBytes + 5, 1);
  const auto before = patternBytes(2 * kBounceBlockBytes + 5, 2);
  inStore([&] {
    const UINT a = makeBuffer(kMono8, before, true);
    const UINT b = makeBuffer(kMono8, source, true);
    // Room for a quarter block, not for a half one.
    px::machine().mutableConfig().memoryCapBytes = px::globalBytesInUse() + kBounceBlockBytes / 3;
    EXPECT_EQ(CopyFrames(a, 0, b, 0, static_cast<DWORD>(source.size())), 1);
    EXPECT_EQ(SaveWaveFile("C:\\SAVED.WAV", b, FALSE), 1);
    // The cap is raised again before the buffer is read back.
    px::machine().mutableConfig().memoryCapBytes = 64ull << 20;
    EXPECT_EQ(bufferBytes(a), source);
  });
  // The saved file must be the plain wave made from the same source bytes.
  EXPECT_EQ(readHostFile("C/SAVED.WAV"), pcmWave(1, kMono8.wf.nSamplesPerSec, 8, source));
  EXPECT_EQ(boxCount(), 0u);
}

// --- Memory or temporary file ---

TEST_F(StoreTest, FiftyKilobytesOfHeadroomDecideMemoryOrTemporaryFile) {
  // 40,000 stereo 16-bit frames: 160,000 bytes.
  const DWORD frames = 40000;
  const std::uint64_t bytes = FrameBytes(kStereo16, frames);
  inStore([&] {
    const std::uint64_t used = px::globalBytesInUse();
    auto& cap = px::machine().mutableConfig().memoryCapBytes;
    // Headroom of 51,199 bytes, one short of 50 × 1024, so a buffer not forced to a file goes to a
    // temporary file and takes no memory.
    cap = used + bytes + 51199;
    const UINT tight = CreateWaveBuffer(kStereo16, frames, FALSE);
    ASSERT_NE(tight, 0u);
    EXPECT_EQ(WaveBufferStorage(tight), Storage::TempFile);
    EXPECT_EQ(px::globalBytesInUse(), used);
    const std::string path = WaveBufferAt(tight)->path;
    // A temporary file holds only frames, so they start at offset 0.
    EXPECT_EQ(WaveBufferAt(tight)->dataOffset, 0u);
    ASSERT_EQ(FreeWaveBuffer(tight), 1);

    // With exactly 51,200 bytes of headroom the buffer is held in memory, and its bytes are
    // counted as in use.
    cap = used + bytes + 51200;
    const UINT roomy = CreateWaveBuffer(kStereo16, frames, FALSE);
    ASSERT_NE(roomy, 0u);
    EXPECT_EQ(WaveBufferStorage(roomy), Storage::Memory);
    EXPECT_EQ(px::globalBytesInUse(), used + bytes);
    // A memory buffer has no path.
    EXPECT_STREQ(WaveBufferAt(roomy)->path, "");

    // A forced temporary file is taken even with memory to spare.
    const UINT forced = CreateWaveBuffer(kStereo16, 10, TRUE);
    EXPECT_EQ(WaveBufferStorage(forced), Storage::TempFile);
  });
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(StoreTest, TemporaryFileHoldsExactlyTheBytesAndGoesWithTheBuffer) {
  std::string path;
  inStore([&] {
    const UINT index = CreateWaveBuffer(kStereo16, 1234, TRUE);
    ASSERT_NE(index, 0u);
    path = WaveBufferAt(index)->path;
    OFSTRUCT of;
    const HFILE file = OpenFile(path.c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // Seeking to the end (origin 2) answers the file length: 1234 frames of 4 bytes, 4936.
    EXPECT_EQ(_llseek(file, 0, 2), 1234 * 4);
    _lclose(file);
    ASSERT_EQ(FreeWaveBuffer(index), 1);
    // Freeing deletes the temporary file; freeing the same index again fails.
    EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(FreeWaveBuffer(index), 0);
    // Freeing the store deletes the files of buffers still in use, open or not.
    const UINT open = CreateWaveBuffer(kStereo16, 10, TRUE);
    path = WaveBufferAt(open)->path;
    ASSERT_EQ(OpenWaveBuffer(open), 1);
  });
  OFSTRUCT of;
  // Checked after inStore returns, once FreeWaveStore has run.
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(px::openFileCount(), 0u);
}

TEST_F(StoreTest, TableGrowsByTwentyAndEarlierIndexesStayValid) {
  inStore([&] {
    // Nineteen buffers get indexes 1 to 19 without growing the table; the twentieth needs it to
    // grow.
    EXPECT_EQ(WaveStoreCapacity(), 20u);
    std::vector<UINT> indexes;
    for (int i = 0; i < 19; ++i) indexes.push_back(makeBuffer(kMono8, patternBytes(50, i), false));
    for (int i = 0; i < 19; ++i) EXPECT_EQ(indexes[i], static_cast<UINT>(i + 1));
    EXPECT_EQ(WaveStoreCapacity(), 20u);

    // The table cannot grow: "Out of memory." and nothing changes.
    px::failures().arm("kernel.global", px::FailureRule::always());
    EXPECT_EQ(CreateWaveBuffer(kMono8, 50, FALSE), 0u);
    px::failures().disarm("kernel.global");
    EXPECT_EQ(WaveStoreCapacity(), 20u);

    const UINT twentieth = makeBuffer(kMono8, patternBytes(50, 19), false);
    EXPECT_EQ(twentieth, 20u);
    // Growth adds 20 records, and the buffers made before keep their indexes and bytes.
    EXPECT_EQ(WaveStoreCapacity(), 40u);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(bufferBytes(indexes[i]), patternBytes(50, i)) << i;
    EXPECT_EQ(bufferBytes(twentieth), patternBytes(50, 19));
    // A freed record is taken again before the table grows.
    ASSERT_EQ(FreeWaveBuffer(7), 1);
    // Record 7 is reused, so 20 buffers are in use and the capacity stays 40.
    EXPECT_EQ(CreateWaveBuffer(kMono8, 5, FALSE), 7u);
    EXPECT_EQ(WaveBuffersInUse(), 20u);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{3, 1, 2004}}));
}

TEST_F(StoreTest, TemporaryFileFailuresSayNotEnoughDiskSpace) {
  inStore([&] {
    // The drive cannot take the bytes.
    px::setDriveFreeSpace('C', 1000);
    EXPECT_EQ(CreateWaveBuffer(kMono8, 2000, TRUE), 0u);
    // The free space cannot be told (no probe file can be made).
    px::setDriveFreeSpace('C', std::nullopt);
    // With the free space unknown and file creation failing, TempDriveFreeSpace answers 0, so even
    // one frame is refused.
    px::failures().arm("kernel.file.create", px::FailureRule::always());
    EXPECT_EQ(TempDriveFreeSpace(), 0u);
    EXPECT_EQ(CreateWaveBuffer(kMono8, 1, TRUE), 0u);
    px::failures().disarm("kernel.file.create");
    // The temporary file is not made.
    px::failures().arm("common.tempfile", px::FailureRule::always());
    EXPECT_EQ(CreateWaveBuffer(kMono8, 2000, TRUE), 0u);
    px::failures().disarm("common.tempfile");
    EXPECT_EQ(WaveBuffersInUse(), 0u);
    // An empty recording buffer needs no space at all.
    px::setDriveFreeSpace('C', 0);
    // A zero-frame buffer is made even on a full drive; the three refusals above leave one box
    // each.
    const UINT empty = CreateWaveBuffer(kMono8, 0, TRUE);
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(WaveBufferStorage(empty), Storage::TempFile);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{3, 2, 2018}, {3, 2, 2018}, {3, 3, 2018}}));
}

TEST_F(StoreTest, MoreBytesThanAWaveFileHoldsAreRefusedBeforeAnyAllocation) {
  inStore([&] {
    const std::uint64_t used = px::globalBytesInUse();
    // 0x40000000 frames of 2 bytes: 0x80000000 bytes, one more than the limit allows.
    EXPECT_EQ(CreateWaveBuffer(pcmFormat(1, 22050, 16), 0x40000000, FALSE), 0u);
    // 0xFFFFFFFF frames of 4 bytes are far past the limit even though the count fits a DWORD.
    EXPECT_EQ(CreateWaveBuffer(pcmFormat(2, 22050, 16), 0xFFFFFFFF, TRUE), 0u);
    // A length an edit computed past what a frame count holds is not cut to its low 32 bits.
    EXPECT_EQ(CreateWaveBuffer(kMono8, 0x100000000ull + 224, FALSE), 0u);
    // Refused before anything is taken: no memory, no temporary file and no log entry of either.
    EXPECT_EQ(px::globalBytesInUse(), used);
    EXPECT_EQ(WaveBuffersInUse(), 0u);
  });
  EXPECT_EQ(log().count("common.tempfile"), 0u);
  EXPECT_EQ(log().count("memory.refused"), 0u);
  EXPECT_EQ(boxes(), (std::vector<Box>{{3, 2, 2018}, {3, 2, 2018}, {3, 2, 2018}}));
}

// MoveFrames against memmove on the same bytes: down and up, overlapping or not, in pieces that
// divide the frames or leave a short one, in memory and in a temporary file.
TEST_F(StoreTest, MovingFramesInsideABufferMatchesMemmove) {
  struct Move {
    DWORD from, to, n, piece;
  };
  // Each move is from, to, frame count and piece size. {130, 100, 500, 7} leaves a short last
  // piece of 3 frames (71 × 7 = 497). {600, 0, 200, 1000} has a piece larger than the move. The
  // last two are an equal-place move and a zero-frame move.
  const Move moves[] = {{300, 100, 500, 64}, {100, 300, 500, 64}, {100, 130, 500, 500}, {130, 100, 500, 7},
                        {0, 600, 200, 50},   {600, 0, 200, 1000}, {10, 10, 100, 8},     {5, 9, 0, 8}};
  const DWORD frames = 1000;
  const DWORD align = kStereo16.wf.nBlockAlign;
  for (bool inFile : {false, true}) {
    for (const Move& m : moves) {
      SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to) + " x " + std::to_string(m.n) +
                   (inFile ? " in a file" : " in memory"));
      std::vector<BYTE> bytes = patternBytes(frames * align, 11);
      inStore([&] {
        const UINT index = makeBuffer(kStereo16, bytes, inFile);
        // The block holds exactly one piece of frames, the bounce space MoveFrames is given.
        std::vector<BYTE> block(std::size_t{m.piece} * align);
        ASSERT_EQ(MoveFrames(index, m.from, m.to, m.n, m.piece, block.data()), 1);
        // memmove handles overlap correctly, so its result is the expected buffer.
        std::memmove(bytes.data() + m.to * align, bytes.data() + m.from * align, std::size_t{m.n} * align);
        EXPECT_EQ(bufferBytes(index), bytes);
        FreeWaveBuffer(index);
      });
    }
  }
  EXPECT_EQ(boxCount(), 0u);
}

// A write that fails part-way through a move: the pieces already moved go back, so the frames
// that were to move are as they were, in both directions; one message says what failed.
TEST_F(StoreTest, AMoveThatFailsPutsItsFramesBack) {
  // 500 frames in pieces of 64 make 8 pieces, 7 full ones and one of 52 frames.
  const DWORD frames = 1000, from = 400, n = 500, piece = 64;
  const DWORD align = kStereo16.wf.nBlockAlign;
  const std::vector<BYTE> original = patternBytes(frames * align, 12);
  // Frames 400 to 899 move down to 100 or up to 450; both targets overlap the source range.
  for (DWORD to : {DWORD{100}, DWORD{450}}) {
    for (std::uint64_t failing = 1; failing <= 8; ++failing) {
      SCOPED_TRACE("to " + std::to_string(to) + ", write " + std::to_string(failing) + " fails");
      const std::size_t before = boxCount();
      inStore([&] {
        const UINT index = makeBuffer(kStereo16, original, true);
        std::vector<BYTE> block(std::size_t{piece} * align);
        // Only the nth file write fails, from the 1st to the 8th, so the failure lands at each
        // point of the move in turn.
        px::failures().arm("kernel.file.write", px::FailureRule::nth(failing));
        EXPECT_EQ(MoveFrames(index, from, to, n, piece, block.data()), 0);
        px::failures().disarm("kernel.file.write");
        const std::vector<BYTE> after = bufferBytes(index);
        // Only the source range is checked: it must hold the original frames again after the
        // failed move.
        EXPECT_TRUE(std::equal(after.begin() + from * align, after.begin() + (from + n) * align,
                               original.begin() + from * align));
        FreeWaveBuffer(index);
      });
      // Each failed move adds exactly one box.
      EXPECT_EQ(boxCount(), before + 1);
    }
  }
}

TEST_F(StoreTest, MemoryTransfersStopAtTheLastFrame) {
  inStore([&] {
    const auto bytes = patternBytes(400, 5);
    // 400 bytes of 4-byte frames: 100 frames.
    const UINT index = makeBuffer(kStereo16, bytes, false);
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    std::vector<BYTE> block(11 * 4);
    EXPECT_EQ(ReadFramesAt(index, 90, 10, block.data()), 1);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 40, bytes.begin() + 360));
    // Frames 90 to 100 would need frame 100, one past the last.
    EXPECT_EQ(ReadFramesAt(index, 90, 11, block.data()), 0);  // one frame more
    EXPECT_EQ(SeekFrames(index, 95), 1);
    EXPECT_EQ(ReadFrames(index, 6, block.data()), 0);
    EXPECT_EQ(SeekFrames(index, 100), 1);
    // Seeking to frame 100, the end, is allowed; 101 is not.
    EXPECT_EQ(SeekFrames(index, 101), 0);
    EXPECT_EQ(SeekFrames(index, 99), 1);
    // From position 99, two frames would reach frame 101.
    EXPECT_EQ(AppendFrames(index, 2, block.data()), 0);
    EXPECT_EQ(WriteFramesAt(index, 95, 6, block.data()), 0);
    // A start past the end is refused even for zero frames. Six refusals give six boxes, and the
    // bytes stay unchanged.
    EXPECT_EQ(ReadFramesAt(index, 101, 0, block.data()), 0);
    ASSERT_EQ(CloseWaveBuffer(index), 1);
    EXPECT_EQ(bufferBytes(index), bytes);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{10, 0, 2027}, {9, 0, 2027}, {10, 0, 2027}, {11, 0, 2027}, {12, 0, 2027},
                                       {10, 0, 2027}}));
}

TEST_F(StoreTest, LengthSetPastAMemoryBlockStillStopsAtTheBlock) {
  inStore([&] {
    const UINT index = makeBuffer(kMono8, patternBytes(100, 1), false);
    ASSERT_EQ(SetWaveLength(index, 60), 1);
    EXPECT_EQ(WaveBufferFrames(index), 60u);
    EXPECT_EQ(bufferBytes(index), patternBytes(60, 1));
    // More frames than the block holds: the block's end still holds.
    ASSERT_EQ(SetWaveLength(index, 200), 1);
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    std::vector<BYTE> block(200);
    EXPECT_EQ(ReadFramesAt(index, 0, 100, block.data()), 1);
    EXPECT_EQ(ReadFramesAt(index, 0, 101, block.data()), 0);
    CloseWaveBuffer(index);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{10, 0, 2027}}));
}

TEST_F(StoreTest, TransfersNeedAnOpenBufferInUse) {
  inStore([&] {
    const UINT index = makeBuffer(kMono8, patternBytes(10, 1), false);
    BYTE block[10];
    // Before OpenWaveBuffer, reads, writes, seeks and close are all refused without a box.
    EXPECT_EQ(ReadFrames(index, 1, block), 0);
    EXPECT_EQ(WriteFramesAt(index, 0, 1, block), 0);
    EXPECT_EQ(SeekFrames(index, 0), 0);
    EXPECT_EQ(CloseWaveBuffer(index), 0);
    // Indexes not in use and index 0 cannot be opened.
    EXPECT_EQ(OpenWaveBuffer(99), 0);
    EXPECT_EQ(OpenWaveBuffer(0), 0);
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    EXPECT_EQ(OpenWaveBuffer(index), 0);  // open once at a time
    EXPECT_EQ(CloseWaveBuffer(index), 1);
  });
  EXPECT_EQ(boxCount(), 0u);
}

// A file shortened on the host after it was loaded holds fewer frames than its buffer says:
// every read that reaches the lost frames fails with "Failed to read." at the place and detail
// of its step, whatever copies it (a read, a sequential read, a duplicate into memory, a copy
// into a temporary file through the bounce block), and a read block is never left holding what
// it held before. Frames the file still holds read as before.
TEST_F(StoreTest, InPlaceSourceShortenedAfterLoadingFailsTheReadsThatReachTheLostFrames) {
  struct Read {
    const char* what;
    std::function<BOOL(UINT index, std::vector<BYTE>& block)> run;
    Box box;
    bool intoBlock;  // reads frames 600 to 999 into the test's block
  };
  // Each entry reads frames 600 to 999, or copies all 1000, then closes or frees what it made and
  // answers whether it worked; `box` is the one box expected.
  const Read reads[] = {
      {"ReadFramesAt", [](UINT index, std::vector<BYTE>& block) {
         const BOOL read = OpenWaveBuffer(index) && ReadFramesAt(index, 600, 400, block.data());
         CloseWaveBuffer(index);
         return read;
       }, {10, 4, 2005}, true},
      {"ReadFrames", [](UINT index, std::vector<BYTE>& block) {
         const BOOL read = OpenWaveBuffer(index) && SeekFrames(index, 600) && ReadFrames(index, 400, block.data());
         CloseWaveBuffer(index);
         return read;
       }, {9, 3, 2005}, true},
      {"DuplicateWaveBuffer", [](UINT index, std::vector<BYTE>&) { return static_cast<BOOL>(DuplicateWaveBuffer(index)); },
       {10, 4, 2005}, false},
      {"CopyFrames into a temporary file", [](UINT index, std::vector<BYTE>&) {
         const UINT copy = CreateWaveBuffer(WaveBufferFormat(index), 1000, TRUE);
         const BOOL copied = copy && CopyFrames(copy, 0, index, 0, 1000);
         FreeWaveBuffer(copy);
         return copied;
       }, {9, 3, 2005}, false},
  };
  for (const WORD bits : {WORD{8}, WORD{16}}) {
    const PCMWAVEFORMAT format = pcmFormat(1, 8000, bits);
    // Silence is the midpoint 128 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    const BYTE silence = bits == 8 ? 128 : 0;
    const auto data = patternBytes(1000 * format.wf.nBlockAlign, bits);
    for (const Read& r : reads) {
      SCOPED_TRACE(std::string(r.what) + ", " + std::to_string(bits) + "-bit");
      // The file is written again before each case because the previous case shortened it.
      writeHostFile("C/SHORT.WAV", pcmWave(1, 8000, bits, data));
      forgetBoxes();
      inStore([&] {
        const UINT index = LoadWaveFile(0, "C:\\SHORT.WAV");
        ASSERT_EQ(WaveBufferFrames(index), 1000u);
        // The file loses its last 300 frames after it was loaded.
        std::filesystem::resize_file(hostPath("C/SHORT.WAV"), 44 + 700 * format.wf.nBlockAlign);
        // 0xCC fill shows whether the block was left holding old bytes.
        std::vector<BYTE> block(400 * format.wf.nBlockAlign, 0xCC);
        EXPECT_EQ(r.run(index, block), 0);
        EXPECT_EQ(boxes(), std::vector<Box>{r.box});
        if (r.intoBlock) {  // what the file held, then silence
          // Frames 600 to 699 still exist: 100 frames are kept, and the other 300 must read as
          // silence.
          const std::size_t kept = 100 * format.wf.nBlockAlign;
          EXPECT_TRUE(std::equal(block.begin(), block.begin() + kept, data.begin() + 600 * format.wf.nBlockAlign));
          EXPECT_TRUE(std::all_of(block.begin() + kept, block.end(), [&](BYTE b) { return b == silence; }));
        }
        // The frames still in the file read as they were.
        forgetBoxes();
        std::vector<BYTE> kept(700 * format.wf.nBlockAlign);
        ASSERT_EQ(OpenWaveBuffer(index), 1);
        EXPECT_EQ(ReadFramesAt(index, 0, 700, kept.data()), 1);
        CloseWaveBuffer(index);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), data.begin()));
        EXPECT_EQ(boxCount(), 0u);
        FreeWaveBuffer(index);
      });
    }
  }
}

TEST_F(StoreTest, FreeingAnInPlaceBufferLeavesItsFile) {
  const auto file = pcmWave(1, 8000, 8, patternBytes(500, 1));
  writeHostFile("C/KEEP.WAV", file);
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\KEEP.WAV");
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    ASSERT_EQ(FreeWaveBuffer(index), 1);
    // The freed index no longer names a record.
    EXPECT_EQ(WaveBufferAt(index), nullptr);
  });
  // Freeing an in-place buffer, even while it is open, leaves its file unchanged and closes it.
  EXPECT_EQ(readHostFile("C/KEEP.WAV"), file);
  EXPECT_EQ(px::openFileCount(), 0u);
}

TEST_F(StoreTest, InPlaceBuffersAreReadOnly) {
  writeHostFile("C/RO.WAV", pcmWave(1, 8000, 8, patternBytes(500, 1)));
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\RO.WAV");
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    BYTE block[4] = {1, 2, 3, 4};
    // Writes and appends are refused, each with a box, and the frames are left as they were.
    EXPECT_EQ(WriteFramesAt(index, 0, 4, block), 0);
    EXPECT_EQ(AppendFrames(index, 4, block), 0);
    CloseWaveBuffer(index);
    EXPECT_EQ(bufferBytes(index), patternBytes(500, 1));
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{12, 3, 2015}, {11, 3, 2015}}));
}

TEST_F(StoreTest, OpeningAnInPlaceBufferWhoseFileIsGoneFails) {
  writeHostFile("C/GONE.WAV", pcmWave(1, 8000, 8, patternBytes(500, 1)));
  inStore([&] {
    const UINT index = LoadWaveFile(0, "C:\\GONE.WAV");
    // The file goes away after loading, so the buffer's record remains while its file is missing.
    std::filesystem::remove(hostPath("C/GONE.WAV"));
    EXPECT_EQ(OpenWaveBuffer(index), 0);
    EXPECT_EQ(WaveBufferAt(index)->isOpen, 0);
    // Its copy cannot be made either, and no buffer is left behind.
    EXPECT_EQ(DuplicateWaveBuffer(index), 0u);
    // Only the original buffer is in use; the failed duplicate left none.
    EXPECT_EQ(WaveBuffersInUse(), 1u);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{6, 1, 2001}, {6, 1, 2001}}));
}

TEST_F(StoreTest, FileBuffersBeyondTheirFile) {
  const PCMWAVEFORMAT mono16 = pcmFormat(1, 8000, 16);
  inStore([&] {
    // 200 bytes of 2-byte frames: 100 frames in the file.
    const UINT index = makeBuffer(mono16, patternBytes(200, 4), true);
    // Frames the file does not hold are a read failure, as for a file shortened on the host;
    // the frames it holds read as they are.
    ASSERT_EQ(SetWaveLength(index, 150), 1);
    // At 150 frames the read reaches frames the file lacks, so bufferBytes answers empty.
    EXPECT_TRUE(bufferBytes(index).empty());
    ASSERT_EQ(SetWaveLength(index, 100), 1);
    // Back at 100 frames every byte reads as written.
    EXPECT_EQ(bufferBytes(index), patternBytes(200, 4));
    // A frame whose offset no file position reaches.
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    BYTE block[2] = {};
    // Frame 0x40000000 of 2 bytes sits at byte 0x80000000, which no file position reaches; the
    // write, read and seek are refused.
    EXPECT_EQ(WriteFramesAt(index, 0x40000000, 1, block), 0);
    EXPECT_EQ(ReadFramesAt(index, 0x40000000, 1, block), 0);
    EXPECT_EQ(SeekFrames(index, 0x40000000), 0);
    CloseWaveBuffer(index);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{10, 4, 2005}, {12, 0, 2027}, {10, 1, 2005}, {10, 1, 2005}}));
}

TEST_F(StoreTest, RecordingAppendsToAnEmptyTemporaryFile) {
  const auto blocks = patternBytes(3 * 65530, 9);
  inStore([&] {
    const UINT index = CreateWaveBuffer(kStereo16, 0, TRUE);
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    // 65530 / 4 is 16,382 frames, 65,528 bytes per append, hence the step of 65,528 through the
    // pattern.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AppendFrames(index, 65530 / 4, blocks.data() + i * 65528), 1);
    ASSERT_EQ(CloseWaveBuffer(index), 1);
    // The frames were appended to an empty buffer; the length is set to the 49,146 frames written
    // before reading back.
    ASSERT_EQ(SetWaveLength(index, 3 * (65530 / 4)), 1);
    EXPECT_EQ(bufferBytes(index), std::vector<BYTE>(blocks.begin(), blocks.begin() + 3 * 65528));
  });
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(StoreTest, AFullDiskStopsTemporaryFileWrites) {
  inStore([&] {
    const UINT index = CreateWaveBuffer(kMono8, 0, TRUE);
    ASSERT_EQ(OpenWaveBuffer(index), 1);
    // The drive takes 1000 more bytes: the first 800 fit, the next 800 do not.
    px::setDriveWriteFailAfter('C', 1000);
    const auto block = patternBytes(800, 1);
    EXPECT_EQ(AppendFrames(index, 800, block.data()), 1);
    EXPECT_EQ(AppendFrames(index, 800, block.data()), 0);
    // Writing 800 frames at 900 would also pass the limit; two boxes, one per failed write.
    EXPECT_EQ(WriteFramesAt(index, 900, 800, block.data()), 0);
    CloseWaveBuffer(index);
  });
  EXPECT_EQ(boxes(), (std::vector<Box>{{11, 3, 2015}, {12, 3, 2015}}));
}

// The formats sample-level code takes: PCM, 8 or 16 bits, 1 or 2 channels, whole samples.
TEST(SampleFormat, TakesOnlyWholeSamplesOfEightOrSixteenBitsInOneOrTwoChannels) {
  // Right sizes but not the PCM tag.
  PCMWAVEFORMAT adpcmTag = kMono8;
  adpcmTag.wf.wFormatTag = WAVE_FORMAT_ADPCM;
  PCMWAVEFORMAT padded = pcmFormat(1, 8000, 16);
  // Mono 16-bit needs 2 bytes per frame; 4 pads each frame.
  padded.wf.nBlockAlign = 4;
  PCMWAVEFORMAT cut = kStereo16;
  // Stereo 16-bit needs 4 bytes per frame; 2 cuts each frame.
  cut.wf.nBlockAlign = 2;
  const PCMWAVEFORMAT taken[] = {kMono8, kStereo16, pcmFormat(2, 8000, 8)};
  // Refused: 24 and 12 bits, three channels, and the three altered formats above.
  const PCMWAVEFORMAT refused[] = {pcmFormat(1, 8000, 24), pcmFormat(1, 8000, 12), pcmFormat(3, 8000, 16),
                                   adpcmTag, padded, cut};
  for (std::size_t i = 0; i < std::size(taken); ++i) EXPECT_TRUE(IsSampleFormat(taken[i])) << "taken " << i;
  for (std::size_t i = 0; i < std::size(refused); ++i) EXPECT_FALSE(IsSampleFormat(refused[i])) << "refused " << i;
}

}  // namespace
}  // namespace wavedeck::testing
