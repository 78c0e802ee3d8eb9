// The panel's pictures. Everything is drawn from the button and field tables of the panel,
// so the art and the hit rectangles come from the same numbers: the background shows every
// button released, and a pressed (or lit) image is the background's own rectangle with the
// button drawn sunken (or with its symbol lit) over it, so it lines up with what is beneath.
#include "wavedeck/panel/panel_art.h"

#include "wavedeck/editview/edit_view.h"
#include "wavedeck/panel/front_panel.h"

#include "panelart/panel_art.h"
#include "platform/gdi/dib.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

namespace wavedeck {

namespace {

using namespace panelart;

// --- Buttons -------------------------------------------------------------------------------

struct ButtonLook {
  Symbol symbol;
  std::string_view label;  // on the face (the File button only)
};

constexpr ButtonLook kButtonLooks[kPanelButtonCount] = {
    {Symbol::Stop, ""},  {Symbol::Play, ""},  {Symbol::Pause, ""}, {Symbol::Forward, ""},
    {Symbol::Back, ""},  {Symbol::Plus, ""},  {Symbol::Minus, ""}, {Symbol::Power, ""},
    {Symbol::File, "FILE"}, {Symbol::Menu, ""}, {Symbol::Record, ""}, {Symbol::Wave, ""},
};

void drawButton(Surface& s, const RECT& r, const ButtonLook& look, Face face) {
  panelart::drawButton(s, r, look.symbol, look.label, face);
}

// --- Lamps ---------------------------------------------------------------------------------

Surface lampPicture(const LampColours& colours) {
  const RECT& r = kPanelFieldRects[FIELD_STATE_LAMP];
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  drawLamp(s, 6.5, 6.5, colours);
  return s;
}

// The volume lamp: an upright bar that glows while a volume button is held.
Surface volumeLampPicture(bool lit) {
  Surface s(kVolumeLampWidth, kVolumeLampHeight, false, kBlack);
  edge(s, RECT{0, 0, kVolumeLampWidth - 1, kVolumeLampHeight - 1}, grey(24), grey(112));
  fill(s, 2, 2, kVolumeLampWidth - 3, kVolumeLampHeight - 3, lit ? kRed : rgb(64, 0, 0));
  if (lit) fill(s, 3, 3, 4, kVolumeLampHeight - 5, rgb(255, 160, 160));
  return s;
}

// --- Meter strips and scale ----------------------------------------------------------------

constexpr int kMeterCells = 24;
constexpr int kMeterCellWidth = 6;

Pixel meterCellColour(int cell, bool lit) {
  if (cell < 16) return lit ? kLedLit : kLedUnlit;
  if (cell < 20) return lit ? kYellow : rgb(64, 64, 0);
  return lit ? kRed : rgb(64, 0, 0);
}

Surface meterPicture(bool lit) {
  Surface s(kMeterStripWidth, kMeterStripHeight, false, kBlack);
  for (int cell = 0; cell < kMeterCells; ++cell) {
    const int x = cell * kMeterCellWidth;
    fill(s, x, 1, x + kMeterCellWidth - 2, kMeterStripHeight - 2, meterCellColour(cell, lit));
  }
  return s;
}

Surface scalePicture() {
  Surface s(kMeterScaleWidth, kMeterScaleHeight, false, kBlack);
  lettering(s, 3, 3, "L", kCyan);
  lettering(s, 3, 19, "R", kCyan);
  fill(s, 10, 0, 10, 12, kDimCyan);
  fill(s, 10, 16, 10, 28, kDimCyan);
  return s;
}

// --- Document kind icons -------------------------------------------------------------------

Surface kindIconBase() {
  const RECT& r = kPanelFieldRects[FIELD_KIND_ICON];
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  edge(s, RECT{0, 0, s.width() - 1, s.height() - 1}, kDimCyan, kDimCyan);
  return s;
}

Surface waveIconPicture() {
  Surface s = kindIconBase();
  const int mid = s.height() / 2;
  fill(s, 2, mid, s.width() - 3, mid, rgb(0, 64, 64));
  for (int x = 2; x <= s.width() - 3; ++x) {
    const double t = (x - 2) * 3.14159265 * 2.0 / 12.0;
    const double envelope = 1.0 - std::abs((x - 14.0) / 14.0) * 0.4;
    const int y = static_cast<int>(std::lround(std::sin(t) * 9.0 * envelope));
    const int from = std::min(mid, mid - y), to = std::max(mid, mid - y);
    fill(s, x, from, x, to, x % 2 ? kDimCyan : kCyan);
    put(s, x, mid - y, kCyan);
  }
  return s;
}

Surface midiIconPicture() {
  Surface s = kindIconBase();
  // Six white keys with black keys between, under a small note.
  const int top = 13, bottom = s.height() - 3;
  for (int key = 0; key < 6; ++key) {
    const int left = 3 + key * 4;
    fill(s, left, top, left + 2, bottom, kWhite);
  }
  for (int key : {0, 1, 3, 4}) fill(s, 5 + key * 4, top, 6 + key * 4, top + 7, kBlack);
  disc(s, 10.5, 9.0, 2.2, kCyan);
  fill(s, 12, 2, 12, 8, kCyan);
  fill(s, 13, 2, 15, 3, kCyan);
  return s;
}

// --- The whole panel -----------------------------------------------------------------------

// The display window of the panel: time, title, information, icon, lamp and meters.
constexpr RECT kDisplayWindow = {78, 26, 386, 112};
// The edit view's place: the side columns of its frame must be plain and uniform.
constexpr RECT kEditViewPlace = {70, 7, 393, 179};

void drawDisplayContents(Surface& s) {
  displayWindow(s, kDisplayWindow);
  // The time: unlit digits "00:00" are drawn by the program; the colon and the labels are art.
  const int colonX = (kPanelFieldRects[FIELD_MINUTES_UNITS].right + kPanelFieldRects[FIELD_SECONDS_TENS].left) / 2;
  fill(s, colonX - 1, 42, colonX + 1, 44, kLedLit);
  fill(s, colonX - 1, 52, colonX + 1, 54, kLedLit);
  centredLettering(s, kPanelFieldRects[FIELD_MINUTES_TENS].left, kPanelFieldRects[FIELD_MINUTES_UNITS].right, 65,
                   "MIN", kDimCyan);
  centredLettering(s, kPanelFieldRects[FIELD_SECONDS_TENS].left, kPanelFieldRects[FIELD_SECONDS_UNITS].right, 65,
                   "SEC", kDimCyan);
  for (int digit = FIELD_MINUTES_TENS; digit <= FIELD_SECONDS_UNITS; ++digit) {
    const Surface zero = digitPicture(0);
    const RECT& f = kPanelFieldRects[digit];
    for (int y = 0; y < kDigitHeight; ++y)
      for (int x = 0; x < kDigitWidth; ++x) put(s, f.left + x, f.top + y, zero.at(x, y));
  }
  // The state lamp unlit in its place.
  const Surface lamp = lampPicture(kLampUnlit);
  const RECT& l = kPanelFieldRects[FIELD_STATE_LAMP];
  for (int y = 0; y < lamp.height(); ++y)
    for (int x = 0; x < lamp.width(); ++x) put(s, l.left + x, l.top + y, lamp.at(x, y));
  // A thin rule between the meters and the text lines.
  fill(s, 84, 72, 380, 72, rgb(0, 64, 64));
}

void drawLabels(Surface& s) {
  const auto& b = kPanelButtonRects;
  centredLettering(s, b[BTN_RECORD].left, b[BTN_RECORD].right - 1, 157, "REC", kLettering);
  centredLettering(s, b[BTN_STOP].left + 1, b[BTN_STOP].right - 1, 157, "STOP", kLettering);
  centredLettering(s, b[BTN_PLAY].left + 1, b[BTN_PLAY].right, 157, "PLAY", kLettering);
  centredLettering(s, b[BTN_PAUSE].left, b[BTN_PAUSE].right, 94, "PAUSE", kLettering);
  centredLettering(s, b[BTN_BACK].left, b[BTN_BACK].right, 94, "REW", kLettering);
  centredLettering(s, b[BTN_FORWARD].left, b[BTN_FORWARD].right, 94, "FF", kLettering);
  lettering(s, 412, 65, "VOLUME", kLettering);
  centredLettering(s, b[BTN_EXIT].left, b[BTN_EXIT].right, 160, "POWER", kLettering);
  centredLettering(s, b[BTN_SYSTEM_POPUP].left, b[BTN_SYSTEM_POPUP].right, 39, "MENU", kLettering);
  centredLettering(s, b[BTN_EDIT_VIEW].left, b[BTN_EDIT_VIEW].right, 154, "EDIT", kLettering);
  // The maker's lettering below the display.
  lettering(s, 96, 128, "PX-4100", kLettering, 2);
  lettering(s, 96, 148, "DIGITAL AUDIO RECORDER", grey(160));
}

Surface backgroundPicture() {
  Surface s(kPanelWidth, kPanelHeight, false, kBody);
  bodySurface(s, RECT{0, 0, kPanelWidth - 1, kPanelHeight - 1});
  edge(s, RECT{0, 0, kPanelWidth - 1, kPanelHeight - 1}, kEdgeLight, kBlack);
  // Two grooves set the side sections off, outside the edit view's place.
  for (int x : {66, 398}) {
    fill(s, x, 3, x, kPanelHeight - 4, grey(40));
    fill(s, x + 1, 3, x + 1, kPanelHeight - 4, grey(96));
  }
  for (POINT p : {POINT{7, 7}, POINT{7, 175}, POINT{569, 7}, POINT{569, 175}}) screw(s, p.x, p.y);
  drawDisplayContents(s);
  // A recessed well behind the transport keys.
  const RECT well = {409, 102, 560, 155};
  fill(s, well, grey(32));
  edge(s, inset(well, -1), grey(40), grey(112));
  for (int button = 0; button < kPanelButtonCount; ++button)
    drawButton(s, kPanelButtonRects[button], kButtonLooks[button], Face::Released);
  const Surface lamp = volumeLampPicture(false);
  for (int y = 0; y < lamp.height(); ++y)
    for (int x = 0; x < lamp.width(); ++x) put(s, kVolumeLampAt.x + x, kVolumeLampAt.y + y, lamp.at(x, y));
  drawLabels(s);
  return s;
}

// The background is kept only as its resource holds it, packed once: the crops under the
// buttons and the slide frames read their rows back from it, so no full-size copy of the
// picture stays in memory beside the program's bitmap.
const std::vector<std::uint8_t>& packedBackground() {
  static const std::vector<std::uint8_t> packed = packedDib(backgroundPicture());
  return packed;
}

// The background's pixels under `r` (as far as the panel reaches) onto `into` from (0, 0).
void copyBackground(const RECT& r, Surface& into) {
  const std::optional<px::gdi::PackedDib> dib = px::gdi::parsePackedDib(packedBackground());
  if (!dib) return;
  const px::gdi::DibFormat& f = dib->format;
  const std::size_t stride = f.strideBytes();
  Surface row(f.width, 1, false);
  for (int y = std::max<int>(r.top, 0); y <= r.bottom && y < f.height && y - r.top < into.height(); ++y) {
    const std::size_t stored = static_cast<std::size_t>(f.topDown ? y : f.height - 1 - y);
    px::gdi::decodeDibRow(f, dib->bits.subspan(stored * stride, stride), row, 0);
    for (int x = std::max<int>(r.left, 0); x <= r.right && x < f.width && x - r.left < into.width(); ++x)
      into.set(x - r.left, y - r.top, row.at(x, 0));
  }
}

// The background's part under `r`, as a picture of the rectangle's size.
Surface backgroundCrop(const RECT& r) {
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  copyBackground(r, s);
  return s;
}

Surface buttonPicture(int button, Face face) {
  const RECT& r = kPanelButtonRects[button];
  Surface s = backgroundCrop(r);
  drawButton(s, RECT{0, 0, s.width() - 1, s.height() - 1}, kButtonLooks[button], face);
  return s;
}

// The edit view's background: light grey with its menu bar, waveform area and buttons.
Surface editBackgroundPicture() {
  Surface s(324, 173, false, grey(192));
  edge(s, RECT{0, 0, 323, 172}, kWhite, grey(128));
  // Menu bar with its four titles over their hot spots, the mnemonic letters underlined.
  edge(s, RECT{3, 2, 143, 19}, kWhite, grey(128));
  struct Title {
    int x;
    std::string_view text;
    int mnemonic;  // index of the underlined letter
  };
  // Each title lies inside its hot spot with a glyph's width or so between neighbours.
  constexpr Title kTitles[] = {{3 + 2, "FILE", 0}, {3 + 30, "EDIT", 0}, {3 + 58, "EFFECT", 5}, {3 + 99, "WINDOW", 0}};
  for (const Title& t : kTitles) {
    lettering(s, t.x, 7, t.text, kBlack);
    const int ux = t.x + t.mnemonic * kGlyphAdvance;
    fill(s, ux, 15, ux + 4, 15, kBlack);
  }
  // The sunken frame around the waveform area, which stays light grey.
  edge(s, RECT{2, 19, 321, 116}, grey(128), kWhite);
  // The eight buttons along the bottom.
  constexpr int kButtons[8][2] = {{8, 43}, {45, 83}, {85, 124}, {126, 166}, {168, 208}, {210, 246}, {248, 284}, {286, 314}};
  for (const auto& b : kButtons) {
    const RECT r = {b[0], 150, b[1], 165};
    edge(s, r, kWhite, kBlack);
    edge(s, inset(r, 1), grey(224), grey(128));
  }
  const int cy = 157;
  triangle(s, 29, cy, 5, Pointing::Left, kBlack);            // scroll left
  triangle(s, 61, cy, 5, Pointing::Right, kBlack);           // scroll right
  fill(s, 98, cy - 3, 111, cy + 3, grey(128));                // zoom to selection
  triangle(s, 142, cy, 5, Pointing::Right, rgb(0, 128, 0));  // play selection
  fill(s, 186, cy - 4, 189, cy + 4, kRed);                   // mark
  fill(s, 224, cy, 232, cy, kBlack);                          // zoom out
  fill(s, 262, cy, 270, cy, kBlack), fill(s, 266, cy - 4, 266, cy + 4, kBlack);  // zoom in
  for (int i = -3; i <= 3; ++i) put(s, 300 + i, cy + i, kBlack), put(s, 300 + i, cy - i, kBlack);  // close
  return s;
}

// Frames 1201 to 1206 of the view sliding out, drawn over (62, 124): the panel there with the
// view's lower edge coming out of the slot below the display, a little further and lighter in
// each frame, its button strip showing once it is out far enough.
constexpr RECT kSlideArtRegion = {62, 124, 62 + 339, 124 + 77};
constexpr int kSlideFrames = kSlideFrameCount;

Surface slideFramePicture(int frame) {
  // Only the top rows lie on the panel; the rest are never shown and stay body colour.
  Surface s(kSlideArtRegion.right - kSlideArtRegion.left + 1, kSlideArtRegion.bottom - kSlideArtRegion.top + 1, false,
            kBody);
  copyBackground(kSlideArtRegion, s);
  const int left = kEditViewPlace.left - kSlideArtRegion.left;
  const int right = kEditViewPlace.right - kSlideArtRegion.left;
  const int bottom = std::min(s.height() - 1, frame * 9);
  fill(s, RECT{left, 0, right, bottom}, grey(144 + frame * 8));
  edge(s, RECT{left, 0, right, bottom}, kWhite, kBlack);
  // The button strip, eight buttons as in the view's own picture, from the third frame on.
  if (frame >= 3) {
    constexpr int kButtons[8][2] = {{8, 43}, {45, 83}, {85, 124}, {126, 166}, {168, 208}, {210, 246}, {248, 284}, {286, 314}};
    const int top = bottom - 8;
    for (const auto& b : kButtons) edge(s, RECT{left + b[0], top, left + b[1], bottom - 2}, kWhite, grey(96));
  }
  return s;
}

// The pattern tile: a light grey and white checker.
Surface patternPicture() {
  Surface s(8, 8, false, kWhite);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 2) s.set(x, y, grey(192));
  return s;
}

}  // namespace

