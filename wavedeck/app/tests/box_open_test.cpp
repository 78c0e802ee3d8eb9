// What happens when the world moves while one of the recorder's boxes or dialogs is open: the
// host closes or asks to close, the session ends, a second copy hands over a file. Nothing is
// freed under the open box (these run under ASan), and a dialog keeps acting on its document.
#include "app_fixture.h"

#include "wavedeck/testsupport/riff_builder.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/user/scripting.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace wavedeck::testing {
namespace {

namespace scripting = px::user::scripting;

constexpr std::uint64_t kBlockBytes = 65530;
constexpr DWORD kRate = 44100;  // 16-bit stereo: a transfer block lasts 0.37 s

class BoxOpenTest : public RecorderTest {
 protected:
  // A one-second 16-bit stereo file at C:\A.WAV, opened in the recorder.
  void openLongFile() {
    writeBytes(hostPath("C/A.WAV"), pcmWave(2, kRate, 16, std::vector<BYTE>(kRate * 4, 0x11)));
    originalBytes = dataBytes();
    startRecorder("C:\\A.WAV");
    window = mainWindow();
    ASSERT_NE(window, 0);
  }
  void adopt() {
    host = startHost();
    hostSends(window, 0, MAKELONG(0, host));
  }
  // Records with the take's drive full after one block: the second block's write opens the
  // disk-full box (2017), and `whileOpen` runs while it is up, before it is answered OK.
  void recordUntilTheDiskIsFull(std::function<void()> whileOpen) {
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    handler.matches = scripting::boxShowing("disk maybe full");
    handler.onIdle = [this, whileOpen](const scripting::ModalUi&) {
      px::setDriveWriteFailAfter('C', std::nullopt);  // room again for the save
      aliveUnderTheBox = IsWindow(window);
      whileOpen();
      aliveAfterTheRequest = IsWindow(window);
      scripting::answer(IDOK);
    };
    scripting::addModalHandler(std::move(handler));
    px::setDriveWriteFailAfter('C', kBlockBytes);
    post(window, WM_COMMAND, 106, 0);
    ASSERT_FALSE(waveCalls("in", "open").empty());
    runUntil([&] { return boxCount(2017) > 0; }, 10'000);
    runUntilIdle();
  }
  std::vector<px::LogEntry> waveCalls(const char* direction, const char* call) {
    return log().matching("wave", [&](const px::LogEntry& e) { return e["direction"] == direction && e["call"] == call; });
  }
  std::size_t boxCount(int text) {
    return log().matching("common.box", [&](const px::LogEntry& e) { return e.number("text") == text; }).size();
  }
  std::uint64_t firstStep(const char* step) {
    const auto steps = log().matching("wavedeck.stop", [&](const px::LogEntry& e) { return e["step"] == step; });
    return steps.empty() ? 0 : steps.front().sequence;
  }
  std::vector<HostReceived> fromRecorder() {
    auto received = hostReceived();
    std::erase(received, HostReceived{11, 3});  // focus reports
    return received;
  }
  // The file on disk holds the take: the first block, which fitted on the drive, and what
  // little the stop brought back before the drive was full; whole frames.
  void expectOneBlockKept() {
    const long long grown = grownBy();
    EXPECT_GE(grown, static_cast<long long>(kBlockBytes - kBlockBytes % 4));
    EXPECT_LT(grown, static_cast<long long>(2 * kBlockBytes));
    EXPECT_EQ(grown % 4, 0);
  }
  // Sample bytes the file on disk gained since it was made (its data chunk's size).
  long long grownBy() { return static_cast<long long>(dataBytes()) - static_cast<long long>(originalBytes); }
  std::uint32_t dataBytes() {
    std::ifstream file(hostPath("C/A.WAV"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto le32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
      return v;
    };
    for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((le32(at + 4) + 1) & ~1u))
      if (std::string(&bytes[at], 4) == "data") return le32(at + 4);
    return 0;
  }

  HWND window = 0;
  HWND host = 0;
  std::uintmax_t originalBytes = 0;
  bool aliveUnderTheBox = false;
  bool aliveAfterTheRequest = false;
};

// The host's close waits for the disk-full box; then the take is merged and the program ends
// without questions, every header back and the device closed before the blocks are freed.
TEST_F(BoxOpenTest, TheHostsCloseUnderTheDiskFullBoxWaitsForTheBox) {
  openLongFile();
  adopt();
  px::testing::ModalScript script;
  recordUntilTheDiskIsFull([&] { px::outside::hostSend(window, px::outside::Iac::Close, 0); });
  EXPECT_TRUE(aliveUnderTheBox);
  EXPECT_TRUE(aliveAfterTheRequest);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  const auto closes = waveCalls("in", "close");
  ASSERT_FALSE(closes.empty());
  ASSERT_NE(firstStep("blocks"), 0u);
  EXPECT_LT(closes.back().sequence, firstStep("blocks"));
  for (const auto& unprepare : waveCalls("in", "unprepare")) EXPECT_LT(unprepare.sequence, firstStep("blocks"));
  EXPECT_EQ(grownBy(), 0);  // closed without questions: nothing saved
}

// The host asks first (17) under the disk-full box: the recording stops, the block written so
// far is merged once the box is answered, the save question comes, Yes saves it, and only
// then is the host asked to close the program.
TEST_F(BoxOpenTest, TheHostsQueryUnderTheDiskFullBoxMergesAsksAndSaves) {
  openLongFile();
  adopt();
  log().clear();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  script.answerBox("Save current editing (C:\\A.WAV)", IDYES);
  recordUntilTheDiskIsFull([&] { px::outside::hostSend(window, px::outside::Iac::QueryClose, 0); });
  EXPECT_TRUE(aliveAfterTheRequest);
  const auto received = fromRecorder();
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received[0], (HostReceived{18, 0}));  // not now: the device stops first
  EXPECT_EQ(std::count(received.begin(), received.end(), HostReceived{2, 0}), 1);
  EXPECT_EQ(received.back(), (HostReceived{18, 1}));
  EXPECT_FALSE(IsWindow(window));
  expectOneBlockKept();
}

// The session ends under the disk-full box: the recording is stopped and merged at once, the
// save question is asked, Yes saves the take, and the box that returns afterwards finds
// nothing left to do.
TEST_F(BoxOpenTest, TheSessionEndingUnderTheDiskFullBoxMergesAsksAndSaves) {
  openLongFile();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  script.answerBox("Save current editing (C:\\A.WAV)", IDYES);
  LRESULT mayEnd = 0;
  recordUntilTheDiskIsFull([&] {
    mayEnd = SendMessage(window, WM_QUERYENDSESSION, 0, 0);
    SendMessage(window, WM_ENDSESSION, TRUE, 0);
  });
  EXPECT_EQ(mayEnd, 1);
  EXPECT_EQ(boxCount(1040), 1u);
  expectOneBlockKept();
  EXPECT_EQ(boxCount(2017), 1u);
}

// The host closes while the save question of its own query is open: the question is answered
// and Yes saves before the host hears the answer; only then does the program end.
TEST_F(BoxOpenTest, TheHostsCloseUnderTheSaveQuestionWaitsForTheAnswer) {
  openLongFile();
  post(window, WM_COMMAND, 106, 0);
  advance(300);
  post(window, WM_COMMAND, 107, 0);
  runUntil([&] { return !waveCalls("in", "close").empty(); }, 5000);
  runUntilIdle();
  adopt();
  log().clear();
  bool aliveAfterClose = false;
  px::testing::ModalScript script;
  scripting::ModalHandler handler;
  handler.kind = scripting::ModalKind::MessageBox;
  handler.matches = scripting::boxShowing("Save current editing");
  handler.onIdle = [&](const scripting::ModalUi&) {
    px::outside::hostSend(window, px::outside::Iac::Close, 0);
    aliveAfterClose = IsWindow(window);
    scripting::answer(IDYES);
  };
  scripting::addModalHandler(std::move(handler));
  hostSends(window, 17);
  EXPECT_TRUE(aliveAfterClose);
  EXPECT_GT(grownBy(), 0);  // saved with the take
  EXPECT_EQ(fromRecorder(), (std::vector<HostReceived>{{18, 1}}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
}

}  // namespace
}  // namespace wavedeck::testing
