/*
 * Tests whole-session shutdown and the fixture's simulated mouse and keyboard input, using
 * Recorder windows created inside message-loop tasks.
 */
#include "recorder.h"

namespace px::testing {
namespace {

class SessionTest : public UserTest {};

TEST_F(SessionTest, EndingWindowsAsksEveryTaskAndTellsThemTheAnswer) {
  registerRecorder();
  HWND willing = 0, refusing = 0;
  startLoop("A", [&] { willing = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  startLoop("B", [&] { refusing = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  runUntilIdle();
  // Only the window of task B refuses; every other message goes on to DefWindowProc.
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (hwnd != refusing || msg != WM_QUERYENDSESSION) return false;
    *result = 0;
    return true;
  };
  // One refusal makes the whole session end fail.
  EXPECT_FALSE(endSession());
  auto ends = only(WM_ENDSESSION);
  ASSERT_EQ(ends.size(), 2u);
  // Both windows are told the outcome, and wParam 0 means the session is not ending.
  EXPECT_EQ(ends[0].wParam, 0);
  override() = nullptr;
  EXPECT_TRUE(endSession());
  EXPECT_EQ(only(WM_ENDSESSION).back().wParam, 1);
  // Two windows asked in each of two rounds gives four queries, so B's refusal did not stop A
  // being asked.
  EXPECT_EQ(only(WM_QUERYENDSESSION).size(), 4u);
}

TEST_F(SessionTest, FixtureInputReachesTheWindowUnderThePoint) {
  registerRecorder();
  HWND w = 0;
  startLoop("T", [&] {
    w = makeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    SetFocus(w);
  });
  runUntilIdle();
  click(110, 120);
  press("ctrl+o");
  type("x");
  ASSERT_EQ(only(WM_LBUTTONDOWN).size(), 1u);
  // Client coordinates: the screen point (110,120) minus the window origin (100,100) gives
  // (10,20).
  EXPECT_EQ(only(WM_LBUTTONDOWN)[0].lParam, MAKELONG(10, 20));
  std::vector<WPARAM> keys;
  for (const auto& r : only(WM_KEYDOWN)) keys.push_back(r.wParam);
  // Key-down codes for letters are uppercase, so typing "x" arrives as 'X'.
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_CONTROL, 'O', 'X'}));
  std::vector<WPARAM> chars;
  for (const auto& r : only(WM_CHAR)) chars.push_back(r.wParam);
  // TranslateMessage in the message loop turns ctrl+O into character 15, O's place in the
  // alphabet.
  EXPECT_EQ(chars, (std::vector<WPARAM>{15, 'x'}));  // ctrl+o types ^O
}

}  // namespace
}  // namespace px::testing
