// The registration database in memory: a tree of named keys with string values.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace px::shell {

struct RegKey {
  std::string name;                          // as made (lookups ignore case)
  std::string value;                         // "" when the key has none
  std::vector<std::unique_ptr<RegKey>> subkeys;  // in the order they were made

  RegKey* find(std::string_view childName);
  const RegKey* find(std::string_view childName) const;
  RegKey& findOrAdd(std::string_view childName);
  bool remove(std::string_view childName);
};

// A key path split at backslashes; nullopt-like empty result with `valid` false when a part
// is empty ("a\\b", a leading or trailing backslash).
struct KeyPath {
  std::vector<std::string> parts;
  bool valid = true;
};
KeyPath splitKeyPath(std::string_view path);
std::string joinKeyPath(const std::vector<std::string>& parts);

// The key at `parts` below `root`, or nullptr.
RegKey* walk(RegKey& root, const std::vector<std::string>& parts);

bool sameKeyName(std::string_view a, std::string_view b);

}  // namespace px::shell
