/*
 * Exercises the common library the way a client program calls it. Each test registers a module
 * named CLIENT with its own string table, and asClient starts that program so the test body runs
 * inside the client's task, passed through a global function. After runUntilIdle returns, the test
 * checks return values, the files on the host and the event-log entries each service writes.
 * Failures are injected through named points, and modal boxes are answered by a script, so every
 * path runs without a person.
 */
#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/mmsystem/mci.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace px::testing {
namespace {

// Global because the WinMain lambda captures nothing. TearDown clears it so one test's body can
// never run in the next.
std::function<void(HINSTANCE)> g_body;

// A client program with a string table of its own; its WinMain runs the test's body.
class CommonTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    common::registerCommonLibrary();
    // Ids 1001, 2045, 2050 and 2051 are what the message-box tests pass. The "%%" in 2051 must
    // come out as a single percent sign in the shown text.
    auto strings = std::make_shared<ResourceTable>();
    strings->addStrings({{1001, "Wave Recorder"},
                         {2045, "Midi is not a Mapper device."},
                         {2050, "The file %s could not be opened from %s."},
                         {2051, "Try %s again? 100%% sure?"}});
    ModuleDescription client;
    client.name = "CLIENT";
    client.fileName = "CLIENT.EXE";
    client.resources = strings;
    // Runs whatever body asClient stored; returning 0 ends the client program.
    client.winMain = [](HINSTANCE instance, HINSTANCE, LPSTR, int) {
      if (g_body) g_body(instance);
      return 0;
    };
    registerModule(client);
    installModuleFiles();
  }
  void TearDown() override {
    // Cleared before the base teardown so nothing left over can call back into a finished test.
    g_body = nullptr;
    MachineTest::TearDown();
  }
  // Runs `body` inside the client program's task.
  void asClient(std::function<void(HINSTANCE)> body) {
    g_body = std::move(body);
    // A zero task means the start failed. runUntilIdle lets the body finish, so the values it
    // captured are set when asClient returns.
    ASSERT_NE(startProgram("CLIENT"), 0);
    runUntilIdle();
  }
};

TEST_F(CommonTest, LibraryExportsItsServicesByOrdinal) {
  HINSTANCE library = 0;
  asClient([&](HINSTANCE) { library = LoadLibrary("C:\\WINDOWS\\SYSTEM\\COMMON.DLL"); });
  // Values below 32 are load errors in the LoadLibrary convention.
  ASSERT_GE(library, 32);
  struct Export {
    WORD ordinal;
    void* function;
  };
  const Export table[] = {
      {10, reinterpret_cast<void*>(&GetDriveFreeBytes)},  {12, reinterpret_cast<void*>(&GetWorkingDirectory)},
      {20, reinterpret_cast<void*>(&PrepareDialog)},      {21, reinterpret_cast<void*>(&CopyHugeBlock)},
      {22, reinterpret_cast<void*>(&FillPattern)},        {91, reinterpret_cast<void*>(&RegisterCommonClient)},
      {92, reinterpret_cast<void*>(&UnregisterCommonClient)}, {97, reinterpret_cast<void*>(&CreateSizedTempFile)},
      {511, reinterpret_cast<void*>(&ShowMessageById)},   {515, reinterpret_cast<void*>(&ShowMciError)},
      {516, reinterpret_cast<void*>(&ShowInternalError)}, {525, reinterpret_cast<void*>(&GetPathParts)},
  };
  // Each ordinal must resolve to exactly the host function. The streamed ordinal names the entry
  // that failed.
  for (const auto& e : table) EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(e.ordinal)), e.function) << e.ordinal;
}

