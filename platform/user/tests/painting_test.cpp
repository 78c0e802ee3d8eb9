#include "recorder.h"

#include "platform/core/failures.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/user/paint.h"

#include <algorithm>
#include <map>
#include <optional>

namespace px::testing {
namespace {

COLORREF pixel(int x, int y) { return gdi::screenPixel(x, y); }

class PaintingTest : public UserTest {
 protected:
  // A class that paints its whole client area in one colour (kept in window word 0..3).
  static void registerPainter(UINT style = 0, HBRUSH background = 0) {
    WNDCLASS wc;
    wc.style = style;
    wc.cbWndExtra = 4;
    wc.hInstance = 0x21;
    wc.hbrBackground = background;
    wc.lpszClassName = "Painter";
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      const COLORREF color = static_cast<COLORREF>(GetWindowLong(hwnd, 0));
      if (color != 0xFFFFFFFF) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
      }
      EndPaint(hwnd, &ps);
      return 0;
    };
    RegisterClass(&wc);
  }
  static HWND painter(DWORD style, RECT r, COLORREF color, HWND parent = 0) {
    HWND w = CreateWindow("Painter", "P", style & ~WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          parent ? 1 : 0, 0x21, nullptr);
    SetWindowLong(w, 0, static_cast<LONG>(color));
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOWNA);
    return w;
  }
};

TEST_F(PaintingTest, OverlappingWindowsClipEachOtherAndUncoveringRepaints) {
  registerPainter();
  HWND below = 0, above = 0;
  startLoop("T", [&] {
    below = painter(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, RGB(255, 0, 0));
    above = painter(WS_POPUP | WS_VISIBLE, RECT{50, 50, 150, 150}, RGB(0, 0, 255));
  });
  runUntilIdle();
  EXPECT_EQ(pixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(pixel(75, 75), RGB(0, 0, 255));   // the upper window wins where they overlap
  EXPECT_EQ(pixel(120, 120), RGB(0, 0, 255));
  // Repainting the lower window does not touch the upper one.
  InvalidateRect(below, nullptr, FALSE);
  runUntilIdle();
  EXPECT_EQ(pixel(75, 75), RGB(0, 0, 255));
  // Hiding the upper window uncovers the lower one and the desktop.
  runInTask([&] { ShowWindow(above, SW_HIDE); });
  runUntilIdle();
  EXPECT_EQ(pixel(75, 75), RGB(255, 0, 0));
  EXPECT_EQ(pixel(120, 120), gdi::desktopColor());
}

TEST_F(PaintingTest, ChildThatPaintsNothingShowsItsParentsPixels) {
  registerPainter();
  HWND parent = 0;
  startLoop("T", [&] {
    parent = painter(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, RGB(0, 128, 0));
    painter(WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, 0xFFFFFFFF, parent);  // no brush, no painting
  });
  runUntilIdle();
  EXPECT_EQ(pixel(30, 30), RGB(0, 128, 0));
}

TEST_F(PaintingTest, ClipChildrenKeepsTheParentOffItsChildren) {
  registerPainter();
  startLoop("T", [&] {
    HWND parent = painter(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 200, 200}, RGB(0, 128, 0));
    painter(WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, RGB(255, 255, 0), parent);
    UpdateWindow(parent);
    InvalidateRect(parent, nullptr, FALSE);  // the parent paints again, after its child
  });
  runUntilIdle();
  EXPECT_EQ(pixel(30, 30), RGB(255, 255, 0));
  EXPECT_EQ(pixel(10, 10), RGB(0, 128, 0));
}

TEST_F(PaintingTest, BeginPaintClipsToTheUpdateRegion) {
  registerPainter();
  HWND w = 0;
  startLoop("T", [&] { w = painter(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, RGB(255, 0, 0)); });
  runUntilIdle();
  SetWindowLong(w, 0, static_cast<LONG>(RGB(0, 0, 255)));
  RECT small{10, 10, 20, 20};
  InvalidateRect(w, &small, FALSE);
  HRGN ellipse = CreateEllipticRgn(40, 40, 80, 80);
  InvalidateRgn(w, ellipse, FALSE);
  DeleteObject(ellipse);
  runUntilIdle();
  EXPECT_EQ(pixel(15, 15), RGB(0, 0, 255));
  EXPECT_EQ(pixel(30, 30), RGB(255, 0, 0));
  EXPECT_EQ(pixel(60, 60), RGB(0, 0, 255));   // inside the ellipse
  EXPECT_EQ(pixel(41, 41), RGB(255, 0, 0));   // its corner stays
}

