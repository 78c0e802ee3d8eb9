/*
 * Turns MenuDescription trees into Win16 menu template bytes and parses them back. writeItems and
 * readItems each go one level deeper per popup, and the MF_END bit on the last item of a level
 * ends that level's loop. MF_POPUP and MF_END in an item's flags are always stripped and rebuilt
 * from the tree's shape, so they round-trip.
 */
#include "platform/kernel/menutemplate.h"

#include "platform/kernel/bytestream.h"

#include <stdexcept>

namespace px {
namespace {

constexpr WORD kLayoutFlags = MF_POPUP | MF_END;

void writeItems(ByteWriter& out, const std::vector<MenuItemDescription>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemDescription& item = items[i];
    // The text is written NUL-terminated, so an embedded NUL would cut it short on reading.
    if (item.text.find('\0') != std::string::npos) throw std::invalid_argument("menu text holds a NUL");
    WORD flags = item.flags & ~kLayoutFlags;
    if (item.popup) flags |= MF_POPUP;
    if (i + 1 == items.size()) flags |= MF_END;
    out.u16(flags);
    if (!item.popup) out.u16(item.id);
    out.string(item.text);
    if (item.popup) {
      // An empty popup is refused because its level would have no item to carry MF_END.
      if (item.items.empty()) throw std::invalid_argument("popup \"" + item.text + "\" has no items");
      writeItems(out, item.items);
    }
  }
}

bool readItems(ByteReader& in, std::vector<MenuItemDescription>& items, int depth, std::string* error) {
  // The top level is depth 0, so a popup chain fails at depth 17.
  if (depth > kMaxMenuDepth) {
    if (error) *error = "popups nested deeper than " + std::to_string(kMaxMenuDepth);
    return false;
  }
  for (;;) {
    MenuItemDescription item;
    const WORD flags = in.u16();
    item.popup = (flags & MF_POPUP) != 0;
    item.flags = flags & ~kLayoutFlags;
    if (!item.popup) item.id = in.u16();
    item.text = in.string();
    // The reader's state is checked once after all of the item's fields are read; a short template
    // stops here before anything is stored.
    if (!in.ok()) {
      if (error) *error = "menu item ends past the template's end";
      return false;
    }
    if (item.popup && !readItems(in, item.items, depth + 1, error)) return false;
    items.push_back(std::move(item));
    if ((flags & MF_END) != 0) return true;
  }
}

}  // namespace

MenuItemDescription menuItem(std::string text, WORD id, WORD flags) {
  MenuItemDescription item;
  item.text = std::move(text);
  item.id = id;
  item.flags = flags;
  return item;
}

MenuItemDescription menuPopup(std::string text, std::vector<MenuItemDescription> items, WORD flags) {
  MenuItemDescription item;
  item.text = std::move(text);
  item.flags = flags;
  item.popup = true;
  item.items = std::move(items);
  return item;
}

MenuItemDescription menuSeparator() { return MenuItemDescription{}; }

std::vector<BYTE> buildMenuTemplate(const MenuDescription& menu) {
  ByteWriter out;
  out.u16(0);  // versionNumber
  out.u16(0);  // offset
  writeItems(out, menu.items);
  return out.take();
}

std::optional<MenuDescription> parseMenuTemplate(std::span<const BYTE> bytes, std::string* error) {
  ByteReader in(bytes);
  in.u16();  // versionNumber
  const WORD offset = in.u16();
  // Skips the header's offset bytes before the first item.
  in.bytes(offset);
  if (!in.ok()) {
    if (error) *error = "menu header ends past the template's end";
    return std::nullopt;
  }
  MenuDescription menu;
  // A header with nothing after it parses as a menu with no items, which is what buildMenuTemplate
  // writes for an empty menu.
  if (in.atEnd()) return menu;  // an empty menu
  if (!readItems(in, menu.items, 0, error)) return std::nullopt;
  return menu;
}

}  // namespace px
