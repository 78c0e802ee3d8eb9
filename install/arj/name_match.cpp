/*
 * Matches member names with file patterns by splitting both at their first dot and comparing base
 * with base and extension with extension, character by character; matchKey gives the upper-cased,
 * dot-ended form that plain patterns compare by.
 */
#include "install/arj/name_match.h"

#include <cctype>
#include <string>

namespace install::arj {

namespace {

struct NameParts {
  std::string_view base;
  std::string_view extension;
};

NameParts splitAtDot(std::string_view text) {
  const std::size_t dot = text.find('.');
  // No dot gives an empty extension, which only an empty or star-led pattern extension matches.
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

bool sameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool partMatches(std::string_view name, std::string_view pattern) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    // A star ends the part: "*X.SYS" matches "DRV.SYS", since the X is never looked at.
    if (pattern[i] == '*') return true;
    if (i >= name.size()) return false;
    if (pattern[i] != '?' && !sameLetter(pattern[i], name[i])) return false;
  }
  // Without a star the lengths must agree, so "READ" fails "READ?".
  return i == name.size();
}

}  // namespace

bool nameMatchesPattern(std::string_view name, std::string_view pattern) {
  const NameParts n = splitAtDot(name);
  const NameParts s = splitAtDot(pattern);
  return partMatches(n.base, s.base) && partMatches(n.extension, s.extension);
}

bool isPlainPattern(std::string_view pattern) { return pattern.find_first_of("*?") == std::string_view::npos; }

std::string matchKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (key.find('.') == std::string::npos) key += '.';
  return key;
}

}  // namespace install::arj