TEST_F(CommonTest, ClientsRegisterWithTheirPathsAndInjectedFailureStopsThem) {
  asClient([&](HINSTANCE self) {
    EXPECT_EQ(RegisterCommonClient(self, 0, 0, "C:\\WINDOWS\\__ZEVRA_.REC"), 1);
    EXPECT_EQ(common::clientCount(), 1);
    EXPECT_EQ(common::clientPath(self), "C:\\WINDOWS\\__ZEVRA_.REC");
    EXPECT_EQ(UnregisterCommonClient(self), 1);
    EXPECT_EQ(common::clientCount(), 0);
    // Arming resets the call count, so nth(2) lets the first registration after it succeed and
    // fails the second with 0.
    failures().arm("common.register", FailureRule::nth(2));
    EXPECT_EQ(RegisterCommonClient(self, 0, 0, nullptr), 1);
    EXPECT_EQ(RegisterCommonClient(self, 0, 0, nullptr), 0);
  });
}

TEST_F(CommonTest, MessageBoxesUseTheCallersStringsInsertsAndAnswer) {
  ModalScript script;
  // Each rule answers the box whose text contains that piece: the two-text box gets IDNO and the
  // plain one gets IDOK.
  script.answerBox("could not be opened", IDNO);
  script.answerBox("Midi is not", IDOK);
  int answer = 0;
  int plain = 0;
  HINSTANCE client = 0;
  asClient([&](HINSTANCE self) {
    client = self;
    // The three inserts fill the two %s in string 2050 and then the %s in 2051. The two texts are
    // joined by a blank line, as the expected message shows.
    answer = ShowMessageById(self, 0, 1001, 6030, 2, 7, 2050, 2051, 0, 35, "A.WAV", "C:\\SOUNDS", "loading");
    plain = ShowMessageById(self, 0, 1001, 6005, 9, 4, 2045, 0, 0, 48);
  });
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(plain, IDOK);
  // "common.box" is the library's own record, one per call. The "msgbox" entries below record the
  // boxes actually shown.
  const auto boxes = log().ofKind("common.box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].number("instance"), client);
  EXPECT_EQ(boxes[0].number("caption"), 1001);
  EXPECT_EQ(boxes[0].number("area"), 6030);
  EXPECT_EQ(boxes[0].number("place"), 2);
  EXPECT_EQ(boxes[0].number("detail"), 7);
  EXPECT_EQ(boxes[0].number("text"), 2050);
  EXPECT_EQ(boxes[0].number("text2"), 2051);
  EXPECT_EQ(boxes[0].number("style"), 35);
  EXPECT_EQ(boxes[0]["inserts"], "A.WAV|C:\\SOUNDS|loading");
  EXPECT_EQ(boxes[0]["message"],
            "The file A.WAV could not be opened from C:\\SOUNDS.\n\nTry loading again? 100% sure?");
  EXPECT_EQ(boxes[0].number("answer"), IDNO);
  EXPECT_EQ(boxes[1].number("text2"), 0);
  // The real box carried the caller's caption.
  const auto shown = log().ofKind("msgbox");
  ASSERT_EQ(shown.size(), 2u);
  // The caption is string 1001 loaded from the client's table, so the caller's instance is the one
  // used for loading.
  EXPECT_EQ(shown[1]["caption"], "Wave Recorder");
  EXPECT_NE(shown[1]["text"].find("Midi is not a Mapper device."), std::string::npos);
}

TEST_F(CommonTest, MciAndInternalErrorBoxes) {
  ModalScript script;
  script.answerBox("Wave Recorder", IDOK, 2);
  asClient([&](HINSTANCE self) {
    EXPECT_EQ(ShowMciError(self, 0, 1001, 6005, 9, 3, MCIERR_FILE_NOT_FOUND), IDOK);
    EXPECT_EQ(ShowInternalError(self, 0, 1001, kCommonStringLoadFailed, 6101, 1, 2, 0), IDOK);
  });
  const auto mci = log().last("common.mci");
  ASSERT_TRUE(mci);
  EXPECT_EQ(mci->number("code"), static_cast<long long>(MCIERR_FILE_NOT_FOUND));
  char expected[128];
  // The expected text is taken from mciGetErrorString itself, so the test follows whatever the MCI
  // layer reports for the code.
  mciGetErrorString(MCIERR_FILE_NOT_FOUND, expected, sizeof expected);
  EXPECT_EQ((*mci)["message"], expected);
  const auto internal = log().last("common.internal");
  ASSERT_TRUE(internal);
  EXPECT_EQ(internal->number("code"), 512);
  EXPECT_EQ(internal->number("area"), 6101);
}

TEST_F(CommonTest, PathPartsKeepTheDirectoryBackslash) {
  struct Case {
    const char* path;
    const char* title;
    const char* directory;
  };
  // "C:DING.WAV" splits at the colon, a bare name has an empty directory, and a path that ends in
  // a backslash has an empty title.
  const Case cases[] = {
      {"C:\\SOUNDS\\DING.WAV", "DING.WAV", "C:\\SOUNDS\\"},
      {"C:\\DING.WAV", "DING.WAV", "C:\\"},
      {"C:DING.WAV", "DING.WAV", "C:"},
      {"DING.WAV", "DING.WAV", ""},
      {"C:\\SOUNDS\\", "", "C:\\SOUNDS\\"},
  };
  for (const auto& c : cases) {
    char title[128], directory[128];
    GetPathParts(c.path, title, directory);
    EXPECT_STREQ(title, c.title) << c.path;
    EXPECT_STREQ(directory, c.directory) << c.path;
    // With either output null, the call must still complete.
    GetPathParts(c.path, nullptr, directory);  // either output may be left out
    GetPathParts(c.path, title, nullptr);
  }
}

TEST_F(CommonTest, WorkingDirectoryFollowsTheCurrentDirectory) {
  asClient([&](HINSTANCE) {
    char buffer[128];
    setCurrentDrive('C');
    // changeDirectory reports success with 0.
    ASSERT_EQ(changeDirectory("C:\\"), 0);
    GetWorkingDirectory(buffer);
    EXPECT_STREQ(buffer, "C:\\");
    ASSERT_EQ(changeDirectory("C:\\WINDOWS\\SYSTEM"), 0);
    GetWorkingDirectory(buffer);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
  });
}

TEST_F(CommonTest, SizedTempFilesAreExactAndNeverLeftBehindOnFailure) {
  char path[128] = {};
  asClient([&](HINSTANCE self) {
    // 1 is success, and `path` receives the new file's full name.
    ASSERT_EQ(CreateSizedTempFile(self, path, 100000), 1);
  });
  EXPECT_LT(std::strlen(path), 128u);
  EXPECT_EQ(std::string(path).rfind("C:\\TEMP\\", 0), 0u);
  // path + 8 skips the eight characters of "C:\TEMP\" so the name maps onto the host folder.
  const auto host = hostPath("C/TEMP/" + std::string(path + 8));
  ASSERT_TRUE(std::filesystem::exists(host));
  EXPECT_EQ(std::filesystem::file_size(host), 100000u);

  const auto countTemp = [&] {
    return std::distance(std::filesystem::directory_iterator(hostPath("C/TEMP")), std::filesystem::directory_iterator());
  };
  // Counted after the first file: the three failures below must leave nothing, and the zero-byte
  // success adds the one extra entry.
  const auto before = countTemp();
  asClient([&](HINSTANCE self) {
    // 50000 free bytes cannot hold 60000, so the call is refused and the path is cleared.
    setDriveFreeSpace('C', 50000);
    EXPECT_EQ(CreateSizedTempFile(self, path, 60000), 0);
    EXPECT_EQ(path[0], '\0');
    setDriveFreeSpace('C', std::nullopt);
    // Writing stops after 1000 bytes; the partly written file must not stay in the folder.
    setDriveWriteFailAfter('C', 1000);  // the drive claims room but stops writing
    EXPECT_EQ(CreateSizedTempFile(self, path, 60000), 0);
    setDriveWriteFailAfter('C', std::nullopt);
    // nth(1) fails the first tempfile call after arming. The next call, for 0 bytes, succeeds with
    // an empty file.
    failures().arm("common.tempfile", FailureRule::nth(1));
    EXPECT_EQ(CreateSizedTempFile(self, path, 10), 0);
    EXPECT_EQ(CreateSizedTempFile(self, path, 0), 1);
  });
  EXPECT_EQ(countTemp(), before + 1);
}

TEST_F(CommonTest, DriveFreeBytesAreClampedAndUnknownDrivesGiveMinusOne) {
  // Drive numbers here are 1-based: 3 is C. Drive 26 is unknown, and 0 and 27 fall outside the
  // numbering.
  setDriveFreeSpace('C', 123456);
  EXPECT_EQ(GetDriveFreeBytes(3), 123456);
  setDriveFreeSpace('C', 5'000'000'000ull);
  // 5,000,000,000 does not fit, so the result is clamped to 0x7FFFFFFE.
  EXPECT_EQ(GetDriveFreeBytes(3), 0x7FFFFFFE);
  EXPECT_EQ(GetDriveFreeBytes(26), -1);
  EXPECT_EQ(GetDriveFreeBytes(0), -1);
  EXPECT_EQ(GetDriveFreeBytes(27), -1);
}

TEST_F(CommonTest, BlocksAreCopiedAndFilledWithPatterns) {
  std::vector<unsigned char> source(65535);
  // i * 13 truncated to a byte gives a varying pattern over all 65535 bytes.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 13);
  std::vector<unsigned char> copy(65535, 0);
  CopyHugeBlock(copy.data(), source.data(), 65535);
  EXPECT_EQ(copy, source);

  std::vector<unsigned char> silence(9, 0xEE);
  const unsigned char eightBit = 128;
  FillPattern(silence.data(), &eightBit, 1, 8);
  // The 0xEE in the ninth byte shows that eight one-byte repeats write exactly 8 bytes.
  EXPECT_EQ(silence, (std::vector<unsigned char>{128, 128, 128, 128, 128, 128, 128, 128, 0xEE}));
  std::vector<unsigned char> stereo(7, 0xEE);
  const unsigned char pair[2] = {0x01, 0x80};
  FillPattern(stereo.data(), pair, 2, 3);
  // A count of 3 repeats of a 2-byte pattern writes 6 bytes; byte 7 keeps 0xEE.
  EXPECT_EQ(stereo, (std::vector<unsigned char>{1, 0x80, 1, 0x80, 1, 0x80, 0xEE}));
  // With a 3-byte pattern nothing is written, so the first byte still holds 1.
  FillPattern(stereo.data(), pair, 3, 1);  // only 1- and 2-byte patterns
  EXPECT_EQ(stereo[0], 1);
}

TEST_F(CommonTest, PrepareDialogCentresOverTheOwner) {
  HWND owner = 0, dialog = 0;
  asClient([&](HINSTANCE self) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = self;
    wc.lpszClassName = "CmnOwner";
    RegisterClass(&wc);
    // Owner at (100, 50), 400 by 300; dialog 200 by 100, owned by it.
    owner = CreateWindow("CmnOwner", "owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, 0, 0, self, nullptr);
    dialog = CreateWindow("CmnOwner", "dlg", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, owner, 0, self, nullptr);
    EXPECT_EQ(PrepareDialog(dialog, 1), TRUE);
    RECT r;
    GetWindowRect(dialog, &r);
    // Centred: x = 100 + (400 - 200) / 2 = 200 and y = 50 + (300 - 100) / 2 = 150.
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 200);
    // Near the screen's edge it stays on the screen.
    MoveWindow(owner, 560, 420, 100, 100, TRUE);
    PrepareDialog(dialog, 1);
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    DestroyWindow(owner);
  });
  // One "common.dialog" entry per PrepareDialog call.
  EXPECT_EQ(log().count("common.dialog"), 2u);
}

}  // namespace
}  // namespace px::testing
