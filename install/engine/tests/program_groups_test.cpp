// [Program Groups] against the platform's Program Manager: the exact command strings, the
// Startup group under the shell's own name, ExitProgman last, and the step's answer when
// Program Manager is missing or stops acknowledging.
#include "install/engine/program_groups.h"
#include "install/engine/tests/engine_test_support.h"

#include "platform/core/failures.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/outside/outside.h"
#include "platform/user/winuser.h"

namespace install::engine {
namespace {

using namespace install::engine::testing;
using namespace install::script;

constexpr char kScriptPath[] = "A:\\INSTALL.INI";
constexpr char kClientClass[] = "InstallDdeClient";

// Window procedure of the installer window: WM_DDE_ACK carries the acknowledging window in wParam
// and the packed status in lParam, and both go to NoteDdeAck instead of the default procedure;
// every other message goes to DefWindowProc.
LRESULT clientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DDE_ACK) {
    NoteDdeAck(static_cast<HWND>(wParam), lParam);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Each case pins one shape of ProgramGroupCommand. A title with a program gives ShowGroup(group,
// 1) plus AddItem, with the command as both path and icon file. A title without a program gives
// ReplaceItem. An empty title gives CreateGroup, with the command as group file when one is given.
// "Tools (1)" and a path holding a comma are wrapped in double quotes, while "Tarvo", "Recorder"
// and "Mix" stay bare.
TEST(ProgramGroupCommands, TextsAreByteExactAndQuoteOnlyWhatNeedsIt) {
  struct Case {
    const char* group;
    const char* title;
    const char* program;
    const char* command;
    int icon;
    const char* text;
  };
  const Case cases[] = {
      {"Tarvo", "Recorder", "WAVEDECK.EXE", "C:\\APP\\WAVEDECK.EXE", 2,
       "[ShowGroup(Tarvo, 1)] [AddItem(C:\\APP\\WAVEDECK.EXE,Recorder,C:\\APP\\WAVEDECK.EXE,2)]"},
      {"Tarvo", "Old Item", "", "", 0, "[ShowGroup(Tarvo, 1)] [ReplaceItem(Old Item)]"},
      {"Tarvo", "", "", "TARVO.GRP", 0, "[CreateGroup(Tarvo, TARVO.GRP)]"},
      {"Tarvo", "", "", "", 0, "[CreateGroup(Tarvo)]"},
      {"Tools (1)", "Mix", "M.EXE", "C:\\A,B\\M.EXE", 0,
       "[ShowGroup(\"Tools (1)\", 1)] [AddItem(\"C:\\A,B\\M.EXE\",Mix,\"C:\\A,B\\M.EXE\",0)]"},
  };
  for (const Case& c : cases) {
    // Streaming the expected text makes a failure name its case.
    EXPECT_EQ(ProgramGroupCommand(c.group, c.title, c.program, c.command, c.icon), c.text) << c.text;
  }
}

// The script has two option directories and four program-group lines: a bare group creation, an
// item in that group, an item in STARTUP, and a line under key 2 that must never reach Program
// Manager.
class ProgramGroupsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // This is done before any test starts PROGMAN through px::startProgram.
    px::outside::registerOutsidePrograms();
    writeText(hostPath("A/INSTALL.INI"),
              "[Install Options]\r\n0xFFFF=main,Main,default,C:\\APP\r\n0xFFFF=odd,Odd,default,C:\\A,B\r\n"
              "[Program Groups]\r\n"
              "1=Tarvo,,,,\r\n"
              "1=Tarvo,Recorder,main,WAVEDECK.EXE,2\r\n"
              "1=STARTUP,Mixer,main,MIXER.EXE,0\r\n"
              "2=Other,Not mine,main,X.EXE,0\r\n");
    // The reader is invalidated after the script is rewritten, so that LoadInstallOptions reads
    // this text.
    reader.invalidate();
    ASSERT_EQ(LoadInstallOptions({reader, kScriptPath}, options), kResultDone);
    // These two entries make progman.exe the shell and Autostart the startup group's name, so the
    // STARTUP line must arrive as ShowGroup(Autostart, 1).
    WritePrivateProfileString("boot", "shell", "progman.exe", "system.ini");
    WritePrivateProfileString("Settings", "startup", "Autostart", "progman.ini");
  }
  // Starts Program Manager outside the step and waits for idle, so the step finds its window
  // already there. runStep(true) instead leaves the start to CreateProgramGroups.
  void startProgramManager() {
    ASSERT_NE(px::startProgram("PROGMAN"), 0);
    runUntilIdle();
    ASSERT_NE(px::outside::progmanWindow(), 0);
  }
  // Runs the step in an installer task with its own main window, until it has ended.
  int runStep(bool start_program_manager = false) {
    // The result stays -1 only if the task never returns from CreateProgramGroups.
    int result = -1;
    bool done = false;
    // The class, the window and the step all live in the installer task, so the acknowledgements
    // are posted to a window of that task.
    startTask("installer", [this, &result, &done, start_program_manager] {
      WNDCLASS wc{};
      wc.lpfnWndProc = clientProc;
      wc.lpszClassName = kClientClass;
      RegisterClass(&wc);
      const HWND window = CreateWindow(kClientClass, "Installer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
      // The failure callback records "label path" in asked and answers with end_on_failure, so a
      // test chooses Yes or No before calling runStep.
      const PostCopyContext context{{reader, kScriptPath}, {0x1, 0x1, 0x1}, options, "English", nullptr,
                                    [this](const std::string& label, const std::string& path) {
                                      asked.push_back(label + " " + path);
                                      return end_on_failure;
                                    }};
      result = CreateProgramGroups(context, window, start_program_manager);
      DestroyWindow(window);
      done = true;
      return 0;
    });
    // A step that never ends fails here instead of hanging the test.
    EXPECT_TRUE(runUntil([&done] { return done; }, 200'000));
    return result;
  }
  // Collects the command of every logged DDE execute, in logged order.
  std::vector<std::string> executes() {
    std::vector<std::string> commands;
    for (const auto& entry : log().ofKind("dde")) {
      if (entry["message"] == "execute") commands.push_back(std::string(entry["command"]));
    }
    return commands;
  }
  // Reads a key from the groups file Program Manager writes, giving "(none)" when the section or
  // key is absent.
  std::string group(const char* section, const char* key) {
    char value[512] = {};
    GetPrivateProfileString(section, key, "(none)", value, sizeof value, "C:\\WINDOWS\\PXGROUPS.INI");
    return value;
  }

  // Collects the status of every logged execute; "0" is a negative acknowledgement.
  std::vector<std::string> acks() {
    std::vector<std::string> statuses;
    for (const auto& entry : log().ofKind("dde")) {
      if (entry["message"] == "execute") statuses.push_back(std::string(entry["status"]));
    }
    return statuses;
  }

  OptionTable options;
  std::vector<std::string> asked;   // the failure questions, label and path
  // true answers each failure question with Yes, which ends the step.
  bool end_on_failure = true;
};

// The group is created first, Autostart stands in for STARTUP, and ExitProgman(TRUE) comes last.
// Nothing from the key-2 line reaches the groups file.
TEST_F(ProgramGroupsTest, GroupsAndItemsReachProgramManagerWithExitLast) {
  startProgramManager();
  EXPECT_EQ(runStep(), 1);
  const std::vector<std::string> expected{
      "[CreateGroup(Tarvo)]",
      "[ShowGroup(Tarvo, 1)] [AddItem(C:\\APP\\WAVEDECK.EXE,Recorder,C:\\APP\\WAVEDECK.EXE,2)]",
      "[ShowGroup(Autostart, 1)] [AddItem(C:\\APP\\MIXER.EXE,Mixer,C:\\APP\\MIXER.EXE,0)]",
      "[ExitProgman(TRUE)]",
  };
  EXPECT_EQ(executes(), expected);
  EXPECT_EQ(group("Tarvo", "Item1"), "Recorder,C:\\APP\\WAVEDECK.EXE,C:\\APP\\WAVEDECK.EXE,2");
  EXPECT_EQ(group("Autostart", "Item1"), "Mixer,C:\\APP\\MIXER.EXE,C:\\APP\\MIXER.EXE,0");
  EXPECT_EQ(group("Other", "Item1"), "(none)");
}

TEST_F(ProgramGroupsTest, StartedFirstProgramManagerAnswersTheInitiateAtOnce) {
  // Program Manager is not running beforehand here; the step starts it itself and still sends all
  // four commands.
  EXPECT_EQ(runStep(true), 1);
  EXPECT_EQ(executes().size(), 4u);
  EXPECT_EQ(group("Tarvo", "Item1"), "Recorder,C:\\APP\\WAVEDECK.EXE,C:\\APP\\WAVEDECK.EXE,2");
}

TEST_F(ProgramGroupsTest, NoProgramManagerMeansNoGroups) {
  // With no Program Manager and no request to start one, the result is 0 and nothing is executed.
  EXPECT_EQ(runStep(), 0);
  EXPECT_TRUE(executes().empty());
}

// Program Manager that can't write its groups file acknowledges each command negatively: the
// installer reads the status bit, tells the failure naming the item (or the group), and Yes
// ends the step; No goes on with the next line.
TEST_F(ProgramGroupsTest, CommandsProgramManagerCouldNotCarryOutAreTold) {
  // The groups file holds only [Groups] and is read-only, so Program Manager can record nothing.
  writeText(hostPath("C/WINDOWS/PXGROUPS.INI"), "[Groups]\r\n");
  ASSERT_TRUE(px::setFileReadOnly("C:\\WINDOWS\\PXGROUPS.INI", true));
  startProgramManager();
  // With Yes, the first negative acknowledgement, for CreateGroup, ends the step. That failure is
  // told by the group name in capitals.
  EXPECT_EQ(runStep(), 0);
  EXPECT_EQ(asked, std::vector<std::string>{"Install Error: TARVO"});
  // A single status means no command followed the first.
  EXPECT_EQ(acks(), std::vector<std::string>{"0"});
  asked.clear();
  end_on_failure = false;
  // With No, all three lines are told, and each item is named by its full command path. The result
  // is still 0.
  EXPECT_EQ(runStep(), 0);
  const std::vector<std::string> all{"Install Error: TARVO", "Install Error: C:\\APP\\WAVEDECK.EXE",
                                     "Install Error: C:\\APP\\MIXER.EXE"};
  EXPECT_EQ(asked, all);
  // The file is unchanged. Its read-only flag is cleared afterwards so that later writes to it can
  // succeed.
  EXPECT_EQ(readText(hostPath("C/WINDOWS/PXGROUPS.INI")), "[Groups]\r\n");
  px::setFileReadOnly("C:\\WINDOWS\\PXGROUPS.INI", false);
}

// The script's own directory without its drive and root would give Program Manager an item
// it finds relative to its own current directory: each such line is a path error, and Program
// Manager gets no command for it. No goes on with the next line, Yes ends the step.
TEST_F(ProgramGroupsTest, AnItemInAFolderWithoutItsDriveIsAPathError) {
  // Three folders lacking drive or root: neither, a root without a drive, and a drive without a
  // root.
  for (const char* directory : {"APP", "\\APP", "C:APP"}) {
    SCOPED_TRACE(directory);
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(yes ? "Yes" : "No");
      // Each round starts with no groups file, an empty log and no answers, so its checks see only
      // its own traffic.
      std::filesystem::remove(hostPath("C/WINDOWS/PXGROUPS.INI"));
      log().clear();
      asked.clear();
      end_on_failure = yes;
      options[0].path = directory;
      // Program Manager exits after ExitProgman in No rounds but keeps running after Yes rounds,
      // so it is started only when its window is gone.
      if (px::outside::progmanWindow() == 0) startProgramManager();
      EXPECT_EQ(runStep(), 0);
      const std::string folder(directory);
      // The folder is told as written; for example, "\APP" gives "Install path error with:
      // \APP\WAVEDECK.EXE".
      const std::vector<std::string> told{"Install path error with: " + folder + "\\WAVEDECK.EXE",
                                          "Install path error with: " + folder + "\\MIXER.EXE"};
      EXPECT_EQ(asked, yes ? std::vector<std::string>{told.front()} : told);
      // CreateGroup names no path, so it still goes out. ExitProgman follows only when No let the
      // step reach its end.
      std::vector<std::string> sent{"[CreateGroup(Tarvo)]"};
      if (!yes) sent.push_back("[ExitProgman(TRUE)]");
      EXPECT_EQ(executes(), sent);
      EXPECT_EQ(group("Tarvo", "Item1"), "(none)");
    }
  }
}

TEST_F(ProgramGroupsTest, ASilentProgramManagerIsGivenUpAfterThirtySeconds) {
  startProgramManager();
  // With this rule armed, Program Manager never acknowledges any command.
  px::failures().arm("dde.noack", px::FailureRule::always());
  const auto start = px::clock().now();
  EXPECT_EQ(runStep(), 0);
  // The elapsed time lies between one and two waits of kDdeAckWaitMs, so the step gives up after a
  // single wait rather than waiting again for each command.
  EXPECT_GE(px::clock().now() - start, kDdeAckWaitMs);
  EXPECT_LT(px::clock().now() - start, 2 * kDdeAckWaitMs);
  EXPECT_EQ(executes().size(), 1u);   // the other commands were given up
  // The unanswered CreateGroup is told like a negative acknowledgement, and Yes ends the step.
  EXPECT_EQ(asked, std::vector<std::string>{"Install Error: TARVO"});
}

}  // namespace
}  // namespace install::engine
