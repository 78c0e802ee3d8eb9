/*
 * Gives the front panel's entry points bodies that do nothing: LoadPanelBitmaps and ConvertMmTime
 * report FALSE, DisplayTimerPeriod gives kVolumeRepeatMs, and the rest ignore their arguments.
 */
#include "wavedeck/panel/front_panel.h"

namespace wavedeck {

// A caller that checks the result sees the bitmaps as not loaded.
BOOL LoadPanelBitmaps(HINSTANCE) { return FALSE; }
void FreePanelBitmaps() {}
void SetPanelDrawingObjects(HFONT, HBRUSH) {}
void PaintFrontPanel(HWND) {}
void OnPanelMouse(HWND, UINT, WPARAM, POINT) {}
void OnDisplayTimer(HWND) {}
void OnPanelVolumeTimer(HWND) {}
// The period is 250 ms for every document, whatever its byte rate.
UINT DisplayTimerPeriod() { return kVolumeRepeatMs; }
void StartDisplayTimer(HWND) {}
void StopDisplayTimer(HWND) {}
void DrawLevelMeter(HWND, int, int, BOOL) {}
void DrawLedDigit(HWND, int, int) {}
void ShowPanelTime(HWND, long) {}
void DrawMidiProgress(HDC, int) {}
void DrawPanelText(HDC, int) {}
void BlitPanelBitmap(HDC, int, int, int, int) {}
void BlitBitmapAt(HDC, const RECT&, int, int, int) {}
void DrawPanelButton(HWND, int, int) {}
// Returns FALSE without writing to seconds or samples.
BOOL ConvertMmTime(const MMTIME&, long*, long*) { return FALSE; }
void BuildPanelFileMenu(HMENU) {}
void TrackPanelPopup(HWND, POINT, int) {}
void StepPositionForward() {}
void StepPositionBack() {}

}  // namespace wavedeck
