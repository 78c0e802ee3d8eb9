// A machine with RACK installed (its module file and the sample skin), the server started on a
// skin directory, and a client task with a top-level panel window that joins the server,
// holds the controls a test makes and records what they tell it.
#pragma once

#include "rack/controls/protocol.h"
#include "rack/server/server.h"
#include "rack/server/skin.h"

#include "platform/core/handles.h"
#include "platform/core/scheduler.h"
#include "platform/testing/fixture.h"
#include "platform/user/winuser.h"

#include <functional>
#include <string>
#include <vector>

namespace rack::testing {

struct Notice {
  HWND to;
  WPARAM id;
  LPARAM lParam;
  WORD code() const { return LOWORD(lParam); }
};

// Live bitmaps, brushes, pens, fonts and global blocks.
struct LiveCounts {
  std::size_t bitmaps = 0, brushes = 0, pens = 0, fonts = 0, blocks = 0;
  bool operator==(const LiveCounts&) const = default;
};
LiveCounts liveCounts();

class RackTest : public px::testing::MachineTest {
 public:
  static std::vector<Notice>& notices();
  // The codes the panel got from the control with `id`.
  static std::vector<WORD> codesFrom(WPARAM id);
  // A client point of a window as a screen point.
  static POINT at(HWND hwnd, int x, int y);

 protected:
  void SetUp() override;
  void TearDown() override;

  // A host file below C/ (the DOS path "C:\" + relative), with its directories.
  std::string hostFile(const std::string& relative);
  // Runs a shell line in the host folder of C:\ (for ImageMagick and netpbm).
  int shell(const std::string& line);
  // Starts RACK with `directory` current; its hidden window (0 when it did not start).
  HWND startRack(const std::string& directory = kSampleSkinDirectory);
  // RACK's task (nullptr before the start).
  px::Task* rackTask();
  bool rackEnded();

  // The client: a task with a top-level panel (at the screen's top-left, its client filling
  // with `background`), joined to the server; `make` runs inside the task.
  void openPanel(const std::function<void()>& make, int cx = 500, int cy = 300, DWORD style = WS_POPUP);
  HWND control(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, WORD id, HWND parent = 0);
  // Runs `body` in the client task (as the panel's own code would).
  void inClient(const std::function<void()>& body);
  // One more client joined from the test's task, so the server outlives every panel a test
  // opens and closes.
  void joinSpareClient();
  // Another task's top-level window (at 400, 300) made the active one, as another program's
  // would be; it runs until a WM_QUIT is posted to it or the machine ends.
  HWND activateOtherWindow();
  // The control's client area as the screen shows it, row by row.
  static std::vector<COLORREF> clientPixels(HWND hwnd);

  // Mouse input at screen points.
  void press(POINT p, bool right = false);
  void moveTo(POINT p);
  void release(POINT p, bool right = false);
  void clickAt(POINT p, bool right = false);

  static COLORREF pixel(int x, int y);

  HWND server = 0;
  HWND panel = 0;
  HTASK rackHandle = 0;
  px::Task* client = nullptr;
};

}  // namespace rack::testing
