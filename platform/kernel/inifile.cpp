/*
 * Parses ini text into lines, each keeping its own line end, plus an index of sections and keys
 * that reindex rebuilds after every edit. Lookups compare names through fold, a single-byte case
 * fold. serialize joins each line with its stored end. set, removeKey and removeSection edit the
 * lines and then reindex. Any Section or Key pointer from findSection or findKey is invalid after
 * an edit.
 */
#include "platform/kernel/inifile.h"

#include "platform/core/textlines.h"

namespace px::ini {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The same end as a view that outlives the parsed bytes.
std::string_view lastingEnd(std::string_view end) {
  // The parsed ends point into the input bytes. Returning literals keeps them valid after those
  // bytes are gone; anything other than CRLF or LF becomes "\r".
  if (end == "\r\n") return "\r\n";
  return end == "\n" ? "\n" : "\r";
}

// Lowers ASCII A–Z by 32 ('Q' 0x51 becomes 0x71) and maps fixed high-byte ranges onto their
// partners; every other byte is unchanged.
char foldChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<char>(c + 16);
  if (c == 0x9F) return static_cast<char>(0xFF);
  return ch;
}

// A header is any line whose first non-blank character is '['. The name runs to the first ']', or
// to the line's end without one, and is trimmed: "[ Boot ] x" gives "Boot", and "[]" gives an
// empty name.
std::optional<std::string_view> headerName(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  return trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool isComment(std::string_view line) {
  const std::string_view t = trim(line);
  return !t.empty() && t.front() == ';';
}

// Only one pair of enclosing double quotes is removed; a lone '"' stays.
std::string unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

}  // namespace

std::string fold(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = foldChar(c);
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

IniText IniText::parse(std::string_view bytes) {
  IniText ini;
  bool firstEnd = true;
  for (const text::Line& line : text::splitLines(bytes)) {
    // The first line end seen becomes the file's newline, used for inserted lines.
    if (firstEnd && !line.end.empty()) {
      ini.newline_ = lastingEnd(line.end);
      firstEnd = false;
    }
    ini.lines_.emplace_back(line.text);
    // A final line without an end gets the file's newline, so serialize ends every line.
    ini.ends_.push_back(line.end.empty() ? ini.newline_ : lastingEnd(line.end));
  }
  ini.reindex();
  return ini;
}

std::string IniText::serialize() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i];
    out += ends_[i];
  }
  return out;
}

void IniText::insertLine(std::size_t at, std::string text) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
  ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), newline_);
}

// Erases the half-open range [from, to) from both vectors, keeping them the same length.
void IniText::eraseLines(std::size_t from, std::size_t to) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.begin() + static_cast<std::ptrdiff_t>(to));
  ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(from), ends_.begin() + static_cast<std::ptrdiff_t>(to));
}

void IniText::reindex() {
  sections_.clear();
  bySection.clear();
  Section* current = nullptr;  // the section being filled, null inside a duplicate
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i];
    if (auto name = headerName(line)) {
      // A section ends at the next header of any kind, including a duplicate of an earlier one.
      if (current != nullptr) current->end = i;
      current = nullptr;
      // Only the first section with a given folded name is indexed. A later duplicate leaves
      // current null, so its keys are ignored.
      if (bySection.emplace(fold(*name), sections_.size()).second) {
        sections_.push_back(Section{std::string(*name), i, lines_.size(), {}, {}});
        current = &sections_.back();
      }
      continue;
    }
    // Lines before the first header, lines in duplicate sections, and ';' comments hold no keys.
    if (current == nullptr || isComment(line)) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) continue;
    // Within a section the first spelling of a folded key wins; later duplicates stay in the text
    // but are not indexed.
    if (current->byKey.emplace(fold(key), current->keys.size()).second) {
      current->keys.push_back(Key{std::string(key), unquote(trim(line.substr(eq + 1))), i});
    }
  }
  if (current != nullptr) current->end = lines_.size();
}

const IniText::Section* IniText::findSection(std::string_view name) const {
  auto it = bySection.find(fold(name));
  return it == bySection.end() ? nullptr : &sections_[it->second];
}

const IniText::Key* IniText::findKey(const Section& section, std::string_view key) const {
  // The key is trimmed before folding, but findSection does not trim the section name.
  auto it = section.byKey.find(fold(trim(key)));
  return it == section.byKey.end() ? nullptr : &section.keys[it->second];
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const {
  const Section* s = findSection(section);
  const Key* k = s ? findKey(*s, key) : nullptr;
  if (k == nullptr) return std::nullopt;
  return k->value;
}

std::optional<std::vector<std::string>> IniText::keys(std::string_view section) const {
  const Section* s = findSection(section);
  if (s == nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (const Key& k : s->keys) names.push_back(k.spelling);
  return names;
}

std::vector<std::string> IniText::sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

void IniText::set(std::string_view section, std::string_view key, std::string_view value) {
  const Section* s = findSection(section);
  if (s == nullptr) {
    // A new section is appended after a blank line, unless the file is empty or already ends with
    // a blank line.
    if (!lines_.empty() && !trim(lines_.back()).empty()) insertLine(lines_.size(), {});
    insertLine(lines_.size(), "[" + std::string(section) + "]");
    insertLine(lines_.size(), std::string(key) + "=" + std::string(value));
  } else if (const Key* k = findKey(*s, key)) {
    // Replacing keeps the key's original spelling, writes the value unquoted, and drops any blanks
    // around the '='.
    lines_[k->line] = k->spelling + "=" + std::string(value);
  } else {
    std::size_t at = s->header + 1;
    // The new key goes after the last non-blank line, comments included, so blank lines before the
    // next header stay there. Header 3, "a=1" at 4, blank at 5, end 6: at becomes 5.
    for (std::size_t line = s->header + 1; line < s->end; ++line) {
      if (!trim(lines_[line]).empty()) at = line + 1;
    }
    insertLine(at, std::string(key) + "=" + std::string(value));
  }
  reindex();
}

bool IniText::removeKey(std::string_view section, std::string_view key) {
  const Section* s = findSection(section);
  const Key* k = s ? findKey(*s, key) : nullptr;
  if (k == nullptr) return false;
  // Only the indexed line goes. A later duplicate of the key then becomes the visible one after
  // reindex.
  eraseLines(k->line, k->line + 1);
  reindex();
  return true;
}

bool IniText::removeSection(std::string_view section) {
  const Section* s = findSection(section);
  if (s == nullptr) return false;
  // Removes the header through the next header. A later duplicate section then becomes the indexed
  // one.
  eraseLines(s->header, s->end);
  reindex();
  return true;
}

}  // namespace px::ini
