// Copy, Cut, Clear and the four Pastes: what goes on the clipboard and when the image is
// built, the CF_WAVE image against python3's wave writer, the arithmetic of each paste, the
// refusals of foreign images, ownership of the copied frames, undo and redo, and sox-made files
// copied between two documents and saved against the same splice made by sox.
#include "wavedeck/clipboard/clipboard.h"

#include "platform/core/machine.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/testsupport/test_bytes.h"
#include "wavedeck/undo/undo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wavedeck::testing {
namespace {

// Copies count bytes starting at first; the caller keeps first + count within the vector.
Bytes slice(const Bytes& bytes, std::size_t first, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(first + count));
}

// True when the shell command exits with status 0.
bool run(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }

// A global block holding the bytes.
HGLOBAL blockOf(const Bytes& bytes) {
  // The block is handed to SetClipboardData by foreignImage and is not freed here.
  const HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(GlobalLock(block)));
  GlobalUnlock(block);
  return block;
}

class ClipboardTest : public RecorderEditTest {
 public:
  // Each test starts with the recorder running, so commands reach its main window.
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  // Another program puts bytes on the clipboard as CF_WAVE.
  void foreignImage(const Bytes& image) {
    // Runs in a separate task with no window, so the recorder loses clipboard ownership the way it
    // would to another program.
    runInTask([&] {
      ASSERT_TRUE(OpenClipboard(0));
      EmptyClipboard();
      SetClipboardData(CF_WAVE, blockOf(image));
      CloseClipboard();
    });
  }
  // Another program reads a format off the clipboard (the owner renders it on demand).
  Bytes foreignRead(UINT format) {
    Bytes out;
    // Reading from another task makes the recorder render a delayed format at that moment.
    runInTask([&] {
      ASSERT_TRUE(OpenClipboard(0));
      out = GlobalBytes(GetClipboardData(format));
      CloseClipboard();
    });
    return out;
  }
  ClipboardState clip() {
    ClipboardState s;
    // The state is copied inside the recorder, where it lives.
    inRecorder([&] { s = clipboardState(); });
    return s;
  }
  // Copies `frames` from a fresh document and closes it again.
  void copyFrames(const PCMWAVEFORMAT& format, const Bytes& frames) {
    // The clipboard keeps its own buffer, so the copied frames outlive the closed document.
    documentWith(format, frames);
    command(CMD_COPY);
    closeWithoutSaving();
  }
  std::vector<std::string> clipboardCalls(const char* call, UINT format) {
    // Collects the results of the logged clipboard calls with that name and format, in call order;
    // the result "0" marks a null handle.
    std::vector<std::string> results;
    for (const auto& entry : log().ofKind("clipboard"))
      if (entry["call"] == call && entry.number("format") == static_cast<long>(format)) results.push_back(entry["result"]);
    return results;
  }
};

TEST(AverageSamples, EachHalfIsTruncatedTowardZero) {
  // Worked cases: -32768 with 32767 gives -16384 + 16383 = -1; -1 with 1 gives 0 + 0 = 0; 32767
  // with itself gives 32766, one less than the input.
  const std::int16_t a[] = {-3, 3, -32768, 32767, -1, 1, 0, -32768};
  const std::int16_t b[] = {-3, 3, -32768, 32767, 1, 1, -1, 32767};
  const std::int16_t expected[] = {-2, 2, -32768, 32766, 0, 0, 0, -1};
  std::int16_t mixed[8];
  std::copy(std::begin(a), std::end(a), mixed);
  AverageSamples16(mixed, b, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mixed[i], expected[i]) << a[i] << " with " << b[i];
}

