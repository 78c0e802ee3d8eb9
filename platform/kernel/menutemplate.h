// Menu templates in the Win16 binary form, built from a readable description and parsed back
// (LoadMenu builds its menus from the bytes).
//
// Layout, little-endian: MENUITEMTEMPLATEHEADER u16 versionNumber (0), u16 offset (bytes
// between the header and the first item, 0); then the items of the menu bar. Each item:
// u16 option flags; a normal item then has u16 id and its NUL-terminated text; a popup
// (MF_POPUP) has only its text and is followed by its own items. MF_END marks the last item
// of each level. A separator is a normal item with flags 0, id 0 and an empty text.
#pragma once

#include "platform/core/types.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr WORD MF_GRAYED = 0x0001;
constexpr WORD MF_DISABLED = 0x0002;
constexpr WORD MF_CHECKED = 0x0008;
constexpr WORD MF_POPUP = 0x0010;
constexpr WORD MF_MENUBARBREAK = 0x0020;
constexpr WORD MF_MENUBREAK = 0x0040;
constexpr WORD MF_END = 0x0080;
constexpr WORD MF_SEPARATOR = 0x0800;
constexpr WORD MF_HELP = 0x4000;

namespace px {

struct MenuItemDescription {
  std::string text{};                        // "&Open...\tCtrl+O"
  WORD id = 0;                             // normal items
  WORD flags = 0;                          // MF_GRAYED, MF_CHECKED... (MF_POPUP and MF_END are the layout's)
  bool popup = false;
  std::vector<MenuItemDescription> items{};  // a popup's items
  bool operator==(const MenuItemDescription&) const = default;
};

struct MenuDescription {
  std::vector<MenuItemDescription> items{};
  bool operator==(const MenuDescription&) const = default;
};

MenuItemDescription menuItem(std::string text, WORD id, WORD flags = 0);
MenuItemDescription menuPopup(std::string text, std::vector<MenuItemDescription> items, WORD flags = 0);
MenuItemDescription menuSeparator();

// Throws std::invalid_argument for a popup without items or a text holding a NUL.
std::vector<BYTE> buildMenuTemplate(const MenuDescription& menu);

// nullopt (with `error`) for bytes that end inside the template or nest popups deeper than
// px::kMaxMenuDepth. Never reads past the end of `bytes`.
constexpr int kMaxMenuDepth = 16;
std::optional<MenuDescription> parseMenuTemplate(std::span<const BYTE> bytes, std::string* error = nullptr);

}  // namespace px