// Frames drawn again (WM_NCPAINT) by windows' paints, counted per window.
std::map<HWND, int>& framePaints() {
  static std::map<HWND, int> counts;
  return counts;
}

// A program's InvalidateRect marks its window's client area alone: the paint that follows draws
// no frame for it. The children its erase draws over are drawn whole, frames included; a window
// scroll bar whose range was set without a redraw is drawn with the next erasing paint.
TEST_F(PaintingTest, InvalidatingTheClientAreaLeavesTheFrameButNotTheChildrenItDrawsOver) {
  WNDCLASS wc;
  wc.cbWndExtra = 0;
  wc.hInstance = 0x21;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "FrameCounter";
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_NCPAINT) ++framePaints()[hwnd];
    return DefWindowProc(hwnd, msg, wParam, lParam);
  };
  RegisterClass(&wc);
  HWND top = 0;
  HWND child = 0;
  startLoop("T", [&] {
    top = CreateWindow("FrameCounter", "Top", WS_OVERLAPPED | WS_CAPTION | WS_VSCROLL | WS_VISIBLE, 10, 10, 300, 200, 0, 0,
                       0x21, nullptr);
    child = CreateWindow("FrameCounter", "", WS_CHILD | WS_BORDER | WS_VISIBLE, 20, 20, 100, 50, top, 1, 0x21, nullptr);
  });
  runUntilIdle();
  const auto framesAfter = [&](auto change) {
    framePaints().clear();
    change();
    runUntilIdle();
    return std::pair{framePaints()[top], framePaints()[child]};
  };
  EXPECT_EQ(framesAfter([&] { InvalidateRect(top, nullptr, TRUE); }), std::pair(0, 1));
  EXPECT_EQ(framesAfter([&] { InvalidateRgn(top, 0, TRUE); }), std::pair(0, 1));
  EXPECT_EQ(framesAfter([&] { InvalidateRect(child, nullptr, TRUE); }), std::pair(0, 0));
  RECT away{200, 120, 260, 160};
  EXPECT_EQ(framesAfter([&] { InvalidateRect(top, &away, TRUE); }), std::pair(0, 0)) << "the child is not drawn over";
  EXPECT_EQ(framesAfter([&] {
              SetScrollRange(top, SB_VERT, 0, 40, FALSE);
              InvalidateRect(top, nullptr, TRUE);
            }),
            std::pair(1, 1));
}

TEST_F(PaintingTest, EraseFillsWithTheClassBrushAndSystemColourIndexes) {
  registerPainter(0, COLOR_HIGHLIGHT + 1);
  startLoop("T", [&] { painter(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, 0xFFFFFFFF); });
  runUntilIdle();
  EXPECT_EQ(pixel(25, 25), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(PaintingTest, CaptionShowsActivationInTheWindows31Colours) {
  registerPainter();
  HWND a = 0, b = 0;
  startLoop("T", [&] {
    a = painter(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 200, 100}, RGB(255, 255, 255));
    b = painter(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 0, 500, 100}, RGB(255, 255, 255));
    SetActiveWindow(a);
  });
  runUntilIdle();
  EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));               // the border
  // Probes left of the centred caption text.
  EXPECT_EQ(pixel(40, 5), RGB(0, 0, 128));            // active caption
  EXPECT_EQ(pixel(340, 5), RGB(255, 255, 255));       // inactive caption
  EXPECT_EQ(pixel(3, 3), RGB(192, 192, 192));         // the system-menu box
  runInTask([&] { SetActiveWindow(b); });
  EXPECT_EQ(pixel(40, 5), RGB(255, 255, 255));
  EXPECT_EQ(pixel(340, 5), RGB(0, 0, 128));
  // The caption text was drawn and logged.
  bool captionText = false;
  for (const auto& e : log().ofKind("text"))
    if (e["text"] == "P") captionText = true;
  EXPECT_TRUE(captionText);
}

