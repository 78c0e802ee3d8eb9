// Start-up: the order of the steps, the main window, and a failed start that undoes itself.
#include "app_fixture.h"

#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dragdrop/dragdrop.h"
#include "zvui/library_state.h"
#include "zvui/zvui.h"

#include <algorithm>

namespace wavedeck::testing {
namespace {

using StartupTest = RecorderTest;

TEST_F(StartupTest, StartsInOrderAndShowsTheCaptionlessPanelWindow) {
  startRecorder();
  EXPECT_EQ(startSteps(), (std::vector<std::string>{"message", "oleclass", "common", "store", "documents", "zvui",
                                                    "classes", "ole", "bitmaps", "settings", "window", "dragaccept"}));
  // The class entries are looked for before COMMON is asked; its path has no separator.
  const auto query = log().matching("registry", [](const px::LogEntry& e) { return e["call"] == "RegQueryValue"; });
  const auto common = log().last("common.register");
  ASSERT_FALSE(query.empty());
  ASSERT_TRUE(common);
  EXPECT_LT(query.front().sequence, common->sequence);
  EXPECT_EQ((*common)["path"], "C:\\WINDOWS__ZEVRA_.REC");

  const HWND window = mainWindow();
  ASSERT_NE(window, 0);
  char className[64] = {};
  GetClassName(window, className, sizeof className);
  EXPECT_STREQ(className, "PX-4100 Recorder");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 291);
  EXPECT_EQ(r.right - r.left, 577);
  EXPECT_EQ(r.bottom - r.top, 183);
  char caption[64] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "PX-4100 Recorder");
  EXPECT_NE(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  for (const char* viewClass : {"Pro", "ProMenu", "ProInfo", "ProSel", "ProHInd"}) {
    WNDCLASS wc;
    EXPECT_TRUE(GetClassInfo(GetWindowWord(window, GWW_HINSTANCE), viewClass, &wc)) << viewClass;
  }
  EXPECT_EQ(zvui::library().clientCount, 1);
  EXPECT_EQ(px::common::clientCount(), 1);
  EXPECT_TRUE(recorderExitCodes().empty());
}

// Each of the four registrations failing in turn: box 2019, broadcast 10 with the program
// code, exit code 0, and everything registered before it released again.
struct RegistrationFailure {
  const char* name;
  const char* point;
  px::FailureRule rule;
  const char* earlierBox;  // a box the failing service shows itself first, or nullptr
  bool libraryHeldEmpty;   // another program keeps ZVUI loaded with no client registered
};

// A program that imports ZVUI, registers and unregisters at once and then just waits: the
// library stays loaded without its shared drawing objects, which the next UIREGISTER makes.
void registerLibraryHolder() {
  px::ModuleDescription holder;
  holder.name = "ZVHOLD";
  holder.fileName = "ZVHOLD.EXE";
  holder.imports = {"ZVUI"};
  holder.winMain = [](HINSTANCE instance, HINSTANCE, LPSTR, int) {
    UIREGISTER(instance);
    UIUNREGISTER(instance);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
  };
  px::registerModule(std::move(holder));
}

class FailedStartTest : public RecorderTest, public ::testing::WithParamInterface<RegistrationFailure> {};

TEST_P(FailedStartTest, ShowsTheBoxTellsEveryWindowAndUndoesWhatSucceeded) {
  const RegistrationFailure failure = GetParam();
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  px::testing::ModalScript script;
  script.answerBox("Cannot continue execution. Possibly because there is not enough memory", IDOK);
  if (failure.earlierBox) script.answerBox(failure.earlierBox, IDOK);
  if (failure.libraryHeldEmpty) {
    registerLibraryHolder();
    runInTask([] { px::startProgram("ZVHOLD"); });
    runUntilIdle();
    ASSERT_FALSE(zvui::library().objectsLoaded);
  }
  const std::size_t globalRefusals = log().count("memory.refused");
  runInTask([&] {
    px::startProgram("WAVEDECK");
    // The libraries are loaded by now: only the program's own start-up meets the failure.
    px::failures().arm(failure.point, failure.rule);
  });
  runUntilIdle();
  px::failures().clear();

  EXPECT_EQ(mainWindow(), 0);
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{10, 3}}));
  EXPECT_EQ(px::common::clientCount(), 0);
  EXPECT_EQ(zvui::library().clientCount, 0);
  const auto box = log().last("msgbox");
  ASSERT_TRUE(box);
  if (std::string(failure.point) == "kernel.global") {
    EXPECT_GT(log().count("memory.refused"), globalRefusals);
  }
  // Nothing after the registrations ran.
  const auto steps = startSteps();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "classes"), 0);
  EXPECT_EQ(steps.back(), failure.name);
}

INSTANTIATE_TEST_SUITE_P(
    EachRegistration, FailedStartTest,
    ::testing::Values(RegistrationFailure{"common", "common.register", px::FailureRule::always(), nullptr, false},
                      RegistrationFailure{"store", "kernel.global", px::FailureRule::nth(1), "Out of memory.", false},
                      RegistrationFailure{"documents", "kernel.global", px::FailureRule::nth(2), nullptr, false},
                      RegistrationFailure{"zvui", "user.resource", px::FailureRule::nth(1), nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AFailureAfterTheRegistrationsShowsNoBoxButStillUndoesThem) {
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  runInTask([&] {
    px::startProgram("WAVEDECK");
    px::failures().arm("user.createwindow", px::FailureRule::always());
  });
  runUntilIdle();
  px::failures().clear();
  EXPECT_EQ(log().count("msgbox"), 0u);
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{10, 3}}));
  EXPECT_EQ(px::common::clientCount(), 0);
  EXPECT_EQ(zvui::library().clientCount, 0);
  EXPECT_EQ(log().count("common.unregister"), 1u);
}

// Accelerator table 1 missing: the window that was made goes again with the whole shutdown.
TEST_F(StartupTest, NoAcceleratorsEndsTheStartThroughTheWindowsEnd) {
  // A clean start shows which resource load comes last: the accelerators.
  runInTask([] {
    px::startProgram("WAVEDECK");
    px::failures().arm("user.resource", px::FailureRule{});
  });
  runUntilIdle();
  const std::uint64_t loads = px::failures().calls("user.resource");
  post(mainWindow(), WM_COMMAND, 1060, 0);
  ASSERT_EQ(recorderExitCodes().size(), 1u);

  const HWND host = startHost();
  ASSERT_NE(host, 0);
  log().clear();
  runInTask([&] {
    px::startProgram("WAVEDECK");
    px::failures().arm("user.resource", px::FailureRule::nth(loads));
  });
  runUntilIdle();
  px::failures().clear();
  EXPECT_EQ(mainWindow(), 0);
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  EXPECT_EQ(hostReceived(), (std::vector<HostReceived>{{10, 3}}));
  EXPECT_EQ(log().count("wavedeck.stop"), 12u);
  EXPECT_EQ(px::common::clientCount(), 0);
  EXPECT_EQ(zvui::library().clientCount, 0);
}

}  // namespace
}  // namespace wavedeck::testing
