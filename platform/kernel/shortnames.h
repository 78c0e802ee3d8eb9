// 8.3 names as DOS sees them: validity, truncation of typed names, VFAT-style aliases for
// host names that are not valid 8.3 names, and DOS (FCB-style) wildcard matching.
#pragma once

#include <array>
#include <compare>
#include <cstring>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px::shortnames {

// ASCII upper-casing (bytes above 0x7F are kept as they are).
std::string upper(std::string_view text);
// True when `upperText` is upper(text), without making the copy.
bool isUpperOf(std::string_view upperText, std::string_view text);

// A character allowed in an 8.3 name: A-Z, 0-9, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and bytes
// above 0x7F. Lower-case letters are not: names are compared upper-cased.
bool isShortNameChar(unsigned char c);

// True when `name` is a valid upper-case 8.3 name: 1-8 characters, optionally a '.' and
// 1-3 characters of extension.
bool isValid83(std::string_view name);

// What DOS makes of one typed path component: upper-cased, name cut to 8 and extension to 3
// characters ("longfilename.text" -> "LONGFILE.TEX", "name." -> "NAME"). nullopt when the
// component cannot name a file (empty name, a second '.', a blank, a wildcard or another
// character outside the 8.3 set).
std::optional<std::string> truncate83(std::string_view component);

// The alias of a host name that is not a valid 8.3 name: "NAME~n.EXT" built from the name
// without blanks and leading dots, invalid characters (and each UTF-8 character) as '_', the name cut so that "~n" fits
// in 8 characters, the extension from after the last '.', cut to 3.
std::string makeAlias(std::string_view hostName, unsigned n);

// A host name's own DOS name, when it has one, and that name's FCB form, made in one pass over
// the name: the name upper-cased when that is a valid 8.3 name (isValid83) and the name holds
// no UTF-8 character (hasUtf8Characters). False, with `dosName` empty, when it has none (it
// needs an alias).
bool ownShortName(std::string_view hostName, std::string& dosName, std::array<char, 11>& fcb);

// True when a host name holds a UTF-8 character outside ASCII ("ümlaut.wav"): it has no DOS
// name of its own, only an alias (bytes that form no UTF-8 character, such as a code-page
// byte a DOS program wrote, are taken as they are).
bool hasUtf8Characters(std::string_view hostName);

// The DOS names of one directory's host names, in the order given. A valid 8.3 name (after
// upper-casing) without UTF-8 characters is kept, the byte-wise first of names equal but for case keeping it; every
// other name keeps the alias it had in `previous` when that is still free, else gets the
// lowest free "~n" alias, in byte-wise order of host names. `dosOrder`, when given, receives
// the positions of the names in the order of their DOS names.
std::vector<std::string> assignShortNames(const std::vector<std::string>& hostNames,
                                          const std::map<std::string, std::string>& previous,
                                          std::vector<std::size_t>* dosOrder = nullptr);

// The 11-character FCB form of a name or pattern ("A.B" -> "A       B  "): '*' fills the
// rest of its field with '?'; characters after a '*' in the same field are ignored. "." and
// ".." keep their dots.
std::array<char, 11> toFcb(std::string_view nameOrPattern);

// DOS wildcard match of an 8.3 name against a pattern, case-insensitive: '?' matches any
// character or the end of the field, so '*' also matches an empty rest; "*.*" matches every
// name, "*" only names without an extension.
bool wildcardMatch(std::string_view pattern, std::string_view name83);

// A wildcard pattern in FCB form (toFcb), matched against names in FCB form as wildcardMatch
// matches their names: every byte where the pattern has no '?' must be the name's. The
// bytes are compared eight and three at a time, under a mask of those that count.
class FcbPattern {
 public:
  FcbPattern() : FcbPattern(std::array<char, 11>{}) {}
  explicit FcbPattern(const std::array<char, 11>& pattern);
  bool matches(const std::array<char, 11>& name) const {
    const Fields fields = fieldsOf(name);
    return (fields.name & nameMask_) == nameBytes_ && (fields.extension & extensionMask_) == extensionBytes_;
  }
  // True when this is `pattern` made ready.
  bool is(const std::array<char, 11>& pattern) const {
    const Fields fields = fieldsOf(pattern);
    return fields.name == pattern_.name && fields.extension == pattern_.extension;
  }

 private:
  // An FCB form's two fields as numbers (the extension's fourth byte 0).
  struct Fields {
    std::uint64_t name = 0;
    std::uint32_t extension = 0;
  };
  static Fields fieldsOf(const std::array<char, 11>& fcb) {
    Fields fields;
    std::memcpy(&fields.name, fcb.data(), 8);
    std::memcpy(&fields.extension, fcb.data() + 8, 3);
    return fields;
  }

  Fields pattern_;
  std::uint64_t nameBytes_ = 0, nameMask_ = 0;            // bytes 0-7: the name field
  std::uint32_t extensionBytes_ = 0, extensionMask_ = 0;  // bytes 8-10: the extension
};

// The order of names as two numbers: their first 16 bytes, zero-padded, read big-endian. Two
// names whose keys differ are ordered as their keys are; equal keys need the names compared
// (only names of 16 bytes or more that begin alike have them; an 8.3 name has at most 12).
struct OrderKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  auto operator<=>(const OrderKey&) const = default;
};
OrderKey orderKey(std::string_view name);

// True when a pattern holds '*' or '?'.
bool hasWildcards(std::string_view pattern);

}  // namespace px::shortnames
