/*
 * Exercises the mmio RIFF API against host files, memory files and files made by external tools.
 * Write tests build forms with mmioCreateChunk, mmioWrite and mmioAscend, then compare the host
 * bytes, reached through hostPath's C/TEMP mapping, and read them back with mmioDescend, mmioRead
 * and mmioSeek. Other tests drive the buffered path through mmioGetInfo, mmioAdvance and
 * mmioSetInfo, and cover memory files, open failures, a sparse 1 GB file and malformed forms.
 * writeSmallForm is shared, so the same offsets are checked on disk and in a growing memory file.
 */
#include "mmtest.h"

#include "platform/mmsystem/mmio.h"

#include <cstring>

namespace px::testing {
namespace {

class MmioTest : public MultimediaTest {
 protected:
  // Reads a little-endian 32-bit value at byte offset at. The top byte is cast to DWORD first, so
  // a byte of 0x80 or more is never shifted into the sign bit of an int.
  static DWORD le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
  }
  // Opens with no MMIOINFO; the const_cast is there only because mmioOpen takes a non-const LPSTR.
  HMMIO open(const char* dosPath, DWORD flags) { return mmioOpen(const_cast<LPSTR>(dosPath), nullptr, flags); }
};

// A form with an odd-sized chunk before "data": the layout Windows' offsets give.
void writeSmallForm(HMMIO h) {
  // Offsets are absolute file positions. The RIFF header is 8 bytes, so the form's data, which
  // begins with its type, starts at 8, and the first child's header sits at 12.
  MMCKINFO riff;
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), 0u);
  EXPECT_EQ(riff.dwDataOffset, 8u);
  MMCKINFO odd;
  odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
  ASSERT_EQ(mmioCreateChunk(h, &odd, 0), 0u);
  // The child header at 12 takes 8 bytes, so its data begins at 20.
  EXPECT_EQ(odd.dwDataOffset, 20u);
  ASSERT_EQ(mmioWrite(h, "abc", 3), 3);
  // cksize was never set, so ascending must take it from the bytes written (3) and also emit the
  // pad byte that keeps the next chunk even.
  ASSERT_EQ(mmioAscend(h, &odd, 0), 0u);
  EXPECT_EQ(odd.cksize, 3u);
  MMCKINFO data;
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  data.cksize = 4;  // the right size up front: nothing to fix
  ASSERT_EQ(mmioCreateChunk(h, &data, 0), 0u);
  // The 3 data bytes plus the pad end at 24, so this header lies at 24..31 and its data at 32.
  EXPECT_EQ(data.dwDataOffset, 32u);
  ASSERT_EQ(mmioWrite(h, "\x01\x02\x03\x04", 4), 4);
  ASSERT_EQ(mmioAscend(h, &data, 0), 0u);
  ASSERT_EQ(mmioAscend(h, &riff, 0), 0u);
  // 28 = 4 (WAVE) + 8 + 3 + 1 (odd chunk and pad) + 8 + 4 (data chunk).
  EXPECT_EQ(riff.cksize, 28u);
}

