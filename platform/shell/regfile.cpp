// Reading and writing REG.DAT's text form.
#include "platform/shell/regfile.h"

#include "platform/core/textlines.h"

#include <cstdio>
#include <optional>

namespace px::shell {

namespace {

// Key names also escape blanks, '=' and backslash, because readKeyLine splits paths at
// backslashes, refuses raw blanks in names and takes the first '=' as the separator. Values keep
// blanks, '=' and backslash raw. Bytes from 0x80 up pass through in both.
bool nameNeedsEscape(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '%' || c == '=' || c == '"' || c == '\\'; }
bool valueNeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%' || c == '"'; }

// Each escaped byte becomes '%' and two upper-case hex digits; hex holds those three characters
// and the NUL snprintf adds. For example, '%' (0x25) becomes "%25", so "%1" is written "%251".
std::string escape(std::string_view text, bool (*needsEscape)(unsigned char)) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads %HH with either case of hex digit and copies every other character, backslash included, as
// it is. It gives nullopt when a '%' lacks two hex digits after it.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both following characters must exist: "%4" at the end (i = 0, size 2) fails here.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Depth first: each key's line carries its full escaped path and comes before its subkeys' lines,
// so a parent always precedes its children. A key with an empty value gets a bare path line.
void formatKey(const RegKey& key, const std::string& parentPath, std::string& out) {
  const std::string path = parentPath.empty() ? escape(key.name, nameNeedsEscape)
                                              : parentPath + "\\" + escape(key.name, nameNeedsEscape);
  out += path;
  if (!key.value.empty()) out += " = \"" + escape(key.value, valueNeedsEscape) + "\"";
  out += "\r\n";
  for (const auto& sub : key.subkeys) formatKey(*sub, path, out);
}

// One key line into the tree; an error text, or "" when it was read.
std::string readKeyLine(std::string_view line, RegKey& root) {
  // The first '=' splits path from value; in written files names have '=' escaped, so it can only
  // be the separator. The line must be exactly path, blank, '=', blank, quoted value.
  const std::size_t equals = line.find('=');
  std::string_view pathText = line.substr(0, equals);
  std::optional<std::string> value = std::string();
  if (equals != std::string_view::npos) {
    // The size check refuses " =" with no name before the blank.
    if (pathText.size() < 2 || pathText.back() != ' ') return "no blank before '='";
    pathText.remove_suffix(1);
    std::string_view rest = line.substr(equals + 1);
    if (rest.size() < 3 || rest[0] != ' ' || rest[1] != '"') return "value without opening quote";
    if (rest.back() != '"') return "value without closing quote";
    // This is rest without the leading blank and both quotes; rest.size() >= 3 keeps the length
    // from going below zero. A quote inside must be written %22.
    const std::string_view quoted = rest.substr(2, rest.size() - 3);
    if (quoted.find('"') != std::string_view::npos) return "unescaped quote in value";
    value = unescape(quoted);
    if (!value) return "bad %HH escape in value";
  }
  // Each backslash-separated part is unescaped and then found or added without regard to case. A
  // line naming an existing path therefore reuses its keys, and a line may name a path whose
  // parents were never listed.
  RegKey* key = &root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = pathText.find('\\', start);
    const std::string_view raw = pathText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (raw.empty()) return "empty key name";
    if (raw.find(' ') != std::string_view::npos || raw.find('"') != std::string_view::npos) return "unescaped character in key name";
    const std::optional<std::string> name = unescape(raw);
    if (!name) return "bad %HH escape in key name";
    key = &key->findOrAdd(*name);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A bare path line leaves an existing value alone, while a later line with a value overwrites an
  // earlier one.
  if (equals != std::string_view::npos) key->value = *value;
  return {};
}

}  // namespace

// Empty lines are skipped but still counted, so error numbers match the file's lines. The header
// must be the first non-empty line. The first bad line stops reading and leaves a partly built
// root with ok false.
RegFileParse parseRegFile(std::string_view text) {
  RegFileParse result;
  bool headerSeen = false;
  int lineNumber = 0;
  for (const std::string_view line : text::lineTexts(text)) {
    ++lineNumber;
    if (line.empty()) continue;
    if (!headerSeen) {
      if (line != kRegFileHeader) {
        result.error = "line " + std::to_string(lineNumber) + ": not a registration file (no \"PXREG 1\" header)";
        return result;
      }
      headerSeen = true;
      continue;
    }
    if (const std::string error = readKeyLine(line, result.root); !error.empty()) {
      result.error = "line " + std::to_string(lineNumber) + ": " + error;
      return result;
    }
  }
  // Text with no non-empty lines reads as ok with an empty root, even without a header.
  result.ok = true;
  return result;
}

// The root has no line of its own: the header comes first, then each top-level subtree in creation
// order.
std::string formatRegFile(const RegKey& root) {
  std::string out = std::string(kRegFileHeader) + "\r\n";
  for (const auto& key : root.subkeys) formatKey(*key, "", out);
  return out;
}

}  // namespace px::shell