TEST_F(ClipboardTest, CopyWithoutSelectionKeepsTheWholeDocumentAndDelaysTheImage) {
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  // At 4 bytes per 16-bit stereo frame this is 3000 frames; with no selection the whole range
  // 0..2999 is copied.
  const Bytes frames = RandomBytes(4 * 3000, 1);
  documentWith(format, frames);
  command(CMD_COPY);
  const ClipboardState s = clip();
  ASSERT_NE(s.buffer, 0);
  EXPECT_EQ(s.rangeStart, 0);
  EXPECT_EQ(s.rangeEnd, 2999);
  UINT native = 0;
  UINT ownerLink = 0;
  inRecorder([&] {
    // The copy is a separate buffer, kept in a temporary file.
    EXPECT_EQ(WaveBufferStorage(s.buffer), StorageKind::TempFile);
    EXPECT_EQ(WaveBufferFrames(s.buffer), 3000u);
    native = oleFormats().native;
    ownerLink = oleFormats().ownerLink;
    // The EmptyClipboard call in announce made the main window the owner.
    EXPECT_EQ(GetClipboardOwner(), program().mainWindow);
  });
  // CF_WAVE and Native were announced without data; the others hold theirs.
  EXPECT_EQ(clipboardCalls("SetClipboardData", CF_WAVE), std::vector<std::string>{"0"});
  EXPECT_EQ(clipboardCalls("SetClipboardData", native), std::vector<std::string>{"0"});
  // The link, the picture and the bitmap are each set exactly once, with real data.
  for (UINT f : {ownerLink, UINT{CF_METAFILEPICT}, UINT{CF_BITMAP}}) {
    const auto calls = clipboardCalls("SetClipboardData", f);
    ASSERT_EQ(calls.size(), 1u) << f;
    EXPECT_NE(calls[0], "0") << f;
  }
  // A delayed format still counts as available.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_WAVE));
  EXPECT_EQ(log().ofKind("common.box").size(), 0u);
}

TEST_F(ClipboardTest, AnotherProgramGetsTheImagePythonsWaveWritesFollowedByZeros) {
  if (!px::testing::requireTool("python3")) return;
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  const Bytes frames = RandomBytes(4 * 5000, 2);
  documentWith(format, frames, true);
  // Marks are the position, the selection start and the selection end: here frames 1000..3999,
  // which is 3000 frames.
  setMarks({0, 1000, 3999});
  command(CMD_COPY);
  // Reading from another task forces the recorder to render CF_WAVE now.
  const Bytes image = foreignRead(CF_WAVE);
  const std::string raw = hostPath("frames.raw").string();
  const std::string expectedPath = hostPath("expected.wav").string();
  // The expected frames start 4 * 1000 bytes in and span 4 * 3000 bytes.
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(frames.data()) + 4 * 1000, 4 * 3000);
  ASSERT_TRUE(run("python3 -c \"import wave,sys; w=wave.open(sys.argv[2],'wb'); w.setnchannels(2); w.setsampwidth(2); "
                  "w.setframerate(22050); w.writeframes(open(sys.argv[1],'rb').read()); w.close()\" " +
                  raw + " " + expectedPath));
  const Bytes expected = HostFileBytes(expectedPath);
  // The block is 12000 frame bytes plus 128 spare bytes. The header takes part of the spare bytes
  // and the rest of them must be zero.
  ASSERT_EQ(image.size(), 4u * 3000 + 128);
  EXPECT_TRUE(slice(image, 0, expected.size()) == expected);
  EXPECT_TRUE(slice(image, expected.size(), image.size() - expected.size()) == Bytes(image.size() - expected.size(), 0));
}

TEST_F(ClipboardTest, CopyThenPasteInsertInTheSameProgramRendersWhileTheClipboardIsOpen) {
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 16);
  const Bytes a = Samples16({1, 2, 3, 4, 5, 6});
  documentWith(format, a);
  // Copies frames 1..3, whose values are 2, 3 and 4.
  setMarks({0, 1, 3});
  command(CMD_COPY);
  setMarks({0, -1, 0});
  // The paste reads CF_WAVE while it holds the clipboard open, so the recorder renders for itself;
  // the frames go in behind frame 0.
  command(CMD_PASTE_INSERT);
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{1, 2, 3, 4, 2, 3, 4, 5, 6}));
  EXPECT_EQ(undoState().lastCommand, CMD_PASTE_INSERT);
  // OpenedClipboard closed the clipboard when the paste returned.
  inRecorder([] { EXPECT_EQ(GetOpenClipboardWindow(), 0); });
}

