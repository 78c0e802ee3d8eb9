// MenuBox: a framed text-mode menu of up to 19 items under a title, placed on the 80 x 25
// screen, drawn with the double-line frame characters of code page 437 and chosen from with
// the arrow keys.
#pragma once

#include "platform/dos/session.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace cdline {

inline constexpr int kMenuSlots = 20;        // slot 0 the title, slots 1 to 19 the items
inline constexpr std::size_t kMenuTextBytes = 60;

struct ScreenPosition {
  int column = 1;   // 1-based
  int row = 1;
};

struct MenuBox {
  std::int16_t selected = 1;   // 1-based
  std::int16_t count = 19;
  ScreenPosition topLeft{1, 1};
  ScreenPosition bottomRight{9, 21};
  std::array<std::string, kMenuSlots> texts{};
};

// The keys that end the key loop, as it returns them.
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEscape = 27;
inline constexpr std::uint8_t kKeyUp = 72;
inline constexpr std::uint8_t kKeyLeft = 75;
inline constexpr std::uint8_t kKeyRight = 77;
inline constexpr std::uint8_t kKeyDown = 80;

// A record with its defaults: title "Title:", items "Item 1" to "Item 19", item 1 selected,
// the box from (1, 1) to (9, 21).
MenuBox newMenuBox();

// Copies title and items from `texts` until the first empty one (at most 20, each cut to 60
// bytes); the count is the number of items copied.
void loadMenuTexts(MenuBox& menu, std::span<const std::string> texts);

// Puts the top-left corner at (column, row) and sizes the box to its texts: right = left +
// longest text + 1, bottom = top + the number of texts (title and items) up to the first
// empty slot.
void placeMenu(MenuBox& menu, int column, int row);

// Selects item `number`: 0 or less selects the last item, anything above the count the first.
void selectMenuItem(MenuBox& menu, int number);

// Draws the box, active (frame 14 on 1) or not (7 on 1).
void drawMenu(const MenuBox& menu, px::dos::TextScreen& screen, bool active);

// Draws the menu as active and reads keys until Enter, Escape, Left or Right (or 'K', 'M',
// which share their codes), moving the selection with Down and Up (and 'P', 'H'), wrapping
// round. Returns the key that ended it.
std::uint8_t runMenu(MenuBox& menu, px::dos::DosSession& session);

}  // namespace cdline

