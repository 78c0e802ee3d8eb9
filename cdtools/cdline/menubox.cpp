/*
 * Draws and runs a framed text menu on a DOS text screen. A MenuBox keeps its title in texts[0]
 * and its items in slots 1 to count, with two corners for its place. Callers load the texts, place
 * the box, whose size comes from the longest text and the number of texts, and select an item.
 * runMenu then redraws the box and reads keys until Left, Right, Enter or Escape. Up and Down move
 * the selection and wrap at both ends. Frame and title colours depend on whether the menu is
 * active, and item colours on which item is selected.
 */
#include "cdtools/cdline/menubox.h"

#include <algorithm>

namespace cdline {

namespace {

using px::dos::TextScreen;

// Code page 437's double-line frame.
constexpr std::uint8_t kTopLeft = 0xC9;
constexpr std::uint8_t kHorizontal = 0xCD;
constexpr std::uint8_t kTopRight = 0xBB;
constexpr std::uint8_t kVertical = 0xBA;
constexpr std::uint8_t kBottomLeft = 0xC8;
constexpr std::uint8_t kBottomRight = 0xBC;

struct Colours {
  int foreground;
  int background;
};

constexpr Colours kActiveFrame{14, 1};
constexpr Colours kInactiveFrame{7, 1};
constexpr Colours kActiveTitle{1, 14};
constexpr Colours kInactiveTitle{1, 7};
constexpr Colours kItem{15, 1};
constexpr Colours kSelectedItem{15, 5};

void setColours(TextScreen& screen, Colours c) {
  screen.textColor(c.foreground);
  screen.textBackground(c.background);
}

void repeat(TextScreen& screen, std::uint8_t character, int times) {
  for (int i = 0; i < times; ++i) screen.putch(character);
}

int textCount(const MenuBox& menu) {
  // Counts texts up to the first empty one. The title is included, so a title and two items give
  // 3.
  const auto firstEmpty = std::find_if(menu.texts.begin(), menu.texts.end(), [](const std::string& t) { return t.empty(); });
  return static_cast<int>(firstEmpty - menu.texts.begin());
}

void drawTopRow(const MenuBox& menu, TextScreen& screen, bool active) {
  const Colours frame = active ? kActiveFrame : kInactiveFrame;
  const int width = menu.bottomRight.column - menu.topLeft.column + 1;
  const int titleLength = static_cast<int>(menu.texts[0].size());
  screen.gotoXY(menu.topLeft.column, menu.topLeft.row);
  setColours(screen, frame);
  screen.putch(kTopLeft);
  // placeMenu measures the title too, so this run is never negative. With a longest text of 10 and
  // a title of 6, width is 12 and the run before the title is 2.
  repeat(screen, kHorizontal, (width - titleLength - 2) / 2);
  setColours(screen, active ? kActiveTitle : kInactiveTitle);
  screen.cputs(menu.texts[0]);
  setColours(screen, frame);
  // The run after the title fills up to the column before bottomRight, as cursorColumn reports it.
  repeat(screen, kHorizontal, menu.bottomRight.column - 1 - screen.cursorColumn());
  screen.putch(kTopRight);
}

void drawItemRow(const MenuBox& menu, TextScreen& screen, bool active, int item) {
  const Colours frame = active ? kActiveFrame : kInactiveFrame;
  screen.gotoXY(menu.topLeft.column, menu.topLeft.row + item);
  setColours(screen, frame);
  screen.putch(kVertical);
  setColours(screen, item == menu.selected ? kSelectedItem : kItem);
  screen.cputs(menu.texts[static_cast<std::size_t>(item)]);
  // Item rows are padded with spaces in the item's colours, so a selected item is highlighted
  // across the whole box.
  repeat(screen, ' ', menu.bottomRight.column - 1 - screen.cursorColumn());
  setColours(screen, frame);
  screen.putch(kVertical);
}

void drawBottomRow(const MenuBox& menu, TextScreen& screen, bool active) {
  const int width = menu.bottomRight.column - menu.topLeft.column + 1;
  screen.gotoXY(menu.topLeft.column, menu.bottomRight.row);
  setColours(screen, active ? kActiveFrame : kInactiveFrame);
  screen.putch(kBottomLeft);
  repeat(screen, kHorizontal, width - 2);
  screen.putch(kBottomRight);
}

}  // namespace

MenuBox newMenuBox() {
  MenuBox menu;
  menu.texts[0] = "Title:";
  for (int i = 1; i < kMenuSlots; ++i) menu.texts[static_cast<std::size_t>(i)] = "Item " + std::to_string(i);
  return menu;
}

void loadMenuTexts(MenuBox& menu, std::span<const std::string> texts) {
  // All slots are cleared first, so no text from an earlier load survives.
  menu.texts.fill({});
  std::size_t copied = 0;
  // Copying stops at the first empty text or at the last slot, and each text is cut to
  // kMenuTextBytes.
  while (copied < texts.size() && copied < menu.texts.size() && !texts[copied].empty()) {
    menu.texts[copied] = texts[copied].substr(0, kMenuTextBytes);
    ++copied;
  }
  // Slot 0 is the title, so 3 texts give count 2, and no texts give 0.
  menu.count = static_cast<std::int16_t>(copied == 0 ? 0 : copied - 1);
}

void placeMenu(MenuBox& menu, int column, int row) {
  std::size_t longest = 0;
  const int texts = textCount(menu);
  for (int i = 0; i < texts; ++i) longest = std::max(longest, menu.texts[static_cast<std::size_t>(i)].size());
  menu.topLeft = {column, row};
  // longest + 1 leaves one frame column on each side. From row 5 with 3 texts, the title is on row
  // 5, the items on rows 6 and 7, and the bottom frame on row 8.
  menu.bottomRight = {column + static_cast<int>(longest) + 1, row + texts};
}

void selectMenuItem(MenuBox& menu, int number) {
  // Wraps the selection: 0 or below selects the last item, and past count selects the first. So Up
  // from item 1 goes to count, and Down from count goes to 1.
  if (number <= 0) {
    menu.selected = menu.count;
  } else if (number > menu.count) {
    menu.selected = 1;
  } else {
    menu.selected = static_cast<std::int16_t>(number);
  }
}

void drawMenu(const MenuBox& menu, TextScreen& screen, bool active) {
  drawTopRow(menu, screen, active);
  for (int item = 1; item <= menu.count; ++item) drawItemRow(menu, screen, active, item);
  drawBottomRow(menu, screen, active);
}

std::uint8_t runMenu(MenuBox& menu, px::dos::DosSession& session) {
  for (;;) {
    drawMenu(menu, session.screen(), true);
    std::uint8_t key = session.waitKey();
    if (key == 0) key = session.waitKey();  // an extended key: its second code counts
    // After Up or Down the loop redraws with the new selection. Any other key is ignored and the
    // box is redrawn unchanged.
    switch (key) {
      case kKeyDown: selectMenuItem(menu, menu.selected + 1); break;
      case kKeyUp: selectMenuItem(menu, menu.selected - 1); break;
      case kKeyLeft:
      case kKeyRight:
      case kKeyEnter:
      // Returns the key and leaves the choice in menu.selected for the caller to read.
      case kKeyEscape: return key;
      default: break;
    }
  }
}

}  // namespace cdline