Surface panelPicture(int id) {
  const int index = id - kPanelBitmapFirstId;
  if (id == kPatternBitmapId) return patternPicture();
  if (id >= kSlideFrameFirstId && id < kSlideFrameFirstId + kSlideFrames) return slideFramePicture(id - kSlideFrameFirstId + 1);
  if (index >= 0 && index < kPressableButtonCount) return buttonPicture(index, Face::Pressed);
  if (index >= BMP_DIGIT_0 && index < BMP_DIGIT_0 + 10) return digitPicture(index - BMP_DIGIT_0);
  switch (index) {
    case BMP_PLAY_ACTIVE: return buttonPicture(BTN_PLAY, Face::Lit);
    case BMP_RECORD_ACTIVE: return buttonPicture(BTN_RECORD, Face::Lit);
    case BMP_BACKGROUND: return backgroundPicture();
    case BMP_EDIT_BACKGROUND: return editBackgroundPicture();
    case BMP_KIND_WAVE: return waveIconPicture();
    case BMP_KIND_MIDI: return midiIconPicture();
    case BMP_LAMP_PLAYING: return lampPicture(kLampPlaying);
    case BMP_LAMP_PAUSED: return lampPicture(kLampPaused);
    case BMP_LAMP_RECORDING: return lampPicture(kLampRecording);
    case BMP_METER_UNLIT: return meterPicture(false);
    case BMP_METER_SCALE: return scalePicture();
    case BMP_METER_LIT: return meterPicture(true);
    case BMP_VOLUME_LAMP: return volumeLampPicture(true);
    default: return Surface();
  }
}

std::vector<std::uint8_t> panelBitmapResource(int id) {
  // The background is packed once, for the crops as well.
  if (id == kPanelBitmapFirstId + BMP_BACKGROUND) return packedBackground();
  const Surface picture = panelPicture(id);
  if (picture.width() == 0) return {};
  return packedDib(picture);
}

void addPanelBitmaps(px::ResourceTable& table) {
  auto add = [&](int id) { table.addBitmap(static_cast<WORD>(id), [id] { return panelBitmapResource(id); }); };
  for (int index = 0; index < kPanelBitmapCount; ++index) add(kPanelBitmapFirstId + index);
  add(kPatternBitmapId);
  for (int id = kSlideFrameFirstId; id < kSlideFrameFirstId + kSlideFrames; ++id) add(id);
}

}  // namespace wavedeck