TEST_F(ClipboardTest, PasteInsertGoesBehindTheFrameAtTheCursor) {
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 16);
  copyFrames(format, Samples16({100, 101}));
  struct Case {
    const char* what;
    std::vector<std::int16_t> document;
    long position;
    std::vector<std::int16_t> expected;
  };
  // The insert starts at position + 1, or at 0 in an empty document: position 1 puts 100 and 101
  // before the frame holding 3.
  const Case cases[] = {
      {"empty document", {}, 0, {100, 101}},
      {"cursor at 0", {1, 2, 3}, 0, {1, 100, 101, 2, 3}},
      {"cursor in the middle", {1, 2, 3}, 1, {1, 2, 100, 101, 3}},
      {"cursor on the last frame", {1, 2, 3}, 2, {1, 2, 3, 100, 101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    documentWith(format, Samples16(c.document), true);
    setMarks({c.position, -1, 0});
    command(CMD_PASTE_INSERT);
    EXPECT_EQ(Values16(currentBytes()), c.expected);
    // The cursor stays where it was.
    EXPECT_EQ(currentMarks().position, c.position);
    closeWithoutSaving();
  }
}

TEST_F(ClipboardTest, ReplaceMixAndFillWorkInPlaceAndNeverGrowTheBuffer) {
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 16);
  // Three frames are copied, and each case below works on seven.
  copyFrames(format, Samples16({-3, 3, 100}));
  struct Case {
    const char* what;
    UINT command;
    Marks marks;
    std::vector<std::int16_t> expected;
  };
  const std::vector<std::int16_t> original = {-3, 3, -32768, 32767, 7, 8, 9};
  // Replace and Mix take min(frames - position, 3) frames, so from 5 only 2. Mix from 0 gives -1 +
  // -1 = -2 and -16384 + 50 = -16334, and on the last frame it gives 4 + -1 = 3. Fill repeats -3,
  // 3, 100 over the selection.
  const Case cases[] = {
      {"replace from 1", CMD_PASTE_REPLACE, {1, -1, 0}, {-3, -3, 3, 100, 7, 8, 9}},
      {"replace near the end", CMD_PASTE_REPLACE, {5, -1, 0}, {-3, 3, -32768, 32767, 7, -3, 3}},
      {"mix from 0", CMD_PASTE_MIX, {0, -1, 0}, {-2, 2, -16334, 32767, 7, 8, 9}},
      {"mix on the last frame", CMD_PASTE_MIX, {6, -1, 0}, {-3, 3, -32768, 32767, 7, 8, 3}},
      {"fill over all seven", CMD_PASTE_FILL, {0, 0, 6}, {-3, 3, 100, -3, 3, 100, -3}},
      {"fill over two", CMD_PASTE_FILL, {0, 3, 4}, {-3, 3, -32768, -3, 3, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    documentWith(format, Samples16(original), true);
    setMarks(c.marks);
    command(c.command);
    EXPECT_EQ(Values16(currentBytes()), c.expected);
    // None of these commands changes the marks.
    EXPECT_EQ(currentMarks(), c.marks);
    EXPECT_EQ(undoState().lastCommand, c.command);
    closeWithoutSaving();
  }
}

TEST_F(ClipboardTest, EightBitMixWidensAveragesAndNarrows) {
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 8);
  // (clipboard, document) -> mixed: ((c-128)*256/2 + (d-128)*256/2) >> 8 + 128
  const std::vector<std::tuple<BYTE, BYTE, BYTE>> pairs = {
      {128, 128, 128}, {255, 255, 255}, {0, 0, 0}, {0, 255, 127}, {255, 0, 127}, {129, 128, 128}, {127, 128, 127}, {200, 100, 150},
  };
  Bytes clip;
  Bytes doc;
  // Worked case, 200 with 100: 72 * 128 = 9216 and -28 * 128 = -3584, which sum to 5632; 5632 >> 8
  // = 22, plus 128 gives 150. For 0 with 255: -16384 + 16256 = -128, which shifts to -1 and gives
  // 127.
  for (const auto& [c, d, m] : pairs) {
    clip.push_back(c);
    doc.push_back(d);
  }
  copyFrames(format, clip);
  documentWith(format, doc);
  setMarks({0, -1, 0});
  command(CMD_PASTE_MIX);
  const Bytes mixed = currentBytes();
  ASSERT_EQ(mixed.size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_EQ(mixed[i], std::get<2>(pairs[i])) << int{std::get<0>(pairs[i])} << " with " << int{std::get<1>(pairs[i])};
}

TEST_F(ClipboardTest, ForeignImagesThatDoNotFitAreRefusedAndTheClipboardIsClosed) {
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 16);
  const Bytes good = waveFile(format, Samples16({5, 6, 7, 8}));
  // Writes value little-endian into a copy of the good image, starting at byte at.
  auto withField = [&](std::size_t at, std::uint32_t value, int bytes) {
    Bytes image = good;
    for (int i = 0; i < bytes; ++i) image[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
    return image;
  };
  struct Case {
    const char* what;
    Bytes image;
    UINT detail;
    UINT text2;
  };
  // Without sox the whole test is skipped, including the cases that do not need it.
  if (!px::testing::requireTool("sox")) return;
  const std::string soxMade = hostPath("fast.wav").string();
  ASSERT_TRUE(run("sox -D -R -n -r 22050 -c 1 -b 16 " + soxMade + " synth 0.05 sine 440"));
  // The first five cases are read correctly but fail the format check against the 11025 Hz mono
  // 16-bit document, giving kDetailMismatch, 7. The others fail the reading itself. A block align
  // of 4 fails because ParseWaveClipboard requires 1 * 16 / 8 = 2.
  const Case cases[] = {
      {"22050 Hz made by sox", HostFileBytes(soxMade), 7, 2030},
      {"22050 Hz", waveFile(PcmFormat(22050, 1, 16), Samples16({5, 6})), 7, 2030},
      {"stereo", waveFile(PcmFormat(11025, 2, 16), Samples16({5, 6})), 7, 2030},
      {"block align 0", withField(32, 0, 2), 7, 2030},
      {"block align 4 in a mono 16-bit image", withField(32, 4, 2), 7, 2030},
      {"format tag 2", withField(20, 2, 2), 6, 2006},
      {"not RIFF", withField(0, 0x46464952 + 1, 4), 3, 2002},
      {"no fmt chunk", withField(12, 0x20746D67, 4), 4, 2003},
      {"short fmt chunk", Bytes(good.begin(), good.begin() + 30), 5, 2005},
      {"no data chunk", withField(36, 0x61746164 + 1, 4), 7, 2008},
  };
  documentWith(format, Samples16({1, 2, 3}));
  const Bytes original = currentBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    foreignImage(c.image);
    px::testing::ModalScript script;
    script.answerBox("Cannot Paste!", IDOK, 4);
    const std::size_t before = log().ofKind("common.box").size();
    // Each of the three pastes is refused with its own box, all at place 10, where
    // ParseWaveClipboard reports.
    for (UINT paste : {CMD_PASTE_INSERT, CMD_PASTE_REPLACE, CMD_PASTE_MIX}) command(paste);
    const auto boxes = log().ofKind("common.box");
    ASSERT_EQ(boxes.size(), before + 3);
    for (std::size_t i = before; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].number("area"), 6013);
      EXPECT_EQ(boxes[i].number("place"), 10);
      EXPECT_EQ(boxes[i].number("detail"), static_cast<long>(c.detail));
      EXPECT_EQ(boxes[i].number("text"), 2029);
      EXPECT_EQ(boxes[i].number("text2"), static_cast<long>(c.text2));
    }
    EXPECT_EQ(currentBytes(), original);
    // The clipboard is closed again after each refusal.
    inRecorder([] { EXPECT_EQ(GetOpenClipboardWindow(), 0); });
  }
}

