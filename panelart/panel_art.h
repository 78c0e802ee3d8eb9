// The suite's invented panel art, shared by the recorder's and the player's front panels so
// the two units look like one hi-fi rack: the body, bevelled buttons with their symbols,
// seven-segment LED digits and letters, lamps, small capital lettering, and the packed DIB a
// resource holds. Rectangles are inclusive; drawing is clipped to the surface.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/core/types.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace panelart {

using px::gdi::Pixel;
using px::gdi::Surface;

// --- Colours ---

constexpr Pixel rgb(int r, int g, int b) { return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b); }
constexpr Pixel grey(int v) { return rgb(v, v, v); }

inline constexpr Pixel kBlack = grey(0);
inline constexpr Pixel kBody = grey(64);
inline constexpr Pixel kEdgeLight = grey(128);
inline constexpr Pixel kLettering = grey(192);
inline constexpr Pixel kWhite = grey(255);
inline constexpr Pixel kLedLit = rgb(0, 255, 0);
inline constexpr Pixel kLedUnlit = rgb(0, 64, 0);
inline constexpr Pixel kCyan = rgb(0, 255, 255);
inline constexpr Pixel kDimCyan = rgb(0, 128, 128);
inline constexpr Pixel kRed = rgb(255, 0, 0);
inline constexpr Pixel kDarkRed = rgb(128, 0, 0);
inline constexpr Pixel kYellow = rgb(255, 255, 0);
inline constexpr Pixel kOlive = rgb(128, 128, 0);

// --- Primitives ---

void put(Surface& s, int x, int y, Pixel p);
void fill(Surface& s, int left, int top, int right, int bottom, Pixel p);
void fill(Surface& s, const RECT& r, Pixel p);
// A frame: `topLeft` on the top and left edges, `bottomRight` on the bottom and right.
void edge(Surface& s, const RECT& r, Pixel topLeft, Pixel bottomRight);
RECT inset(const RECT& r, int by);
RECT shifted(const RECT& r, int dx, int dy);
// A display window: black inside `r`, framed by a sunken two-pixel edge outside it.
void displayWindow(Surface& s, const RECT& r);
void disc(Surface& s, double cx, double cy, double radius, Pixel p);
void ring(Surface& s, double cx, double cy, double inner, double outer, Pixel p);

enum class Pointing { Left, Right, Down, Up };
// A solid triangle `size` pixels long pointing one way, its base at (x, y) centred.
void triangle(Surface& s, int x, int y, int size, Pointing way, Pixel p);
// Copies `picture` onto `s` with its top left corner at (x, y).
void blit(Surface& s, int x, int y, const Surface& picture);

// --- Lettering: a 5 x 7 capital font ---

inline constexpr int kGlyphAdvance = 6;
int textWidth(std::string_view text, int scale = 1);
void lettering(Surface& s, int x, int y, std::string_view text, Pixel p, int scale = 1);
// Lettering centred over the span left..right (inclusive).
void centredLettering(Surface& s, int left, int right, int y, std::string_view text, Pixel p);

// --- The panel body ---

// Brushed dark metal: the body grey with faint vertical streaks, uniform down each column.
Pixel bodyShade(int x);
void bodySurface(Surface& s, const RECT& r);
void screw(Surface& s, int cx, int cy);

// --- Buttons ---

enum class Symbol {
  Stop, Play, Pause, Forward, Back, Plus, Minus, Power, Menu, File, Record, Wave,
  SkipForward, SkipBack, Eject, VolumeUp, VolumeDown, None
};
enum class Face { Released, Pressed, Lit };

// The button's symbol centred in `r` (`label` is written on the File button's face).
void drawSymbol(Surface& s, const RECT& r, Symbol symbol, std::string_view label, Face face);
// One button in `r`: raised with a brushed face, or sunken with the face darker and the
// symbol moved one pixel right and down.
void drawButton(Surface& s, const RECT& r, Symbol symbol, std::string_view label, Face face);

// --- LED digits and letters (16 x 26, segments a to g at the shared probe points) ---

inline constexpr int kLedWidth = 16;
inline constexpr int kLedHeight = 26;
// A picture lighting the named segments ("abcdef" is 0).
Surface ledPicture(std::string_view segments);
Surface digitPicture(int digit);

// --- Lamps ---

struct LampColours {
  Pixel rim, body, highlight;
};
inline constexpr LampColours kLampUnlit = {grey(32), grey(48), grey(72)};
inline constexpr LampColours kLampPlaying = {rgb(0, 96, 0), kLedLit, rgb(192, 255, 192)};
inline constexpr LampColours kLampPaused = {kOlive, kYellow, rgb(255, 255, 192)};
inline constexpr LampColours kLampRecording = {kDarkRed, kRed, rgb(255, 192, 192)};
// A round lamp of radius 6 centred at (cx, cy).
void drawLamp(Surface& s, double cx, double cy, const LampColours& colours);

// --- Encoding ---

// A packed DIB whose colour table holds exactly the picture's colours (4-bit when 16 are
// enough, else 8-bit), so every pixel reads back as drawn.
std::vector<std::uint8_t> packedDib(const Surface& picture);

}  // namespace panelart
