// The Native data, the link strings and the object's picture: exact bytes and sizes, the
// version and format refusals, Native data that claims more than it holds, and the file and
// memory buffers giving the same Native bytes.
#include "wavedeck/ole/presentation.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/testsupport/test_bytes.h"

#include <cstdlib>
#include <fstream>

namespace wavedeck::testing {
namespace {

// Little-endian read of four bytes; the top byte is cast first so the shift by 24 works on an
// unsigned value rather than on an int. `at + 3` must lie inside `b`.
std::uint32_t u32At(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

class PresentationTest : public RecorderEditTest {
 public:
  void SetUp() override {
    RecorderEditTest::SetUp();
    // Every test in this fixture runs with the recorder already started.
    startRecorder();
  }
  // Native data of a buffer holding `data` (a new document's).
  Bytes native(const PCMWAVEFORMAT& format, const Bytes& data, bool inFile) {
    Bytes out;
    // A negative result means no document was made; the test is marked failed and gets empty
    // bytes.
    if (documentWith(format, data, inFile) < 0) {
      ADD_FAILURE() << "no document";
      return out;
    }
    const auto buffer = static_cast<UINT>(currentBuffer());
    inRecorder([&] {
      // The storage kind is checked first, so each call really exercises the temp-file or the
      // memory path it asks for.
      EXPECT_EQ(WaveBufferStorage(buffer), inFile ? StorageKind::TempFile : StorageKind::Memory);
      // The block is copied and freed inside the recorder's context, where it was allocated.
      const HGLOBAL block = BuildNativeData(buffer);
      out = GlobalBytes(block);
      GlobalFree(block);
    });
    return out;
  }
  struct Parsed {
    DWORD offset = 0;
    PCMWAVEFORMAT format{};
    DWORD frames = 0;
  };
  // Takes the bytes by value because the parser is handed a mutable char pointer; it gets the
  // copy, not the caller's data. An offset of 0 means the data was refused.
  Parsed parse(Bytes data) {
    Parsed p;
    inRecorder([&] { p.offset = ParseNativeData(reinterpret_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &p.format, &p.frames); });
    return p;
  }
};

TEST_F(PresentationTest, NativeDataOfAThousandEightBitFramesIs1129Bytes) {
  const Bytes data = RandomBytes(1000, 1);
  const Bytes out = native(PcmFormat(11025, 1, 8), data, false);
  // 1129 = 1 version byte + 12 RIFF header + 24 fmt chunk + 8 data header + 1000 samples + 84
  // trailing zero bytes.
  ASSERT_EQ(out.size(), 1129u);
  EXPECT_EQ(out[0], 1);
  // The RIFF size counts everything after its own 8-byte header: 1044 - 8 = 1036.
  EXPECT_EQ(u32At(out, 5), 1036u);
  EXPECT_EQ(u32At(out, 1 + 40), 1000u);
  EXPECT_TRUE(Bytes(out.begin() + 45, out.begin() + 1045) == data);
  EXPECT_TRUE(Bytes(out.begin() + 1045, out.end()) == Bytes(84, 0));
  const Parsed p = parse(out);
  EXPECT_EQ(p.offset, 45u);
  EXPECT_EQ(p.frames, 1000u);
  EXPECT_EQ(p.format.wf.nSamplesPerSec, 11025u);
  EXPECT_EQ(p.format.wBitsPerSample, 8);
  if (!px::testing::requireTool("python3")) return;
  const std::string path = hostPath("native.wav").string();
  // Skips the version byte and writes the 1044-byte RIFF image as a .wav file, so an independent
  // reader can check it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()) + 1, 1044);
  const std::string check = "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                            "sys.exit(0 if (w.getnframes(),w.getframerate(),w.getnchannels(),w.getsampwidth())==(1000,11025,1,1) else 1)\" ";
  EXPECT_EQ(std::system((check + path).c_str()), 0);
}

TEST_F(PresentationTest, NativeFromAFileBufferOverSixteenKilobytesEqualsTheMemoryResult) {
  // At 4 bytes per frame (stereo, 16-bit) this is 10001 frames.
  const Bytes data = RandomBytes(4 * 10001, 2);  // 40004 bytes: two whole pieces and a short one
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  const Bytes fromMemory = native(format, data, false);
  const Bytes fromFile = native(format, data, true);
  // The overhead is the same 129 bytes as in the 8-bit case: a 45-byte header plus 84 trailing
  // bytes.
  ASSERT_EQ(fromMemory.size(), data.size() + 129);
  EXPECT_TRUE(fromFile == fromMemory);
}

TEST_F(PresentationTest, VersionBytesFromTwoTo127AreRefused) {
  const Bytes good = native(PcmFormat(8000, 1, 8), RandomBytes(10, 3), false);
  // Values at both edges of the refused range are tried: 0, 1, 128 and 255 parse to offset 45,
  // while 2 and 127 are refused. The boundary pair comes last.
  for (int version : {0, 1, 128, 255, 2, 127}) {
    SCOPED_TRACE(version);
    Bytes data = good;
    data[0] = static_cast<BYTE>(version);
    const bool refused = version >= 2 && version <= 127;
    px::testing::ModalScript script;
    // The modal script answers the refusal box, so the parse does not stall waiting for input.
    if (refused) script.answerBox("Embedded data is not supported!", IDOK);
    const Parsed p = parse(data);
    EXPECT_EQ(p.offset, refused ? 0u : 45u);
    if (refused) {
      const auto box = log().ofKind("common.box").back();
      EXPECT_EQ(box.number("text"), 2042);
      EXPECT_EQ(box.number("text2"), 2043);
      EXPECT_EQ(box.number("area"), 6106);
      EXPECT_EQ(box.number("place"), 10);
    }
  }
}

TEST_F(PresentationTest, MalformedNativeDataIsRefusedOrCutWithoutReadingPastTheBlock) {
  const Bytes good = native(PcmFormat(8000, 1, 16), RandomBytes(20, 4), false);
  // Copies the good block and writes `value` little-endian over `bytes` bytes at `at`. The offsets
  // follow the layout: format tag at 21, channels at 23, rate at 25, block align at 33 and data
  // size at 41.
  auto with = [&](std::size_t at, std::uint32_t value, int bytes) {
    Bytes data = good;
    for (int i = 0; i < bytes; ++i) data[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
    return data;
  };
  struct Case {
    const char* what;
    Bytes data;
    long detail;
    long text2;
  };
  const Case refused[] = {
      {"format tag 2", with(1 + 20, 2, 2), 6, 2006},
      {"block align 0", with(1 + 32, 0, 2), 4, 2003},
      {"rate 0", with(1 + 24, 0, 4), 4, 2003},
      {"channels 0", with(1 + 22, 0, 2), 4, 2003},
      {"align below channels x bytes", with(1 + 32, 1, 2), 4, 2003},
      {"no RIFF", with(1, 0, 4), 3, 2002},
      {"only the version byte", Bytes{1}, 3, 2002},
      {"nothing", Bytes{}, 3, 2002},
      {"short format", Bytes(good.begin(), good.begin() + 31), 5, 2005},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    px::testing::ModalScript script;
    script.answerBox("Cannot get embedded data.", IDOK);
    EXPECT_EQ(parse(c.data).offset, 0u);
    const auto box = log().ofKind("common.box").back();
    // Every refusal shows the same main text; only the second text and the detail number tell the
    // cases apart.
    EXPECT_EQ(box.number("text"), 2044);
    EXPECT_EQ(box.number("text2"), c.text2);
    EXPECT_EQ(box.number("detail"), c.detail);
  }
  // A data chunk claiming far more than the block holds: the frames present.
  Bytes oversized = with(1 + 40, 0x7FFFFFF0, 4);
  // Only 13 data bytes follow offset 45. With 16-bit mono frames of 2 bytes, 13 / 2 gives 6 whole
  // frames, and the odd byte is dropped.
  const Parsed p = parse(Bytes(oversized.begin(), oversized.begin() + 45 + 13));
  EXPECT_EQ(p.offset, 45u);
  EXPECT_EQ(p.frames, 6u);
}

TEST_F(PresentationTest, LinkDataHoldsClassDocumentAndItem) {
  Bytes link;
  Bytes empty;
  inRecorder([&] {
    // The layout is the class name, document and item, each NUL-terminated, followed by one more
    // NUL.
    const HGLOBAL block = BuildLinkData("c:\\a.wav", "0 999");
    link = GlobalBytes(block);
    GlobalFree(block);
    const HGLOBAL none = BuildLinkData("", "");
    empty = GlobalBytes(none);
    GlobalFree(none);
    // A null document yields no block at all.
    EXPECT_EQ(BuildLinkData(nullptr, "x"), 0);
  });
  const std::string expected = std::string("PX-4100DigitalRecorder") + '\0' + "c:\\a.wav" + '\0' + "0 999" + '\0' + '\0';
  EXPECT_EQ(std::string(link.begin(), link.end()), expected);
  EXPECT_EQ(std::string(empty.begin(), empty.end()), std::string("PX-4100DigitalRecorder") + '\0' + '\0' + '\0' + '\0');
}

TEST_F(PresentationTest, ThePictureIsAnAnisotropicMetafileBlittingTheBitmap) {
  Bytes picture;
  Bytes metafile;
  BITMAP bitmap{};
  // This starts as 32 x 32 device pixels and is converted in place to the units the picture
  // extents should match.
  POINT himetric{32, 32};
  inRecorder([&] {
    const HGLOBAL block = BuildMetafilePict();
    ASSERT_NE(block, 0);
    picture = GlobalBytes(block);
    ASSERT_EQ(picture.size(), 8u);
    // The 8-byte picture holds mapping mode, x extent and y extent, followed by the metafile
    // handle in bytes 6 and 7.
    const auto handle = static_cast<HMETAFILE>(picture[6] | picture[7] << 8);
    metafile = GlobalBytes(handle);
    DeleteMetaFile(handle);
    GlobalFree(block);
    const HBITMAP loaded = LoadBitmap(program().instance, kOleBitmapName);
    GetObject(loaded, sizeof bitmap, &bitmap);
    DeleteObject(loaded);
    DeviceToHimetric(program().mainWindow, &himetric);
  });
  EXPECT_EQ(picture[0] | picture[1] << 8, 8);  // MM_ANISOTROPIC
  const int xExt = picture[2] | picture[3] << 8;
  const int yExt = picture[4] | picture[5] << 8;
  // abs is taken because the conversion may give a negative y, while the stored extents are
  // positive.
  EXPECT_EQ(xExt, std::abs(himetric.x));
  EXPECT_EQ(yExt, std::abs(himetric.y));
  // 32 pixels of the VGA screen (640 x 480 pixels over 208 x 156 mm) are 10.4 mm.
  EXPECT_EQ(xExt, 1040);
  // 10.4 mm is 1040 in hundredths of a millimetre.
  EXPECT_EQ(yExt, 1040);
  EXPECT_EQ(bitmap.bmWidth, 32);
  EXPECT_EQ(bitmap.bmHeight, 32);
  // The records after the 18-byte header: function and first parameters.
  std::vector<std::pair<int, std::vector<int>>> records;
  // Each record begins with a 4-byte size in 16-bit words and a 2-byte function number. Up to two
  // parameters are read as signed 16-bit values, staying inside both the record and the buffer.
  for (std::size_t at = 18; at + 6 <= metafile.size();) {
    const std::uint32_t words = u32At(metafile, at);
    const int function = metafile[at + 4] | metafile[at + 5] << 8;
    std::vector<int> params;
    for (std::size_t i = 0; i < 2 && at + 6 + 2 * i + 1 < metafile.size() && 6 + 2 * i < 2 * words; ++i)
      params.push_back(static_cast<std::int16_t>(metafile[at + 6 + 2 * i] | metafile[at + 7 + 2 * i] << 8));
    records.emplace_back(function, params);
    // A size below 3 words would not move `at` past the record header, so the walk stops there;
    // this also stops it at the zero-function end record.
    if (words < 3) break;
    at += 2 * words;
  }
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0], (std::pair<int, std::vector<int>>{0x0103, {8}}));
  EXPECT_EQ(records[1].first, 0x020B);  // window origin (y, x)
  EXPECT_EQ(records[1].second, (std::vector<int>{0, 0}));
  EXPECT_EQ(records[2].first, 0x020C);  // window extent (y, x)
  EXPECT_EQ(records[2].second, (std::vector<int>{32, 32}));
  EXPECT_EQ(records[3].first, 0x0F43);  // the blit
  EXPECT_EQ(records[4].first, 0x0000);
}

}  // namespace
}  // namespace wavedeck::testing
