// Host input as the SDL2 front end maps it, and files dropped on its window.
#include "platform/frontend/drop.h"
#include "platform/frontend/sdl_keys.h"

#include "platform/hw/cdrom.h"
#include "platform/testing/fixture.h"
#include "platform/user/dragdrop/dragdrop.h"
#include "platform/user/winuser.h"

#include <fstream>

namespace px::frontend {
namespace {

// Letters map to their upper-case codes and both shift keys to VK_SHIFT. Keypad digits map to
// VK_NUMPAD0 plus the digit, and keys with no mapping, such as F13, give 0.
TEST(SdlKeys, UsLayoutKeysMapToTheirVirtualKeys) {
  const std::pair<SDL_Keycode, int> cases[] = {
      {SDLK_a, 'A'},           {SDLK_z, 'Z'},         {SDLK_0, '0'},           {SDLK_9, '9'},
      {SDLK_F1, VK_F1},        {SDLK_F10, VK_F10},    {SDLK_F12, VK_F12},      {SDLK_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},
      {SDLK_SPACE, VK_SPACE},  {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL},
      {SDLK_RALT, VK_MENU},    {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_PAGEUP, VK_PRIOR},
      {SDLK_LEFT, VK_LEFT},    {SDLK_DOWN, VK_DOWN},  {SDLK_MINUS, 0xBD},      {SDLK_SLASH, 0xBF},
      {SDLK_BACKQUOTE, 0xC0},  {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_7, VK_NUMPAD0 + 7},
      {SDLK_F13, 0},           {SDLK_APPLICATION, 0},
  };
  // SDL_GetKeyName labels a failing case with the key's name.
  for (const auto& [sdl, vk] : cases) EXPECT_EQ(virtualKeyForSdlKey(sdl), vk) << SDL_GetKeyName(sdl);
}

using Drops = px::testing::MachineTest;

TEST_F(Drops, ACueSheetGoesIntoTheDrive) {
  const auto bin = machineDir() / "track.bin";
  // 2352 × 75 bytes is one second of CD audio: 75 sectors of 2352 bytes each.
  std::ofstream(bin, std::ios::binary) << std::string(2352 * 75, '\0');
  const auto cue = machineDir() / "ALBUM.CUE";
  std::ofstream(cue) << "FILE \"track.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  EXPECT_EQ(dropFiles(POINT{5, 5}, {cue}), "");
  ASSERT_NE(hw::cdromDrive().disc(), nullptr);
  EXPECT_FALSE(hw::cdromDrive().doorOpen());
}

// A function-local static, so the window procedure, a plain function with no captures, has
// somewhere to record names.
std::vector<std::string>& droppedNames() {
  static std::vector<std::string> names;
  return names;
}

LRESULT DropTargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_DROPFILES) return DefWindowProc(hwnd, msg, wParam, lParam);
  const auto drop = static_cast<HDROP>(wParam);
  char name[128];
  // Index 0xFFFF with a null buffer returns the number of dropped files, which is used here as the
  // loop bound.
  for (UINT i = 0; i < DragQueryFile(drop, 0xFFFF, nullptr, 0); ++i) {
    DragQueryFile(drop, i, name, sizeof name);
    droppedNames().push_back(name);
  }
  // DragFinish releases the drop handle once its names are copied.
  DragFinish(drop);
  return 0;
}

// The popup covers x 100..299 and y 100..199, so (150, 150) falls inside it and (5, 5) does not. A
// host file under machineDir()/C arrives as a DOS path on drive C.
TEST_F(Drops, OtherFilesReachTheWindowUnderThePointAsWmDropFiles) {
  droppedNames().clear();
  const auto wav = machineDir() / "C" / "TEMP" / "TAKE1.WAV";
  std::ofstream(wav) << "RIFF";
  startTask("target", [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DropTargetProc;
    wc.lpszClassName = "DropTarget";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("DropTarget", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, 0, 0, 0, nullptr);
    DragAcceptFiles(hwnd, TRUE);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
  });
  // Lets the task create its window before anything is dropped.
  runUntilIdle();
  EXPECT_EQ(dropFiles(POINT{150, 150}, {wav}), "");
  // Lets the target's loop take and dispatch the WM_DROPFILES message.
  runUntilIdle();
  EXPECT_EQ(droppedNames(), std::vector<std::string>{"C:\\TEMP\\TAKE1.WAV"});

  EXPECT_NE(dropFiles(POINT{5, 5}, {wav}).find("no window there takes dropped files"), std::string::npos);
  const auto cue = machineDir() / "broken.cue";
  std::ofstream(cue) << "this is no cue sheet\n";
  // A .cue file that does not parse returns an error naming the file, and it leaves the drive with
  // no disc.
  EXPECT_NE(dropFiles(POINT{150, 150}, {cue}).find("broken.cue"), std::string::npos);
  EXPECT_EQ(hw::cdromDrive().disc(), nullptr);
}

}  // namespace
}  // namespace px::frontend
