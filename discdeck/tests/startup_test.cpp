// Start-up: the window, the AutoPlay value, the drive's first questions, a known disc playing
// at once; a second start; a start that fails.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/app/messages.h"
#include "discdeck/player_state.h"

#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/testing/modal.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/paint.h"
#include "platform/shell/shellapi.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace discdeck::testing {
namespace {

class StartupTest : public PlayerTest {};

std::string knownDiscJson(const std::string& program = "") {
  return "{\"records\": [{\"title\": \"Known\", \"program\": [" + program +
         "], \"tracks\": [[0, 4, 0, \"One\"], [0, 5, 0, \"Two\"], [0, 6, 0, \"Three\"]]}]}";
}

TEST_F(StartupTest, KnownDiscStartsPlayingInItsWindow) {
  if (!px::testing::requireTool("python3")) return;
  insertDisc(writeDisc("KNOWN", {minutes(0, 4), minutes(0, 5), minutes(0, 6)}));
  writeDatabase(knownDiscJson());
  startPlayer();

  const HWND window = playerWindow();
  ASSERT_NE(window, 0);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 142);
  EXPECT_EQ(r.right - r.left, 577);
  EXPECT_EQ(r.bottom - r.top, 149);
  EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & (WS_POPUP | WS_CAPTION), static_cast<LONG>(WS_POPUP));

  char value[160] = {};
  LONG size = sizeof value;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", value, &size), 0);
  EXPECT_NE(std::string(value).find("DISCDECK.EXE"), std::string::npos) << value;

  // The drive's questions in order, then the muted probe and the play to the next track.
  std::vector<std::string> commands;
  for (const auto& call : mciCalls()) commands.push_back(call.command);
  const std::vector<std::string> opening = {"open", "getdevcaps", "status", "status", "set", "status", "status", "status"};
  ASSERT_GE(commands.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 8), opening);
  const auto played = plays();
  ASSERT_GE(played.size(), 2u);
  EXPECT_EQ(played.front().range, rangeOf(tmsf(1, 0, 0, 10), tmsf(1, 0, 0, 15)));   // first audio track probe
  EXPECT_EQ(played.back().range, rangeTo(tmsf(2, 0, 0, 0)));                          // plays track 1 to its end
  EXPECT_NE(played.back().flags & 1u, 0u);                                            // with notification

  // Every probe plays muted: the CD line is read, set to 0, the waited play, set back to what
  // was read. The steps in the order the log holds them:
  std::vector<std::string> steps;
  for (const auto& e : log().entries()) {
    if (e.kind == "aux" && (e["call"] == "get" || e["call"] == "set")) steps.push_back(e["call"] + " " + e["value"]);
    if (e.kind == "mci" && e["type"] == "cdaudio" && e["command"] == "play")
      steps.push_back((e.number("flags") & 1) != 0 ? "play notified" : "play waited");
  }
  int probes = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] != "play waited") continue;
    ++probes;
    ASSERT_GE(i, 2u);
    ASSERT_LT(i + 1, steps.size());
    const std::string read = steps[i - 2];
    ASSERT_EQ(read.rfind("get ", 0), 0u) << read;
    EXPECT_NE(read, "get 0x00000000");   // the line is audible: the set back is told from the mute
    EXPECT_EQ(steps[i - 1], "set 0x00000000");
    EXPECT_EQ(steps[i + 1], "set " + read.substr(4));
  }
  EXPECT_EQ(probes, 1);   // the search for the first audio track
  EXPECT_EQ(steps.back(), "play notified");
}

TEST_F(StartupTest, KnownDiscWithProgramStartsInProgramMode) {
  if (!px::testing::requireTool("python3")) return;
  insertDisc(writeDisc("PROGRAM", {minutes(0, 4), minutes(0, 5), minutes(0, 6)}));
  writeDatabase(knownDiscJson("3, 1"));
  startPlayer();
  const auto played = plays();
  ASSERT_FALSE(played.empty());
  // The program's first entry is probed, then played to its end (track 3 is the last).
  EXPECT_TRUE(std::any_of(played.begin(), played.end(),
                          [](const MciCall& c) { return c.range == rangeOf(tmsf(3, 0, 0, 0), tmsf(3, 0, 0, 5)); }));
  EXPECT_EQ(played.back().range, rangeTo(tmsf(3, 0, 5, 0)));
}

TEST_F(StartupTest, UnknownDiscWaitsStopped) {
  insertDisc(writeDisc("UNKNOWN", {minutes(0, 4), minutes(0, 5)}));
  startPlayer();
  ASSERT_NE(playerWindow(), 0);
  for (const auto& call : plays()) EXPECT_EQ(call.flags & 1u, 0u) << call.range;  // only waited probes
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/WINDOWS/CD.DB")));
}

TEST_F(StartupTest, SecondStartFocusesTheFirstAndEnds) {
  startPlayer();
  const HWND first = playerWindow();
  ASSERT_NE(first, 0);
  startPlayer();
  std::vector<long long> exits;
  for (const auto& e : log().ofKind("task.end"))
    if (e["task"] == "DISCDECK") exits.push_back(e.number("exit", -1));
  EXPECT_EQ(exits, std::vector<long long>{0});
  EXPECT_EQ(playerWindow(), first);
}

