/*
 * Converts a DialogDescription to the packed template bytes and back, writing through ByteWriter
 * and reading through ByteReader in one field order that both sides must keep. Building checks
 * texts and counts before writing them and throws std::invalid_argument when the layout cannot
 * hold them. Parsing reads the header, whose count byte fixes how many items follow, then each
 * item, and checks the reader's ok() to name the first part that ran past the end.
 */
#include "platform/kernel/dialogtemplate.h"

#include "platform/kernel/bytestream.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace px {
namespace {

// A leading 0xFF marks a u16 ordinal in a name-or-ordinal field, so a plain name must not start
// with it.
constexpr BYTE kOrdinalMarker = 0xFF;
// Counts are stored in a single byte, so 255 is the most items or creation-data bytes.
constexpr std::size_t kMaxCount = 255;

struct PredefinedClass {
  BYTE code;
  std::string_view name;
};
constexpr std::array<PredefinedClass, 6> kPredefinedClasses = {{
    {0x80, "Button"},
    {0x81, "Edit"},
    {0x82, "Static"},
    {0x83, "ListBox"},
    {0x84, "ScrollBar"},
    {0x85, "ComboBox"},
}};

// Texts are written NUL-terminated, so an embedded NUL would cut the text short when parsed.
void checkText(std::string_view text, std::string_view what) {
  if (text.find('\0') != std::string_view::npos) throw std::invalid_argument(std::string(what) + " holds a NUL");
}

void writeNameOrOrdinal(ByteWriter& out, const NameOrOrdinal& field, std::string_view what) {
  if (field.ordinal) {
    out.u8(kOrdinalMarker);
    out.u16(*field.ordinal);
    return;
  }
  checkText(field.name, what);
  if (!field.name.empty() && static_cast<BYTE>(field.name[0]) == kOrdinalMarker) {
    throw std::invalid_argument(std::string(what) + " starts with byte 0xFF");
  }
  out.string(field.name);
}

void writeItemClass(ByteWriter& out, const std::string& className) {
  for (const PredefinedClass& predefined : kPredefinedClasses) {
    if (className == predefined.name) {
      out.u8(predefined.code);
      return;
    }
  }
  checkText(className, "a class name");
  // A class byte at 0x80 or above is read back as a predefined-class code, so a name starting
  // there could not be told apart.
  if (!className.empty() && static_cast<BYTE>(className[0]) >= 0x80) {
    throw std::invalid_argument("class name \"" + className + "\" starts with a byte of 0x80 or above");
  }
  out.string(className);
}

// Creation data is checked before any field of the item is written; field order must match
// readItem.
void writeItem(ByteWriter& out, const DialogItemDescription& item) {
  if (item.creationData.size() > kMaxCount) throw std::invalid_argument("more than 255 bytes of creation data");
  out.i16(item.x);
  out.i16(item.y);
  out.i16(item.cx);
  out.i16(item.cy);
  out.u16(item.id);
  out.u32(item.style);
  writeItemClass(out, item.className);
  writeNameOrOrdinal(out, item.text, "a control text");
  out.u8(static_cast<BYTE>(item.creationData.size()));
  out.bytes(item.creationData);
}

// peek picks the form: 0xFF reads the marker and then the ordinal; any other byte starts a string,
// and a lone NUL gives the empty name.
NameOrOrdinal readNameOrOrdinal(ByteReader& in) {
  if (in.peek() == kOrdinalMarker) {
    in.u8();
    return NameOrOrdinal::fromOrdinal(in.u16());
  }
  return NameOrOrdinal(in.string());
}

// Bytes below 0x80 begin a class-name string; otherwise the byte is a code looked up in the table,
// so 0x83 gives "ListBox" and 0x86 fails.
std::optional<std::string> readItemClass(ByteReader& in, std::string* error) {
  if (in.peek() < 0x80) return in.string();
  const BYTE code = in.u8();
  for (const PredefinedClass& predefined : kPredefinedClasses)
    if (predefined.code == code) return std::string(predefined.name);
  if (error) *error = "unknown predefined class byte " + std::to_string(code) + " at offset " + std::to_string(in.position() - 1);
  return std::nullopt;
}

// Returns false every time, so callers can write `ok || fail(...)`.
bool fail(std::string* error, const std::string& what, const ByteReader& in) {
  if (error) *error = what + " ends past the template's " + std::to_string(in.position()) + " bytes";
  return false;
}

// The count is returned separately because the items vector is sized only after the header parses.
bool readHeader(ByteReader& in, DialogDescription& dialog, std::size_t& count, std::string* error) {
  dialog.style = in.u32();
  count = in.u8();
  dialog.x = in.i16();
  dialog.y = in.i16();
  dialog.cx = in.i16();
  dialog.cy = in.i16();
  dialog.menu = readNameOrOrdinal(in);
  dialog.className = in.string();
  dialog.caption = in.string();
  if ((dialog.style & DS_SETFONT) != 0) {
    dialog.pointSize = in.u16();
    dialog.faceName = in.string();
  }
  return in.ok() || fail(error, "the header", in);
}

bool readItem(ByteReader& in, DialogItemDescription& item, std::size_t index, std::string* error) {
  item.x = in.i16();
  item.y = in.i16();
  item.cx = in.i16();
  item.cy = in.i16();
  item.id = in.u16();
  item.style = in.u32();
  // Fixed fields are checked before the class byte, so a short item reports its index instead of a
  // class-byte message.
  if (!in.ok()) return fail(error, "item " + std::to_string(index), in);
  const auto className = readItemClass(in, error);
  if (!className) return false;
  item.className = *className;
  item.text = readNameOrOrdinal(in);
  // A count byte of 3 takes three bytes; a count beyond what remains leaves in.ok() false below.
  const BYTE dataCount = in.u8();
  item.creationData = in.bytes(dataCount);
  return in.ok() || fail(error, "item " + std::to_string(index), in);
}

}  // namespace

std::vector<BYTE> buildDialogTemplate(const DialogDescription& dialog) {
  if (dialog.items.size() > kMaxCount) throw std::invalid_argument("more than 255 dialog items");
  checkText(dialog.className, "the dialog class name");
  checkText(dialog.caption, "the caption");
  checkText(dialog.faceName, "the face name");
  ByteWriter out;
  out.u32(dialog.style);
  out.u8(static_cast<BYTE>(dialog.items.size()));
  out.i16(dialog.x);
  out.i16(dialog.y);
  out.i16(dialog.cx);
  out.i16(dialog.cy);
  writeNameOrOrdinal(out, dialog.menu, "the menu name");
  out.string(dialog.className);
  out.string(dialog.caption);
  if ((dialog.style & DS_SETFONT) != 0) {
    out.u16(dialog.pointSize);
    out.string(dialog.faceName);
  }
  for (const DialogItemDescription& item : dialog.items) writeItem(out, item);
  return out.take();
}

std::optional<DialogDescription> parseDialogTemplate(std::span<const BYTE> bytes, std::string* error) {
  ByteReader in(bytes);
  DialogDescription dialog;
  std::size_t count = 0;
  if (!readHeader(in, dialog, count, error)) return std::nullopt;
  // Sized from the count byte, at most 255; on any failure the partial description is dropped.
  dialog.items.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    if (!readItem(in, dialog.items[i], i, error)) return std::nullopt;
  return dialog;
}

}  // namespace px
