// A recorder-like program for the panel's tests: the recorder's resources, a 577 x 183 main
// window at (30, 291) whose procedure hands paint, mouse and timer messages to the panel, the
// wave store and the document table, with the test's body run inside the program's task.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/testing/fixture.h"
#include "platform/user/winuser.h"
#include "wavedeck/panel/front_panel.h"

#include <functional>
#include <utility>
#include <vector>

namespace wavedeck::testing {

inline constexpr int kWindowX = 30;
inline constexpr int kWindowY = 291;

class PanelTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` inside the program's task with the window shown and the bitmaps loaded.
  void asRecorder(std::function<void()> body);

 public:
  // --- Inside the task ---
  static HWND window();
  // Dispatches what is queued.
  static void pump();
  // Runs the message loop for `ms` of machine time.
  static void pumpFor(UINT ms);
  // Sends a mouse message at a client point.
  static void mouse(UINT message, int x, int y, WPARAM keys = MK_LBUTTON);
  // Paints the whole window now.
  static void repaint();
  // The screen pixel at a client point.
  static COLORREF pixel(int x, int y);
  // The commands the window received, in order.
  static std::vector<WPARAM>& commands();
  static std::vector<WPARAM>& sysCommands();
  // A host window (class zvAsmWClass) and what it received: (sub-command, lParam).
  static void makeHost();
  static std::vector<std::pair<WPARAM, LPARAM>>& hostMessages();
  // A new untitled wave document of this format.
  static void newWave(WORD channels, DWORD rate, WORD bits);
};

}  // namespace wavedeck::testing
