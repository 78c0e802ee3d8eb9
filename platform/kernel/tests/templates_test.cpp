/*
 * Tests the Win16 dialog and menu template builders and parsers. They check exact bytes for a
 * small hand-worked dialog and menu, and round trips from description to bytes and back. They
 * check that truncated or inconsistent bytes are refused, with an empty optional and a reason in
 * the error string. They also check that descriptions the byte layout cannot hold throw
 * std::invalid_argument.
 */
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/menutemplate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace px {
namespace {

// A small dialog whose bytes are worked out by hand below.
DialogDescription smallDialog() {
  // Mixes a font, a predefined class given by name, a custom class, text given by ordinal and
  // creation data, so one byte table covers several encodings.
  DialogDescription d;
  // DS_SETFONT is what makes the point size and face name part of the template.
  d.style = 0x80C80000 | DS_SETFONT;  // WS_POPUP | WS_CAPTION | WS_SYSMENU
  d.x = 10;
  d.y = 20;
  d.cx = 100;
  d.cy = 50;
  d.caption = "Hi";
  d.pointSize = 8;
  d.faceName = "Helv";
  d.items.push_back({.x = 5, .y = 6, .cx = 40, .cy = 14, .id = 1, .style = 0x50010001, .className = "Button", .text = "OK"});
  d.items.push_back({.x = -1, .y = 2, .cx = 3, .cy = 4, .id = 0x1234, .style = 0x50000000, .className = "ZV_Edit",
                     .text = NameOrOrdinal::fromOrdinal(0x0203), .creationData = {0xAA, 0xBB}});
  return d;
}

// Expected output of buildDialogTemplate(smallDialog()); the round-trip test also parses it back
// to that description.
const std::vector<BYTE> kSmallDialogBytes = {
    0x40, 0x00, 0xC8, 0x80,              // style
    0x02,                                // item count
    0x0A, 0x00, 0x14, 0x00, 0x64, 0x00, 0x32, 0x00,  // x, y, cx, cy
    0x00,                                // no menu
    0x00,                                // default class
    'H', 'i', 0x00,                      // caption
    0x08, 0x00, 'H', 'e', 'l', 'v', 0x00,  // point size, face
    // item 1
    0x05, 0x00, 0x06, 0x00, 0x28, 0x00, 0x0E, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x01, 0x50,              // style
    0x80,                                // Button
    'O', 'K', 0x00,
    0x00,                                // no creation data
    // item 2
    0xFF, 0xFF, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x34, 0x12,
    0x00, 0x00, 0x00, 0x50,
    'Z', 'V', '_', 'E', 'd', 'i', 't', 0x00,
    0xFF, 0x03, 0x02,                    // text: ordinal 0x0203
    0x02, 0xAA, 0xBB,                    // creation data
};

TEST(DialogTemplate, BuildsTheExactWin16Bytes) { EXPECT_EQ(buildDialogTemplate(smallDialog()), kSmallDialogBytes); }

TEST(DialogTemplate, RoundTripsDescriptionsAndBytes) {
  const DialogDescription small = smallDialog();
  // Parsing the hand-worked bytes must give back the full description, including the ordinal text
  // and the creation data.
  EXPECT_EQ(parseDialogTemplate(kSmallDialogBytes), small);

  DialogDescription plain;  // no font, a menu by ordinal, a class and every predefined control class
  plain.style = 0x10CF0000;
  plain.menu = NameOrOrdinal::fromOrdinal(7);
  plain.className = "zvDlgClass";
  plain.caption = "Caption";
  short y = 0;
  // The upper-case BUTTON and the empty name sit beside the predefined names, and the equality
  // checks require the round trip to keep each spelling; y steps by 10, so ids run 100, 110, 120
  // and so on, one per item.
  for (const char* cls : {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox", "BUTTON", ""}) {
    plain.items.push_back({.y = y, .id = static_cast<WORD>(100 + y), .className = cls, .text = cls});
    y += 10;
  }
  const std::vector<BYTE> bytes = buildDialogTemplate(plain);
  EXPECT_EQ(parseDialogTemplate(bytes), plain);
  // Rebuilding the parsed description must reproduce the same bytes, so neither direction loses
  // information.
  EXPECT_EQ(buildDialogTemplate(*parseDialogTemplate(bytes)), bytes);

  DialogDescription named = small;
  named.menu = "MainMenu";
  // A menu named by string rather than ordinal takes the other branch of the menu field.
  EXPECT_EQ(parseDialogTemplate(buildDialogTemplate(named)), named);
}

TEST(DialogTemplate, MalformedBytesAreRefusedWithoutReadingPastTheEnd) {
  std::string error;
  // Every cut of a good template ends inside it: each prefix sits alone in its own vector, so
  // ASan flags any read past it.
  for (std::size_t length = 0; length < kSmallDialogBytes.size(); ++length) {
    const std::vector<BYTE> cut(kSmallDialogBytes.begin(), kSmallDialogBytes.begin() + length);
    // Length 0 is included, and each failing length is printed.
    EXPECT_FALSE(parseDialogTemplate(cut, &error).has_value()) << length;
  }
  std::vector<BYTE> unknownClass = kSmallDialogBytes;
  unknownClass[39] = 0x86;  // the first item's class byte
  EXPECT_FALSE(parseDialogTemplate(unknownClass, &error).has_value());
  EXPECT_NE(error.find("class"), std::string::npos);

  std::vector<BYTE> moreItems = kSmallDialogBytes;  // claims 255 items
  // The count now claims more items than the bytes hold, so the parser runs out of data after the
  // second item and must refuse.
  moreItems[4] = 0xFF;
  EXPECT_FALSE(parseDialogTemplate(moreItems, &error).has_value());

  std::vector<BYTE> trailing = kSmallDialogBytes;  // bytes after the last item are ignored
  trailing.push_back(0x99);
  EXPECT_TRUE(parseDialogTemplate(trailing).has_value());
}

TEST(DialogTemplate, DescriptionsTheLayoutCannotHoldAreRefused) {
  DialogDescription tooMany;
  // 256 items cannot fit the one-byte item count.
  tooMany.items.resize(256, DialogItemDescription{.className = "Static"});
  EXPECT_THROW(buildDialogTemplate(tooMany), std::invalid_argument);
  DialogDescription bigData;
  // Creation data follows a one-byte length, so 256 bytes cannot be recorded.
  bigData.items.push_back({.className = "Static", .creationData = std::vector<BYTE>(256)});
  EXPECT_THROW(buildDialogTemplate(bigData), std::invalid_argument);
  DialogDescription markerText;
  // Text starting with 0xFF would read back as an ordinal, as the second item's text does in the
  // byte table.
  markerText.items.push_back({.className = "Static", .text = "\xFFx"});
  EXPECT_THROW(buildDialogTemplate(markerText), std::invalid_argument);
  DialogDescription highClass;
  // A class name starting with a high byte would read back as a predefined-class byte, like 0x80
  // for Button.
  highClass.items.push_back({.className = "\x81x"});
  EXPECT_THROW(buildDialogTemplate(highClass), std::invalid_argument);
  DialogDescription nulCaption;
  // An embedded NUL would end the caption early on parsing, so the round trip could not hold.
  nulCaption.caption = std::string("a\0b", 3);
  EXPECT_THROW(buildDialogTemplate(nulCaption), std::invalid_argument);
}

// Nested popups, a separator and several flags; used for round trips and as the source of
// truncated inputs.
MenuDescription panelMenu() {
  return {{menuPopup("&File", {menuItem("&Open...\tCtrl+O", 101), menuSeparator(), menuItem("E&xit", 102, MF_GRAYED),
                               menuPopup("&Window", {menuItem("&1 a.wav", 5101, MF_CHECKED)})}),
           menuItem("&Help", 200, MF_HELP)}};
}

TEST(MenuTemplate, BuildsTheWin16LayoutAndParsesItBack) {
  const MenuDescription simple{{menuPopup("F", {menuItem("O", 0x0101)}), menuItem("H", 2)}};
  const std::vector<BYTE> expected = {
      0x00, 0x00, 0x00, 0x00,                    // header
      0x10, 0x00, 'F', 0x00,                     // popup
      0x80, 0x00, 0x01, 0x01, 'O', 0x00,         // its last item
      0x80, 0x00, 0x02, 0x00, 'H', 0x00,         // last item of the bar
  };
  EXPECT_EQ(buildMenuTemplate(simple), expected);
  EXPECT_EQ(parseMenuTemplate(expected), simple);
  EXPECT_EQ(parseMenuTemplate(buildMenuTemplate(panelMenu())), panelMenu());
  // An empty description builds only the header, which parses back as an empty menu.
  EXPECT_EQ(parseMenuTemplate(buildMenuTemplate({})), MenuDescription{});
}

TEST(MenuTemplate, MalformedBytesAndImpossibleMenusAreRefused) {
  const std::vector<BYTE> good = buildMenuTemplate(panelMenu());
  // Starting at 1 leaves the empty input out of this check; every other cut except the bare header
  // must be refused.
  for (std::size_t length = 1; length < good.size(); ++length) {
    if (length == 4) continue;  // the header alone is an empty menu
    const std::vector<BYTE> cut(good.begin(), good.begin() + length);
    EXPECT_FALSE(parseMenuTemplate(cut).has_value()) << length;
  }
  std::vector<BYTE> deep = {0, 0, 0, 0};
  // Forty popups, each opening the next with no items, so parsing must stop at a nesting limit
  // below forty and name it in the error.
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {0x10, 0x00, 'p', 0x00});
  std::string error;
  EXPECT_FALSE(parseMenuTemplate(deep, &error).has_value());
  EXPECT_NE(error.find("nested"), std::string::npos);
  // A popup with no items is refused when building, not only when parsing.
  EXPECT_THROW(buildMenuTemplate({{menuPopup("Empty", {})}}), std::invalid_argument);
}

}  // namespace
}  // namespace px
