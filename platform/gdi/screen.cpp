/*
 * Keeps the screen in per-machine state: the desktop colour and one surface of the screen size,
 * filled with that colour when the state is made. Every call goes through that state;
 * writeScreenPng encodes the whole screen and passes the bytes to replaceHostFile with a ".$$$"
 * side file, succeeding when that call returns an empty result.
 */
#include "platform/gdi/screen.h"

#include "platform/core/hostfile.h"
#include "platform/core/machine.h"
#include "platform/gdi/png.h"

#include <string_view>

namespace px::gdi {

namespace {

struct ScreenState {
  COLORREF desktop = kDefaultDesktopColor;
  Surface surface{kScreenWidth, kScreenHeight, false, pixelFromColor(kDefaultDesktopColor)};
};

ScreenState& state() { return machine().state<ScreenState>(); }

}  // namespace

Surface& screen() { return state().surface; }

COLORREF desktopColor() { return state().desktop; }

// Only the low 24 bits are kept; the screen shows the new colour only after clearScreen.
void setDesktopColor(COLORREF color) { state().desktop = color & 0xFFFFFF; }

void clearScreen() { screen().fill(pixelFromColor(desktopColor())); }

COLORREF screenPixel(int x, int y) {
  const Surface& s = screen();
  if (!s.inside(x, y)) return CLR_INVALID;
  return colorFromPixel(s.at(x, y));
}

std::vector<std::uint8_t> screenPng() { return encodePng(screen(), screen().bounds()); }

std::vector<std::uint8_t> screenPng(const RECT& rect) { return encodePng(screen(), rect); }

bool writeScreenPng(const std::filesystem::path& file) {
  const auto bytes = screenPng();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return replaceHostFile(file, file.string() + ".$$$", text).empty();
}

}  // namespace px::gdi
