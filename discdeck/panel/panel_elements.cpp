/*
 * Keeps the panel's picture table and draws from it. LoadPanelBitmaps fills a static array with
 * one bitmap per kElements entry. The draw functions copy an entry, or a piece of it, through a
 * temporary memory DC to its table place or to a given point, and drawing an element that is not
 * loaded does nothing. Tray and door frames are instead loaded from the player's instance on each
 * draw and deleted right after. ShowSign, ClearModeSigns and ResetPlayMode keep the PanelSigns
 * flags in step with the screen, so a sign's area is blacked out only when it was drawn.
 */
#include "discdeck/panel/panel_elements.h"

#include "discdeck/player_state.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <array>
#include <string>

namespace discdeck {

namespace {

// name, width, height, x, y
constexpr PanelElement kElements[kPanelElementCount] = {
    {"cdplayer", 577, 149, 0, 0},  {"playup", 67, 32, 490, 93},  {"playdn", 67, 32, 490, 93},
    {"pauseup", 38, 33, 453, 92},  {"pausedn", 38, 33, 453, 92}, {"stopup", 38, 34, 416, 91},
    {"stopdn", 37, 33, 416, 91},   {"ffup", 39, 16, 366, 92},    {"ffdn", 39, 16, 366, 92},
    {"bwup", 39, 17, 329, 92},     {"bwdn", 39, 16, 329, 93},    {"skipfup", 40, 17, 366, 108},
    {"skipfdn", 40, 16, 366, 109}, {"skipbup", 39, 17, 329, 108}, {"skipbdn", 39, 17, 329, 108},
    {"powerup", 43, 32, 18, 94},   {"powerdn", 43, 32, 18, 94},  {"vmupup", 30, 12, 527, 60},
    {"vmupdn", 30, 12, 527, 60},   {"vmdnup", 30, 13, 475, 59},  {"vmdndn", 30, 13, 475, 59},
    {"playup1", 67, 32, 490, 93},  {"panel", 241, 56, 71, 89},   {"cpanel", 239, 55, 71, 90},
    {"pgmsign", 42, 11, 92, 20},   {"playsign", 16, 16, 92, 38}, {"arsign", 18, 11, 115, 35},
    {"rpsign", 18, 8, 115, 48},    {"zero", 16, 26, 158, 33},    {"one", 16, 26, 176, 33},
    {"two", 16, 26, 215, 33},      {"three", 16, 26, 233, 33},   {"four", 16, 26, 260, 33},
    {"five", 16, 26, 278, 33},     {"six", 16, 26, 0, 0},        {"seven", 16, 26, 0, 0},
    {"eight", 16, 26, 0, 0},       {"nine", 16, 26, 0, 0},       {"pvsign", 42, 11, 92, 20},
    {"sfsign", 42, 11, 92, 20},    {"pesign", 42, 11, 92, 20},   {"pausign", 16, 16, 92, 38},
    {"o", 16, 26, 215, 33},        {"p", 16, 26, 233, 33},       {"e", 16, 26, 260, 33},
    {"n", 16, 26, 278, 33},        {"t", 9, 9, 150, 32},         {"m", 11, 9, 205, 32},
    {"s1", 7, 9, 253, 32},         {"mo", 6, 11, 251, 40},       {"smup", 43, 24, 18, 12},
    {"smdn", 43, 24, 18, 12},      {"nopwr", 46, 36, 17, 91},    {"zevra", 51, 21, 14, 67},
    {"pxdoor0", 254, 54, 64, 90},  {"pxdoor1", 254, 54, 64, 90}, {"pxdoor2", 254, 54, 63, 89},
    {"sled", 3, 4, 514, 66},       {"sled1", 3, 4, 514, 66},
};

// Frames are looked up by index. Indices 5 to 9, 12 and 13 are the larger cdopen pictures, which
// isTray has copied from source column 1 instead of 0.
constexpr PanelElement kTrayFrames[kTrayFrameCount] = {
    {"open0", 254, 54, 64, 90},     {"open1", 254, 54, 64, 89},     {"open2", 254, 54, 63, 89},
    {"open3", 254, 54, 63, 90},     {"open4", 254, 54, 63, 90},     {"cdopen1", 267, 133, 310, 7},
    {"cdopen2", 267, 133, 310, 7},  {"cdopen3", 267, 133, 310, 7},  {"cdopen4", 267, 133, 310, 7},
    {"cdopen0", 267, 133, 310, 7},  {"open22", 254, 54, 63, 90},    {"open33", 254, 54, 63, 90},
    {"cdopen5", 267, 133, 310, 7},  {"cdopen6", 267, 133, 310, 7},
};

// The array is zero-initialized once, so a 0 handle means "not loaded"; each draw function checks
// for it before copying.
std::array<HBITMAP, kPanelElementCount>& loaded() {
  static std::array<HBITMAP, kPanelElementCount> bitmaps{};
  return bitmaps;
}

bool isTray(int frame) { return (frame >= 5 && frame <= 9) || frame == 12 || frame == 13; }

// Copies w x h of `bitmap` from (sourceX, sourceY) to (x, y).
void copyBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int sourceX, int sourceY) {
  // The bitmap is selected into a memory DC only for the copy. The old object is selected back
  // before DeleteDC, so the bitmap is not left selected in a DC.
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, width, height, memory, sourceX, sourceY, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

void copyBitmap(HDC dc, HBITMAP bitmap, const PanelElement& e, int sourceX) {
  copyBitmap(dc, bitmap, e.x, e.y, e.width, e.height, sourceX, 0);
}

}  // namespace

const PanelElement& panelElement(int index) { return kElements[index]; }
const PanelElement& trayFrame(int index) { return kTrayFrames[index]; }

PanelSigns& panelSigns() {
  static PanelSigns signs;
  return signs;
}

BOOL LoadPanelBitmaps(HINSTANCE instance) {
  for (int i = 0; i < kPanelElementCount; ++i) {
    // A string_view need not be null-terminated, so the name is copied into a std::string to give
    // LoadBitmap a C string.
    const std::string name(kElements[i].name);
    loaded()[static_cast<std::size_t>(i)] = LoadBitmap(instance, name.c_str());
    // On the first failure, every bitmap loaded so far is deleted and all slots are reset to 0, so
    // later draws skip them.
    if (!loaded()[static_cast<std::size_t>(i)]) {
      FreePanelBitmaps();
      return FALSE;
    }
  }
  return TRUE;
}

void FreePanelBitmaps() {
  for (HBITMAP& bitmap : loaded()) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = 0;
  }
}