TEST_F(MmioTest, CreatedChunksGetTheirSizesAndPadBytes) {
  HMMIO h = open("C:\\TEMP\\FORM.RIF", MMIO_CREATE | MMIO_READWRITE);
  ASSERT_NE(h, 0);
  writeSmallForm(h);
  ASSERT_EQ(mmioClose(h, 0), 0u);
  const auto bytes = readAll(hostPath("C/TEMP/FORM.RIF"));
  const std::vector<std::uint8_t> expected = {
      'R', 'I', 'F', 'F', 28, 0, 0, 0, 'W', 'A', 'V', 'E',  //
      'o', 'd', 'd', ' ', 3,  0, 0, 0, 'a', 'b', 'c', 0,    // pad byte
      'd', 'a', 't', 'a', 4,  0, 0, 0, 1,   2,   3,   4,
  };
  EXPECT_EQ(bytes, expected);

  // Reading it back: FINDCHUNK skips the odd chunk and its pad byte.
  h = open("C:\\TEMP\\FORM.RIF", MMIO_READ);
  // FINDRIFF starts at the current position, which is 0 on a fresh open.
  MMCKINFO riff;
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
  // Descending into a RIFF leaves the position just past the form type, at 12.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR_ORIGIN), 12);
  MMCKINFO data;
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  // The search walks siblings from 12 using each cksize rounded up to even: 12 + 8 + 3 + 1 = 24 is
  // the data header.
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(data.dwDataOffset, 32u);
  EXPECT_EQ(data.cksize, 4u);
  char got[8] = {};
  EXPECT_EQ(mmioRead(h, got, 8), 4);  // a short count at the end of the file
  EXPECT_EQ(std::memcmp(got, "\x01\x02\x03\x04", 4), 0);
  ASSERT_EQ(mmioAscend(h, &data, 0), 0u);
  MMCKINFO missing;
  missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
  // Ascending from data left the position at 36. Searches start from the current position, so it
  // must go back to the first child for a fair miss.
  EXPECT_EQ(mmioSeek(h, 12, SEEK_SET_ORIGIN), 12);
  EXPECT_EQ(mmioDescend(h, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(mmioClose(h, 0), 0u);
}

TEST_F(MmioTest, AscendFixesAWrongSizeAndDescendStaysInsideItsParent) {
  HMMIO h = open("C:\\TEMP\\NEST.RIF", MMIO_CREATE | MMIO_READWRITE);
  MMCKINFO riff;
  riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
  // A deliberately wrong size: ascending must overwrite it with the real one.
  riff.cksize = 999;
  mmioCreateChunk(h, &riff, MMIO_CREATERIFF);
  MMCKINFO list;
  list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
  mmioCreateChunk(h, &list, MMIO_CREATELIST);
  MMCKINFO name;
  name.ckid = mmioFOURCC('I', 'N', 'A', 'M');
  mmioCreateChunk(h, &name, 0);
  mmioWrite(h, "hello", 5);
  mmioAscend(h, &name, 0);
  mmioAscend(h, &list, 0);
  // INFO type (4) + INAM header (8) + "hello" (5) + pad byte (1).
  EXPECT_EQ(list.cksize, 4u + 8u + 6u);
  mmioAscend(h, &riff, 0);
  // A chunk after the form: outside the form's extent.
  MMCKINFO after;
  after.ckid = mmioFOURCC('a', 'f', 't', 'r');
  // Created after the form was closed, so it sits at top level at 8 + 30 = 38, beyond the form's
  // extent.
  mmioCreateChunk(h, &after, 0);
  mmioAscend(h, &after, 0);
  mmioClose(h, 0);
  const auto bytes = readAll(hostPath("C/TEMP/NEST.RIF"));
  // 30 = 4 (TEST) + 8 (LIST header) + 4 (INFO) + 8 (INAM header) + 6, replacing the 999.
  EXPECT_EQ(le32(bytes, 4), 4u + 8u + 4u + 8u + 6u);

  h = open("C:\\TEMP\\NEST.RIF", MMIO_READ);
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
  MMCKINFO info;
  info.fccType = mmioFOURCC('I', 'N', 'F', 'O');
  ASSERT_EQ(mmioDescend(h, &info, &riff, MMIO_FINDLIST), 0u);
  MMCKINFO inam;
  inam.ckid = mmioFOURCC('I', 'N', 'A', 'M');
  ASSERT_EQ(mmioDescend(h, &inam, &info, MMIO_FINDCHUNK), 0u);
  char text[6] = {};
  // Asks for 6 bytes against a 5-byte chunk and gets 6, so mmioRead is not bounded by the chunk.
  // The sixth byte is the zero pad, which terminates the string.
  EXPECT_EQ(mmioRead(h, text, 6), 6);
  EXPECT_STREQ(text, "hello");
  mmioSeek(h, 12, SEEK_SET_ORIGIN);
  // The search is limited to the form's extent, so aftr at 38 is not found even though it is in
  // the file.
  EXPECT_EQ(mmioDescend(h, &after, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  mmioSeek(h, 0, SEEK_SET_ORIGIN);
  // Flags 0 enter whatever chunk is at the current position, here the RIFF at 0.
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);
  ASSERT_EQ(mmioAscend(h, &riff, 0), 0u);
  // Ascending put the position at 38. With no parent the search may run to the end of the file and
  // finds aftr.
  EXPECT_EQ(mmioDescend(h, &after, nullptr, MMIO_FINDCHUNK), 0u);
  mmioClose(h, 0);
}

TEST_F(MmioTest, ReadsFilesMadeBySoxAndFfmpeg) {
  // The test passes silently when either tool is missing.
  if (!requireTool("sox") || !requireTool("ffmpeg")) return;
  struct Case {
    const char* name;
    std::string command;
    bool hasList;
  };
  const auto soxFile = hostPath("C/TEMP/SOX.WAV");
  const auto ffFile = hostPath("C/TEMP/FF.WAV");
  // The sox file is 11025 Hz, 8-bit mono for 23 s: 253575 data bytes, an odd count, so its data
  // chunk carries a pad byte.
  const Case cases[] = {
      {"C:\\TEMP\\SOX.WAV", "sox -n -r 11025 -c 1 -b 8 " + soxFile.string() + " synth 23s sine 300", false},
      {"C:\\TEMP\\FF.WAV",
       "ffmpeg -y -f lavfi -i sine=frequency=500:duration=0.1 -ar 22050 -ac 2 -c:a pcm_s16le " + ffFile.string(),
       true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run(c.command)) << c.command;
    // The DOS name's last component after the backslash picks the matching host file.
    const auto host = hostPath(std::string("C/TEMP/") + (std::strrchr(c.name, '\\') + 1));
    const hw::WavInfo expected = hw::readWavInfo(host);
    HMMIO h = open(c.name, MMIO_READ);
    ASSERT_NE(h, 0) << c.name;
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    // Both tools write the form to cover the whole file, so its size plus the 8-byte header equals
    // the file size.
    EXPECT_EQ(riff.cksize + 8, std::filesystem::file_size(host)) << c.name;
    MMCKINFO fmt;
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), 0u);
    char format[16];
    ASSERT_EQ(mmioRead(h, format, 16), 16);
    // In a WAVEFORMAT the channel count follows the 2-byte format tag, so byte 2 is its low byte.
    EXPECT_EQ(static_cast<BYTE>(format[2]), expected.format.channels) << c.name;
    ASSERT_EQ(mmioAscend(h, &fmt, 0), 0u);
    MMCKINFO data;
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(data.dwDataOffset, expected.dataOffset) << c.name;
    EXPECT_EQ(data.cksize, expected.dataBytes) << c.name;
    std::vector<char> samples(data.cksize);
    EXPECT_EQ(mmioRead(h, samples.data(), static_cast<LONG>(samples.size())), static_cast<LONG>(data.cksize));
    const auto all = readAll(host);
    EXPECT_EQ(std::memcmp(samples.data(), all.data() + data.dwDataOffset, data.cksize), 0) << c.name;
    // Ascending goes past the pad byte of an odd chunk, to the end of the file here.
    ASSERT_EQ(mmioAscend(h, &data, 0), 0u);
    // data offset + size + (size & 1): for the sox file the pad byte is included.
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR_ORIGIN), static_cast<LONG>(data.dwDataOffset + data.cksize + (data.cksize & 1)));
    // The LIST chunk ffmpeg writes is found by its list type.
    mmioSeek(h, 12, SEEK_SET_ORIGIN);
    // The position was reset to 12, just past the form type, because the search starts there
    // rather than at the end where ascending left it.
    MMCKINFO info;
    info.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    // Only the ffmpeg case is expected to hold a LIST INFO chunk.
    EXPECT_EQ(mmioDescend(h, &info, &riff, MMIO_FINDLIST) == 0, c.hasList) << c.name;
    mmioClose(h, 0);
  }
  // An odd-sized sox file: its data chunk ends in a pad byte that ascending skips.
  EXPECT_EQ(hw::readWavInfo(soxFile).dataBytes % 2, 1u);
}

