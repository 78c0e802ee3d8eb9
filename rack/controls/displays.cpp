// The dot-matrix displays XRK_DALPHANUM (18-pixel cells) and XRK_DALPHANUMSM (12-pixel cells):
// a fixed number of character cells showing the text block the client hands over, with an
// optional label above. The block is normalised in place when painted, so it holds what the
// display shows; it is grown when it cannot hold the cells and the terminator.
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

#include "platform/kernel/memory.h"

#include <cstring>
#include <string>

namespace rack {

namespace {

// Selects the cell-count mask, the initial text, the letter renderer (DrawLetter or
// DrawSmallLetter) and which mouse buttons the display reacts to.
enum class DisplaySize { Large, Small };

// Window-byte offsets.
constexpr int kBit4Flag = 12;
// The cell count is a WORD. The display text's HGLOBAL is kept as a word at kDisplayText and is
// owned by the window, which frees it on WM_DESTROY.
constexpr int kCells = 14;
constexpr int kLabelText = 16;
constexpr int kDisplayText = 20;

constexpr char kLargeInitialText[] = "INITIAL////////////";
constexpr DWORD kLargeInitialBytes = 20;
constexpr char kSmallInitialText[] = " ";
// A small display has at most 256 cells (mask 0xFF plus 1), but painting needs cells plus 1 bytes.
// So a 256-cell display grows this block to 257 on its first paint.
constexpr DWORD kSmallInitialBytes = 256;

// Copies only strlen(text) bytes, so the terminator comes from GMEM_ZEROINIT and text must be
// shorter than bytes. Returns 0 when allocation fails, and onCreate stores that 0 unchanged.
HGLOBAL ownBlock(const char* text, DWORD bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (void* p = block != 0 ? GlobalLock(block) : nullptr) {
    std::memcpy(p, text, std::strlen(text));
    GlobalUnlock(block);
  }
  return block;
}

void onCreate(DisplaySize size, HWND hwnd, const CREATESTRUCT* create) {
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, kLabelText);
  storeCommonFlags(hwnd, style);
  setFlag(hwnd, kBit4Flag, style, 0x0010);
  const DWORD mask = size == DisplaySize::Large ? 0x0F : 0xFF;
  // Cells come from style bits 8 and up, plus one: 1..16 for Large and 1..256 for Small. Style
  // 0x0700 gives 8 cells.
  setWord(hwnd, kCells, static_cast<WORD>(((style >> 8) & mask) + 1));
  setWord(hwnd, kDisplayText, size == DisplaySize::Large ? ownBlock(kLargeInitialText, kLargeInitialBytes)
                                                         : ownBlock(kSmallInitialText, kSmallInitialBytes));
}

// The cells' characters: below 32 "-", above 252 "+", blanks up to the cell count, cut there.
void normalise(char* text, std::size_t available, int cells) {
  // The length is bounded by the block size, so an unterminated block is not read past its end.
  const std::size_t length = strnlen(text, available);
  for (std::size_t i = 0; i < length && i < static_cast<std::size_t>(cells); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32) text[i] = '-';
    if (c > 252) text[i] = '+';
  }
  // Short text is padded with blanks; longer text is cut by the terminator written next.
  for (std::size_t i = length; i < static_cast<std::size_t>(cells); ++i) text[i] = ' ';
  text[cells] = '\0';
}

