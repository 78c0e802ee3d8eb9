/*
 * Builds translated copies of dialog templates and shows dialogs and message boxes from them.
 * TemplateWalk reads the template with bounds checks. TranslateDialogTemplate copies the header,
 * menu, class and font bytes unchanged, passes the caption and each item's text through a
 * callback, and drops each item's creation data. DialogTranslator supplies that callback from the
 * chosen language's section of the script file, loads a dialog resource and translates it into a
 * new global block. It records the block in one of ten slots while the dialog is created or
 * running, then frees it. Until LoadTranslation is called, texts pass through unchanged.
 */
#include "install/translator/dialog_translator.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <cstring>

namespace install::translator {

namespace {

// 13 bytes = a 4-byte style, a 1-byte item count and four 2-byte coordinates, so a template lists
// at most 255 items; an item's 14 = four coordinates, a 2-byte id and a 4-byte style.
constexpr std::size_t kHeaderBytes = 13;     // style, item count, x, y, cx, cy
constexpr std::size_t kItemFixedBytes = 14;  // x, y, cx, cy, id, style
constexpr std::size_t kItemCountOffset = 4;
// Used only for the menu field here: the mark plus a two-byte ordinal, 3 bytes in all.
constexpr BYTE kOrdinalMark = 0xFF;
// A class byte from 0x80 to 0x85 names a predefined control class in one byte; any other first
// byte starts a class-name string.
constexpr BYTE kFirstPredefinedClass = 0x80;
constexpr BYTE kLastPredefinedClass = 0x85;
// With this style bit set, the caption is followed by a two-byte point size and a face-name
// string.
constexpr DWORD kSetFontStyle = 0x40;

// Walks the input; every read is checked against its end.
class TemplateWalk {
 public:
  explicit TemplateWalk(std::span<const BYTE> in) : in_(in) {}
  // Neither copy nor skip moves when the request runs past the end, so a failure leaves the walk
  // where it was.
  bool copy(std::size_t bytes, std::vector<BYTE>& out) {
    if (at_ + bytes > in_.size()) return false;
    out.insert(out.end(), in_.begin() + static_cast<std::ptrdiff_t>(at_),
               in_.begin() + static_cast<std::ptrdiff_t>(at_ + bytes));
    at_ += bytes;
    return true;
  }
  // Consumes the string and its terminating zero; with no zero before the end it gives nothing and
  // leaves the position at the end.
  std::optional<std::string> text() {
    std::string value;
    for (; at_ < in_.size(); ++at_) {
      if (in_[at_] == 0) {
        ++at_;
        return value;
      }
      value += static_cast<char>(in_[at_]);
    }
    return std::nullopt;
  }
  // Returns the next byte without consuming it, or nothing at the end.
  std::optional<BYTE> peek() const { return at_ < in_.size() ? std::optional<BYTE>(in_[at_]) : std::nullopt; }
  bool skip(std::size_t bytes) {
    if (at_ + bytes > in_.size()) return false;
    at_ += bytes;
    return true;
  }

