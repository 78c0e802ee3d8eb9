// Painting the panel: the background, the buttons in their states and the display fields.
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/panel/panel_internal.h"

#include "wavedeck/editview/edit_view.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/format_text.h"
#include "wavedeck/khz_text.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"

#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "platform/user/paint.h"

#include <algorithm>
#include <cstdint>

namespace wavedeck {

namespace {

// String ids of the information line.
constexpr UINT IDS_KHZ = 1021;
constexpr UINT IDS_MIDI_LENGTH = 1039;
constexpr UINT IDS_LENGTH = 1044;

// Text colours: the information line is drawn green and the title cyan.
constexpr COLORREF kInformationColour = RGB(0, 255, 0);
constexpr COLORREF kTitleColour = RGB(0, 255, 255);

// The edit view covers 324 x 173 at (70, 7); with it open only this frame is painted.
constexpr RECT kFrameAroundEditView[] = {
    {0, 0, 70, 183},    // left: 70 x 183
    {394, 0, 577, 183},  // right: 183 x 183
    {70, 0, 394, 7},    // top: 324 x 7
    {70, 180, 394, 183},  // bottom: 324 x 3
};

// Hosted, the system button is hidden under plain panel surface taken from below it.
constexpr RECT kHiddenSystemButton = {13, 8, 63, 48};
// Hosted, a 50 x 40 block of plain surface starting at (13, 50) is copied over the system button
// at (13, 8).
constexpr POINT kPlainSurface = {13, 50};

// True when the rectangles overlap; the intersection itself is discarded.
bool meets(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

}  // namespace

// --- Bitmaps and drawing objects -----------------------------------------------------------

BOOL LoadPanelBitmaps(HINSTANCE instance) {
  // Loads kPanelBitmapCount bitmaps with consecutive ids from kPanelBitmapFirstId. On any failure,
  // those already loaded are deleted and p.bitmaps is left untouched. On success, the whole set
  // replaces it at once.
  PanelState& p = panel();
  std::array<HBITMAP, kPanelBitmapCount> loaded{};
  for (int index = 0; index < kPanelBitmapCount; ++index) {
    loaded[index] = LoadBitmap(instance, MAKEINTRESOURCE(kPanelBitmapFirstId + index));
    if (!loaded[index]) {
      for (HBITMAP bitmap : loaded)
        if (bitmap) DeleteObject(bitmap);
      return FALSE;
    }
  }
  p.bitmaps = loaded;
  return TRUE;
}

// Deletes every bitmap and nulls its slot. The font and brush are deleted only if owned, that is,
// created by panelFont or cyanBrush. Objects the caller supplied are left to the caller.
void FreePanelBitmaps() {
  PanelState& p = panel();
  for (HBITMAP& bitmap : p.bitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = 0;
  }
  if (p.ownsFont && p.font) DeleteObject(p.font);
  if (p.ownsCyanBrush && p.cyanBrush) DeleteObject(p.cyanBrush);
  p.font = 0;
  p.cyanBrush = 0;
  p.ownsFont = p.ownsCyanBrush = FALSE;
}

// Previously owned objects are deleted. The caller's are stored as not owned, so FreePanelBitmaps
// will not delete them. If a null is passed, the next panelFont or cyanBrush call creates one of
// its own.
void SetPanelDrawingObjects(HFONT helvFont, HBRUSH cyanBrush) {
  PanelState& p = panel();
  if (p.ownsFont && p.font) DeleteObject(p.font);
  if (p.ownsCyanBrush && p.cyanBrush) DeleteObject(p.cyanBrush);
  p.font = helvFont;
  p.cyanBrush = cyanBrush;
  p.ownsFont = p.ownsCyanBrush = FALSE;
}

namespace panel_detail {

// Created lazily on first use. ownsFont is set only when creation succeeds, so a failure is
// retried on the next call.
HFONT panelFont() {
  PanelState& p = panel();
  if (!p.font) {
    p.font = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 34, "Helv");
    p.ownsFont = p.font != 0;
  }
  return p.font;
}

HBRUSH cyanBrush() {
  PanelState& p = panel();
  if (!p.cyanBrush) {
    p.cyanBrush = CreateSolidBrush(RGB(0, 255, 255));
    p.ownsCyanBrush = p.cyanBrush != 0;
  }
  return p.cyanBrush;
}

// bitmapIndex indexes panel().bitmaps directly. Missing bitmaps and empty sizes draw nothing. The
// old object is selected back before DeleteDC, so the panel bitmap is never left selected in a
// deleted DC.
void blitPart(HDC dc, int x, int y, int width, int height, int bitmapIndex, int srcX, int srcY) {
  const HBITMAP bitmap = panel().bitmaps[bitmapIndex];
  if (!bitmap || width <= 0 || height <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, x, y, width, height, source, srcX, srcY, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// The DC is released only if GetDC returned one.
WindowDc::WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
WindowDc::~WindowDc() {
  if (dc_) ReleaseDC(window_, dc_);
}

bool animationRuns() { return !program().settings.disableAnimation; }

}  // namespace panel_detail

using namespace panel_detail;

// Copies from the bitmap's origin to the field's top-left corner.
void BlitPanelBitmap(HDC dc, int field, int bitmapIndex, int width, int height) {
  const RECT& r = kPanelFieldRects[field];
  blitPart(dc, r.left, r.top, width, height, bitmapIndex, 0, 0);
}

// With no DC given, the main window's client DC is borrowed for this one copy.
void BlitBitmapAt(HDC dc, const RECT& rect, int width, int height, int bitmapIndex) {
  if (dc) {
    blitPart(dc, rect.left, rect.top, width, height, bitmapIndex, 0, 0);
    return;
  }
  WindowDc own(program().mainWindow);
  if (own) blitPart(own, rect.left, rect.top, width, height, bitmapIndex, 0, 0);
}

// --- Buttons -------------------------------------------------------------------------------

namespace panel_detail {

// One button as its state and the program's state show it.
void paintButton(HDC dc, int button) {
  // The size comes from buttonSizes when its cx is set. Otherwise the rectangle is taken as
  // inclusive, so left 10 and right 59 gives 50. A pressed button uses the bitmap whose index
  // equals the button number, and the volume buttons also light the lamp.
  PanelState& p = panel();
  const RECT& r = kPanelButtonRects[button];
  const SIZE size = p.buttonSizes[button].cx ? p.buttonSizes[button] : SIZE{r.right - r.left + 1, r.bottom - r.top + 1};
  const ProgramState& state = program();
  if (p.buttonState[button] == BUTTON_PRESSED) {
    blitPart(dc, r.left, r.top, size.cx, size.cy, button, 0, 0);
    if (button == BTN_VOLUME_UP || button == BTN_VOLUME_DOWN)
      blitPart(dc, kVolumeLampAt.x, kVolumeLampAt.y, kVolumeLampWidth, kVolumeLampHeight, BMP_VOLUME_LAMP, 0, 0);
    return;
  }
  // Released Record while recording, and released Play while playing unpaused, show their active
  // images instead of the background.
  if (button == BTN_RECORD && state.recording) {
    blitPart(dc, r.left, r.top, size.cx, size.cy, BMP_RECORD_ACTIVE, 0, 0);
  } else if (button == BTN_PLAY && state.playing && !state.paused) {
    blitPart(dc, r.left, r.top, size.cx, size.cy, BMP_PLAY_ACTIVE, 0, 0);
  } else {
    // Released: the background's own picture of the button.
    blitPart(dc, r.left, r.top, size.cx, size.cy, BMP_BACKGROUND, r.left, r.top);
    // A released volume button also restores the lamp area from the background.
    if (button == BTN_VOLUME_UP || button == BTN_VOLUME_DOWN)
      blitPart(dc, kVolumeLampAt.x, kVolumeLampAt.y, kVolumeLampWidth, kVolumeLampHeight, BMP_BACKGROUND,
               kVolumeLampAt.x, kVolumeLampAt.y);
  }
}

}  // namespace panel_detail

// Out-of-range buttons are ignored. The state is stored even when nothing is drawn; the hosted
// system button stays hidden.
void DrawPanelButton(HWND window, int button, int state) {
  if (button < 0 || button >= kPressableButtonCount) return;
  panel().buttonState[button] = state;
  if (button == BTN_SYSTEM_POPUP && program().hosted) return;
  WindowDc dc(window);
  if (dc) paintButton(dc, button);
}

// --- Display fields ------------------------------------------------------------------------

void DrawLedDigit(HWND window, int position, int bitmapIndex) {
  WindowDc dc(window);
  if (dc) BlitPanelBitmap(dc, position, bitmapIndex, kDigitWidth, kDigitHeight);
}

// Negative time is shown as 0, and minutes wrap at 100. For example, 6125 s gives 102 minutes,
// which becomes 2, plus 5 seconds, shown as 0,2,0,5. Only digits that changed are redrawn. With
// the edit view open nothing is drawn, but the shown values still update so a later full paint
// uses them.
void ShowPanelTime(HWND window, long totalSeconds) {
  PanelState& p = panel();
  if (totalSeconds < 0) totalSeconds = 0;
  const int minutes = static_cast<int>((totalSeconds / 60) % 100);
  const int seconds = static_cast<int>(totalSeconds % 60);
  const int shown[4] = {p.shownMinutes / 10, p.shownMinutes % 10, p.shownSeconds / 10, p.shownSeconds % 10};
  const int wanted[4] = {minutes / 10, minutes % 10, seconds / 10, seconds % 10};
  if (!EditViewIsOpen()) {
    for (int position = 0; position < 4; ++position)
      if (shown[position] != wanted[position]) DrawLedDigit(window, position, BMP_DIGIT_0 + wanted[position]);
  }
  p.shownMinutes = minutes;
  p.shownSeconds = seconds;
}

void DrawPanelText(HDC dc, int field) {
  const Document* doc = currentDocument();
  if (!doc || (field != FIELD_TITLE && field != FIELD_INFORMATION)) return;
  // A wave document whose file is still being read (its error box may be up) has no format yet.
  if (field == FIELD_INFORMATION && doc->kind == DOC_WAVE && doc->buffer == 0) return;
  const RECT& f = kPanelFieldRects[field];
  RECT r = PanelArea(f);
  std::string text;
  if (field == FIELD_INFORMATION) {
    if (doc->kind == DOC_MIDI) {
      // MIDI length is in milliseconds. For example, 125300 shows as 2 minutes, 5 seconds, 300 ms.
      const DWORD length = midi().length;
      char line[128];
      wsprintf(line, RecorderString(IDS_MIDI_LENGTH).c_str(), static_cast<DWORD>(length / 60000),
               static_cast<DWORD>(length / 1000 % 60), static_cast<DWORD>(length % 1000));
      text = line;
    } else {
      const PCMWAVEFORMAT format = WaveBufferFormat(doc->buffer);
      const std::uint64_t frames = WaveBufferFrames(doc->buffer);
      const std::uint64_t rate = format.wf.nSamplesPerSec;
      char part[128];
      wsprintf(part, RecorderString(IDS_KHZ).c_str(), FormatKHz(format.wf.nSamplesPerSec).c_str());
      text = part;
      text += BitsLabel(format.wBitsPerSample);
      text += ChannelsLabel(format.wf.nChannels);
      // For example, 66150 frames at 22050 Hz gives 3 s and 0 ms. A rate of 0 shows zero length
      // rather than dividing by zero.
      const std::uint64_t wholeSeconds = rate ? frames / rate : 0;
      const std::uint64_t millis = rate ? (frames % rate) * 1000 / rate : 0;
      wsprintf(part, RecorderString(IDS_LENGTH).c_str(), static_cast<int>(wholeSeconds / 60),
               static_cast<int>(wholeSeconds % 60), static_cast<int>(millis));
      text += part;
    }
  } else {
    text = panelTitle(currentDocumentIndex());
  }
  // Font, background mode and colour are set for this text and restored afterwards in reverse
  // order.
  HGDIOBJ oldFont = SelectObject(dc, panelFont());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, field == FIELD_INFORMATION ? kInformationColour : kTitleColour);
  DrawText(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP);
  // Transparent text leaves old pixels behind. The part of the title field right of the new text,
  // with the field taken as inclusive, is filled black to erase a longer previous title.
  if (field == FIELD_TITLE) {
    SIZE extent{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT rest = {f.left + extent.cx, f.top, f.right + 1, f.bottom + 1};
    if (rest.left < rest.right) FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

namespace panel_detail {

// The 64-bit product keeps position * kMidiBarScale from overflowing. The width grows in
// proportion to position / length and is capped at kMidiBarMax.
int midiBarWidth(DWORD position, DWORD length) {
  if (length == 0) return 0;
  const std::uint64_t width = static_cast<std::uint64_t>(position) * kMidiBarScale / length;
  return static_cast<int>(std::min<std::uint64_t>(width, kMidiBarMax));
}

// The bar's inside: x from the field's left edge + 1, rows inside the frame.
RECT midiBarRect(int fromWidth, int toWidth) {
  const RECT& f = kPanelFieldRects[FIELD_MIDI_PROGRESS];
  return RECT{f.left + 1 + fromWidth, f.top + 1, f.left + 1 + toWidth, f.bottom};
}

}  // namespace panel_detail

// The cyan frame is always drawn. The bar from drawnPosition is drawn only while playing and when
// it has width.
void DrawMidiProgress(HDC dc, int field) {
  const RECT& f = kPanelFieldRects[field];
  RECT frame = PanelArea(f);
  FrameRect(dc, &frame, cyanBrush());
  if (!program().playing) return;
  const int width = midiBarWidth(midi().drawnPosition, midi().length);
  if (width <= 0) return;
  RECT bar = midiBarRect(0, width);
  FillRect(dc, &bar, cyanBrush());
}

// Only the difference is drawn. Growing from 20 to 35 copies lit columns 20..34. Shrinking from 35
// to 20 copies unlit columns 20..34. A reset skips drawing but still stores the widths, so the
// next call starts from them.
void DrawLevelMeter(HWND window, int leftWidth, int rightWidth, BOOL reset) {
  PanelState& p = panel();
  if (!reset) {
    WindowDc dc(window);
    if (dc) {
      const int widths[2][2] = {{p.leftWidth, leftWidth}, {p.rightWidth, rightWidth}};
      const int fields[2] = {FIELD_LEFT_METER, FIELD_RIGHT_METER};
      for (int side = 0; side < 2; ++side) {
        const int from = widths[side][0], to = widths[side][1];
        if (from == to) continue;
        const RECT& f = kPanelFieldRects[fields[side]];
        const int strip = to > from ? BMP_METER_LIT : BMP_METER_UNLIT;
        const int first = std::min(from, to), last = std::max(from, to);
        blitPart(dc, f.left + first, f.top, last - first, kMeterStripHeight, strip, first, 0);
      }
    }
  }
  p.leftWidth = leftWidth;
  p.rightWidth = rightWidth;
}

// --- WM_PAINT ------------------------------------------------------------------------------

void PaintFrontPanel(HWND window) {
  // PaintTarget calls EndPaint on every path, including the early return.
  PaintTarget paint(window);
  if (!paint.dc()) return;
  PaintFrontPanelOn(paint.dc(), paint.area());
}

namespace panel_detail {

PaintTarget::PaintTarget(HWND window) : window_(window) { BeginPaint(window, &paint_); }
PaintTarget::~PaintTarget() { EndPaint(window_, &paint_); }

}  // namespace panel_detail

// The background is drawn first. Released buttons are part of the background picture, so only
// pressed or active buttons are painted over it. With the edit view open, the display fields are
// skipped.
void PaintFrontPanelOn(HDC dc, const RECT& area) {
  PanelState& p = panel();
  const ProgramState& state = program();
  const bool viewOpen = EditViewIsOpen() != FALSE;

  // 1. The background, or only its frame around the open edit view.
  if (viewOpen) {
    for (const RECT& r : kFrameAroundEditView)
      blitPart(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, BMP_BACKGROUND, r.left, r.top);
  } else {
    blitPart(dc, 0, 0, kPanelWidth, kPanelHeight, BMP_BACKGROUND, 0, 0);
  }
  // Hosted, plain surface covers the system button; DrawPanelButton also never draws it then.
  if (state.hosted)
    blitPart(dc, kHiddenSystemButton.left, kHiddenSystemButton.top, kHiddenSystemButton.right - kHiddenSystemButton.left,
             kHiddenSystemButton.bottom - kHiddenSystemButton.top, BMP_BACKGROUND, kPlainSurface.x, kPlainSurface.y);

  // 2. The buttons in the update area.
  for (int button = 0; button < kPressableButtonCount; ++button) {
    if (button == BTN_SYSTEM_POPUP && state.hosted) continue;
    const RECT& b = kPanelButtonRects[button];
    if (!meets(area, PanelArea(b))) continue;
    const bool special = p.buttonState[button] == BUTTON_PRESSED || (button == BTN_RECORD && state.recording) ||
                         (button == BTN_PLAY && state.playing && !state.paused);
    if (special) paintButton(dc, button);
  }
  if (viewOpen) return;

  // 3. The display fields in the update area.
  const Document* doc = currentDocument();
  const bool waveOrNone = !doc || doc->kind == DOC_WAVE;
  // Field indices 0..3 are the four digit positions, as in ShowPanelTime's DrawLedDigit calls. The
  // digits come from the last shown time.
  const int digits[4] = {p.shownMinutes / 10, p.shownMinutes % 10, p.shownSeconds / 10, p.shownSeconds % 10};
  for (int field = 0; field < kPanelFieldCount; ++field) {
    const RECT& f = kPanelFieldRects[field];
    if (!meets(area, PanelArea(f))) continue;
    switch (field) {
      case FIELD_MINUTES_TENS:
      case FIELD_MINUTES_UNITS:
      case FIELD_SECONDS_TENS:
      case FIELD_SECONDS_UNITS:
        BlitPanelBitmap(dc, field, BMP_DIGIT_0 + digits[field], kDigitWidth, kDigitHeight);
        break;
      case FIELD_TITLE:
      case FIELD_INFORMATION:
        if (doc) DrawPanelText(dc, field);
        break;
      case FIELD_KIND_ICON:
        if (doc)
          BlitPanelBitmap(dc, field, doc->kind == DOC_MIDI ? BMP_KIND_MIDI : BMP_KIND_WAVE, f.right - f.left + 1,
                          f.bottom - f.top + 1);
        break;
      case FIELD_STATE_LAMP: {
        // Recording takes priority over paused, and paused over playing. With no lamp, the
        // background shows through.
        const int lamp = state.recording ? BMP_LAMP_RECORDING
                         : state.paused  ? BMP_LAMP_PAUSED
                         : state.playing ? BMP_LAMP_PLAYING
                                         : -1;
        if (lamp >= 0) BlitPanelBitmap(dc, field, lamp, f.right - f.left + 1, f.bottom - f.top + 1);
        break;
      }
      case FIELD_LEFT_METER:
      case FIELD_RIGHT_METER:
        // Meters and the meter scale are drawn only for a wave document or none. The lit part uses
        // the widths from the last DrawLevelMeter call, and only while playing or recording with
        // animation on.
        if (waveOrNone) {
          BlitPanelBitmap(dc, field, BMP_METER_UNLIT, kMeterStripWidth, kMeterStripHeight);
          if ((state.playing || state.recording) && animationRuns()) {
            const int width = field == FIELD_LEFT_METER ? p.leftWidth : p.rightWidth;
            BlitPanelBitmap(dc, field, BMP_METER_LIT, width, kMeterStripHeight);
          }
        }
        break;
      case FIELD_METER_SCALE:
        if (waveOrNone) BlitPanelBitmap(dc, field, BMP_METER_SCALE, kMeterScaleWidth, kMeterScaleHeight);
        break;
      case FIELD_MIDI_PROGRESS:
        if (doc && doc->kind == DOC_MIDI) DrawMidiProgress(dc, field);
        break;
    }
  }
}

}  // namespace wavedeck
