// The library's start (LibMain) and exit (WEP).
#include "zvui/library_start.h"

#include "zvui/library_state.h"
#include "zvui/shared_objects.h"
#include "zvui/window_classes.h"
#include "zvui/zvui.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/resources.h"
#include "platform/user/dialogs/dialogs.h"

namespace zvui {

namespace {

constexpr WORD kFirstButtonCaptionId = 7001;  // "&Abort" ... "&No"

// Step 2: the display's size and resolution, and the caption height.
BOOL readDisplayMetrics(LibraryState& state) {
  const HDC info = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!info) return FALSE;
  state.screenWidth_pixels = GetDeviceCaps(info, HORZRES);
  state.screenHeight_pixels = GetDeviceCaps(info, VERTRES);
  state.logPixelsY = GetDeviceCaps(info, LOGPIXELSY);
  DeleteDC(info);
  state.captionHeight_pixels = GetSystemMetrics(SM_CYCAPTION);
  return TRUE;
}

// Step 4, first half.
void fetchStockObjects(LibraryState& state) {
  state.stock.blackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  state.stock.whiteBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  state.stock.greyBrush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  state.stock.lightGreyBrush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  state.stock.whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  state.dialogBaseUnits = GetDialogBaseUnits();
}

// Step 6: the message box's button captions.
BOOL loadButtonCaptions(LibraryState& state) {
  for (int i = 0; i < kButtonCaptionCount; ++i) {
    auto& caption = state.buttonCaptions[static_cast<std::size_t>(i)];
    if (LoadString(state.hInstance, static_cast<UINT>(kFirstButtonCaptionId + i), caption.data(), kButtonCaptionBytes) == 0)
      return FALSE;
  }
  return TRUE;
}

// A failed start leaves nothing behind: no class, no object.
BOOL failStart(HINSTANCE instance) {
  unregisterWindowClasses(instance);
  deleteSharedObjects();
  return FALSE;
}

}  // namespace

BOOL LibMain(HINSTANCE instance) {
  LibraryState& state = library();
  state = LibraryState{};  // the data segment as loaded
  state.hInstance = instance;
  if (!readDisplayMetrics(state)) return FALSE;
  if (!registerSuperclasses(instance)) return failStart(instance);
  fetchStockObjects(state);
  if (!registerOwnClasses(instance)) return failStart(instance);
  if (!createSharedObjects(instance, state.logPixelsY)) return failStart(instance);
  if (!loadButtonCaptions(state)) return failStart(instance);
  return TRUE;
}

int WEP(int) {
  unregisterWindowClasses(library().hInstance);
  return 1;
}

}  // namespace zvui
