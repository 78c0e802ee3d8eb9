// The running program: second starts, the icon, the command line, and the end of the program.
#include "app_fixture.h"

#include "wavedeck/app/app.h"
#include "wavedeck/ole/ole_start.h"

#include "platform/common/common.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"
#include "platform/outside/outside.h"
#include "platform/shell/shellapi.h"
#include "platform/user/dragdrop/dragdrop.h"
#include "platform/user/menus/menus.h"
#include "platform/user/scripting.h"
#include "zvui/library_state.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wavedeck::testing {
namespace {

using LifecycleTest = RecorderTest;

// Ctrl+Q with nothing open ends the program with code 0, and each step of the shutdown is logged
// as a "wavedeck.stop" entry whose order is checked against a fixed list.
TEST_F(LifecycleTest, ExitWithNothingToSaveClosesInOrderAndWritesTheSettings) {
  startRecorder();
  const HWND window = mainWindow();
  ASSERT_NE(window, 0);
  press("ctrl+q");
  runUntilIdle();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  std::vector<std::string> steps;
  // Steps are read in log order, so the comparison below checks both which steps ran and their
  // sequence, from "timer" through to "quit".
  for (const auto& e : log().ofKind("wavedeck.stop")) steps.push_back(e["step"]);
  EXPECT_EQ(steps, (std::vector<std::string>{"timer", "help", "settings", "devices", "objects", "blocks", "documents",
                                             "zvui", "store", "common", "ole", "quit"}));
  // Zero client counts in both libraries mean every registration the recorder made was undone
  // before it ended.
  EXPECT_EQ(zvui::library().clientCount, 0);
  EXPECT_EQ(px::common::clientCount(), 0);
  // The whole settings file is read into one string; only the section header and the one key are
  // searched for, not their place in the file.
  std::ifstream ini(hostPath("C/WINDOWS/PX-4100.INI"));
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("[Recorder]"), std::string::npos);
  EXPECT_NE(text.str().find("TimeFormat=301"), std::string::npos);
}

// The system menu's Close takes the same route as Exit: with nothing open no box comes, the window
// goes and the code is 0.
TEST_F(LifecycleTest, TheSystemCloseAsksAsExitDoes) {
  startRecorder();
  const HWND window = mainWindow();
  post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
}

TEST_F(LifecycleTest, ASecondStartOpensOnlyTheFilesBeforeTheSwitchInTheFirstCopy) {
  writeWave("C:\\A.WAV");
  writeWave("C:\\B.WAV");
  startRecorder();
  const HWND window = mainWindow();
  ASSERT_NE(window, 0);
  // A second start ends at once with code 0 and hands its names over; only A.WAV, before the -x
  // switch, is opened in the first copy.
  startRecorder("C:\\A.WAV -x C:\\B.WAV");
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});  // the second copy ended at once
  EXPECT_EQ(mainWindow(), window);
  char caption[300] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "PX-4100 Recorder - A.WAV");  // the first copy's current document
  EXPECT_TRUE(textDrawn("A.WAV"));
  EXPECT_FALSE(textDrawn("B.WAV"));
}

// The running copy works in another directory than the second start: the second start's
// relative name is its own directory's file (the running copy's directory holds a file of that
// name that is no wave file, which would be refused with a box).
TEST_F(LifecycleTest, ASecondStartsRelativeNameIsTheFileInItsOwnDirectory) {
  std::filesystem::create_directories(hostPath("C/ONE"));
  std::filesystem::create_directories(hostPath("C/TWO"));
  writeWave("C:\\ONE\\X.WAV");
  // One hundred 'x' bytes are no wave file, so opening this X.WAV would bring up a refusal box
  // instead of the caption checked below.
  writeBytes(hostPath("C/TWO/X.WAV"), std::vector<std::uint8_t>(100, 'x'));
  px::invalidateDirectoryCache();
  runInTask([] {
    // The first copy starts with C:\TWO as its directory, so a relative X.WAV resolved there would
    // name the non-wave file.
    ASSERT_EQ(px::changeDirectory("C:\\TWO"), 0);
    px::startProgram("WAVEDECK", "", SW_SHOWNORMAL);
  });
  runUntilIdle();
  const HWND window = mainWindow();
  ASSERT_NE(window, 0);
  runInTask([] {
    ASSERT_EQ(px::changeDirectory("C:\\ONE"), 0);
    // Started from C:\ONE, the relative X.WAV must reach the first copy as C:\ONE\X.WAV; Y.WAV
    // follows the switch and is not opened.
    px::startProgram("WAVEDECK", "X.WAV -x Y.WAV", SW_SHOWNORMAL);
  });
  runUntilIdle();
  char caption[300] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "PX-4100 Recorder - X.WAV");
  EXPECT_FALSE(textDrawn("Y.WAV"));
}

