#include "platform/vmm/registry.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace px::vmm {

namespace {

std::string upper(std::string s) {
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

struct RegistryState {
  Key root;
  std::map<HKEY, std::string> open;  // handle -> full upper-case path below HKLM
  HKEY next = 0xC7000000;
};

RegistryState& state() { return machine().state<RegistryState>(); }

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
  if (!failures().shouldFail(point)) return ERROR_SUCCESS;
  const long code = failures().code(point);
  return code != 0 ? code : ERROR_ACCESS_DENIED;
}

long logged(const char* call, const std::string& key, const std::string& value, long result) {
  eventLog().add("registry", {{"call", call}, {"key", key}, {"value", value}, {"result", result}});
  return result;
}

long openOrCreate(const char* call, HKEY parent, const std::string& path, HKEY* key, bool create) {
  if (const long failed = injected(call)) return logged(call, path, "", failed);
  const auto base = basePath(parent);
  if (!base) return logged(call, path, "", ERROR_INVALID_HANDLE);
  const std::string full = upper(join(*base, path));
  if (!walk(full, create)) return logged(call, path, "", ERROR_FILE_NOT_FOUND);
  auto& s = state();
  *key = s.next++;
  s.open[*key] = full;
  return logged(call, path, "", ERROR_SUCCESS);
}

}  // namespace

long _RegOpenKey(HKEY parent, const std::string& path, HKEY* key) { return openOrCreate("open", parent, path, key, false); }
long _RegCreateKey(HKEY parent, const std::string& path, HKEY* key) { return openOrCreate("create", parent, path, key, true); }

long _RegCloseKey(HKEY key) {
  if (const long failed = injected("close")) return logged("close", "", "", failed);
  return logged("close", "", "", state().open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

long _RegDeleteKey(HKEY parent, const std::string& path) {
  if (const long failed = injected("delete")) return logged("delete", path, "", failed);
  const auto base = basePath(parent);
  if (!base) return logged("delete", path, "", ERROR_INVALID_HANDLE);
  auto parts = split(join(*base, path));
  if (parts.empty()) return logged("delete", path, "", ERROR_ACCESS_DENIED);
  const std::string leaf = parts.back();
  parts.pop_back();
  std::string parentPath;
  for (const auto& p : parts) parentPath = join(parentPath, p);
  Key* owner = walk(parentPath, false);
  if (!owner || owner->children.erase(leaf) == 0) return logged("delete", path, "", ERROR_FILE_NOT_FOUND);
  return logged("delete", path, "", ERROR_SUCCESS);
}

long _RegQueryValueEx(HKEY key, const std::string& name, std::uint32_t* type, std::uint8_t* buffer,
                      std::uint32_t* sizeBytes) {
  if (const long failed = injected("query")) return logged("query", "", name, failed);
  const auto path = basePath(key);
  Key* k = path ? walk(*path, false) : nullptr;
  if (!k) return logged("query", "", name, ERROR_INVALID_HANDLE);
  auto it = k->values.find(upper(name));
  if (it == k->values.end()) return logged("query", *path, name, ERROR_FILE_NOT_FOUND);
  const auto& v = it->second;
  const auto size = static_cast<std::uint32_t>(v.data.size());
  if (type) *type = v.type;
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
  k->values[upper(name)] = Value{type, std::vector<std::uint8_t>(data, data + sizeBytes)};
  return logged("set", *path, name, ERROR_SUCCESS);
}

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
