#include "discdeck/displays/displays.h"

#include "discdeck/drive/cd_device.h"

namespace discdeck {

void ShowTimeDisplay(HWND) {}
void ShowTrackStart(HWND) {}
void DrawTitleLine(HWND, int) {}
void ClearTitleLine(HWND) {}
void AnimateShuffleDigits(HWND) { WaitMilliseconds(1000); }
void DrawTimeModeLabel(HWND, const char*) {}

}  // namespace discdeck