TEST_F(ClipboardTest, AnImageClaimingMoreDataThanItsBlockHoldsIsCutToTheBytesPresent) {
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 16);
  Bytes image = waveFile(format, Samples16({5, 6, 7}));
  image[40] = 0xF0;  // data size 0x...F0 bytes: far past the block
  image[41] = 0xFF;
  image[42] = 0xFF;
  foreignImage(image);
  documentWith(format, Samples16({1, 2}));
  setMarks({1, -1, 0});
  // The reader keeps only the 3 frames actually present, and they are inserted behind frame 1.
  command(CMD_PASTE_INSERT);
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{1, 2, 5, 6, 7}));
}

TEST_F(ClipboardTest, NothingOnTheClipboardAndAnEmptyImageChangeNothing) {
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 16);
  documentWith(format, Samples16({1, 2, 3, 4, 5, 6, 7}));
  setMarks({0, 0, 2});
  // Cut removes frames 0..2 and leaves 4, 5, 6, 7; the new selection 0..3 lets Fill get past its
  // selection check.
  command(CMD_CUT);  // leaves an undo state behind
  setMarks({0, 0, 3});
  const UndoState before = undoState();
  const Bytes original = currentBytes();
  // Another task empties the clipboard, so no CF_WAVE is left.
  runInTask([] {
    OpenClipboard(0);
    EmptyClipboard();
    CloseClipboard();
  });
  {
    px::testing::ModalScript script;
    script.answerBox("Cannot Paste!", IDOK, 3);
    command(CMD_PASTE_REPLACE);
    command(CMD_PASTE_MIX);
    command(CMD_PASTE_FILL);
  }
  const auto boxes = log().ofKind("common.box");
  ASSERT_GE(boxes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Places 6, 7 and 8 belong to Replace, Mix and Fill.
    EXPECT_EQ(boxes[boxes.size() - 3 + static_cast<std::size_t>(i)].number("place"), 6 + i);
    EXPECT_EQ(boxes[boxes.size() - 3 + static_cast<std::size_t>(i)].number("text2"), 2031);
  }
  // An image without frames: the fill returns at once and keeps the undo state.
  foreignImage(waveFile(format, {}));
  // An empty image gives n = 0, which returns before SetUndoState, so the undo state left by the
  // Cut survives.
  command(CMD_PASTE_FILL);
  EXPECT_EQ(currentBytes(), original);
  EXPECT_EQ(undoState().lastCommand, before.lastCommand);
  EXPECT_EQ(undoState().undoBuffer, before.undoBuffer);
}

