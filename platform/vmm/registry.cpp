/*
 * Keeps one registry per machine as a tree of keys named in upper case. The tree is loaded from
 * the host file behind C:\WINDOWS\SYSTEM.DAT when RegistryState is first built, and the whole file
 * is rewritten by save() after each create, delete and set. An open handle maps to a full path
 * below HKEY_LOCAL_MACHINE, not to a node, so each use walks the tree again; a handle whose key
 * has since been deleted makes query and set answer ERROR_INVALID_HANDLE. Each call first checks
 * for an injected failure, then does its work, and returns through logged, which records an event
 * and passes the result on. Changes are made in memory first and taken back when save() fails.
 */
#include "platform/vmm/registry.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/hostfile.h"
#include "platform/core/machine.h"
#include "platform/core/textlines.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace px::vmm {

namespace {

std::string upper(std::string s) {
  // The unsigned char cast keeps toupper defined for bytes above 0x7F.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

struct Value {
  std::uint32_t type = REG_BINARY;
  std::vector<std::uint8_t> data;
};

struct Key {
  std::map<std::string, std::unique_ptr<Key>> children;  // by upper-case name
  std::map<std::string, Value> values;                   // by upper-case name
};

// The registry lives in the machine as C:\WINDOWS\SYSTEM.DAT, a text file of our own:
//   PXREG95 1
//   [PATH\OF\KEY]
//   NAME=TYPE:HEXBYTES
// with %HH for bytes of names outside the printable range and for '%', '=', '[' and ']'.
// It is read when the machine first uses the registry and written again (through a temporary
// file and a rename) after every change. A file that cannot be read is left as it is and the
// registry then lives in memory only.
constexpr const char* kRegistryHeader = "PXREG95 1";

// Only a machine whose drives are set up keeps its registry on drive C:.
std::filesystem::path registryFile() {
  if (!findDrive('C')) return {};
  const DosPath path = resolveDosPath(windowsDirectory() + "\\SYSTEM.DAT");
  return path.error ? std::filesystem::path() : std::filesystem::path(path.host);
}

std::string escape(const std::string& text) {
  // Backslash is not escaped, so key paths keep their separators: "A B" becomes "A%20B", and "X\Y"
  // stays as it is.
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '=' || c == '[' || c == ']') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two hex digits after it: "%41" gives "A", while a trailing "%4" fails the whole
    // name.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

struct RegistryState {
  // Built the first time state() is asked for this type, so the file is read lazily.
  RegistryState() { load(); }
  void load();
  // False when SYSTEM.DAT could not be written (the file is then as it was).
  bool save() const;

  Key root;
  std::map<HKEY, std::string> open;  // handle -> full upper-case path below HKLM
  HKEY next = 0xC7000000;
  // Set by a failed load; save() then keeps changes in memory so the unreadable file stays
  // untouched.
  bool fileBroken = false;           // the file could not be read: never overwrite it
};

RegistryState& state() { return machine().state<RegistryState>(); }

void writeKey(std::ostream& out, const std::string& path, const Key& key) {
  // Each key with a non-empty path gets a [PATH] line and one line per value; its children follow
  // recursively, with their names joined by backslashes, in map order.
  if (!path.empty()) {
    out << '[' << escape(path) << "]\n";
    for (const auto& [name, value] : key.values) {
      // The type is written in decimal before the hex bytes, e.g. a REG_BINARY value holding 01 02
      // becomes "NAME=3:0102".
      out << escape(name) << '=' << value.type << ':';
      for (std::uint8_t b : value.data) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02X", b);
        out << buf;
      }
      out << '\n';
    }
  }
  for (const auto& [name, child] : key.children) writeKey(out, path.empty() ? name : path + "\\" + name, *child);
}

bool RegistryState::save() const {
  const auto file = registryFile();
  // No C: drive or a broken file answers success, so the change is kept in memory only.
  if (file.empty() || fileBroken) return true;  // the registry lives in memory only
  std::ostringstream text;
  text << kRegistryHeader << '\n';
  writeKey(text, "", root);
  // The text is written beside the file with a .$$$ extension and then moved over it; an empty
  // answer means success, and any other text is the reason that gets logged.
  const std::string failed = replaceHostFile(file, std::filesystem::path(file).replace_extension(".$$$"), text.str());
  if (failed.empty()) return true;
  eventLog().add("registry", {{"call", "save"}, {"result", failed}});
  return false;
}

std::optional<std::vector<std::uint8_t>> hexBytes(const std::string& hex) {
  // Odd lengths and non-hex digits fail; an empty string gives an empty value.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}


void RegistryState::load() {
  const auto file = registryFile();
  const std::optional<std::string> whole = file.empty() ? std::nullopt : readHostFile(file);
  // No C: drive or no readable file leaves an empty tree without marking the file broken.
  if (!whole) return;
  const std::vector<std::string_view> lines = text::lineTexts(*whole);
  int number = 0;
  // Any bad line clears the whole tree, so a partly read file leaves nothing behind, and sets
  // fileBroken so save() never overwrites the file.
  auto broken = [&](const std::string& why) {
    fileBroken = true;
    root = Key{};
    eventLog().add("registry", {{"call", "load"}, {"line", number}, {"result", why}});
  };
  if (lines.empty() || lines.front() != kRegistryHeader) return broken("not a registry file");
  Key* current = nullptr;
  for (const std::string_view view : lines) {
    ++number;
    if (number == 1) continue;
    const std::string line(view);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A key line must end in ']'. Its text is unescaped and split at backslashes, skipping empty
      // parts, and each part is found or created under the root; later value lines go into the
      // last key. Names are stored as written, not upper-cased.
      const auto name = line.back() == ']' ? unescape(line.substr(1, line.size() - 2)) : std::nullopt;
      if (!name) return broken("bad key line");
      current = &root;
      std::string part;
      for (char c : *name + "\\") {
        if (c != '\\') {
          part += c;
          continue;
        }
        if (part.empty()) continue;
        auto& child = current->children[part];
        if (!child) child = std::make_unique<Key>();
        current = child.get();
        part.clear();
      }
      continue;
    }
    const auto eq = line.find('=');
    // The colon is searched from '=' onward, so a ':' inside the name does not split the line
    // there.
    const auto colon = line.find(':', eq == std::string::npos ? 0 : eq);
    // A value line before any key line also makes the file broken.
    if (!current || eq == std::string::npos || colon == std::string::npos) return broken("bad value line");
    const auto name = unescape(line.substr(0, eq));
    const auto data = hexBytes(line.substr(colon + 1));
    std::uint32_t type = 0;
    try {
      // stoul throws on a type that is not a number, and that is turned into a broken file.
      type = static_cast<std::uint32_t>(std::stoul(line.substr(eq + 1, colon - eq - 1)));
    } catch (...) {
      return broken("bad value type");
    }
    if (!name || !data) return broken("bad value line");
    current->values[*name] = Value{type, *data};
  }
}

// Empty parts are dropped and the rest upper-cased: "a\\b\" gives {"A", "B"}.
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(upper(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(upper(part));
  return parts;
}

std::optional<std::string> basePath(HKEY parent) {
  // HKEY_LOCAL_MACHINE is the empty path; any other parent must be a handle that is still open.
  if (parent == HKEY_LOCAL_MACHINE) return std::string();
  auto& open = state().open;
  auto it = open.find(parent);
  if (it == open.end()) return std::nullopt;
  return it->second;
}

std::string join(const std::string& base, const std::string& path) {
  if (base.empty()) return path;
  if (path.empty()) return base;
  return base + "\\" + path;
}

// An empty path answers the root; with `create`, missing keys along the path are made.
Key* walk(const std::string& path, bool create) {
  Key* key = &state().root;
  for (const auto& part : split(path)) {
    auto it = key->children.find(part);
    if (it == key->children.end()) {
      if (!create) return nullptr;
      it = key->children.emplace(part, std::make_unique<Key>()).first;
    }
    key = it->second.get();
  }
  return key;
}

long injected(const char* call) {
  const std::string point = std::string("vmm.reg.") + call;
  // Answers ERROR_SUCCESS (0) when nothing is injected, so callers can test the result as a
  // boolean; a rule whose code is 0 answers ERROR_ACCESS_DENIED.
  if (!failures().shouldFail(point)) return ERROR_SUCCESS;
  const long code = failures().code(point);
  return code != 0 ? code : ERROR_ACCESS_DENIED;
}

long logged(const char* call, const std::string& key, const std::string& value, long result) {
  eventLog().add("registry", {{"call", call}, {"key", key}, {"value", value}, {"result", result}});
  return result;
}

// The first key of `path` that does not exist yet, with the key that would hold it; the
// owner is null when the whole path exists. Taking that one key away undoes a create.
struct FirstMissing {
  Key* owner = nullptr;
  std::string name;
};

FirstMissing firstMissing(const std::string& path) {
  Key* key = &state().root;
  for (const auto& part : split(path)) {
    auto it = key->children.find(part);
    if (it == key->children.end()) return FirstMissing{key, part};
    key = it->second.get();
  }
  return {};
}

long openOrCreate(const char* call, HKEY parent, const std::string& path, HKEY* key, bool create) {
  if (const long failed = injected(call)) return logged(call, path, "", failed);
  const auto base = basePath(parent);
  if (!base) return logged(call, path, "", ERROR_INVALID_HANDLE);
  const std::string full = upper(join(*base, path));
  // Computed before walk() can create anything, so it reflects the tree as it was. For an open,
  // walk() fails whenever a key is missing, so only a create reaches the undo with an owner.
  const FirstMissing missing = firstMissing(full);
  if (!walk(full, create)) return logged(call, path, "", ERROR_FILE_NOT_FOUND);
  auto& s = state();
  if (missing.owner && !s.save()) {
    // Erasing the first missing key also drops every key created below it, because each key owns
    // its children.
    missing.owner->children.erase(missing.name);
    return logged(call, path, "", ERROR_CANTWRITE);
  }
  *key = s.next++;
  s.open[*key] = full;
  return logged(call, path, "", ERROR_SUCCESS);
}

}  // namespace

long _RegOpenKey(HKEY parent, const std::string& path, HKEY* key) { return openOrCreate("open", parent, path, key, false); }
long _RegCreateKey(HKEY parent, const std::string& path, HKEY* key) { return openOrCreate("create", parent, path, key, true); }

long _RegCloseKey(HKEY key) {
  if (const long failed = injected("close")) return logged("close", "", "", failed);
  // Closing a handle that is not open answers ERROR_INVALID_HANDLE.
  return logged("close", "", "", state().open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

long _RegDeleteKey(HKEY parent, const std::string& path) {
  if (const long failed = injected("delete")) return logged("delete", path, "", failed);
  const auto base = basePath(parent);
  if (!base) return logged("delete", path, "", ERROR_INVALID_HANDLE);
  auto parts = split(join(*base, path));
  // An empty path, which is HKEY_LOCAL_MACHINE itself, cannot be deleted.
  if (parts.empty()) return logged("delete", path, "", ERROR_ACCESS_DENIED);
  const std::string leaf = parts.back();
  parts.pop_back();
  std::string parentPath;
  for (const auto& p : parts) parentPath = join(parentPath, p);
  Key* owner = walk(parentPath, false);
  if (!owner) return logged("delete", path, "", ERROR_FILE_NOT_FOUND);
  auto it = owner->children.find(leaf);
  if (it == owner->children.end()) return logged("delete", path, "", ERROR_FILE_NOT_FOUND);
  // The subtree is moved out before the erase so it can be put back whole if save() fails.
  std::unique_ptr<Key> removed = std::move(it->second);
  owner->children.erase(it);
  if (!state().save()) {
    owner->children[leaf] = std::move(removed);
    return logged("delete", path, "", ERROR_CANTWRITE);
  }
  return logged("delete", path, "", ERROR_SUCCESS);
}

long _RegQueryValueEx(HKEY key, const std::string& name, std::uint32_t* type, std::uint8_t* buffer,
                      std::uint32_t* sizeBytes) {
  if (const long failed = injected("query")) return logged("query", "", name, failed);
  const auto path = basePath(key);
  Key* k = path ? walk(*path, false) : nullptr;
  if (!k) return logged("query", "", name, ERROR_INVALID_HANDLE);
  // The name is upper-cased, so lookups ignore case.
  auto it = k->values.find(upper(name));
  if (it == k->values.end()) return logged("query", *path, name, ERROR_FILE_NOT_FOUND);
  const auto& v = it->second;
  const auto size = static_cast<std::uint32_t>(v.data.size());
  if (type) *type = v.type;
  // `sizeBytes` is always dereferenced. The size is stored before the check, so a 10-byte value
  // against an 8-byte buffer answers ERROR_MORE_DATA with *sizeBytes = 10; a null buffer with
  // enough room answers success with only the size filled in.
  const std::uint32_t room = *sizeBytes;
  *sizeBytes = size;
  if (size > room) return logged("query", *path, name, ERROR_MORE_DATA);
  if (buffer) std::copy(v.data.begin(), v.data.end(), buffer);
  return logged("query", *path, name, ERROR_SUCCESS);
}

long _RegSetValueEx(HKEY key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t sizeBytes) {
  if (const long failed = injected("set")) return logged("set", "", name, failed);
  const auto path = basePath(key);
  Key* k = path ? walk(*path, false) : nullptr;
  if (!k) return logged("set", "", name, ERROR_INVALID_HANDLE);
  const std::string valueName = upper(name);
  const auto old = k->values.find(valueName);
  // The old value is copied so a failed save can restore it, or remove the value if it is new.
  const std::optional<Value> previous = old == k->values.end() ? std::nullopt : std::optional<Value>(old->second);
  k->values[valueName] = Value{type, std::vector<std::uint8_t>(data, data + sizeBytes)};
  if (!state().save()) {
    if (previous)
      k->values[valueName] = *previous;
    else
      k->values.erase(valueName);
    return logged("set", *path, name, ERROR_CANTWRITE);
  }
  return logged("set", *path, name, ERROR_SUCCESS);
}

// Walks from the root by path and does not need an open handle.
bool registryKeyExists(const std::string& path) { return walk(upper(path), false) != nullptr; }

std::optional<std::vector<std::uint8_t>> registryValue(const std::string& path, const std::string& name) {
  Key* k = walk(upper(path), false);
  if (!k) return std::nullopt;
  auto it = k->values.find(upper(name));
  if (it == k->values.end()) return std::nullopt;
  return it->second.data;
}

std::uint32_t openRegistryKeys() { return static_cast<std::uint32_t>(state().open.size()); }

}  // namespace px::vmm