TEST_F(PaintingTest, OwnDcKeepsItsStateBetweenUses) {
  registerPainter(CS_OWNDC);
  runInTask([&] {
    HWND w = painter(WS_POPUP, RECT{0, 0, 10, 10}, 0);
    HDC first = GetDC(w);
    SetTextColor(first, RGB(1, 2, 3));
    ReleaseDC(w, first);
    HDC second = GetDC(w);
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetTextColor(second), RGB(1, 2, 3));
    ReleaseDC(w, second);
    HDC screen = GetDC(0);
    EXPECT_NE(screen, 0);
    ReleaseDC(0, screen);
    DestroyWindow(w);
  });
  EXPECT_EQ(handles().liveCount(HandleType::Dc), 0u);
}

TEST_F(PaintingTest, MinimisedWindowShowsAnIconWithItsTitle) {
  registerPainter();
  startLoop("T", [&] {
    HWND w = painter(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, RECT{10, 10, 210, 110}, RGB(255, 0, 0));
    SetWindowText(w, "Iconic");
    ShowWindow(w, SW_MINIMIZE);
  });
  runUntilIdle();
  EXPECT_EQ(pixel(100, 50), gdi::desktopColor());  // where the window was
  bool title = false;
  for (const auto& e : log().ofKind("text"))
    if (e["text"] == "Iconic") title = true;
  EXPECT_TRUE(title);
}