TEST_F(ClipboardTest, EmptyingByAnotherProgramFreesTheCopiedFramesAndTheirFile) {
  documentWith(PcmFormat(11025, 1, 16), Samples16({1, 2, 3}));
  command(CMD_COPY);
  const ClipboardState s = clip();
  ASSERT_NE(s.buffer, 0);
  std::string tempFile;
  inRecorder([&] { tempFile = WaveBufferAt(s.buffer)->path; });
  ASSERT_FALSE(tempFile.empty());
  EXPECT_TRUE(std::filesystem::exists(hostFile(tempFile)));
  // Emptying from another task sends WM_DESTROYCLIPBOARD to the recorder, which frees the buffer
  // and with it the temporary file.
  runInTask([] {
    OpenClipboard(0);
    EmptyClipboard();
    CloseClipboard();
  });
  EXPECT_EQ(clip().buffer, 0);
  inRecorder([&] { EXPECT_EQ(WaveBufferAt(s.buffer), nullptr); });
  EXPECT_FALSE(std::filesystem::exists(hostFile(tempFile)));
  // A second Copy after a Copy frees the first buffer through the clipboard.
  command(CMD_COPY);
  const WORD first = clip().buffer;
  // The second Copy empties the clipboard first and so frees the first buffer, whose number the
  // new copy may reuse.
  command(CMD_COPY);
  inRecorder([&] { EXPECT_EQ(WaveBufferAt(first) == nullptr || clipboardState().buffer == first, true); });
  UINT inUse = 0;
  inRecorder([&] { inUse = WaveBuffersInUse(); });
  EXPECT_EQ(inUse, 2u);  // the document's and the clipboard's
}

