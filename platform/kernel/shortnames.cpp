#include "platform/kernel/shortnames.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>
#include <string>

namespace px::shortnames {

namespace {

constexpr std::string_view kPunctuationAllowed = "!#$%&'()-@^_`{}~";

// The length of the UTF-8 sequence a lead byte starts (0 when it starts none).
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the UTF-8 character at `at` of the text; 0 when none starts there.
std::size_t utf8CharAt(std::string_view text, std::size_t at) {
  const std::size_t n = utf8Length(static_cast<unsigned char>(text[at]));
  if (n == 0 || at + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string aliasField(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.') continue;
    // A character of a UTF-8 host name outside ASCII has no place in the DOS code page: one
    // '_' stands for it.
    if (const std::size_t n = utf8CharAt(text, i); n > 0) {
      out += '_';
      i += n - 1;
      continue;
    }
    const char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    out += (c < 0x80 && isShortNameChar(static_cast<unsigned char>(u))) ? u : '_';
  }
  return out;
}

}  // namespace

bool hasUtf8Characters(std::string_view hostName) {
  if (std::all_of(hostName.begin(), hostName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return false;
  for (std::size_t i = 0; i < hostName.size(); ++i)
    if (utf8CharAt(hostName, i) > 0) return true;
  return false;
}

namespace {

char upperChar(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = upperChar(ch);
  return out;
}

bool isUpperOf(std::string_view upperText, std::string_view text) {
  return upperText.size() == text.size() && std::equal(text.begin(), text.end(), upperText.begin(),
                                                       [](char t, char u) { return upperChar(t) == u; });
}

bool isShortNameChar(unsigned char c) {
  static constexpr auto kAllowed = [] {
    std::array<bool, 256> allowed{};
    for (int b = 0x80; b < 0x100; ++b) allowed[static_cast<std::size_t>(b)] = true;
    for (char b = 'A'; b <= 'Z'; ++b) allowed[static_cast<unsigned char>(b)] = true;
    for (char b = '0'; b <= '9'; ++b) allowed[static_cast<unsigned char>(b)] = true;
    for (char b : kPunctuationAllowed) allowed[static_cast<unsigned char>(b)] = true;
    return allowed;
  }();
  return kAllowed[c];
}

bool isValid83(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  for (char c : base) {
    if (!isShortNameChar(static_cast<unsigned char>(c))) return false;
  }
  for (char c : ext) {
    if (!isShortNameChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string makeAlias(std::string_view hostName, unsigned n) {
  std::string_view rest = hostName;
  while (!rest.empty() && (rest.front() == '.' || rest.front() == ' ')) rest.remove_prefix(1);
  const auto lastDot = rest.rfind('.');
  std::string base = aliasField(rest.substr(0, lastDot));
  std::string ext = lastDot == std::string_view::npos ? std::string{} : aliasField(rest.substr(lastDot + 1));
  if (base.empty()) base = "_";
  const std::string suffix = "~" + std::to_string(n);
  base = base.substr(0, 8 - suffix.size()) + suffix;
  ext = ext.substr(0, 3);
  return ext.empty() ? base : base + "." + ext;
}

namespace {

// Each byte as an upper-case 8.3 name holds it ('a' -> 'A'), or 0 when no 8.3 name holds it.
constexpr std::array<char, 256> kShortNameChars = [] {
  std::array<char, 256> chars{};
  for (int b = 0x80; b < 0x100; ++b) chars[static_cast<std::size_t>(b)] = static_cast<char>(b);
  for (char b = 'A'; b <= 'Z'; ++b) chars[static_cast<unsigned char>(b)] = b;
  for (char b = 'a'; b <= 'z'; ++b) chars[static_cast<unsigned char>(b)] = static_cast<char>(b - 'a' + 'A');
  for (char b = '0'; b <= '9'; ++b) chars[static_cast<unsigned char>(b)] = b;
  for (char b : kPunctuationAllowed) chars[static_cast<unsigned char>(b)] = b;
  return chars;
}();

// Puts `field` upper-cased into `out` and `fcb` from `at` on; false when a byte of it has no
// place in an 8.3 name. Tells whether a byte above 0x7F is among them.
bool putShortField(std::string_view field, std::size_t at, char* out, char* fcb, bool& above7F) {
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char ch = kShortNameChars[static_cast<unsigned char>(field[i])];
    if (ch == 0) return false;
    above7F |= static_cast<unsigned char>(ch) >= 0x80;
    out[i] = ch;
    fcb[at + i] = ch;
  }
  return true;
}

}  // namespace

bool ownShortName(std::string_view hostName, std::string& dosName, std::array<char, 11>& fcb) {
  constexpr std::size_t kLongest = 12;  // "NAME1234.EXT"
  dosName.clear();
  fcb.fill(' ');
  std::array<char, kLongest> name;
  bool above7F = false;
  // The name field, up to the first '.', is taken while it is found.
  std::size_t base = 0;
  for (; base < hostName.size() && hostName[base] != '.'; ++base) {
    if (base == 8) return false;
    const char ch = kShortNameChars[static_cast<unsigned char>(hostName[base])];
    if (ch == 0) return false;
    above7F |= static_cast<unsigned char>(ch) >= 0x80;
    name[base] = fcb[base] = ch;
  }
  if (base == 0) return false;
  if (base < hostName.size()) {
    const std::string_view extension = hostName.substr(base + 1);  // a second '.' fails in it
    if (extension.empty() || extension.size() > 3) return false;
    name[base] = '.';
    if (!putShortField(extension, 8, name.data() + base + 1, fcb.data(), above7F)) return false;
  }
  if (above7F && hasUtf8Characters(hostName)) return false;
  dosName.assign(name.data(), hostName.size());
  return true;
}

std::optional<std::string> truncate83(std::string_view component) {
  const auto dot = component.find('.');
  const std::string_view base = component.substr(0, std::min<std::size_t>(dot, 8));
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  const std::string_view extension = ext.substr(0, 3);
  // At most 12 characters, made in place: "NAME", or "NAME" '.' "EXT".
  std::string result(base.size() + (extension.empty() ? 0 : 1 + extension.size()), '.');
  std::array<char, 11> fcb;  // not kept here
  bool above7F = false;
  if (!putShortField(base, 0, result.data(), fcb.data(), above7F) ||
      (!extension.empty() && !putShortField(extension, 8, result.data() + base.size() + 1, fcb.data(), above7F)))
    return std::nullopt;
  return result;
}

namespace {

// The DOS names already given in one directory: those kept as they stand, sorted, and the
// few given out beside them (aliases), so that a directory of valid names costs no set.
class TakenNames {
 public:
  explicit TakenNames(std::vector<std::string_view> sorted) : kept_(std::move(sorted)) {}
  // False when the name is already taken.
  bool take(const std::string& name) {
    if (std::binary_search(kept_.begin(), kept_.end(), std::string_view(name))) return false;
    return added_.insert(name).second;
  }

 private:
  std::vector<std::string_view> kept_;
  std::set<std::string> added_;
};

}  // namespace

namespace {

// Sorts positions by the names at them, as their text orders them.
void sortByName(std::vector<std::size_t>& positions, const std::vector<std::string>& names) {
  std::vector<OrderKey> keys(names.size());
  for (std::size_t i : positions) keys[i] = orderKey(names[i]);
  std::sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return keys[a] != keys[b] ? keys[a] < keys[b] : names[a] < names[b];
  });
}

}  // namespace

std::vector<std::string> assignShortNames(const std::vector<std::string>& hostNames,
                                          const std::map<std::string, std::string>& previous,
                                          std::vector<std::size_t>* dosOrder) {
  // Valid names, upper-cased, in the order of their DOS names; of names equal but for case
  // the byte-wise first keeps it.
  std::vector<std::string> result(hostNames.size());
  std::vector<std::size_t> valid;
  valid.reserve(hostNames.size());
  std::array<char, 11> fcb;  // not kept here
  for (std::size_t i = 0; i < hostNames.size(); ++i)
    if (ownShortName(hostNames[i], result[i], fcb)) valid.push_back(i);
  std::vector<OrderKey> keys(hostNames.size());
  for (std::size_t i : valid) keys[i] = orderKey(result[i]);
  std::sort(valid.begin(), valid.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    const int byName = result[a].compare(result[b]);
    return byName != 0 ? byName < 0 : hostNames[a] < hostNames[b];
  });
  std::vector<std::string_view> kept;
  kept.reserve(valid.size());
  for (std::size_t k = 0; k < valid.size(); ++k) {
    const std::size_t i = valid[k];
    if (k > 0 && keys[valid[k - 1]] == keys[i] && kept.back() == result[i]) {
      result[i].clear();
      continue;
    }
    kept.emplace_back(result[i]);
  }
  if (kept.size() == hostNames.size()) {  // every name is its own DOS name
    if (dosOrder != nullptr) *dosOrder = std::move(valid);
    return result;
  }
  TakenNames taken(std::move(kept));

  // The others, in byte-wise order of host names.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < hostNames.size(); ++i)
    if (result[i].empty()) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
  for (std::size_t i : order) {
    auto it = previous.find(hostNames[i]);
    if (it != previous.end() && taken.take(it->second)) result[i] = it->second;
  }
  for (std::size_t i : order) {
    if (!result[i].empty()) continue;
    for (unsigned n = 1;; ++n) {
      std::string alias = makeAlias(hostNames[i], n);
      if (taken.take(alias)) {
        result[i] = std::move(alias);
        break;
      }
    }
  }
  if (dosOrder != nullptr) {
    dosOrder->resize(hostNames.size());
    for (std::size_t i = 0; i < hostNames.size(); ++i) (*dosOrder)[i] = i;
    sortByName(*dosOrder, result);
  }
  return result;
}

std::array<char, 11> toFcb(std::string_view nameOrPattern) {
  std::array<char, 11> fcb;
  fcb.fill(' ');
  if (nameOrPattern == "." || nameOrPattern == "..") {
    for (std::size_t i = 0; i < nameOrPattern.size(); ++i) fcb[i] = '.';
    return fcb;
  }
  const auto dot = nameOrPattern.find('.');
  auto fill = [&fcb](std::string_view field, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < field.size() && i < width; ++i) {
      if (field[i] == '*') {
        for (std::size_t k = i; k < width; ++k) fcb[start + k] = '?';
        return;
      }
      const char c = field[i];
      fcb[start + i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  };
  fill(nameOrPattern.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(nameOrPattern.substr(dot + 1), 8, 3);
  return fcb;
}

bool wildcardMatch(std::string_view pattern, std::string_view name83) {
  const auto p = toFcb(pattern);
  const auto n = toFcb(name83);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

FcbPattern::FcbPattern(const std::array<char, 11>& pattern) : pattern_(fieldsOf(pattern)) {
  std::array<unsigned char, 12> bytes{};  // what a matching name holds where it counts
  std::array<unsigned char, 12> mask{};   // 0xFF where it counts
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '?') continue;
    bytes[i] = static_cast<unsigned char>(pattern[i]);
    mask[i] = 0xFF;
  }
  std::memcpy(&nameBytes_, bytes.data(), 8);
  std::memcpy(&nameMask_, mask.data(), 8);
  std::memcpy(&extensionBytes_, bytes.data() + 8, 4);
  std::memcpy(&extensionMask_, mask.data() + 8, 4);
}

namespace {

// The eight bytes from `from` read as one big-endian number.
std::uint64_t bigEndian(const std::array<unsigned char, 16>& bytes, std::size_t from) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + from, 8);
  if constexpr (std::endian::native == std::endian::little) {
    // The bytes' order turned round: pairs, then pairs of pairs, then the halves.
    value = ((value & 0x00FF00FF00FF00FFull) << 8) | ((value >> 8) & 0x00FF00FF00FF00FFull);
    value = ((value & 0x0000FFFF0000FFFFull) << 16) | ((value >> 16) & 0x0000FFFF0000FFFFull);
    value = (value << 32) | (value >> 32);
  }
  return value;
}

}  // namespace

OrderKey orderKey(std::string_view name) {
  std::array<unsigned char, 16> bytes{};
  std::memcpy(bytes.data(), name.data(), std::min(name.size(), bytes.size()));
  return OrderKey{bigEndian(bytes, 0), bigEndian(bytes, 8)};
}

bool hasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

}  // namespace px::shortnames
