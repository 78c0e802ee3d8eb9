// The sunken border of ZV_Edit, ZV_ListBox and ZV_ComboBox, read off the screen after the
// dialog has painted.
#include "dialog_fixture.h"

#include <gtest/gtest.h>

namespace zvui::testing {

namespace {

// The same values as kBorderGrey, kBorderWhite and kDialogGrey.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

using BorderTest = ZvuiDialogTest;

// lastPixelRect's shape in screen coordinates; all of the pixel reads below use screen
// coordinates.
RECT lastPixels(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return {r.left, r.top, r.right - 1, r.bottom - 1};
}

TEST_F(BorderTest, EditIsSunkenOnItsParentAndSoftenedInside) {
  HWND edit = 0;
  openDialog([&] { edit = control("ZV_Edit", "wave", WS_BORDER, 50, 40, 100, 20, 101); });
  const RECT r = lastPixels(edit);
  // Confirms the control's window starts at x 50, where it was created, so the offsets below line
  // up with the dialog's layout.
  ASSERT_EQ(r.left, 50);
  EXPECT_EQ(pixel(r.left - 1, r.top - 1), kGrey);
  EXPECT_EQ(pixel(r.left - 1, r.bottom), kGrey) << "left line";
  EXPECT_EQ(pixel(r.right, r.top - 1), kGrey) << "top line";
  EXPECT_EQ(pixel(r.right + 1, r.bottom + 1), kWhite);
  // r.left - 1 + 1 is r.left: the white bottom line is checked at the control's first column.
  EXPECT_EQ(pixel(r.left - 1 + 1, r.bottom + 1), kWhite) << "bottom line";
  EXPECT_EQ(pixel(r.right + 1, r.top), kWhite) << "right line";
  // The last row and column inside the control's window are softened through its window DC.
  EXPECT_EQ(pixel(r.right, r.bottom), kLightGrey) << "inner corner";
  EXPECT_EQ(pixel(r.left + 10, r.bottom), kLightGrey) << "inner bottom edge";
  EXPECT_EQ(pixel(r.right, r.top + 10), kLightGrey) << "inner right edge";
  // Only the last row and column are softened; the black WS_BORDER frame at the left stays.
  EXPECT_EQ(pixel(r.left, r.top + 10), RGB(0, 0, 0)) << "the control's own left frame stays";
}

TEST_F(BorderTest, EachSuperclassDrawsTheBorderAndAHiddenOneLeavesLightGrey) {
  for (const char* className : {"ZV_Edit", "ZV_ListBox", "ZV_ComboBox"}) {
    HWND c = 0;
    openDialog([&] {
      // LBS_NOINTEGRALHEIGHT keeps the list at its asked height, so its last pixels do not move
      // after the layout. The combo gets the drop-down list kind.
      c = control(className, "", WS_BORDER | LBS_NOINTEGRALHEIGHT | (std::string(className) == "ZV_ComboBox" ? CBS_DROPDOWNLIST : 0),
                  60, 60, 120, 60, 101);
    });
    const RECT r = lastPixels(c);
    EXPECT_EQ(pixel(r.left - 1, r.top - 1), kGrey) << className;
    EXPECT_EQ(pixel(r.right + 1, r.bottom + 1), kWhite) << className;
    // Hiding sends WM_SHOWWINDOW with wParam 0, which makes passWithBorder erase the ring.
    ShowWindow(c, SW_HIDE);
    runUntilIdle();
    // Insets 1 and 2 cover both pixel rings around the control, checked at all four corners.
    for (int inset = 1; inset <= 2; ++inset) {
      EXPECT_EQ(pixel(r.left - inset, r.top - inset), kLightGrey) << className << " " << inset;
      EXPECT_EQ(pixel(r.right + inset, r.bottom + inset), kLightGrey) << className << " " << inset;
      EXPECT_EQ(pixel(r.left - inset, r.bottom + inset), kLightGrey) << className << " " << inset;
      EXPECT_EQ(pixel(r.right + inset, r.top - inset), kLightGrey) << className << " " << inset;
    }
    // The dialog is closed so the next class opens a fresh one.
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(BorderTest, DropDownComboGapIsLightGreyWhereTheSystemLeavesItWhite) {
  HWND plain = 0;
  HWND zv = 0;
  openDialog([&] {
    plain = control("ComboBox", "", CBS_DROPDOWN, 20, 20, 150, 100, 101);
    zv = control("ZV_ComboBox", "", CBS_DROPDOWN, 20, 150, 150, 100, 102);
  });
  // The drop-down combo's text field is one of its child windows; this walks its children until it
  // finds one of class Edit.
  HWND edit = GetWindow(zv, GW_CHILD);
  char className[16] = {};
  while (edit && (GetClassName(edit, className, sizeof className), std::string(className) != "Edit"))
    edit = GetWindow(edit, GW_HWNDNEXT);
  ASSERT_NE(edit, 0);
  RECT e;
  GetWindowRect(edit, &e);
  // A row six pixels below the edit field's top, inside the field's height.
  const int row = e.top + 6;
  // The first column right of the edit field, in both combos.
  RECT zvWindow;
  RECT plainWindow;
  GetWindowRect(zv, &zvWindow);
  GetWindowRect(plain, &plainWindow);
  // The column just right of the edit field, measured from the combo's left. The same offset is
  // used in the plain combo: with the combo at 20 and the field ending at 140, the offset is 121.
  const int offset = e.right + 1 - zvWindow.left;
  EXPECT_EQ(pixel(plainWindow.left + offset, plainWindow.top + (row - zvWindow.top)), kWhite);
  EXPECT_EQ(pixel(e.right + 1, row), kLightGrey);
  // e.right - 1 + 1 is e.right, the edit field's last column.
  EXPECT_EQ(pixel(e.right - 1 + 1, row), kWhite) << "the gap's white left line";
}

TEST_F(BorderTest, SimpleComboAndDropDownListKeepTheSystemsInside) {
  for (DWORD kind : {CBS_SIMPLE, CBS_DROPDOWNLIST}) {
    HWND plain = 0;
    HWND zv = 0;
    openDialog([&] {
      plain = control("ComboBox", "", kind | CBS_NOINTEGRALHEIGHT, 20, 20, 150, 80, 101);
      zv = control("ZV_ComboBox", "", kind | CBS_NOINTEGRALHEIGHT, 20, 150, 150, 80, 102);
    });
    RECT p;
    RECT z;
    GetWindowRect(plain, &p);
    GetWindowRect(zv, &z);
    // Counts pixels that differ between the plain combo and the ZV combo at the same offset.
    int differing = 0;
    // Every pixel but the last row and column, which the border softens.
    for (int y = 0; y < z.bottom - z.top - 1; ++y)
      for (int x = 0; x < z.right - z.left - 1; ++x)
        if (pixel(p.left + x, p.top + y) != pixel(z.left + x, z.top + y)) ++differing;
    // Zero means the two combos match everywhere but the softened last row and column.
    EXPECT_EQ(differing, 0) << "kind " << kind;
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

// A list box asked for a height that is not whole lines trims itself; a border drawn for the
// asked-for size (here painted in advance, as an earlier paint at that size leaves it) is
// wiped from the parent.
TEST_F(BorderTest, ListTrimmedToWholeLinesLeavesNoBorderBelowIt) {
  HWND list = 0;
  openDialog([&] { list = control("ZV_ListBox", "", WS_BORDER, 40, 40, 120, 100, 101); });
  constexpr int kAskedHeight = 137;
  // 40 + 137 - 1 = 176, the last row the list would have at the asked height.
  const int askedBottom = 40 + kAskedHeight - 1;
  {
    // Paints a white line one row below the asked bottom, from x 38 to 161, like the bottom line
    // of a border drawn at that size.
    const HDC dc = GetDC(dialog);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveTo(dc, 38, askedBottom + 1);
    LineTo(dc, 40 + 120 + 1, askedBottom + 1);
    ReleaseDC(dialog, dc);
  }
  MoveWindow(list, 40, 40, 120, kAskedHeight, TRUE);
  runUntilIdle();
  const RECT after = lastPixels(list);
  ASSERT_LT(after.bottom, askedBottom) << "the list trims itself to whole lines";
  // Scans from two rows below the trimmed last row to two below the asked one, and two columns
  // wider on each side: all of it must be light grey.
  for (int y = after.bottom + 2; y <= askedBottom + 2; ++y)
    for (int x = after.left - 2; x <= after.right + 2; ++x) ASSERT_EQ(pixel(x, y), kLightGrey) << x << "," << y;
  // The border is drawn again, one row below the trimmed bottom.
  EXPECT_EQ(pixel(after.left + 20, after.bottom + 1), kWhite) << "the border at the trimmed size";
  EXPECT_EQ(pixel(after.left - 1, after.bottom), kGrey);
}

}  // namespace

}  // namespace zvui::testing