TEST_F(ClipboardTest, DestroyingTheMainWindowLeavesEveryFormatRendered) {
  documentWith(PcmFormat(11025, 1, 16), Samples16({1, 2, 3}));
  command(CMD_COPY);
  UINT native = 0;
  UINT ownerLink = 0;
  inRecorder([&] {
    native = oleFormats().native;
    ownerLink = oleFormats().ownerLink;
  });
  {
    px::testing::ModalScript script;
    script.answerBox("Save current editing", IDNO, -1);
    // Exiting without saving destroys the main window, which then receives WM_RENDERALLFORMATS.
    command(CMD_EXIT);
  }
  runUntilIdle();
  Bytes image;
  Bytes nativeData;
  runInTask([&] {
    ASSERT_TRUE(OpenClipboard(0));
    // Every announced format now holds data, even though the owner is gone.
    for (UINT f : {UINT{CF_WAVE}, native, ownerLink, UINT{CF_METAFILEPICT}, UINT{CF_BITMAP}})
      EXPECT_TRUE(IsClipboardFormatAvailable(f)) << f;
    image = GlobalBytes(GetClipboardData(CF_WAVE));
    nativeData = GlobalBytes(GetClipboardData(native));
    CloseClipboard();
  });
  EXPECT_EQ(DataChunk(image), Samples16({1, 2, 3}));
  // Native is one version byte, valued 1, followed by an image of 6 frame bytes and 128 spare
  // bytes.
  ASSERT_EQ(nativeData.size(), 6u + 129u);
  EXPECT_EQ(nativeData[0], 1);
  EXPECT_EQ(DataChunk(Bytes(nativeData.begin() + 1, nativeData.end())), Samples16({1, 2, 3}));
}

TEST_F(ClipboardTest, CutClearAndThePastesUndoAndRedo) {
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 16);
  const std::vector<std::int16_t> original = {1, 2, 3, 4, 5, 6, 7};
  struct Case {
    const char* name;
    UINT command;
    Marks marks;
    std::vector<std::int16_t> after;
  };
  // The clipboard holds -1, -2. Cut 1..2 and Clear 5..6 each remove two frames. Mix at 5 gives 3 +
  // 0 = 3 and 3 + -1 = 2. Fill over 0..2 repeats -1, -2, -1.
  const Case cases[] = {
      {"Cut", CMD_CUT, {0, 1, 2}, {1, 4, 5, 6, 7}},
      {"Clear", CMD_CLEAR, {6, 5, 6}, {1, 2, 3, 4, 5}},
      {"Paste Insert", CMD_PASTE_INSERT, {3, -1, 0}, {1, 2, 3, 4, -1, -2, 5, 6, 7}},
      {"Paste Replace", CMD_PASTE_REPLACE, {2, -1, 0}, {1, 2, -1, -2, 5, 6, 7}},
      {"Paste Mix", CMD_PASTE_MIX, {5, -1, 0}, {1, 2, 3, 4, 5, 3, 2}},
      {"Paste Fill", CMD_PASTE_FILL, {0, 0, 2}, {-1, -2, -1, 4, 5, 6, 7}},
  };
  const auto undoText = [this] {
    std::string text;
    inRecorder([&] { text = CurrentUndoState().menuText; });
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copyFrames(format, Samples16({-1, -2}));
    documentWith(format, Samples16(original), true);
    setMarks(c.marks);
    command(c.command);
    ASSERT_EQ(Values16(currentBytes()), c.after);
    EXPECT_EQ(undoText(), std::string("&Undo ") + c.name + "\tCtrl+Z");
    command(CMD_UNDO);
    EXPECT_EQ(Values16(currentBytes()), original);
    EXPECT_EQ(undoText(), std::string("&Redo ") + c.name + "\tCtrl+Z");
    // The second Undo acts as Redo, as the menu text showed.
    command(CMD_UNDO);
    EXPECT_EQ(Values16(currentBytes()), c.after);
    closeWithoutSaving();
  }
}

TEST_F(ClipboardTest, ClearAndCutMoveTheCursorAndDropTheSelection) {
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 16);
  documentWith(format, Samples16({1, 2, 3, 4, 5, 6, 7, 8}));
  setMarks({6, 2, 4});
  // Cut removes the frames holding 3, 4 and 5; the cursor moves from 6 to 3 and the selection is
  // dropped.
  command(CMD_CUT);
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{1, 2, 6, 7, 8}));
  EXPECT_EQ(currentMarks(), (Marks{3, -1, 4}));
  // What was cut is on the clipboard.
  setMarks({4, -1, 0});
  // Inserted behind frame 4, the last frame, the cut frames land at the end.
  command(CMD_PASTE_INSERT);
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{1, 2, 6, 7, 8, 3, 4, 5}));
}

