// The LED level meters XRK_DANALOG, XRK_DDELAYANALOG (its mouse buttons repeat their
// notifications while held) and XRK_DDELZLANALOG (the repeating meter whose vertical bar
// lights from the centre row towards the level).
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

namespace rack {

namespace {

// Plain meters do not repeat. Delay and ZeroLine repeat while a button is held, and ZeroLine is
// drawn by DrawZerolineLevel.
enum class MeterKind { Plain, Delay, ZeroLine };

// Window-byte offsets.
constexpr int kMax = 12;
constexpr int kValue = 14;
constexpr int kAlert = 16;
// The ramp comes from the style bits selected by RKS_RAMPMASK, shifted down by 4, and is handed
// unchanged to the level drawer.
constexpr int kRamp = 18;
constexpr int kLabelText = 22;

// A new meter shows 89 of 100 with the alert threshold at 75, until the client sets other values.
constexpr WORD kInitialMax = 100;
constexpr WORD kInitialValue = 89;
constexpr WORD kInitialAlert = 75;

// Stored values are read back as signed, so a word above 32767, set through LOWORD, comes back
// negative.
short signedWord(HWND hwnd, int offset) { return static_cast<short>(word(hwnd, offset)); }

void onCreate(HWND hwnd, const CREATESTRUCT* create) {
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, kLabelText);
  storeCommonFlags(hwnd, style);
  setWord(hwnd, kMax, kInitialMax);
  setWord(hwnd, kValue, kInitialValue);
  setWord(hwnd, kAlert, kInitialAlert);
  setWord(hwnd, kRamp, static_cast<WORD>((style & RKS_RAMPMASK) >> 4));
}

void onPaint(MeterKind kind, HWND hwnd) {
  const Skin& s = skin();
  PaintScope paint(hwnd);
  const HDC hdc = paint.dc();
  BrushScope brushes(hdc);
  brushes.use(s.PAT_DISPOFF);
  drawDisplayLabel(hwnd, hdc, kLabelText);
  // Both drawers take the same arguments: value, alert, maximum, the three patterns and the ramp.
  const auto draw = kind == MeterKind::ZeroLine ? DrawZerolineLevel : DrawLevel;
  draw(hdc, 0, 0, paint.client().right, paint.client().bottom, signedWord(hwnd, kValue), signedWord(hwnd, kAlert),
       signedWord(hwnd, kMax), s.PAT_DISPON, s.PAT_DISPOFF, s.PAT_DISPALERT, word(hwnd, kRamp));
}

// A held button of a repeating meter: the notification at once and every 100 ms.
void startRepeat(HWND hwnd, UINT timer, WORD code) {
  SetCapture(hwnd);
  // When notify refuses the code, the capture is still held but no repeat timer starts.
  if (flag(hwnd, kNotifyFlag) && !notify(hwnd, code)) return;
  SetTimer(hwnd, timer, kRepeatPeriod_ms, nullptr);
}

void stopRepeat(HWND hwnd, UINT timer) {
  ReleaseCapture();
  KillTimer(hwnd, timer);
}

// A repeat tick; a release that never arrived (the button is up or the capture is gone) ends
// the repeat without a notification.
void repeatTick(HWND hwnd, UINT timer) {
  // The timer id picks the button to poll: kRepeatTimer polls the left button and the right-repeat
  // timer polls the right one. The left repeats RKN_RELEASED and the right repeats RKN_PRESSED,
  // the same codes startRepeat sent.
  const int key = timer == kRepeatTimer ? VK_LBUTTON : VK_RBUTTON;
  if ((GetKeyState(key) & 0x8000) == 0 || GetCapture() != hwnd) {
    KillTimer(hwnd, timer);
    return;
  }
  if (flag(hwnd, kNotifyFlag)) notify(hwnd, timer == kRepeatTimer ? RKN_RELEASED : RKN_PRESSED);
}

LRESULT onRackMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case RKM_GETVALUE:
      return signedWord(hwnd, kValue);
    case RKM_SETVALUE:
      if (wParam != 0) replaceBlock(hwnd, kLabelText, static_cast<HGLOBAL>(wParam));
      // The value is not checked against the maximum; the drawer receives it as stored.
      setWord(hwnd, kValue, LOWORD(lParam));
      repaint(hwnd, true);
      return 1;
    case RKM_GETMAX:
      return signedWord(hwnd, kMax);
    case RKM_SETMAX:
      setWord(hwnd, kMax, LOWORD(lParam));
      return 1;
    case RKM_GETALERT:
      return signedWord(hwnd, kAlert);
    case RKM_SETALERT:
      setWord(hwnd, kAlert, LOWORD(lParam));
      return 1;
    default:
      return positionMessage(hwnd, msg, lParam, true);
  }
}

LRESULT meterProc(MeterKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  restartHoverOnMessage(hwnd, msg, flag(hwnd, kHoverFlag));
  const bool repeating = kind != MeterKind::Plain;
  // Read once per message, before the switch.
  const bool notifying = flag(hwnd, kNotifyFlag);
  switch (msg) {
    case WM_CREATE:
      onCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      KillTimer(hwnd, kHoverTimer);
      freeBlock(hwnd, kLabelText);
      return 1;
    case WM_PAINT:
      onPaint(kind, hwnd);
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) hoverTick(hwnd, flag(hwnd, kHoverFlag));
      // Each tick is matched by its timer id, so the hover timer and the repeat timers run side by
      // side.
      if (repeating && (wParam == kRepeatTimer || wParam == kRightRepeatTimer)) repeatTick(hwnd, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      // On a plain meter the press goes to DefWindowProc.
      if (!repeating) break;
      startRepeat(hwnd, kRepeatTimer, RKN_RELEASED);
      return 0;
    case WM_RBUTTONDOWN:
      if (!repeating) break;
      startRepeat(hwnd, kRightRepeatTimer, RKN_PRESSED);
      return 0;
    case WM_LBUTTONUP:
      // A repeating meter sends nothing on release, because its notifications already went out on
      // the press and on each tick.
      if (repeating)
        stopRepeat(hwnd, kRepeatTimer);
      else if (notifying)
        notify(hwnd, RKN_RELEASED);
      return 0;
    case WM_RBUTTONUP:
      if (repeating)
        stopRepeat(hwnd, kRightRepeatTimer);
      else if (notifying)
        notify(hwnd, RKN_PRESSED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notifying) notify(hwnd, RKN_DBLCLK);
      return 0;
    default:
      // The range test relies on the rack value, maximum and alert messages having consecutive
      // codes from RKM_GETVALUE to RKM_SETALERT.
      if (isPositionMessage(msg) || (msg >= RKM_GETVALUE && msg <= RKM_SETALERT))
        return onRackMessage(hwnd, msg, wParam, lParam);
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// All three public procedures are meterProc, fixed to one kind.
LRESULT DisplayAnalogFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return meterProc(MeterKind::Plain, hwnd, msg, wParam, lParam);
}
LRESULT DispDelayAnalogFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return meterProc(MeterKind::Delay, hwnd, msg, wParam, lParam);
}
LRESULT DispDelZlAnalogFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return meterProc(MeterKind::ZeroLine, hwnd, msg, wParam, lParam);
}

}  // namespace rack