 private:
  std::span<const BYTE> in_;
  std::size_t at_ = 0;
};

void putText(std::vector<BYTE>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

bool copyText(TemplateWalk& walk, std::vector<BYTE>& out) {
  const auto text = walk.text();
  if (!text) return false;
  putText(out, *text);
  return true;
}

bool copyMenu(TemplateWalk& walk, std::vector<BYTE>& out) {
  const auto first = walk.peek();
  if (!first) return false;
  // A zero byte means no menu, 0xFF is followed by a two-byte ordinal, and anything else starts a
  // menu-name string.
  if (*first == 0) return walk.copy(1, out);
  if (*first == kOrdinalMark) return walk.copy(3, out);
  return copyText(walk, out);
}

bool translateItem(TemplateWalk& walk, std::vector<BYTE>& out,
                   const std::function<std::string(std::string_view)>& translate) {
  if (!walk.copy(kItemFixedBytes, out)) return false;
  const auto class_byte = walk.peek();
  if (!class_byte) return false;
  if (*class_byte >= kFirstPredefinedClass && *class_byte <= kLastPredefinedClass) {
    if (!walk.copy(1, out)) return false;
  } else if (!copyText(walk, out)) {
    return false;
  }
  const auto text = walk.text();
  if (!text) return false;
  // Only the item text goes through translate; the class and fixed fields are copied untouched.
  putText(out, translate(*text));
  // The creation data is passed over whole and not carried into the copy.
  const auto data_bytes = walk.peek();
  // The first byte counts the data bytes that follow, so a count of 3 skips 4 bytes in all; a
  // count that runs past the end refuses the whole template.
  if (!data_bytes || !walk.skip(1u + *data_bytes)) return false;
  // A zero count takes the data's place, so the items in the copy carry no creation data.
  out.push_back(0);
  return true;
}

}  // namespace

std::optional<std::vector<BYTE>> TranslateDialogTemplate(std::span<const BYTE> in,
                                                         const std::function<std::string(std::string_view)>& translate) {
  std::vector<BYTE> out;
  TemplateWalk walk(in);
  if (!walk.copy(kHeaderBytes, out)) return std::nullopt;
  // The style is read little-endian from the first four bytes copied, e.g. bytes 40 00 C8 80 give
  // 0x80C80040.
  const DWORD style = static_cast<DWORD>(out[0]) | static_cast<DWORD>(out[1]) << 8 |
                      static_cast<DWORD>(out[2]) << 16 | static_cast<DWORD>(out[3]) << 24;
  const unsigned items = out[kItemCountOffset];
  // The menu and then the class name are copied unchanged; only the caption after them is
  // translated.
  if (!copyMenu(walk, out) || !copyText(walk, out)) return std::nullopt;
  const auto caption = walk.text();
  if (!caption) return std::nullopt;
  putText(out, translate(*caption));
  if ((style & kSetFontStyle) != 0 && (!walk.copy(2, out) || !copyText(walk, out))) return std::nullopt;
  // items comes from the header byte, so a count larger than the items present fails at the first
  // missing one.
  for (unsigned item = 0; item < items; ++item) {
    if (!translateItem(walk, out, translate)) return std::nullopt;
  }
  return out;
}

std::string DialogTranslator::TranslateText(std::string_view english) const {
  if (!active_) return std::string(english);
  // Empty text comes back empty without a lookup, so it is never recorded as an asked key.
  if (english.empty()) return {};
  // The buffer holds kTranslationChars characters plus the terminator, so a 600-character value
  // comes back cut to 511; the English text serves as both key and fallback.
  return LanguageValue(english, english, kTranslationChars + 1);
}

std::string DialogTranslator::LanguageValue(std::string_view key, std::string_view fallback,
                                            std::size_t size_chars) const {
  const std::string key_text(key), fallback_text(fallback);
  // Each key is recorded before the lookup, whether or not it is found.
  asked_keys_.insert(key_text);
  std::string buffer(size_chars, '\0');
  const int length = GetPrivateProfileString(language_.c_str(), key_text.c_str(), fallback_text.c_str(), buffer.data(),
                                             static_cast<int>(buffer.size()), script_file_.c_str());
  // The buffer is cut to the length the reader reported, dropping the unused zeros; a negative
  // length gives an empty string.
  buffer.resize(static_cast<std::size_t>(std::max(length, 0)));
  return buffer;
}

void DialogTranslator::LoadTranslation(std::string_view script_file, std::string_view language) {
  script_file_ = std::string(script_file);
  language_ = std::string(language);
  // Slot entries are cleared here, not freed; FreeTranslation is the call that frees recorded
  // blocks.
  for (Slot& slot : slots_) slot = {};
  active_ = true;
}

void DialogTranslator::FreeTranslation() {
  for (Slot& slot : slots_) {
    // Each block still recorded is freed before its slot is cleared.
    if (slot.handle != 0) GlobalFree(slot.handle);
    slot = {};
  }
  active_ = false;
}

HGLOBAL DialogTranslator::LoadTranslatedDialog(LPCSTR dialog_name, HINSTANCE instance) {
  // A missing resource or a failed lock gives 0 before any block is made.
  const HRSRC resource = FindResource(instance, dialog_name, RT_DIALOG);
  if (resource == 0) return 0;
  const HGLOBAL loaded = LoadResource(instance, resource);
  const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
  if (bytes == nullptr) return 0;
  const auto translated = TranslateDialogTemplate(std::span(bytes, SizeofResource(instance, resource)),
                                                  [this](std::string_view text) { return TranslateText(text); });
  // The resource is unlocked and freed as soon as the translated bytes are held in the vector,
  // before the result is checked.
  UnlockResource(loaded);
  FreeResource(loaded);
  if (!translated) return 0;
  // The block is sized to the translated template, which drops each item's creation data and
  // changes length with each translated text.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(translated->size()));
  if (block == 0) return 0;
  std::memcpy(GlobalLock(block), translated->data(), translated->size());
  GlobalUnlock(block);
  return block;
}

int DialogTranslator::CacheDialogTemplate(std::string_view dialog_name, HGLOBAL handle) {
  for (Slot& slot : slots_) {
    if (slot.handle != 0) continue;
    // The name is cut to kSlotNameChars characters; duplicate names are allowed, so the same
    // dialog shown twice at once takes two slots.
    slot = {std::string(dialog_name.substr(0, kSlotNameChars)), handle};
    return 1;
  }
  return 0;
}

std::size_t DialogTranslator::recordedTemplates() const {
  std::size_t count = 0;
  for (const Slot& slot : slots_) count += slot.handle != 0 ? 1 : 0;
  return count;
}

void DialogTranslator::release(HGLOBAL handle) {
  for (Slot& slot : slots_) {
    // Every slot holding this handle is cleared, and then the block is freed once.
    if (slot.handle == handle) slot = {};
  }
  GlobalFree(handle);
}

int DialogTranslator::TranslatedDialogBox(HINSTANCE instance, LPCSTR dialog_name, HWND owner, DLGPROC proc) {
  const HGLOBAL block = LoadTranslatedDialog(dialog_name, instance);
  if (block == 0) return -1;
  // The slot result is ignored: with all ten slots taken, the dialog is still shown but goes
  // unrecorded.
  CacheDialogTemplate(dialog_name, block);
  // DialogBoxIndirect runs until the dialog ends, so the block stays recorded for the dialog's
  // whole life.
  const int result = DialogBoxIndirect(instance, block, owner, proc);
  release(block);
  return result;
}

HWND DialogTranslator::TranslatedCreateDialog(HINSTANCE instance, LPCSTR dialog_name, HWND owner, DLGPROC proc) {
  const HGLOBAL block = LoadTranslatedDialog(dialog_name, instance);
  if (block == 0) return 0;
  CacheDialogTemplate(dialog_name, block);
  // The modeless dialog is created from the locked block, which is freed right after creation, so
  // it is recorded only during this call.
  const HWND dialog = CreateDialogIndirect(instance, GlobalLock(block), owner, proc);
  GlobalUnlock(block);
  release(block);
  return dialog;
}

int DialogTranslator::TranslatedMessageBox(HWND owner, std::string_view text, std::string_view caption,
                                           UINT style) const {
  const std::string translated_text = TranslateText(text);
  const std::string translated_caption = TranslateText(caption);
  // Both strings go through TranslateText, so each is also recorded as an asked key when the
  // translator is active and the string is not empty.
  return MessageBox(owner, translated_text.c_str(), translated_caption.c_str(), style);
}

}  // namespace install::translator