void DrawPanelElement(HWND window, HDC dc, int index) {
  const HBITMAP bitmap = loaded()[static_cast<std::size_t>(index)];
  if (!bitmap) return;
  // A caller painting with its own DC passes it in; otherwise a window DC is borrowed and released
  // after the copy.
  const HDC target = dc ? dc : GetDC(window);
  copyBitmap(target, bitmap, kElements[index], 0);
  if (!dc) ReleaseDC(window, target);
}

// Only the place differs from DrawPanelElement; the size still comes from the element's table
// entry, so a digit keeps 16 x 26.
void DrawPanelElementAt(HWND window, int index, int x, int y) {
  const HBITMAP bitmap = loaded()[static_cast<std::size_t>(index)];
  if (!bitmap) return;
  const HDC dc = GetDC(window);
  copyBitmap(dc, bitmap, x, y, kElements[index].width, kElements[index].height, 0, 0);
  ReleaseDC(window, dc);
}

void DrawPanelElementPart(HWND window, HDC dc, int index, int sourceX, int sourceY, int width, int height, int x, int y) {
  const HBITMAP bitmap = loaded()[static_cast<std::size_t>(index)];
  if (!bitmap) return;
  const HDC target = dc ? dc : GetDC(window);
  copyBitmap(target, bitmap, x, y, width, height, sourceX, sourceY);
  if (!dc) ReleaseDC(window, target);
}

// Each call logs the frame index, then loads, copies and deletes the frame. A frame that fails to
// load is skipped without notice.
void DrawTrayFrame(HWND window, int index) {
  px::eventLog().add("discdeck.tray", {{"frame", index}});
  const std::string name(kTrayFrames[index].name);
  const HBITMAP bitmap = LoadBitmap(player().Instance, name.c_str());
  if (!bitmap) return;
  const HDC dc = GetDC(window);
  copyBitmap(dc, bitmap, kTrayFrames[index], isTray(index) ? 1 : 0);
  ReleaseDC(window, dc);
  DeleteObject(bitmap);
}

void BlackOut(HWND window, int left, int top, int right, int bottom) {
  const HDC dc = GetDC(window);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, dc);
}

// Every element is drawn, but only the mode signs and the play and pause signs set a flag.
// RpSignShown is set by callers that draw the RP sign.
void ShowSign(HWND window, int element) {
  DrawPanelElement(window, 0, element);
  PanelSigns& signs = panelSigns();
  switch (element) {
    case ELEM_PROGRAM_SIGN:
    case ELEM_INTRO_SIGN:
    case ELEM_SHUFFLE_SIGN:
    case ELEM_ENTRY_SIGN: signs.ModeSignShown = 1; break;
    case ELEM_PLAY_SIGN:
    case ELEM_PAUSE_SIGN: signs.PlaySignShown = 1; break;
    default: break;
  }
}

void ClearModeSigns(HWND window, BOOL setNormal) {
  PanelSigns& signs = panelSigns();
  // Each area is cleared only when its flag is set, and clearing the play sign also redraws
  // ELEM_PLAY_UP. All three flags and ButtonDown are reset afterward, whatever was shown.
  if (signs.ModeSignShown) BlackOut(window, 92, 20, 133, 30);
  if (signs.PlaySignShown) {
    BlackOut(window, 92, 38, 107, 53);
    DrawPanelElement(window, 0, ELEM_PLAY_UP);
  }
  if (signs.RpSignShown) BlackOut(window, 115, 48, 132, 55);
  signs.ModeSignShown = signs.PlaySignShown = signs.RpSignShown = 0;
  if (setNormal) player().PlayMode = MODE_NORMAL;
  signs.ButtonDown = 0;
}

// Unlike ClearModeSigns, this blacks out the play sign without checking its flag and leaves the
// mode sign alone. It then redraws the play button and both skip buttons released.
void ResetPlayMode(HWND window) {
  player().PlayMode = MODE_NORMAL;
  panelSigns().ButtonDown = 0;
  BlackOut(window, 92, 38, 107, 53);
  panelSigns().PlaySignShown = 0;
  for (int element : {ELEM_PLAY_UP, ELEM_SKIP_FORWARD_UP, ELEM_SKIP_BACK_UP}) DrawPanelElement(window, 0, element);
}


}  // namespace discdeck