// Two files made by sox: a range of the first is copied, inserted into the second and mixed
// into it, each result saved and compared with what sox makes of the same splice.
TEST_F(ClipboardTest, SoxMadeFilesCopiedBetweenDocumentsMatchSoxsSplice) {
  if (!px::testing::requireTool("sox")) return;
  const std::string a = hostFile("C:\\SOUNDS\\A.WAV");
  const std::string b = hostFile("C:\\SOUNDS\\B.WAV");
  std::filesystem::create_directories(std::filesystem::path(a).parent_path());
  ASSERT_TRUE(run("sox -D -R -n -r 22050 -c 2 -b 16 " + a + " synth 0.5 sine 440 sine 660 gain -3"));
  ASSERT_TRUE(run("sox -D -R -n -r 22050 -c 2 -b 16 " + b + " synth 0.3 square 300 sine 1000 gain -6"));
  const std::string dir = hostPath("").string();
  // Frames 1000..4999 of A go in behind frame 2999 of B.
  ASSERT_TRUE(run("sox -D " + a + " " + dir + "/clip.wav trim 1000s =5000s"));
  // Frames 0..2999 of B and then the rest, so the clip sits behind frame 2999.
  ASSERT_TRUE(run("sox -D " + b + " " + dir + "/head.wav trim 0s =3000s"));
  ASSERT_TRUE(run("sox -D " + b + " " + dir + "/tail.wav trim 3000s"));
  ASSERT_TRUE(run("sox -D " + dir + "/head.wav " + dir + "/clip.wav " + dir + "/tail.wav " + dir + "/inserted.wav"));

  ASSERT_GE(openDocument("C:\\SOUNDS\\A.WAV"), 0);
  setMarks({0, 1000, 4999});
  command(CMD_COPY);
  ASSERT_GE(openDocument("C:\\SOUNDS\\B.WAV"), 0);
  setMarks({2999, -1, 0});
  command(CMD_PASTE_INSERT);
  command(CMD_SAVE);
  // Only the data chunks are compared, not the headers.
  EXPECT_TRUE(DataChunk(HostFileBytes(b)) == DataChunk(HostFileBytes(dir + "/inserted.wav")));

  // Mix the same clip over B from frame 100: each sample the halves of both, truncated.
  setMarks({100, -1, 0});
  // Frame 100 of a stereo document starts at sample 200, which gives the offsets below.
  const Bytes before = currentBytes();
  command(CMD_PASTE_MIX);
  command(CMD_SAVE);
  const std::vector<std::int16_t> mixed = Values16(DataChunk(HostFileBytes(b)));
  const std::vector<std::int16_t> doc = Values16(before);
  const std::vector<std::int16_t> clip = Values16(DataChunk(HostFileBytes(dir + "/clip.wav")));
  ASSERT_EQ(mixed.size(), doc.size());
  std::vector<std::int16_t> expected = doc;
  for (std::size_t i = 0; i < clip.size(); ++i)
    expected[200 + i] = static_cast<std::int16_t>(doc[200 + i] / 2 + clip[i] / 2);
  EXPECT_TRUE(mixed == expected);
  // sox -m of the same two pieces rounds where the recorder truncates: at most 1 apart.
  ASSERT_TRUE(run("sox -D " + dir + "/clip.wav " + dir + "/clippad.wav pad 100s"));
  const std::string mixedBySox = dir + "/mixed.wav";
  std::ofstream(dir + "/before.raw", std::ios::binary).write(reinterpret_cast<const char*>(before.data()), static_cast<long>(before.size()));
  ASSERT_TRUE(run("sox -D -t raw -r 22050 -c 2 -b 16 -e signed " + dir + "/before.raw " + dir + "/before.wav"));
  // Cut to the document's length in frames, at two samples per frame.
  ASSERT_TRUE(run("sox -D -m " + dir + "/before.wav " + dir + "/clippad.wav " + mixedBySox + " trim 0s =" +
                  std::to_string(doc.size() / 2) + "s"));
  const std::vector<std::int16_t> sox = Values16(DataChunk(HostFileBytes(mixedBySox)));
  ASSERT_EQ(sox.size(), mixed.size());
  // Only the span the clip was mixed into is compared.
  for (std::size_t i = 200; i < 200 + clip.size(); ++i) ASSERT_LE(std::abs(sox[i] - mixed[i]), 1) << i;
}

}  // namespace
}  // namespace wavedeck::testing
