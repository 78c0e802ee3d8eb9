// The CF_WAVE image of the clipboard buffer, and the main window's answers to the clipboard's
// rendering and emptying messages.
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/clipboard/clipboard_internal.h"
#include "wavedeck/clipboard/wave_image.h"

#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/store/wave_store.h"

#include "platform/kernel/memory.h"
#include "platform/user/winuser.h"

#include <cstring>

namespace wavedeck {

using namespace clipboard_detail;

namespace {

constexpr UINT kPlaceRender = 4;
// Room past the frame bytes: the image header fits in it and the bytes left over are zeroed. For
// example, 3000 stereo 16-bit frames take a block of 12000 + 128 bytes.
constexpr DWORD kSpareBytes = 128;
constexpr std::uint64_t kLargestBlock = 0x7FFFFFFF;

// Picks the box text for a write failure; any failure not listed reads as a write error.
UINT renderText(ImageWriteFailure failure) {
  switch (failure) {
    case ImageWriteFailure::NoWorkBlock: return IDS_OUT_OF_MEMORY;
    case ImageWriteFailure::CannotOpen: return IDS_CANNOT_CREATE_WAVE;
    default: return IDS_CANNOT_WRITE;
  }
}

}  // namespace

HGLOBAL RenderWaveClipboard() {
  const UINT buffer = clipboardState().buffer;
  if (buffer == 0) return 0;
  const std::uint64_t bytes = FrameBytes(WaveBufferFormat(buffer), WaveBufferFrames(buffer)) + kSpareBytes;
  // An image this large is not rendered at all, and no box is shown.
  if (bytes > kLargestBlock) return 0;
  const HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(bytes));
  if (!block) return 0;
  auto* image = static_cast<char*>(GlobalLock(block));
  DWORD imageBytes = 0;
  // A block that cannot be locked is reported as a missing work block.
  const ImageWriteFailure failure =
      image ? WriteWaveImage(buffer, image, static_cast<DWORD>(bytes), &imageBytes) : ImageWriteFailure::NoWorkBlock;
  if (failure != ImageWriteFailure::None) {
    if (image) GlobalUnlock(block);
    GlobalFree(block);
    // The failure's enum value is used as the box's detail number.
    ShowClipboardBox(kPlaceRender, static_cast<UINT>(failure), renderText(failure), 0);
    return 0;
  }
  // The spare bytes after the image are zeros.
  std::memset(image + imageBytes, 0, static_cast<std::size_t>(bytes - imageBytes));
  GlobalUnlock(block);
  // The block is returned unlocked, ready to be handed to SetClipboardData.
  return block;
}

LRESULT OnRenderFormat(HWND window, UINT format) {
  if (clipboardState().buffer == 0) return 0;
  // Native returns at once, while CF_WAVE and any other format also go on to DefWindowProc.
  if (format == oleFormats().native) {
    SetNativeClipboard();
    return 0;
  }
  if (format == CF_WAVE) {
    // A failed render leaves the format without data; RenderWaveClipboard has already shown the
    // box.
    if (const HGLOBAL image = RenderWaveClipboard()) SetClipboardData(CF_WAVE, image);
  }
  return DefWindowProc(window, WM_RENDERFORMAT, format, 0);
}

// This message comes while the owner window is going away, so every format is put on the clipboard
// now, with its data, not just the two that were announced empty.
LRESULT OnRenderAllFormats(HWND window) {
  ClipboardState& s = clipboardState();
  if (s.buffer == 0) return 0;
  {
    OpenedClipboard clipboard(window);
    // Emptied with the buffer set aside, so that the WM_DESTROYCLIPBOARD this sends keeps it.
    const WORD buffer = s.buffer;
    s.buffer = 0;
    EmptyClipboard();
    s.buffer = buffer;
    // The image is rendered only after the buffer is restored, because RenderWaveClipboard reads
    // the buffer from the state.
    if (const HGLOBAL image = RenderWaveClipboard()) SetClipboardData(CF_WAVE, image);
    SetNativeClipboard();
    // The link is rebuilt from the path and range that announce saved.
    SetLinkClipboard(TRUE, s.sourcePath, s.rangeStart, s.rangeEnd);
    SetMetafileClipboard();
    SetBitmapClipboard();
  }
  return DefWindowProc(window, WM_RENDERALLFORMATS, 0, 0);
}

LRESULT OnDestroyClipboard(HWND) {
  ClipboardState& s = clipboardState();
  // Any EmptyClipboard leads here, ours or another program's. Setting the buffer to 0 makes the
  // render handlers do nothing afterwards.
  if (s.buffer != 0) FreeWaveBuffer(s.buffer);
  s.buffer = 0;
  return 0;
}

}  // namespace wavedeck