TEST_F(MmioTest, WrittenFormIsReadBySox) {
  if (!requireTool("sox")) return;
  HMMIO h = open("C:\\TEMP\\MINE.WAV", MMIO_CREATE | MMIO_WRITE);
  ASSERT_NE(h, 0);
  MMCKINFO riff;
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  mmioCreateChunk(h, &riff, MMIO_CREATERIFF);
  MMCKINFO fmt;
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  mmioCreateChunk(h, &fmt, 0);
  // A 16-byte PCM format block that becomes the fmt chunk body.
  const unsigned char pcm[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
  mmioWrite(h, reinterpret_cast<const char*>(pcm), 16);
  mmioAscend(h, &fmt, 0);
  MMCKINFO data;
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  // No size is given; ascending must compute 8001 and add the pad byte.
  mmioCreateChunk(h, &data, 0);
  std::vector<char> samples(8001, 'x');
  mmioWrite(h, samples.data(), static_cast<LONG>(samples.size()));
  mmioAscend(h, &data, 0);
  mmioAscend(h, &riff, 0);
  mmioClose(h, 0);
  const auto path = hostPath("C/TEMP/MINE.WAV");
  // 44 = 12 (RIFF header and type) + 8 + 16 (fmt) + 8 (data header); 8002 = 8001 bytes + pad byte.
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 8002u);
  std::string out;
  // soxi -s prints the sample count, which must match the data length with the pad byte excluded.
  FILE* p = popen(("soxi -s " + path.string() + " 2>&1").c_str(), "r");
  char line[64] = {};
  if (p && fgets(line, sizeof line, p)) out = line;
  if (p) pclose(p);
  EXPECT_EQ(out, "8001\n");
}

