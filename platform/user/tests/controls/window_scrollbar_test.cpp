/*
 * Covers the scroll bars a window gets from WS_VSCROLL and WS_HSCROLL: the room they take from the
 * client area, their hit testing and drawing, arrow repeat with its notifications, and a list box
 * that scrolls through its own bar. Points are given as 50 plus a window offset, because the
 * window is placed at 50, 50 in the parent.
 */
#include "control_test.h"

#include "platform/gdi/screen.h"

namespace px::testing {
namespace {

class WindowScrollBarTest : public ControlTest {
 protected:
  // Keeps wParam and lParam whole for each message msg that hwnd received, in order.
  std::vector<std::pair<WPARAM, LPARAM>> scrolls(HWND hwnd, UINT msg) {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& r : received())
      if (r.hwnd == hwnd && r.message == msg) out.push_back({r.wParam, r.lParam});
    return out;
  }
};

TEST_F(WindowScrollBarTest, BarsTakeRoomFromTheClientAreaAndAreHitTested) {
  HWND w = 0;
  start([&] { w = makeWindow(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 50, 50, 200, 150, parent, 3); });
  RECT client;
  GetClientRect(w, &client);
  // Each 17-pixel bar comes off the client area: 200 - 17 = 183 wide and 150 - 17 = 133 high.
  EXPECT_EQ(client.right, 200 - 17);
  EXPECT_EQ(client.bottom, 150 - 17);
  // Window x 190 lies in the vertical bar's columns 183-199, with y 60 above the horizontal bar.
  // The point x 60, y 140 lies in the horizontal bar's rows 133-149.
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELONG(50 + 190, 50 + 60)), HTVSCROLL);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELONG(50 + 60, 50 + 140)), HTHSCROLL);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELONG(50 + 60, 50 + 60)), HTCLIENT);
  // Drawn with the frame: black arrow frames, the grey corner.
  EXPECT_EQ(gdi::screenPixel(50 + 200 - 17, 50 + 8), RGB(0, 0, 0));
  // Window point (195, 145) lies in the square where the two bars meet, outside both of them.
  EXPECT_EQ(gdi::screenPixel(50 + 195, 50 + 145), RGB(192, 192, 192));
}

TEST_F(WindowScrollBarTest, PressOnTheArrowScrollsTheWindowWithRepeat) {
  HWND w = 0;
  start([&] { w = makeWindow(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 50, 50, 200, 150, parent, 3); });
  // This window has only a vertical bar, so the bar runs the full 150 height and y 145 is on its
  // down arrow.
  press(POINT{50 + 190, 50 + 145});
  advance(px::user::kScrollFirstRepeat_ms);
  release(POINT{50 + 190, 50 + 145});
  const auto seen = scrolls(w, WM_VSCROLL);
  // One code comes at the press, one after exactly the first repeat delay, and SB_ENDSCROLL at the
  // release.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::pair<WPARAM, LPARAM>{SB_LINEDOWN, MAKELONG(0, 0)}));
  EXPECT_EQ(seen[1].first, SB_LINEDOWN);
  EXPECT_EQ(seen[2].first, SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(WindowScrollBarTest, ListBoxScrollsByItsOwnBar) {
  HWND list = 0;
  start([&] {
    list = child("ListBox", "", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 100, 4);
    // 30 items do not fit in the 100-pixel height, so the bar gets a range.
    for (int i = 0; i < 30; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(100 + i)).c_str()));
  });
  int lo = 0, hi = 0;
  GetScrollRange(list, SB_VERT, &lo, &hi);
  EXPECT_GT(hi, 20);
  RECT r;
  GetWindowRect(list, &r);
  // This point, near the bottom-right of the window rectangle, is on the down arrow of the list's
  // bar, inside its border.
  clickAt(POINT{r.right - 8, r.bottom - 6});
  // One click scrolls by one item: the top index and the bar's position both become 1.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
}

}  // namespace
}  // namespace px::testing