// The text the cells show, normalised in the display block when it can hold it (growing it
// when it is short), else in a copy.
std::string displayText(HWND hwnd, int cells) {
  const HGLOBAL block = word(hwnd, kDisplayText);
  const DWORD needed = static_cast<DWORD>(cells) + 1;
  // A GlobalSize of 0 means the handle's size cannot be read, so no growth is attempted. The block
  // is grown only when it is too short for cells plus the terminator.
  if (block != 0 && GlobalSize(block) != 0 && GlobalSize(block) < needed) {
    const HGLOBAL grown = GlobalReAlloc(block, needed, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // GlobalReAlloc with GMEM_MOVEABLE may return a new handle, which replaces the stored one. On
    // failure it returns 0, the old block stays, and the copy branch below is used.
    if (grown != 0 && grown != block) setWord(hwnd, kDisplayText, grown);
  }
  const HGLOBAL current = word(hwnd, kDisplayText);
  char* text = current != 0 ? static_cast<char*>(GlobalLock(current)) : nullptr;
  // When there is no block or it cannot be locked, the display shows only blanks.
  if (text == nullptr) return std::string(static_cast<std::size_t>(cells), ' ');
  const DWORD size = GlobalSize(current);
  std::string shown;
  // This path rewrites the client's block itself, so a later RKM_GETVALUE returns the normalised
  // text.
  if (size >= needed) {
    normalise(text, size, cells);
    shown.assign(text, static_cast<std::size_t>(cells));
  } else {
    std::string copy(text, strnlen(text, size));
    // The copy is padded with NULs to cells plus 1 bytes, so normalise can write its terminator
    // inside it.
    copy.resize(needed, '\0');
    normalise(copy.data(), copy.size(), cells);
    shown = copy.substr(0, static_cast<std::size_t>(cells));
  }
  GlobalUnlock(current);
  return shown;
}

// Draws the label first, then the cells, filling the whole client area with the lit and unlit
// patterns.
void onPaint(DisplaySize size, HWND hwnd) {
  const Skin& s = skin();
  PaintScope paint(hwnd);
  const HDC hdc = paint.dc();
  BrushScope brushes(hdc);
  brushes.use(s.PAT_DISPON);
  drawDisplayLabel(hwnd, hdc, kLabelText);
  const int cells = word(hwnd, kCells);
  const std::string text = displayText(hwnd, cells);
  const int w = paint.client().right;
  const int h = paint.client().bottom;
  if (size == DisplaySize::Large)
    DrawLetter(hdc, 0, 0, w, h, text.c_str(), cells, s.PAT_DISPON, s.PAT_DISPOFF);
  else
    DrawSmallLetter(hdc, 0, 0, w, h, text.c_str(), cells, s.PAT_DISPON, s.PAT_DISPOFF);
}

LRESULT displayProc(DisplaySize size, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs before the switch, so every message can restart the hover timer, including the ones that
  // fall through to DefWindowProc.
  restartHoverOnMessage(hwnd, msg, flag(hwnd, kHoverFlag));
  switch (msg) {
    case WM_CREATE:
      onCreate(size, hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      KillTimer(hwnd, kHoverTimer);
      freeBlock(hwnd, kLabelText);
      freeBlock(hwnd, kDisplayText);
      return 1;
    case WM_PAINT:
      onPaint(size, hwnd);
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) hoverTick(hwnd, flag(hwnd, kHoverFlag));
      return 0;
    case WM_LBUTTONDOWN:
      // Only the large display captures the mouse; a small one passes the press to DefWindowProc.
      if (size == DisplaySize::Small) break;
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
      // Only the large display releases capture, because only it took capture on WM_LBUTTONDOWN.
      if (size == DisplaySize::Large) ReleaseCapture();
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_RELEASED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_DBLCLK);
      return 0;
    case WM_RBUTTONUP:
      // Only the small display reports a right-button release, and it reports it as RKN_PRESSED.
      if (size == DisplaySize::Large) break;
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_PRESSED);
      return 0;
    case RKM_GETVALUE:
      // Returns the stored handle itself; the block stays owned by the window.
      return word(hwnd, kDisplayText);
    case RKM_SETVALUE:
      // A zero wParam keeps the current block but still repaints.
      if (wParam != 0) replaceBlock(hwnd, kDisplayText, static_cast<HGLOBAL>(wParam));
      repaint(hwnd, true);
      return 1;
    default:
      if (isPositionMessage(msg)) return positionMessage(hwnd, msg, lParam, true);
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Both public procedures are the shared displayProc, fixed to one size.
LRESULT DisplayAlphaFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return displayProc(DisplaySize::Large, hwnd, msg, wParam, lParam);
}
LRESULT DisplayAlphaSmallFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return displayProc(DisplaySize::Small, hwnd, msg, wParam, lParam);
}

}  // namespace rack
