// The skin objects: fifteen pictures of the skin directory made into tiled bitmaps and
// pattern brushes, the text colours from pixel (1, 1) of five of them, and two fonts.
#include "rack/dib/dibfile.h"
#include "rack/server/server.h"
#include "rack/server/skin.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"

namespace rack {

namespace {

// A skin picture as a screen bitmap (0 when the file gives none); the packed image is freed.
HBITMAP skinBitmap(const char* file) {
  const HGLOBAL dib = OpenDIB(skinFile(file).c_str());
  const HBITMAP bitmap = BitmapFromDib(dib, 0);
  if (dib != 0) GlobalFree(dib);
  return bitmap;
}

// A pattern brush of a skin picture; its bitmap is deleted once the brush exists.
HBRUSH skinBrush(const char* file) {
  const HBITMAP bitmap = skinBitmap(file);
  if (bitmap == 0) return 0;
  const HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

// The fifteen skin files in their loading order: tiled bitmaps or pattern brushes.
struct SkinFile {
  const char* name;
  HBITMAP Skin::*bitmap;
  HBRUSH Skin::*brush;
};
constexpr SkinFile kSkinFiles[] = {
    {"backgnd.bmp", &Skin::PAT_BACKGND, nullptr},  {"foregnd.bmp", nullptr, &Skin::PAT_FOREGND},
    {"logo.bmp", nullptr, &Skin::PAT_LOGO},        {"shadow.bmp", nullptr, &Skin::PAT_SHADOW},
    {"sigoff.bmp", nullptr, &Skin::PAT_SIGOFF},    {"sigon.bmp", nullptr, &Skin::PAT_SIGON},
    {"display.bmp", &Skin::PAT_DISPLAY, nullptr},  {"dispoff.bmp", nullptr, &Skin::PAT_DISPOFF},
    {"dispon.bmp", nullptr, &Skin::PAT_DISPON},    {"dispalrt.bmp", nullptr, &Skin::PAT_DISPALERT},
    {"frame0.bmp", nullptr, &Skin::PAT_FRAME0},    {"frame1.bmp", nullptr, &Skin::PAT_FRAME1},
    {"frame2.bmp", nullptr, &Skin::PAT_FRAME2},    {"frame3.bmp", nullptr, &Skin::PAT_FRAME3},
    {"frame4.bmp", nullptr, &Skin::PAT_FRAME4},
};

// The text colours in their reading order.
struct TextColourFile {
  const char* name;
  COLORREF* (*target)(Skin&);
};
const TextColourFile kTextColourFiles[] = {
    {"label.bmp", [](Skin& s) { return &s.PAT_LABEL; }},
    {"dispon.bmp", [](Skin& s) { return &s.PAT_DISPLABEL; }},
    {"dispon.bmp", [](Skin& s) { return &s.PAT_TEXTCOLOR[0]; }},
    {"sigon.bmp", [](Skin& s) { return &s.PAT_TEXTCOLOR[1]; }},
    {"dispalrt.bmp", [](Skin& s) { return &s.PAT_TEXTCOLOR[2]; }},
    {"logo.bmp", [](Skin& s) { return &s.PAT_TEXTCOLOR[3]; }},
};

constexpr int kLabelFontHeight = -10;
constexpr int kTitleFontHeight = -16;

HFONT arial(int height) { return CreateFont(height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"); }

template <typename Handle>
void deleteAndClear(Handle& handle) {
  if (handle != 0) DeleteObject(handle);
  handle = 0;
}

}  // namespace

COLORREF LoadTextColor(const char* PatFile) {
  constexpr COLORREF kWhite = 0xFFFFFF;
  const HBITMAP bitmap = skinBitmap(PatFile);
  BITMAP bm;
  if (bitmap == 0 || GetObject(bitmap, sizeof bm, &bm) == 0) {
    if (bitmap != 0) DeleteObject(bitmap);
    return kWhite;
  }
  const HDC screen = GetDC(0);
  const HDC memory = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  COLORREF colour = GetPixel(memory, 1, 1);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  DeleteObject(bitmap);
  // A picture smaller than 2 x 2 has no pixel (1, 1): no colour of its own.
  return colour == CLR_INVALID ? kWhite : colour;
}

void LoadSkins() {
  Skin& s = skin();
  for (const SkinFile& file : kSkinFiles) {
    if (file.bitmap != nullptr)
      s.*file.bitmap = skinBitmap(file.name);
    else
      s.*file.brush = skinBrush(file.name);
  }
  for (const TextColourFile& file : kTextColourFiles) *file.target(s) = LoadTextColor(file.name);
  s.FON_LABEL = arial(kLabelFontHeight);
  s.FON_TITEL = arial(kTitleFontHeight);
}

void DeleteSkins() {
  Skin& s = skin();
  for (const SkinFile& file : kSkinFiles) {
    if (file.bitmap != nullptr)
      deleteAndClear(s.*file.bitmap);
    else
      deleteAndClear(s.*file.brush);
  }
  deleteAndClear(s.FON_LABEL);
  deleteAndClear(s.FON_TITEL);
}

}  // namespace rack
