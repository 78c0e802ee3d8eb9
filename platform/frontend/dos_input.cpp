/*
 * Turns script key chords and typed text into the codes the BIOS keyboard queue takes.
 * dosKeyForChord lowercases the chord and strips its modifier prefixes, then returns either a
 * named key from the table or one printable character. pushDosKeys queues the keys in order, and
 * typeDosText sends each character of the text with scan code 0.
 */
#include "platform/frontend/dos_input.h"

#include "platform/dos/session.h"

#include <cctype>
#include <map>

namespace px::frontend {

namespace {

// The keys with a name, as the BIOS gives them.
const std::map<std::string, DosKey>& namedKeys() {
  // A character of 0 with a scan code marks an extended key. A named key ignores any modifiers, so
  // "shift+f1" gives the same code as "f1".
  static const std::map<std::string, DosKey> keys = {
      {"enter", {13, 0x1C}},   {"return", {13, 0x1C}}, {"esc", {27, 0x01}},     {"escape", {27, 0x01}},
      {"tab", {9, 0x0F}},      {"space", {' ', 0x39}}, {"backspace", {8, 0x0E}}, {"up", {0, 0x48}},
      {"down", {0, 0x50}},     {"left", {0, 0x4B}},    {"right", {0, 0x4D}},    {"home", {0, 0x47}},
      {"end", {0, 0x4F}},      {"pageup", {0, 0x49}},  {"pagedown", {0, 0x51}}, {"insert", {0, 0x52}},
      {"ins", {0, 0x52}},      {"delete", {0, 0x53}},  {"del", {0, 0x53}},      {"f1", {0, 0x3B}},
      {"f2", {0, 0x3C}},       {"f3", {0, 0x3D}},      {"f4", {0, 0x3E}},       {"f5", {0, 0x3F}},
      {"f6", {0, 0x40}},       {"f7", {0, 0x41}},      {"f8", {0, 0x42}},       {"f9", {0, 0x43}},
      {"f10", {0, 0x44}},
  };
  return keys;
}

std::string lowerCased(const std::string& text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<DosKey> dosKeyForChord(const std::string& chord) {
  const std::string lower = lowerCased(chord);
  bool shift = false;
  bool ctrl = false;
  std::string key = lower;
  // Prefixes may come in any order and may repeat, for example "ctrl+shift+a" sets both flags and
  // leaves the key "a".
  for (;;) {
    if (key.starts_with("shift+")) {
      shift = true;
      key = key.substr(6);
    } else if (key.starts_with("ctrl+")) {
      ctrl = true;
      key = key.substr(5);
    } else {
      break;
    }
  }
  if (auto it = namedKeys().find(key); it != namedKeys().end()) return it->second;
  // Anything longer than one character that is not in the table, or a control character, has no
  // DOS key.
  if (key.size() != 1 || !std::isprint(static_cast<unsigned char>(key[0]))) return std::nullopt;
  const char c = key[0];
  // Ctrl wins over shift. A letter gives its control code, for example "ctrl+c" is 'c' - 'a' + 1 =
  // 3, and a non-letter gives nullopt.
  if (ctrl) return std::isalpha(static_cast<unsigned char>(c)) ? std::optional<DosKey>(DosKey{static_cast<std::uint8_t>(c - 'a' + 1), 0}) : std::nullopt;
  // Shift only changes letters, so "shift+p" types 'P' while "shift+1" types '1'.
  const char typed = shift ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
  return DosKey{static_cast<std::uint8_t>(typed), 0};
}

void pushDosKeys(const std::vector<DosKey>& keys) {
  for (const DosKey& k : keys) dos::queueKey(k.character, k.scanCode);
}

void typeDosText(const std::string& text) {
  std::vector<DosKey> keys;
  for (char c : text) keys.push_back(DosKey{static_cast<std::uint8_t>(c), 0});
  pushDosKeys(keys);
}

}  // namespace px::frontend