// A title wider than the icon is shown whole under it: its box is as wide as the text, centred
// on the icon as far as the screen allows, with the text's ink at both of its ends.
TEST_F(PaintingTest, MinimisedWindowShowsItsWholeTitleUnderTheIcon) {
  const std::string longTitle = "A rather long title for a minimised window";
  registerPainter();
  HWND w = 0;
  startLoop("T", [&] {
    w = painter(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, RECT{10, 10, 210, 110}, RGB(255, 0, 0));
    SetWindowText(w, longTitle.c_str());
    ShowWindow(w, SW_MINIMIZE);
  });
  runUntilIdle();
  RECT icon{};
  int needed = 0;
  runInTask([&] {
    GetWindowRect(w, &icon);
    const HDC dc = CreateCompatibleDC(0);
    RECT r{0, 0, 0, 0};
    DrawText(dc, longTitle.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    needed = r.right;
    DeleteDC(dc);
  });
  ASSERT_GT(needed, 3 * (icon.right - icon.left));
  std::optional<LogEntry> shown;
  for (const auto& e : log().ofKind("text"))
    if (e["text"] == longTitle) shown = e;
  ASSERT_TRUE(shown);
  const long left = shown->number("left"), right = shown->number("right");
  EXPECT_GE(right - left, needed);
  EXPECT_GE(left, 0);
  EXPECT_LE(right, 640);
  const long centred = (icon.left + icon.right - (right - left)) / 2;
  EXPECT_EQ(left, std::clamp(centred, 0L, 640 - (right - left)));
  EXPECT_GE(shown->number("top"), icon.bottom);
  // Ink of the title at both ends of its box, which reaches well beyond the icon.
  auto inkBetween = [&](long from, long to) {
    int ink = 0;
    for (long y = shown->number("top"); y < shown->number("bottom"); ++y)
      for (long x = std::max(0L, from); x < std::min(640L, to); ++x)
        if (pixel(static_cast<int>(x), static_cast<int>(y)) == GetSysColor(COLOR_WINDOWTEXT)) ++ink;
    return ink;
  };
  EXPECT_GT(inkBetween(left, left + needed / 4), 0);
  EXPECT_GT(inkBetween(right - needed / 4, right), 0);
  EXPECT_GT(right, icon.right + needed / 2);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

TEST_F(PaintingTest, CaretInvertsItsRectangleAndHidingPutsThePixelsBack) {
  registerPainter();
  HWND w = 0;
  startLoop("T", [&] { w = painter(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, RGB(255, 255, 255)); });
  runUntilIdle();
  runInTask([&] {
    ASSERT_TRUE(CreateCaret(w, 0, 2, 10));
    SetCaretPos(20, 30);
    EXPECT_EQ(gdi::screenPixel(20, 30), RGB(255, 255, 255));  // hidden until shown
    ShowCaret(w);
    EXPECT_EQ(gdi::screenPixel(21, 39), RGB(0, 0, 0));
    EXPECT_EQ(gdi::screenPixel(22, 30), RGB(255, 255, 255));
    SetCaretPos(50, 50);
    EXPECT_EQ(gdi::screenPixel(20, 30), RGB(255, 255, 255));
    EXPECT_EQ(gdi::screenPixel(50, 50), RGB(0, 0, 0));
    HideCaret(w);
    HideCaret(w);
    ShowCaret(w);  // hidden twice: one show is not enough
    EXPECT_EQ(gdi::screenPixel(50, 50), RGB(255, 255, 255));
    ShowCaret(w);
    EXPECT_EQ(gdi::screenPixel(50, 50), RGB(0, 0, 0));
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 50);
  });
  // Painting the window keeps the caret where it was, drawn once.
  InvalidateRect(w, nullptr, TRUE);
  runUntilIdle();
  EXPECT_EQ(gdi::screenPixel(50, 50), RGB(0, 0, 0));
  runInTask([&] {
    DestroyCaret();
    EXPECT_EQ(gdi::screenPixel(50, 50), RGB(255, 255, 255));
    EXPECT_FALSE(ShowCaret(w));
  });
}

// A bitmap resource loaded for every paint: each LoadBitmap gives a bitmap of its own with the
// resource's pixels, whether the pixels were decoded for this call or taken from the last one;
// drawing into one changes no later load, and another resource in between loads its own.
TEST_F(PaintingTest, EachLoadOfABitmapResourceGivesItsOwnBitmapOfTheResourcePixels) {
  gdi::Surface logo(9, 5, false, gdi::kWhitePixel);
  gdi::Surface other(3, 4, false, 0x000080);
  for (int x = 0; x < 9; ++x) logo.set(x, x % 5, static_cast<gdi::Pixel>(0x102030 * (x + 1)));
  ModuleDescription program;
  program.name = "BMPTEST";
  program.fileName = "BMPTEST.EXE";
  auto table = std::make_shared<ResourceTable>();
  table->addBitmap("LOGO", gdi::writePackedDib(logo, 24)).addBitmap("OTHER", gdi::writePackedDib(other, 24));
  program.resources = table;
  bool ran = false;
  program.winMain = [&](HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ran = true;
    const HDC screen = GetDC(0);
    const HDC memory = CreateCompatibleDC(screen);
    // What the bitmap of one load shows, pixel by pixel.
    const auto pixelsOf = [&](HBITMAP bitmap) {
      const HGDIOBJ old = SelectObject(memory, bitmap);
      BITMAP info{};
      GetObject(bitmap, sizeof info, &info);
      std::vector<COLORREF> pixels;
      for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(memory, x, y));
      SelectObject(memory, old);
      return pixels;
    };
    std::vector<COLORREF> expected;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) expected.push_back(gdi::colorFromPixel(logo.at(x, y)));
    const HBITMAP first = LoadBitmap(instance, "LOGO");
    const HBITMAP second = LoadBitmap(instance, "logo");
    EXPECT_NE(first, second);
    EXPECT_EQ(pixelsOf(first), expected);
    EXPECT_EQ(pixelsOf(second), expected);
    // Drawn over, the first load keeps its own pixels; the next load is the resource again.
    const HGDIOBJ old = SelectObject(memory, first);
    RECT all{0, 0, 9, 5};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(memory, old);
    EXPECT_EQ(pixelsOf(second), expected);
    const HBITMAP third = LoadBitmap(instance, "LOGO");
    EXPECT_EQ(pixelsOf(third), expected);
    const HBITMAP between = LoadBitmap(instance, "OTHER");
    EXPECT_EQ(pixelsOf(between), std::vector<COLORREF>(12, RGB(0, 0, 0x80)));
    const HBITMAP fourth = LoadBitmap(instance, "LOGO");
    EXPECT_EQ(pixelsOf(fourth), expected);
    for (const HBITMAP bitmap : {first, second, third, between, fourth}) EXPECT_TRUE(DeleteObject(bitmap));
    px::failures().arm("user.resource", FailureRule::always());
    EXPECT_EQ(LoadBitmap(instance, "LOGO"), 0);
    px::failures().disarm("user.resource");
    DeleteDC(memory);
    ReleaseDC(0, screen);
    return 0;
  };
  registerModule(std::move(program));
  ASSERT_NE(startProgram("BMPTEST"), 0);
  runUntilIdle();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace px::testing
