// The in-memory key tree: case-insensitive lookups, creation order kept.
#include "platform/shell/regtree.h"

#include <algorithm>
#include <cctype>

namespace px::shell {

// Compares byte by byte after std::tolower in the current C locale, so "AudioCD" and "audiocd"
// match; names of different lengths never do.
bool sameKeyName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A linear search in creation order; the first child whose name matches without regard to case
// wins.
RegKey* RegKey::find(std::string_view childName) {
  for (auto& key : subkeys)
    if (sameKeyName(key->name, childName)) return key.get();
  return nullptr;
}

// Reuses the non-const search; the cast only drops const for the call, and the result goes back as
// const.
const RegKey* RegKey::find(std::string_view childName) const {
  return const_cast<RegKey*>(this)->find(childName);
}

// An existing key keeps its first spelling, so findOrAdd("audiocd") after "AudioCD" returns the
// AudioCD key. New keys go at the end, which keeps creation order.
RegKey& RegKey::findOrAdd(std::string_view childName) {
  if (RegKey* existing = find(childName)) return *existing;
  auto key = std::make_unique<RegKey>();
  key->name = std::string(childName);
  subkeys.push_back(std::move(key));
  return *subkeys.back();
}

// Erasing the unique_ptr destroys the child with its whole subtree; false when no child matches.
bool RegKey::remove(std::string_view childName) {
  const auto it = std::find_if(subkeys.begin(), subkeys.end(),
                               [&](const auto& key) { return sameKeyName(key->name, childName); });
  if (it == subkeys.end()) return false;
  subkeys.erase(it);
  return true;
}

// An empty path gives no parts and stays valid, meaning the starting key itself. A doubled
// backslash or a leading or trailing backslash gives valid false.
KeyPath splitKeyPath(std::string_view path) {
  KeyPath result;
  if (path.empty()) return result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) {
      result.valid = false;
      return result;
    }
    result.parts.emplace_back(part);
    if (end == std::string_view::npos) return result;
    start = end + 1;
  }
}

std::string joinKeyPath(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += '\\';
    text += part;
  }
  return text;
}

// An empty parts list returns root itself.
RegKey* walk(RegKey& root, const std::vector<std::string>& parts) {
  RegKey* key = &root;
  for (const std::string& part : parts) {
    key = key->find(part);
    if (!key) return nullptr;
  }
  return key;
}

}  // namespace px::shell