TEST_F(MmioTest, MemoryFilesKeepTheCallersBlockOrGrowTheirOwn) {
  std::vector<char> block(16, '.');
  MMIOINFO info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = block.data();
  info.cchBuffer = 16;
  // With no file name and FOURCC_MEM, the caller's 16-byte block is the file.
  HMMIO h = mmioOpen(nullptr, &info, MMIO_READWRITE);
  ASSERT_NE(h, 0);
  EXPECT_EQ(mmioWrite(h, "0123456789", 10), 10);
  EXPECT_EQ(mmioWrite(h, "abcdefghij", 10), 6);  // the caller's block does not grow
  EXPECT_EQ(std::string(block.begin(), block.end()), "0123456789abcdef");
  // 16 - 4 = 12, reported as the new position.
  EXPECT_EQ(mmioSeek(h, -4, SEEK_END_ORIGIN), 12);
  char got[8] = {};
  EXPECT_EQ(mmioRead(h, got, 8), 4);
  EXPECT_STREQ(got, "cdef");
  // A negative target fails with -1.
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET_ORIGIN), -1);
  EXPECT_EQ(mmioClose(h, 0), 0u);

  MMIOINFO grow;
  grow.fccIOProc = FOURCC_MEM;
  grow.cchBuffer = 4;
  // adwInfo[0] is the growth increment, so the 4-byte start must expand repeatedly to hold
  // writeSmallForm's 36 bytes.
  grow.adwInfo[0] = 8;
  h = mmioOpen(nullptr, &grow, MMIO_READWRITE | MMIO_CREATE);
  ASSERT_NE(h, 0);
  writeSmallForm(h);
  mmioSeek(h, 0, SEEK_SET_ORIGIN);
  MMCKINFO data;
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  MMCKINFO riff;
  // Flags 0 at position 0 enter the RIFF without naming a form type.
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(data.dwDataOffset, 32u);
  mmioClose(h, 0);

  MMIOINFO bad;
  bad.fccIOProc = FOURCC_MEM;
  // An invalid buffer size makes the open fail with 0 and sets wErrorRet.
  bad.cchBuffer = -1;
  EXPECT_EQ(mmioOpen(nullptr, &bad, MMIO_READ), 0);
  EXPECT_NE(bad.wErrorRet, 0u);
}

