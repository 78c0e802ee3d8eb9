// The one 640 x 480 true-colour screen of the machine, which every window paints on.
#pragma once

#include "platform/gdi/surface.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace px::gdi {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr COLORREF kDefaultDesktopColor = RGB(192, 192, 192);

// The machine's screen, made (filled with the desktop colour) on first use.
Surface& screen();

COLORREF desktopColor();
void setDesktopColor(COLORREF color);
// Fills the whole screen with the desktop colour.
void clearScreen();

// What is on the screen at (x, y) as a COLORREF; CLR_INVALID outside.
COLORREF screenPixel(int x, int y);

// The screen, or the part of it in `rect` (clipped to the screen), as PNG file bytes.
std::vector<std::uint8_t> screenPng();
std::vector<std::uint8_t> screenPng(const RECT& rect);
// The screen as a PNG file, written whole or not at all (an old file is then kept as it was).
bool writeScreenPng(const std::filesystem::path& file);

}  // namespace px::gdi
