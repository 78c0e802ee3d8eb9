// The player's panel art. Element 0 is drawn once from the element and key tables; every
// released picture is element 0's own rectangle, every pressed or lit one is that rectangle
// with the button drawn sunken or lit, so each lines up with what lies beneath it.
#include "discdeck/art/player_art.h"

#include "discdeck/panel/panel_elements.h"

#include "panelart/panel_art.h"

#include <array>
#include <string>
#include <string_view>

namespace discdeck::art {

namespace {

using namespace panelart;

// The drawer's keys in panel coordinates (inclusive) with their lettering.
struct DrawerKey {
  RECT area;
  std::string_view label;
};

// These keys are drawn only onto pictures made from the background by drawDrawer. Element 0 gets
// the closed door instead, so the keys never show on the released panel.
constexpr DrawerKey kDrawerKeys[] = {
    {{84, 97, 100, 106}, "1"},    {{103, 97, 118, 106}, "2"},   {{121, 97, 136, 106}, "3"},
    {{84, 109, 100, 117}, "4"},   {{103, 109, 118, 117}, "5"},  {{121, 109, 136, 117}, "6"},
    {{84, 120, 100, 128}, "7"},   {{103, 120, 118, 128}, "8"},  {{121, 120, 136, 128}, "9"},
    {{84, 131, 100, 139}, "0"},   {{103, 131, 136, 139}, "+10"},
    {{145, 97, 190, 117}, "PROG"}, {{193, 97, 238, 117}, "SHUF"}, {{241, 97, 269, 117}, "TIME"},
    {{272, 97, 300, 117}, "CLOSE"},
    {{145, 120, 190, 139}, "PGM"}, {{193, 120, 238, 139}, "INTRO"}, {{241, 120, 269, 139}, "RP"},
    {{272, 120, 300, 139}, "AR"},
};

// Buttons on element 0, by their released element.
struct PanelButton {
  // This is the released element's index. Its pressed picture is element up + 1 (51 for 50), which
  // is how elementPicture finds the symbol again.
  int up;
  Symbol symbol;
};

// drawBackground draws each entry's button, released, on its element rectangle. symbolOf looks up
// the symbol for a pressed or lit picture.
constexpr PanelButton kButtons[] = {
    {1, Symbol::Play},         {3, Symbol::Pause},     {5, Symbol::Stop},     {7, Symbol::Forward},
    {9, Symbol::Back},         {11, Symbol::SkipForward}, {13, Symbol::SkipBack}, {15, Symbol::Power},
    {17, Symbol::VolumeUp},    {19, Symbol::VolumeDown}, {50, Symbol::Menu},
};

constexpr RECT kEjectButton = {509, 10, 551, 37};
constexpr RECT kDisplay = {88, 13, 300, 87};
constexpr RECT kTraySlot = {322, 44, 468, 52};
constexpr RECT kOpenDrawerButton = {262, 98, 305, 115};
constexpr RECT kDoor = {64, 90, 317, 143};
constexpr RECT kVolumePlain = {350, 55, 433, 76};
constexpr int kTrayX = 309;   // panel x of a tray frame's column 0
// The panel y of a tray frame's top row; with kTrayX it fixes where trayPicture crops.
constexpr int kTrayY = 7;

// Turns the element's origin and size into an inclusive rectangle: x 10 with width 4 spans 10 to
// 13.
RECT elementRect(int index) {
  const PanelElement& e = panelElement(index);
  return {e.x, e.y, e.x + e.width - 1, e.y + e.height - 1};
}

Symbol symbolOf(int up) {
  for (const PanelButton& b : kButtons)
    if (b.up == up) return b.symbol;
  // An index that is no button's released element gets no symbol.
  return Symbol::None;
}

// The door over the drawer: closed it is a brushed plate with the open button on it.
void drawClosedDoor(Surface& s) {
  fill(s, kDoor, grey(72));
  edge(s, kDoor, kEdgeLight, kBlack);
  // Grooves are drawn every 8 rows, from 6 below the door's top to 4 above its bottom, and stop 8
  // pixels short of the open button. With top 90 and bottom 143, they fall on rows 96, 104 and so
  // on up to 136.
  for (int y = kDoor.top + 6; y < kDoor.bottom - 4; y += 8) fill(s, kDoor.left + 6, y, kOpenDrawerButton.left - 8, y, grey(60));
  drawButton(s, kOpenDrawerButton, Symbol::VolumeDown, "", Face::Released);
  lettering(s, kOpenDrawerButton.left + 4, kOpenDrawerButton.bottom + 3, "OPEN", kLettering);
}

void drawDrawer(Surface& s) {
  const RECT well = {71, 89, 311, 144};
  fill(s, well, grey(24));
  edge(s, well, kBlack, kEdgeLight);
  for (const DrawerKey& key : kDrawerKeys) {
    drawButton(s, key.area, Symbol::None, "", Face::Released);
    // Labels are centred across the key, starting 3 rows above its middle row. Key 1 spans rows 97
    // to 106, so its middle is 101 and the text starts at 98.
    centredLettering(s, key.area.left, key.area.right, (key.area.top + key.area.bottom) / 2 - 3, key.label, kLettering);
  }
}

// The tray of the disc drive, `open` fifths out of its slot, with a disc on it unless empty.
void drawTray(Surface& s, int open, bool disc) {
  // The slot is blackened on every call, so open 0 leaves a closed, empty slot.
  fill(s, kTraySlot, kBlack);
  if (open == 0) return;
  // The tray extends open fifths of the slot's 146-pixel span, using integer division: open 2
  // gives 292 / 5 = 58.
  const int width = (kTraySlot.right - kTraySlot.left) * open / 5;
  const RECT tray = {kTraySlot.left, kTraySlot.top - 2, kTraySlot.left + width, kTraySlot.bottom + 2};
  fill(s, tray, grey(150));
  edge(s, tray, kWhite, grey(96));
  // No disc is drawn on a tray 20 pixels or narrower. Even open 1 gives a width of 29, so every
  // frame with a disc shows it.
  if (disc && width > 20) {
    const int cx = kTraySlot.left + width / 2;
    fill(s, cx - 14, kTraySlot.top, cx + 14, kTraySlot.bottom, rgb(200, 200, 220));
    fill(s, cx - 2, kTraySlot.top + 2, cx + 2, kTraySlot.bottom - 2, grey(96));
  }
}

Surface drawBackground() {
  Surface s(kPanelWidth, kPanelHeight, false, kBody);
  bodySurface(s, RECT{0, 0, kPanelWidth - 1, kPanelHeight - 1});
  edge(s, RECT{0, 0, kPanelWidth - 1, kPanelHeight - 1}, kEdgeLight, kBlack);
  // The four corner screws.
  for (POINT p : {POINT{6, 6}, POINT{6, 142}, POINT{570, 6}, POINT{570, 142}}) screw(s, p.x, p.y);
  displayWindow(s, kDisplay);
  fill(s, kVolumePlain, kBody);
  // The volume plate is shaded column by column with bodyShade(x), over the fill before it.
  for (int x = kVolumePlain.left; x <= kVolumePlain.right; ++x)
    for (int y = kVolumePlain.top; y <= kVolumePlain.bottom; ++y) put(s, x, y, bodyShade(x));
  drawClosedDoor(s);
  // This grey surround is 2 pixels larger than the slot on each side. drawTray(0) then blackens
  // the slot inside it, leaving a frame.
  fill(s, kTraySlot.left - 2, kTraySlot.top - 2, kTraySlot.right + 2, kTraySlot.bottom + 2, grey(40));
  drawTray(s, 0, false);
  drawButton(s, kEjectButton, Symbol::Eject, "", Face::Released);
  // Every button is drawn released on its own element rectangle, so cropping element 0 there gives
  // that element's released picture.
  for (const PanelButton& b : kButtons) drawButton(s, elementRect(b.up), b.symbol, "", Face::Released);
  // Element 57 is the unlit sled. It is drawn without calling background(), so this does not
  // reenter the static that drawBackground is initialising.
  blit(s, 514, 66, elementPicture(57));
  centredLettering(s, 475, 556, 76, "VOLUME", kLettering);
  centredLettering(s, 18, 60, 38, "MENU", kLettering);
  centredLettering(s, 18, 60, 128, "POWER", kLettering);
  lettering(s, 322, 14, "PX-4100", kLettering, 2);
  lettering(s, 322, 31, "COMPACT DISC PLAYER", grey(160));
  return s;
}

const Surface& background() {
  // Drawn on the first call only and shared by every later crop.
  static const Surface picture = drawBackground();
  return picture;
}

// Pixels of r that lie outside the source come out black. The size is inclusive, so RECT {0, 0, 9,
// 4} gives a 10 by 5 picture.
Surface crop(const Surface& from, const RECT& r) {
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.set(x, y, from.inside(r.left + x, r.top + y) ? from.at(r.left + x, r.top + y) : kBlack);
  return s;
}

// The button is redrawn across the whole crop of `at`, so its face fills the element's rectangle.
// The symbol comes from the released element `up`.
Surface buttonPicture(int up, Face face, const RECT& at) {
  Surface s = crop(background(), at);
  drawButton(s, RECT{0, 0, s.width() - 1, s.height() - 1}, symbolOf(up), "", face);
  return s;
}

Surface signPicture(int index, std::string_view text) {
  const PanelElement& e = panelElement(index);
  Surface s(e.width, e.height, false, kBlack);
  // Text sits on black and is vertically centred as 7 rows high: an element 11 rows high starts
  // the text at row 2.
  centredLettering(s, 0, e.width - 1, (e.height - 7) / 2, text, kCyan);
  return s;
}

Surface playSign(bool paused) {
  Surface s(16, 16, false, kBlack);
  if (paused) {
    fill(s, 4, 3, 6, 12, kYellow);
    fill(s, 9, 3, 11, 12, kYellow);
  } else {
    triangle(s, 4, 7, 8, Pointing::Right, kLedLit);
  }
  return s;
}

Surface smallLabel(int index, std::string_view text) {
  const PanelElement& e = panelElement(index);
  Surface s(e.width, e.height, false, kBlack);
  // A colon is drawn as two 2 by 2 dots, on rows 2 to 3 and 7 to 8; any other text is lettered
  // from (1, 1).
  if (text == ":") {
    fill(s, 2, 2, 3, 3, kLedLit);
    fill(s, 2, 7, 3, 8, kLedLit);
  } else {
    lettering(s, 1, 1, text, kLedLit);
  }
  return s;
}

Surface sled(bool lit) {
  Surface s(3, 4, false, kBlack);
  fill(s, 0, 0, 2, 3, lit ? kRed : rgb(64, 0, 0));
  return s;
}

Surface logo() {
  const PanelElement& e = panelElement(53);
  // The logo is drawn over the panel's own pixels, framed in dim cyan.
  Surface s = crop(background(), elementRect(53));
  edge(s, RECT{0, 0, e.width - 1, e.height - 1}, kDimCyan, kDimCyan);
  centredLettering(s, 0, e.width - 1, 7, "PX-4100", kCyan);
  return s;
}

Surface noPower() {
  Surface s = crop(background(), elementRect(52));
  // Everything except a one-pixel border is covered in flat grey.
  fill(s, 1, 1, s.width() - 2, s.height() - 2, grey(56));
  edge(s, RECT{0, 0, s.width() - 1, s.height() - 1}, grey(40), grey(96));
  return s;
}

Surface drawerPicture(const RECT& at) {
  Surface whole = background();
  // The drawer is drawn on the whole panel and then cropped, so keys keep their panel positions
  // inside `at`.
  drawDrawer(whole);
  return crop(whole, at);
}

// The door `step` sixths open at `at`: the drawer shows above the door's lowered edge.
Surface doorPicture(int step, const RECT& at) {
  Surface whole = background();
  if (step > 0) {
    Surface open = background();
    drawDrawer(open);
    // The door is 54 rows high (90 to 143). At step 2, 54 * 2 / 6 = 18 rows, 90 to 107, come from
    // the drawn drawer.
    const int shown = (kDoor.bottom - kDoor.top + 1) * step / 6;
    for (int y = kDoor.top; y < kDoor.top + shown; ++y)
      for (int x = kDoor.left; x <= kDoor.right; ++x) whole.set(x, y, open.at(x, y));
  }
  return crop(whole, at);
}

Surface trayPicture(int open, bool disc) {
  Surface whole = background();
  drawTray(whole, open, disc);
  const PanelElement& f = trayFrame(9);
  // Every tray state is cropped to frame 9's size, so all tray frames share one size.
  return crop(whole, RECT{kTrayX, kTrayY, kTrayX + f.width, kTrayY + f.height - 1});
}

}  // namespace

Surface elementPicture(int index) {
  // Spaces are dropped before use, so "cde g" reaches ledPicture as "cdeg".
  static const std::string_view kDigitLetters[] = {"cde g", "ab efg", "a defg", "c e g"};
  switch (index) {
    case 0: return background();
    // Even elements 2 to 20, and 51, are pressed buttons. The symbol comes from index - 1 (50 for
    // 51), and the rectangle from the pressed element itself.
    case 2: case 4: case 6: case 8: case 10: case 12: case 14: case 16: case 18: case 20: case 51:
      return buttonPicture(index == 51 ? 50 : index - 1, Face::Pressed, elementRect(index));
    // Element 21 shows element 1's symbol lit, over its own rectangle.
    case 21: return buttonPicture(1, Face::Lit, elementRect(21));
    case 22: case 23: return drawerPicture(elementRect(index));
    case 24: return signPicture(24, "PROG");
    case 25: return playSign(false);
    case 26: return signPicture(26, "AR");
    case 27: return signPicture(27, "RP");
    case 38: return signPicture(38, "INTRO");
    case 39: return signPicture(39, "SHUF");
    case 40: return signPicture(40, "ENTRY");
    case 41: return playSign(true);
    case 42: case 43: case 44: case 45: {
      std::string segments;
      for (char c : kDigitLetters[index - 42])
        if (c != ' ') segments += c;
      return ledPicture(segments);
    }
    case 46: return smallLabel(46, "T");
    case 47: return smallLabel(47, "M");
    case 48: return smallLabel(48, "S");
    case 49: return smallLabel(49, ":");
    case 52: return noPower();
    case 53: return logo();
    case 54: return doorPicture(0, elementRect(54));
    case 55: return doorPicture(1, elementRect(55));
    case 56: return doorPicture(2, elementRect(56));
    case 57: return sled(false);
    case 58: return sled(true);
    default: break;
  }
  // Elements 28 to 37 are digits 0 to 9; they are matched here because they are not in the switch.
  if (index >= 28 && index <= 37) return digitPicture(index - 28);
  // All other indices, including odd 1 to 19 and 50, come out as their own rectangle of element 0.
  return crop(background(), elementRect(index));  // the released pictures
}

Surface trayFramePicture(int index) {
  const PanelElement& f = trayFrame(index);
  // Only the door and drawer frames crop at `at`; tray frames use trayPicture's fixed crop.
  const RECT at = {f.x, f.y, f.x + f.width - 1, f.y + f.height - 1};
  // Door frames run in the order 0, 1, 2, 11, 3, 10 for steps 0 to 5, and frame 4 is the drawer.
  // Frames 5 to 8 are the tray 1 to 4 fifths out with a disc, 9 is closed and empty, and 12 and 13
  // are fully out with and without a disc. Any other index gives an empty Surface.
  switch (index) {
    case 0: return doorPicture(0, at);
    case 1: return doorPicture(1, at);
    case 2: return doorPicture(2, at);
    case 11: return doorPicture(3, at);
    case 3: return doorPicture(4, at);
    case 10: return doorPicture(5, at);
    case 4: return drawerPicture(at);
    case 5: return trayPicture(1, true);
    case 6: return trayPicture(2, true);
    case 7: return trayPicture(3, true);
    case 8: return trayPicture(4, true);
    case 9: return trayPicture(0, false);
    case 12: return trayPicture(5, true);
    case 13: return trayPicture(5, false);
    default: return Surface();
  }
}

Surface iconPicture(bool hosted) {
  Surface s(32, 32, false, kBody);
  fill(s, 0, 0, 31, 31, grey(64));
  edge(s, RECT{0, 0, 31, 31}, kEdgeLight, kBlack);
  disc(s, 16.0, 16.0, 12.5, rgb(192, 192, 208));
  ring(s, 16.0, 16.0, 9.0, 10.0, rgb(160, 160, 176));
  disc(s, 16.0, 16.0, 4.0, grey(64));
  // The centre dot is the only difference between the two icons: cyan when hosted, black
  // otherwise.
  disc(s, 16.0, 16.0, 2.0, hosted ? kCyan : kBlack);
  return s;
}

}  // namespace discdeck::art
