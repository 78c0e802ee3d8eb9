// The skin objects: made once by the server at start from the pictures in the current
// directory and shared read-only by every control of every client. Empty objects (0) stay
// empty: a control drawing with an empty brush keeps the DC's brush, an empty tiled bitmap
// draws nothing.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi_types.h"

#include <array>
#include <cstdint>
#include <string>

namespace rack {

struct Skin {
  // The skin directory with one backslash behind it: the prefix of every skin file name.
  std::string StylePath;

  HBITMAP PAT_BACKGND = 0;   // backgnd.bmp, tiled
  HBRUSH PAT_FOREGND = 0;    // foregnd.bmp
  HBRUSH PAT_LOGO = 0;       // logo.bmp
  HBRUSH PAT_SHADOW = 0;     // shadow.bmp
  HBRUSH PAT_SIGOFF = 0;     // sigoff.bmp
  HBRUSH PAT_SIGON = 0;      // sigon.bmp
  HBITMAP PAT_DISPLAY = 0;   // display.bmp, tiled
  HBRUSH PAT_DISPOFF = 0;    // dispoff.bmp
  HBRUSH PAT_DISPON = 0;     // dispon.bmp
  HBRUSH PAT_DISPALERT = 0;  // dispalrt.bmp
  HBRUSH PAT_FRAME0 = 0;     // frame0.bmp .. frame4.bmp: the frame's bevels
  HBRUSH PAT_FRAME1 = 0;
  HBRUSH PAT_FRAME2 = 0;
  HBRUSH PAT_FRAME3 = 0;
  HBRUSH PAT_FRAME4 = 0;

  COLORREF PAT_LABEL = 0xFFFFFF;                    // label.bmp (1,1)
  COLORREF PAT_DISPLABEL = 0xFFFFFF;                // dispon.bmp (1,1)
  std::array<COLORREF, 4> PAT_TEXTCOLOR = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

  HFONT FON_LABEL = 0;  // "Arial", height -10
  HFONT FON_TITEL = 0;  // "Arial", height -16

  HINSTANCE hInst = 0;     // the server's instance: cursor and bitmap resources
  HWND hRackWnd = 0;       // the hidden window
  std::int16_t anzapp = 0; // clients counted by the hidden window
};

// The server's one set of skin objects (fresh for every machine).
Skin& skin();

// The skin path of a bare file name: StylePath + name.
std::string skinFile(const char* name);

}  // namespace rack
