/*
 * Tests the outside programs through the machine's Windows calls. Each test registers the modules,
 * starts a program with WinExec inside a task and runs until idle. It then checks the program's
 * window, the mixer's drawn text or the host's WAVD_IAC traffic. The adoption test makes two popup
 * windows that play the suite's panels and answers the host's sub-commands through a message
 * override.
 */
#include "recorder.h"

#include "platform/hw/audiomixer.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"

#include <filesystem>

namespace px::testing {
namespace {

using outside::Iac;

class OutsideTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    outside::registerOutsidePrograms();
  }
  UINT exec(const char* command) {
    UINT result = 0;
    // WinExec must run inside a task, and runUntilIdle lets the started program make its window
    // before the caller looks for it.
    runInTask([&] { result = WinExec(command, SW_SHOWNORMAL); });
    runUntilIdle();
    return result;
  }
  bool textDrawn(const std::string& text) {
    return !log().matching("text", [&](const LogEntry& e) { return e["text"] == text; }).empty();
  }
};

TEST_F(OutsideTest, ProgramsAreFoundThroughTheirFilesInTheWindowsAndTheSuitesDirectory) {
  for (const char* file : {"C/WINDOWS/ZVASM.EXE", "C/PX4100/PXMIXER.EXE", "C/WINDOWS/TASKMAN.EXE"})
    EXPECT_TRUE(std::filesystem::exists(hostPath(file))) << file;
  // A result above 32 means WinExec started the program; lower values are error codes.
  EXPECT_GT(exec("taskman"), 32u);
  const auto entry = log().last("taskman");
  ASSERT_TRUE(entry);
  EXPECT_GT(exec("C:\\PX4100\\PXMIXER.EXE"), 32u);
  EXPECT_NE(FindWindow(outside::kMixerClass, nullptr), 0);
  EXPECT_GT(exec("ZVASM.EXE"), 32u);
  EXPECT_EQ(FindWindow(outside::kHostClass, nullptr), outside::hostWindow());
}

TEST_F(OutsideTest, MixerShowsTheLineLevelsAndRepaints) {
  ASSERT_GT(exec("C:\\PX4100\\PXMIXER.EXE"), 32u);
  const HWND mixer = FindWindow(outside::kMixerClass, nullptr);
  ASSERT_NE(mixer, 0);
  const int first = outside::mixerPaints();
  EXPECT_GE(first, 1);
  EXPECT_TRUE(textDrawn("Wave: 100% / 100%"));
  // CD set to 0x8000 left and 0 right must read "50% / 0%" after the repaint.
  hw::audioMixer().setVolume(hw::MixerLine::Cd, {0x8000, 0});
  hw::audioMixer().setMuted(hw::MixerLine::Midi, true);
  runInTask([&] { InvalidateRect(mixer, nullptr, TRUE); });
  runUntilIdle();
  EXPECT_EQ(outside::mixerPaints(), first + 1);
  EXPECT_TRUE(textDrawn("CD Audio: 50% / 0%"));
  EXPECT_TRUE(textDrawn("MIDI: 100% / 100% (muted)"));
}

TEST_F(OutsideTest, HostAdoptsLaysOutAndClosesAfterAskingFirst) {
  ASSERT_GT(exec("ZVASM.EXE"), 32u);
  const HWND hostWnd = outside::hostWindow();
  ASSERT_NE(hostWnd, 0);
  registerRecorder();
  HWND first = 0, second = 0;
  startLoop("panels", [&] {
    first = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 577, 183);
    second = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 577, 149);
  });
  runUntilIdle();
  const UINT iac = RegisterWindowMessage("WAVD_IAC");
  // The panels answer as the recorder (its window in the high word) and the player (code 1).
  override() = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != iac) return false;
    if (wParam == 0) SendMessage(HIWORD(lParam), iac, 1, hwnd == first ? MAKELONG(3, first) : 1);
    // On QueryClose (17) the panel sends CloseReply (18) with 1, which lets the host go on and
    // close it.
    if (wParam == 17) SendMessage(hostWnd, iac, 18, 1);
    *result = 0;
    return true;
  };
  runInTask([&] {
    outside::hostAdopt(first);
    outside::hostAdopt(second);
  });
  runUntilIdle();
  EXPECT_EQ(outside::hostAdopted(), (std::vector<HWND>{first, second}));
  std::vector<std::pair<WPARAM, LPARAM>> toSecond;
  for (const auto& r : received())
    if (r.hwnd == second && r.message == iac) toSecond.push_back({r.wParam, r.lParam});
  const POINT slot = outside::hostSlot(1);
  // The host connects, turns hosted mode on, then moves the panel to its slot with y in the low
  // word and x in the high word.
  EXPECT_EQ(toSecond, (std::vector<std::pair<WPARAM, LPARAM>>{
                          {0, MAKELONG(0, hostWnd)},
                          {22, 0},
                          {3, MAKELONG(static_cast<WORD>(slot.y), static_cast<WORD>(slot.x))}}));
  EXPECT_EQ(slot.y, 190);

  // The second panel asks to close: the host asks back, then closes it.
  received().clear();
  runInTask([&] { SendMessage(hostWnd, iac, 2, 0); });
  runUntilIdle();
  std::vector<WPARAM> subs;
  for (const auto& r : received())
    if (r.hwnd == second && r.message == iac) subs.push_back(r.wParam);
  // The host asks first (17) and sends Close (2) only after the override's CloseReply.
  EXPECT_EQ(subs, (std::vector<WPARAM>{17, 2}));
  EXPECT_EQ(outside::hostAdopted(), std::vector<HWND>{first});

  const auto in = log().matching("host", [](const LogEntry& e) { return e["direction"] == "in"; });
  std::vector<std::string> names;
  for (const auto& e : in) names.push_back(e["name"]);
  // The host logs both Connected answers, the close request and the close reply as incoming, in
  // that order.
  EXPECT_EQ(names, (std::vector<std::string>{"CONNECTED", "CONNECTED", "CLOSE", "CLOSEREPLY"}));
  // The first Connected keeps the recorder's lParam: 3 with its window in the high word.
  EXPECT_EQ(in[0].number("lparam"), static_cast<long long>(MAKELONG(3, first)));
}

}  // namespace
}  // namespace px::testing