// The hand-over text: names made absolute against the copy's directory, the switches and what
// follows them as written.
TEST_F(LifecycleTest, TheHandedOverCommandLineHasAbsoluteNames) {
  // Each pair traces one line: "..\Z.WAV -x W.WAV" resolves against C:\ONE to C:\Z.WAV while W.WAV
  // after the switch stays as written; runs of spaces collapse to one separator; a name on another
  // drive or already absolute is kept; an empty line stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"X.WAV", "C:\\ONE\\X.WAV"},
      {"  X.WAV   SUB\\Y.WAV", "C:\\ONE\\X.WAV C:\\ONE\\SUB\\Y.WAV"},
      {"..\\Z.WAV -x W.WAV", "C:\\Z.WAV -x W.WAV"},
      {"D:\\A.WAV /embedding", "D:\\A.WAV /embedding"},
      {"C:\\TWO\\X.WAV", "C:\\TWO\\X.WAV"},
      {"-x", "-x"},
      {"", ""},
  };
  std::filesystem::create_directories(hostPath("C/ONE/SUB"));
  px::invalidateDirectoryCache();
  for (const auto& [line, wanted] : cases) {
    std::string got;
    // The directory is set inside the task on every round, just before AbsoluteCommandLine, so
    // each case resolves against C:\ONE.
    runInTask([&] {
      ASSERT_EQ(px::changeDirectory("C:\\ONE"), 0);
      got = AbsoluteCommandLine(line);
    });
    EXPECT_EQ(got, wanted) << '"' << line << '"';
  }
}

// A second start with no names only brings the minimized first copy back; the second copy still
// ends with code 0.
TEST_F(LifecycleTest, ASecondStartWithoutFilesRestoresTheRunningCopy) {
  startRecorder();
  const HWND window = mainWindow();
  runInTask([&] { ShowWindow(window, SW_MINIMIZE); });
  runUntilIdle();
  ASSERT_TRUE(IsIconic(window));
  startRecorder();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
}

// When the host runs, the second start restores the host rather than the recorder, tells it with
// message 12, and still hands A.WAV over.
TEST_F(LifecycleTest, ASecondStartWithTheHostRestoresTheHostAndTellsIt) {
  writeWave("C:\\A.WAV");
  const HWND host = startHost();
  startRecorder();
  runInTask([&] { ShowWindow(host, SW_MINIMIZE); });
  runUntilIdle();
  startRecorder("C:\\A.WAV");
  EXPECT_FALSE(IsIconic(host));
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{12, 0}}));
  EXPECT_TRUE(textDrawn("A.WAV"));
}

// The first copy is still in its start (the box of a failed registration is up), so its main
// window is 0: the second start tells the host and sends nothing to a window that is not there.
TEST_F(LifecycleTest, ASecondStartWhileTheFirstHasNoWindowSendsNothing) {
  writeWave("C:\\A.WAV");
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  px::testing::ModalScript script;
  px::user::scripting::ModalHandler waitWithBoxUp;
  waitWithBoxUp.kind = px::user::scripting::ModalKind::MessageBox;
  waitWithBoxUp.matches = px::user::scripting::boxShowing("Cannot continue execution");
  // The second copy is started from the box's idle handler, so it runs while the first copy is
  // held in its start with no main window yet.
  waitWithBoxUp.onIdle = [](const px::user::scripting::ModalUi&) { px::startProgram("WAVEDECK", "C:\\A.WAV"); };
  px::user::scripting::addModalHandler(std::move(waitWithBoxUp));
  runInTask([&] {
    px::startProgram("WAVEDECK");
    // Armed in the same task step as the start, so the first copy's registration meets the failure
    // and shows its "Cannot continue execution" box.
    px::failures().arm("common.register", px::FailureRule::always());
  });
  runUntilIdle();
  // Cleared here so the rest of the test and later tests run without the armed failure.
  px::failures().clear();
  // The second copy has come and gone while the first still shows its box.
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{12, 0}}));
  // No "badhandle" entry means nothing was sent to a 0 window.
  EXPECT_EQ(log().count("badhandle"), 0u);
  // Answering the box lets the first copy finish; it ends with code 0 and the host then receives
  // {10, 3}.
  runInTask([] { px::user::scripting::answer(IDOK); });
  runUntilIdle();
  EXPECT_EQ(recorderExitCodes(), (std::vector<long long>{0, 0}));
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{12, 0}, {10, 3}}));
}

TEST_F(LifecycleTest, ACommandLineThatCannotBeCopiedIsReportedAndIgnored) {
  writeWave("C:\\A.WAV");
  startRecorder();
  px::testing::ModalScript script;
  script.answerBox("Internal error 513", IDOK);
  // With the failure armed, the second start's command line cannot be copied: an internal-error
  // box with code 513 is shown and A.WAV stays closed, while the running copy keeps its window.
  runInTask([] { px::failures().arm("kernel.local", px::FailureRule::always()); });
  startRecorder("C:\\A.WAV");
  px::failures().clear();
  const auto box = log().last("common.internal");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->number("code"), 513);
  EXPECT_EQ(box->number("area"), 6006);
  EXPECT_EQ(box->number("place"), 11);
  EXPECT_EQ(box->number("detail"), 1);
  EXPECT_FALSE(textDrawn("A.WAV"));
  EXPECT_NE(mainWindow(), 0);
}

