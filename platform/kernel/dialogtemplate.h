// Dialog templates in the Win16 DLGTEMPLATE binary form, built from a readable description
// and parsed back (the dialog manager reads them; the installer rewrites them byte by byte).
//
// Layout, little-endian, no alignment padding:
//   header  u32 style, u8 item count, i16 x, y, cx, cy,
//           menu (0 = none, 0xFF + u16 ordinal, or a NUL-terminated name),
//           class name (NUL-terminated, empty = the default dialog class),
//           caption (NUL-terminated),
//           with DS_SETFONT (0x40) in the style: u16 point size, face name (NUL-terminated)
//   item    i16 x, y, cx, cy, u16 id, u32 style,
//           class: one byte 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox,
//                  0x84 ScrollBar, 0x85 ComboBox, or a NUL-terminated name,
//           text (NUL-terminated, or 0xFF + u16 ordinal for an icon),
//           u8 creation-data count and that many bytes
//
// A description's class name spelled exactly as a predefined class ("Button") is written as
// its byte; any other spelling is written as a string, so parsing and rebuilding give the same
// bytes. Without DS_SETFONT the point size and face are not written (keep them empty).
#pragma once

#include "platform/core/types.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr DWORD DS_SETFONT = 0x0040;

namespace px {

// A template field that is either a name (empty = none) or an ordinal.
struct NameOrOrdinal {
  std::optional<WORD> ordinal{};
  std::string name{};

  NameOrOrdinal() = default;
  NameOrOrdinal(const char* text) : name(text) {}
  NameOrOrdinal(std::string text) : name(std::move(text)) {}
  static NameOrOrdinal fromOrdinal(WORD value) {
    NameOrOrdinal field;
    field.ordinal = value;
    return field;
  }
  bool operator==(const NameOrOrdinal&) const = default;
};

struct DialogItemDescription {
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  WORD id = 0;
  DWORD style = 0;
  std::string className{};  // "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" or a registered class
  NameOrOrdinal text{};
  std::vector<BYTE> creationData{};
  bool operator==(const DialogItemDescription&) const = default;
};

struct DialogDescription {
  DWORD style = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  NameOrOrdinal menu{};
  std::string className{};
  std::string caption{};
  WORD pointSize = 0;     // with DS_SETFONT
  std::string faceName{};   // with DS_SETFONT
  std::vector<DialogItemDescription> items{};
  bool operator==(const DialogDescription&) const = default;
};

// The template bytes. Throws std::invalid_argument for what the layout cannot hold: more than
// 255 items or creation-data bytes, a NUL inside a text, a name starting with byte 0xFF, a
// class name starting with a byte of 0x80 or above.
std::vector<BYTE> buildDialogTemplate(const DialogDescription& description);

// The description, or nullopt for bytes that end inside the template or name an unknown
// predefined class (`error` then says where). Never reads past the end of `bytes`; bytes
// after the last item are ignored.
std::optional<DialogDescription> parseDialogTemplate(std::span<const BYTE> bytes, std::string* error = nullptr);

}  // namespace px