TEST_F(MmioTest, BufferedAccessThroughGetInfoAndAdvance) {
  {
    std::ofstream out(hostPath("C/TEMP/BUF.BIN"), std::ios::binary);
    // Byte i holds i mod 256, so each value shows its own offset.
    for (int i = 0; i < 300; ++i) out.put(static_cast<char>(i));
  }
  MMIOINFO info;
  info.cchBuffer = 128;
  // MMIO_ALLOCBUF with cchBuffer 128 asks mmio for its own 128-byte buffer.
  HMMIO h = mmioOpen(const_cast<LPSTR>("C:\\TEMP\\BUF.BIN"), &info, MMIO_READWRITE | MMIO_ALLOCBUF);
  ASSERT_NE(h, 0);
  ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
  EXPECT_EQ(info.pchNext, info.pchEndRead);  // nothing read yet
  std::vector<std::uint8_t> seen;
  // Refill whenever the pointers meet; an advance that leaves them equal means end of file. 300
  // bytes arrive as 128 + 128 + 44.
  for (;;) {
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), 0u);
      if (info.pchNext == info.pchEndRead) break;
    }
    seen.push_back(static_cast<std::uint8_t>(*info.pchNext++));
  }
  ASSERT_EQ(seen.size(), 300u);
  EXPECT_EQ(seen[299], 299 % 256);
  // mmioSetInfo hands the advanced pchNext back, so the seek below reports 300 rather than the
  // buffer's end.
  mmioSetInfo(h, &info, 0);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR_ORIGIN), 300);

  // Writing through the buffer: the caller's bytes land where the buffer stood.
  mmioSeek(h, 10, SEEK_SET_ORIGIN);
  // After the seek to 10, pchNext points at file offset 10 inside the buffer.
  mmioGetInfo(h, &info, 0);
  std::memcpy(info.pchNext, "WXYZ", 4);
  info.pchNext += 4;
  // Without MMIO_DIRTY the advance would not write the buffer back.
  info.dwFlags |= MMIO_DIRTY;
  ASSERT_EQ(mmioAdvance(h, &info, MMIO_WRITE), 0u);
  // After the flush the buffer restarts at file offset 14, just past the written bytes.
  EXPECT_EQ(info.lBufOffset, 14);
  mmioSetInfo(h, &info, 0);
  mmioClose(h, 0);
  const auto bytes = readAll(hostPath("C/TEMP/BUF.BIN"));
  ASSERT_EQ(bytes.size(), 300u);
  EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 14), "WXYZ");
  // Byte 14 keeps its original value: only the 4 bytes marked in the buffer changed.
  EXPECT_EQ(bytes[14], 14);

  // mmioSetBuffer with the caller's block; 0 bytes makes the file unbuffered again.
  h = mmioOpen(const_cast<LPSTR>("C:\\TEMP\\BUF.BIN"), nullptr, MMIO_READ);
  // Opened without MMIOINFO or ALLOCBUF, the file starts unbuffered, so mmioAdvance is refused.
  char mine[32];
  EXPECT_EQ(mmioAdvance(h, nullptr, MMIO_READ), MMIOERR_UNBUFFERED);
  ASSERT_EQ(mmioSetBuffer(h, mine, sizeof mine, 0), 0u);
  ASSERT_EQ(mmioAdvance(h, nullptr, MMIO_READ), 0u);
  // The advance filled the caller's 32 bytes from offset 0, so they hold bytes 0..31.
  EXPECT_EQ(mine[0], 0);
  EXPECT_EQ(mine[31], 31);
  EXPECT_EQ(mmioSetBuffer(h, nullptr, 0, 0), 0u);
  mmioClose(h, 0);
}

TEST_F(MmioTest, OpenFailuresDeleteAndFourccs) {
  MMIOINFO info;
  // A failed open returns 0 and leaves the reason in wErrorRet.
  EXPECT_EQ(mmioOpen(const_cast<LPSTR>("C:\\TEMP\\NONE.WAV"), &info, MMIO_READ), 0);
  EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
  HMMIO h = open("C:\\TEMP\\GONE.WAV", MMIO_CREATE | MMIO_WRITE);
  ASSERT_NE(h, 0);
  char c;
  EXPECT_EQ(mmioRead(h, &c, 1), -1);  // a write-only file gives an error, not a short count
  mmioClose(h, 0);
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/TEMP/GONE.WAV")));
  // MMIO_DELETE removes the file and returns nonzero on success rather than an open handle.
  EXPECT_NE(open("C:\\TEMP\\GONE.WAV", MMIO_DELETE), 0);
  EXPECT_FALSE(std::filesystem::exists(hostPath("C/TEMP/GONE.WAV")));
  EXPECT_EQ(mmioClose(0x1234, 0), MMSYSERR_INVALHANDLE);
  // Lowercase is raised, and a name shorter than 4 characters is padded with spaces.
  EXPECT_EQ(mmioStringToFOURCC("wav", MMIO_TOUPPER), mmioFOURCC('W', 'A', 'V', ' '));
  // Only the first four characters count.
  EXPECT_EQ(mmioStringToFOURCC("RIFFX", 0), FOURCC_RIFF);
  // The first character is the least significant byte.
  EXPECT_EQ(FOURCC_RIFF, 0x46464952u);
}

