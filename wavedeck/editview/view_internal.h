// Pieces the edit view's source files share among themselves.
#pragma once

#include "wavedeck/editview/edit_view.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/gdi/gdi_types.h"
#include "platform/mmsystem/wave.h"

#include <string>

namespace wavedeck {
struct Document;
}

namespace wavedeck::editview_detail {

inline constexpr COLORREF kViewLightGrey = RGB(192, 192, 192);
inline constexpr COLORREF kViewBlue = RGB(0, 0, 255);
inline constexpr COLORREF kViewRed = RGB(255, 0, 0);
inline constexpr COLORREF kViewBlack = RGB(0, 0, 0);

// The peak table's read area: as large as a transfer block, so that a build reads the same
// pieces as before, but the view's own, so that no build touches a block a device fills or
// plays while the view zooms, scrolls or follows a new document.
inline constexpr DWORD kPeakReadBytes = kBlockDataBytes;

// The stock light grey brush the view erases with.
HBRUSH viewGreyBrush();
// A text in small letters (names in the Window menu and the name field).
std::string lowerCased(std::string text);

// The current document when it is a wave document, else nullptr.
Document* currentWave();
// Frames of the current wave document's buffer (0 without one).
LONG currentFrames();
PCMWAVEFORMAT currentFormat();
// Whether the view can show a format: PCM, 8 or 16 bits, 1 or 2 channels, matching align;
// box 2066 when it cannot.
bool viewTakesFormat(const PCMWAVEFORMAT& format);

bool viewBusy();  // playing or recording

// The column (0-based) a frame lies in, in the view.
int columnOf(LONG frame);
// The frame under a "Pro" x.
LONG frameAt(int x);

// Inverts the columns x = from..to (inclusive) over the waveform area's height.
void invertColumns(HDC dc, int from, int to);
// Makes the inverted band the columns left..right (none when right < left), inverting only
// what changes.
void setBand(HDC dc, int left, int right);
// Draws the waveform column i from the peak table.
void drawColumn(HDC dc, int column);
// Invalidates the waveform area of "Pro" and the ruler strip of "ProHInd", then updates.
void repaintWaveAndRuler();
// Redraws the selection readout: the selection or "No Selection".
void redrawSelectionReadout();

// A client DC of a window for the length of a scope (nothing when the window is 0).
class ClientDc {
 public:
  explicit ClientDc(HWND window);
  ~ClientDc();
  ClientDc(const ClientDc&) = delete;
  ClientDc& operator=(const ClientDc&) = delete;
  operator HDC() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The given DC, or a DC of "Pro" for the scope when it is 0.
class ProDc {
 public:
  explicit ProDc(HDC given);
  ~ProDc();
  ProDc(const ProDc&) = delete;
  ProDc& operator=(const ProDc&) = delete;
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
  bool owned_;
};

}  // namespace wavedeck::editview_detail
