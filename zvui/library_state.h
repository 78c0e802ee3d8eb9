// The library's one data segment: every value here exists once for the whole system,
// whichever program's window is being served.
#pragma once

#include "zvui/message_box.h"

#include "platform/core/types.h"
#include "platform/user/winuser.h"

#include <array>

namespace zvui {

// The thirteen drawing objects every control shares; UIUNREGISTER to zero deletes them and
// sets each handle back to 0.
struct SharedObjects {
  HBITMAP radioD = 0;    // RADIOD: radio unchecked
  HBITMAP radioU = 0;    // RADIOU: radio checked
  HBITMAP radioUS = 0;   // RADIOUS: radio pressed
  HBITMAP checkD = 0;    // CHECKD: check box unchecked
  HBITMAP checkU = 0;    // CHECKU: check box checked
  HBITMAP checkUG = 0;   // CHECKU_G: check box checked while disabled
  HBITMAP spinD = 0;     // SPIND: spin down arrow, normal and pressed faces side by side
  HBITMAP spinU = 0;     // SPINU
  HBITMAP spinL = 0;     // SPINL
  HBITMAP spinR = 0;     // SPINR
  HPEN greyPen = 0;
  HFONT boldFont = 0;
  HBRUSH halftoneBrush = 0;
};

struct StockObjects {
  HBRUSH blackBrush = 0;
  HBRUSH whiteBrush = 0;
  HBRUSH greyBrush = 0;
  HBRUSH lightGreyBrush = 0;
  HPEN whitePen = 0;
};

// The mouse capture of the icon button, slider and spin button: one record for the whole
// system, since only one window can hold the capture at a time.
struct CaptureRecord {
  BOOL captured = FALSE;
  HWND owner = 0;
  WORD liveState = 0;   // icon button: its state, bit 0x04 while pressed and inside
  RECT pressRect{};     // icon button: its client rectangle at the press
  int draggedHandle = 0;  // slider: the handle being dragged (0 to 2)
};

// The one spin button that can be held at a time.
struct SpinRecord {
  BOOL sizesMeasured = FALSE;
  int verticalFaceWidth = 0;    // half the width of SPINU
  int verticalFaceHeight = 0;   // the height of SPINU
  int horizontalFaceWidth = 0;  // half the width of SPINL
  int horizontalFaceHeight = 0; // the height of SPINL
  int step = 0;                 // +1 or -1
  int lastWritten = 0;
  int current = 0;
  int repeatCount = 0;          // 0 to 10
  DWORD stepTime_ms = 0;
};

inline constexpr int kButtonCaptionCount = 7;
inline constexpr int kButtonCaptionBytes = 16;

struct LibraryState {
  HINSTANCE hInstance = 0;
  int screenWidth_pixels = 0;
  int screenHeight_pixels = 0;
  int logPixelsY = 0;
  int captionHeight_pixels = 0;
  DWORD dialogBaseUnits = 0;   // low word: base width in pixels
  StockObjects stock;
  // The system classes' procedures, to which the three superclasses pass every message.
  WNDPROC listBoxProc = nullptr;
  WNDPROC comboBoxProc = nullptr;
  WNDPROC editProc = nullptr;
  BOOL objectsLoaded = FALSE;
  short clientCount = 0;
  SharedObjects objects;
  CaptureRecord capture;
  SpinRecord spin;
  HWND comboEditChild = 0;  // kept by COMBOENUMCHILD
  // One block for each open message box, in the whole system.
  std::array<MessageBlockEntry, kMessageBlockCount> messageBlocks{};
  // Message-box button captions, strings 7001 to 7007.
  std::array<std::array<char, kButtonCaptionBytes>, kButtonCaptionCount> buttonCaptions{};
};

// The data segment (one per machine, shared by every client task).
LibraryState& library();

}  // namespace zvui