TEST_F(MmioTest, DescendingALargeFileReadsOnlyTheHeaders) {
  // A 1 GB sparse file: RIFF header, a JUNK chunk of almost all of it, then "data".
  const auto path = hostPath("C/TEMP/HUGE.WAV");
  constexpr std::uint32_t kJunk = 1'000'000'001;  // odd: a pad byte follows
  {
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    out.write("RIFF", 4);
    // The form size: 4 (WAVE) + 8 (JUNK header) + kJunk + 1 (pad) + 8 (data header) + 4.
    put32(4 + 8 + kJunk + 1 + 8 + 4);
    out.write("WAVEJUNK", 8);
    put32(kJunk);
    // Seeking past the end leaves a hole, so the JUNK body is never written. The search must move
    // over it using its cksize.
    out.seekp(12 + 8 + kJunk + 1);
    out.write("data", 4);
    put32(4);
    out.write("\x7F\x80\x81\x82", 4);
  }
  HMMIO h = open("C:\\TEMP\\HUGE.WAV", MMIO_READ);
  ASSERT_NE(h, 0);
  MMCKINFO riff;
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
  MMCKINFO data;
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
  // Past 12 + 8 + kJunk + 1, the data header adds 8 more.
  EXPECT_EQ(data.dwDataOffset, 12u + 8u + kJunk + 1u + 8u);
  char got[4];
  EXPECT_EQ(mmioRead(h, got, 4), 4);
  EXPECT_EQ(got[3], '\x82');
  mmioClose(h, 0);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

// Malformed RIFF data: every search ends with a clear "not found", never a read outside the
// file or a position past the signed 32-bit range.
TEST_F(MmioTest, MalformedFormsEndTheSearchCleanly) {
  // Encodes v as 4 little-endian bytes.
  auto le = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  struct Case {
    const char* what;
    std::string bytes;
    UINT riffResult;
  };
  // riffResult is FINDRIFF's expected result. When it is 0, the later data search must still miss,
  // because its child sizes overrun the file, the form or the signed 32-bit range, or the data
  // chunk lies past the form's end.
  const Case cases[] = {
      {"empty file", "", MMIOERR_CHUNKNOTFOUND},
      {"truncated header", "RIFF\x10\x00", MMIOERR_CHUNKNOTFOUND},
      {"no form type", "RIFF" + le(4), MMIOERR_CHUNKNOTFOUND},
      {"not RIFF", "RIFX" + le(4) + "WAVE", MMIOERR_CHUNKNOTFOUND},
      {"child larger than the file", "RIFF" + le(100) + "WAVE" + "fmt " + le(0xFFFFFFF0u), 0},
      {"child past the form", "RIFF" + le(12) + "WAVE" + "abcd" + le(20) + std::string(20, 'x') + "data" + le(0), 0},
      {"truncated child header", "RIFF" + le(8) + "WAVE" + "dat", 0},
      {"form size past 2 GB", "RIFF" + le(0xFFFFFFFFu) + "WAVE" + "JUNK" + le(0x7FFFFFF0u), 0},
  };
  for (const auto& c : cases) {
    {
      std::ofstream out(hostPath("C/TEMP/BAD.WAV"), std::ios::binary);
      out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    HMMIO h = mmioOpen(const_cast<LPSTR>("C:\\TEMP\\BAD.WAV"), nullptr, MMIO_READ);
    ASSERT_NE(h, 0) << c.what;
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), c.riffResult) << c.what;
    if (c.riffResult == 0) {
      MMCKINFO data;
      data.ckid = mmioFOURCC('d', 'a', 't', 'a');
      EXPECT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND) << c.what;
      // A position that stays non-negative shows no skip wrapped past the signed 32-bit range.
      EXPECT_GE(mmioSeek(h, 0, SEEK_CUR_ORIGIN), 0) << c.what;
    }
    // The close must succeed even after a failed search.
    EXPECT_EQ(mmioClose(h, 0), 0u);
  }
}

}  // namespace
}  // namespace px::testing