TEST_F(LifecycleTest, TheIconHasACaptionAndASystemMenuWithoutSizeAndMaximize) {
  startRecorder();
  const HWND window = mainWindow();
  constexpr LONG kIconBits = static_cast<LONG>(WS_CAPTION | WS_SYSMENU);
  // Two rounds show that minimizing sets the caption and system-menu bits again after a restore
  // has cleared them.
  for (int round = 0; round < 2; ++round) {
    runInTask([&] { ShowWindow(window, SW_MINIMIZE); });
    runUntilIdle();
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & kIconBits, kIconBits);
    runInTask([&] {
      const HMENU menu = GetSystemMenu(window, FALSE);
      // GetMenuState returns -1 for an item not in the menu, so Size and Maximize are absent and
      // Restore is present.
      EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
      EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
      EXPECT_NE(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND), static_cast<UINT>(-1));
    });
    // The icon's system menu offers Restore.
    send(window, WM_INITMENUPOPUP, GetSystemMenu(window, FALSE), MAKELONG(0, 1));
    runInTask([&] {
      EXPECT_EQ(GetMenuState(GetSystemMenu(window, FALSE), 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), 0u);
    });
    send(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & kIconBits, 0);
  }
}

TEST_F(LifecycleTest, TheClassEntriesAreWrittenOnceAndNeverOverwritten) {
  startRecorder();
  char value[128] = {};
  LONG size = sizeof value;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\server", value, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, "C:\\PX4100\\WAVEDECK.EXE");
  size = sizeof value;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".WAV", value, &size), ERROR_SUCCESS);
  EXPECT_STREQ(value, "PX-4100DigitalRecorder");
  post(mainWindow(), WM_COMMAND, 1060, 0);
  // With the class key there, a removed entry stays removed.
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ".WAV"), ERROR_SUCCESS);
  log().clear();
  startRecorder();
  const auto writes = log().matching("registry", [](const px::LogEntry& e) {
    return e["call"] == "RegSetValue" || e["call"] == "RegCreateKey";
  });
  EXPECT_TRUE(writes.empty());
  size = sizeof value;
  EXPECT_NE(RegQueryValue(HKEY_CLASSES_ROOT, ".WAV", value, &size), ERROR_SUCCESS);
}

TEST(EmbeddingSwitch, CharactersTwoToTenMustSpellEmbedding) {
  struct Case {
    const char* line;
    BOOL embedding;
  };
  // Only characters two to ten are compared, case-sensitively: the first character may be
  // anything, "xEmbeddingxx" passes, while "Embedding" (shifted by one), "-embedding" and
  // "-Embeddin" fail.
  for (const Case& c : {Case{"-Embedding", TRUE}, Case{"/Embedding C:\\A.WAV", TRUE}, Case{"xEmbeddingxx", TRUE},
                        Case{"Embedding", FALSE}, Case{"-embedding", FALSE}, Case{"-Embeddin", FALSE}, Case{"", FALSE}})
    EXPECT_EQ(IsEmbeddingCommandLine(c.line), c.embedding) << c.line;
}

TEST_F(LifecycleTest, AnEmbeddingStartWithSilentPlayStaysHidden) {
  std::filesystem::create_directories(hostPath("C/WINDOWS"));
  // SilentPlay=1 is written to the settings file before the start, so an embedding start keeps the
  // main window hidden.
  runInTask([] { WritePrivateProfileString("Recorder", "SilentPlay", "1", "C:\\WINDOWS\\PX-4100.INI"); });
  startRecorder("-Embedding");
  const HWND window = mainWindow();
  ASSERT_NE(window, 0);
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(LifecycleTest, DroppedFilesOpenInTurnUntilOneFails) {
  writeWave("C:\\A.WAV");
  writeWave("C:\\C.WAV");
  startRecorder();
  px::testing::ModalScript script;
  script.answerBox("Failed to open file.", IDOK);
  // MISSING.WAV comes first and fails with a box; opening stops there, so C.WAV after it is never
  // tried.
  runInTask([] { px::user::dropFiles(POINT{200, 350}, {"C:\\MISSING.WAV", "C:\\C.WAV"}); });
  runUntilIdle();
  // Plain beeps (type 0) are counted over the whole log, which is not cleared between the two
  // drops, so the count is cumulative.
  const auto plainBeeps = [&] {
    return log().matching("beep", [](const px::LogEntry& e) { return e.number("type") == 0; }).size();
  };
  EXPECT_EQ(plainBeeps(), 1u);
  EXPECT_FALSE(textDrawn("C.WAV"));  // the first file failed: the rest stay closed

  runInTask([] { px::user::dropFiles(POINT{200, 350}, {"C:\\A.WAV", "C:\\C.WAV"}); });
  runUntilIdle();
  // The second drop opens both A.WAV and C.WAV and adds exactly one plain beep to the earlier one.
  EXPECT_EQ(plainBeeps(), 2u);
  EXPECT_TRUE(textDrawn("C.WAV"));
}

}  // namespace
}  // namespace wavedeck::testing
