#include "control_test.h"

#include "platform/gdi/screen.h"
#include "platform/user/paint.h"

namespace px::testing {
namespace {

class CtlColorTest : public ControlTest {};

// Every control asks its parent for colours before drawing, with the Win16 packing: wParam the
// DC, lParam MAKELONG(control, CTLCOLOR_*); the brush returned fills the background.
TEST_F(CtlColorTest, EachKindAsksWithItsType) {
  struct Case {
    LPCSTR className;
    DWORD style;
    WORD type;
  };
  const Case cases[] = {
      {"Static", SS_LEFT, CTLCOLOR_STATIC},
      {"Edit", WS_BORDER, CTLCOLOR_EDIT},
      {"ListBox", WS_BORDER, CTLCOLOR_LISTBOX},
      {"Button", BS_AUTOCHECKBOX, CTLCOLOR_BTN},
      {"ScrollBar", SBS_HORZ, CTLCOLOR_SCROLLBAR},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    received().clear();
    registerRecorder();
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    override() = [red](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != WM_CTLCOLOR) return false;
      *result = red;
      return true;
    };
    HWND control = 0;
    start([&] { control = child(c.className, "", c.style, 100, 100, 120, 40, 1); });
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    bool asked = false;
    for (const auto& r : only(WM_CTLCOLOR)) {
      asked |= r.lParam == MAKELONG(control, c.type);
      EXPECT_NE(r.wParam, 0) << c.className;
    }
    EXPECT_TRUE(asked) << c.className;
    // The red background shows (for the scroll bar in its track).
    const POINT probe = c.type == CTLCOLOR_SCROLLBAR ? POINT{160, 110} : POINT{215, 115};
    EXPECT_EQ(gdi::screenPixel(probe.x, probe.y), RGB(255, 0, 0)) << c.className;
    override() = nullptr;
    DeleteObject(red);
  }
}

}  // namespace
}  // namespace px::testing