// With the host running, a second start restores the host when it is iconic and asks it to
// come to the front (12 with lParam 0), then ends with 0.
TEST_F(StartupTest, SecondStartWithTheHostBringsTheHostForward) {
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  startPlayer();
  const HWND first = playerWindow();
  runInTask([host] { ShowWindow(host, SW_MINIMIZE); });
  runUntilIdle();
  ASSERT_TRUE(IsIconic(host));
  log().clear();
  startPlayer();
  EXPECT_FALSE(IsIconic(host));
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{IAC_BRINGTOFRONT, 0}}));
  EXPECT_EQ(playerExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(playerWindow(), first);
}

// Commands 311 and 312 start the recorder and the mixer from the player's own directory (312
// is on no menu); a start that fails shows "Cannot execute this file." with its detail.
TEST_F(StartupTest, RecorderAndMixerAreStartedFromThePlayersDirectory) {
  startPlayer();
  char module[144] = {};
  GetModuleFileName(player().Instance, module, sizeof module);
  std::string directory = module;
  directory.erase(directory.rfind('\\') + 1);
  px::testing::ModalScript script;
  script.answerBox("Cannot execute this file.", IDOK, 2);
  // The mixer is installed beside the player; the recorder is not, so its start fails.
  struct Case {
    WORD command;
    const char* program;
    long long detail;
    bool started;
  };
  for (const Case& c : {Case{CMD_MIXER, "PXMIXER.EXE", 5, true}, Case{CMD_RECORDER, "wavedeck", 4, false}}) {
    SCOPED_TRACE(c.program);
    log().clear();
    command(c.command);
    const auto runs = log().ofKind("winexec");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["cmdline"], directory + c.program);
    EXPECT_EQ(runs[0].number("result") >= 32, c.started) << runs[0].json();
    std::size_t failures = 0;
    for (const auto& e : log().ofKind("common.box"))
      if (e.number("text") == 1038 && e.number("area") == 9003 && e.number("place") == 2 && e.number("detail") == c.detail)
        ++failures;
    EXPECT_EQ(failures, c.started ? 0u : 1u) << runs[0].json();
  }
}

// Every drawing object the GDI holds, of any kind. The stock objects and the system colours'
// brushes, made at their first use and kept for the session, are all made before a count.
std::size_t gdiObjects() {
  for (int index = 0; index < 32; ++index) {
    GetStockObject(index);
    px_sysColorBrush(index);
  }
  std::size_t live = 0;
  for (const px::HandleType type : {px::HandleType::Bitmap, px::HandleType::Brush, px::HandleType::Pen,
                                    px::HandleType::Font, px::HandleType::Region})
    live += px::handles().liveCount(type);
  return live;
}

// A bitmap of the panel missing: the box under the player's caption, every window told that
// the player did not start (10 with the player's code 1), no window, COMMON given back, and
// the GDI holding what it held before, the shared objects of the control library included.
TEST_F(StartupTest, MissingBitmapEndsTheStartCleanly) {
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  const std::size_t baseline = gdiObjects();
  // Resource loads: the libraries' pictures as the program loads, the class icon and cursor,
  // then the panel's bitmaps; from the 40th (or 50th) load on every one fails.
  for (const std::uint64_t firstFailing : {40u, 50u}) {
    SCOPED_TRACE(firstFailing);
    log().clear();
    px::testing::ModalScript script;
    script.answerBox("Cannot execute.", IDOK);
    px::failures().arm("user.resource", px::FailureRule::fromNth(firstFailing));
    startPlayer();
    px::failures().disarm("user.resource");

    EXPECT_EQ(playerWindow(), 0);
    const auto boxes = log().ofKind("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0]["text"].find("Cannot execute."), std::string::npos) << boxes[0].json();
    EXPECT_EQ(boxes[0]["caption"], "PX-4100 CD Player");
    EXPECT_EQ(boxes[0].number("style") & MB_ICONHAND, MB_ICONHAND);
    EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{IAC_STARTFAILED, 1}}));
    EXPECT_EQ(log().count("common.unregister"), 1u);
    EXPECT_EQ(playerExitCodes(), std::vector<long long>{0});
    EXPECT_EQ(gdiObjects(), baseline);
  }
}

// Without its string table the player still says why it ends, in its own words.
TEST_F(StartupTest, WithoutTheStringTableTheBoxShowsTheBuiltInText) {
  const std::size_t baseline = gdiObjects();
  px::testing::ModalScript script;
  script.answerBox("Cannot execute.", IDOK);
  runInTask([] {
    px::startProgram("DISCDECK");
    // The libraries have their texts by now: only the player's own table is missing.
    px::failures().arm("kernel.loadstring", px::FailureRule::always());
  });
  runUntilIdle();
  px::failures().disarm("kernel.loadstring");

  EXPECT_EQ(playerWindow(), 0);
  const auto boxes = log().ofKind("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"],
            "Cannot execute. Possibly because there is not enough memory, please close other applications.");
  EXPECT_EQ(boxes[0]["caption"], "PX-4100 CD Player");
  EXPECT_EQ(log().count("common.unregister"), 0u);  // never registered
  EXPECT_EQ(playerExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(gdiObjects(), baseline);
}

}  // namespace
}  // namespace discdeck::testing
