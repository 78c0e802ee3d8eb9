/*
 * Reads INI-style sections from a file open in a slot. ReadSectionText finds the header chunk by
 * chunk, and readSectionBody collects the text up to the next "[", which loadSection keeps as a
 * cache keyed on file and section. Both public readers call loadSection first, then work on the
 * cached text from its second line through FindKeyLine, GetKeyValue and CopyLineValue. A failed
 * open or close leaves the cache empty and marked for reload.
 */
#include "install/profile/profile_reader.h"

#include "install/profile/text_helpers.h"

#include <cstdio>

namespace install::profile {

namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }
bool isLineBreakOrEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

std::string defaultText(std::string_view default_value, std::size_t size_chars) {
  // The default is cut to size_chars - 1 characters: "default-text" with 5 gives "defa", and 0
  // gives an empty string.
  return std::string(default_value.substr(0, size_chars == 0 ? 0 : size_chars - 1));
}

std::string readChunk(FileSlots& slots, int slot, long offset_bytes) {
  std::string chunk(kSectionCacheBytes, '\0');
  // A failed seek gives an empty chunk, which the callers below take as the end of the file.
  if (slots.SeekFileSlot(slot, offset_bytes, SEEK_SET) != 0) return {};
  chunk.resize(slots.ReadFileSlot(chunk.data(), 1, chunk.size(), slot));
  return chunk;
}

// The section's text from `offset_bytes` up to the next "[" (or a zero, or the end of the
// file). A section longer than one chunk is read on in further chunks, so the text always
// ends at the section's end and never inside a line.
std::string readSectionBody(FileSlots& slots, int slot, long offset_bytes) {
  std::string text;
  for (;;) {
    const std::string chunk = readChunk(slots, slot, offset_bytes);
    // The two-character view lets the search include the zero byte; a plain literal would end
    // before it.
    const std::size_t end = chunk.find_first_of(std::string_view("[\0", 2));
    if (end != std::string::npos) return text.append(chunk, 0, end);
    text += chunk;
    if (chunk.size() < kSectionCacheBytes) return text;
    offset_bytes += static_cast<long>(chunk.size());
  }
}

}  // namespace

std::optional<std::size_t> FindKeyLine(std::string_view key, std::string_view text) {
  const std::string upper_key = ToUpperText(key);
  // A key must carry its "=" or "]" so that it is always matched together with its delimiter.
  if (upper_key.empty() || (upper_key.back() != '=' && upper_key.back() != ']')) return std::nullopt;
  std::size_t line = 0;
  while (line < text.size()) {
    const std::size_t start = SkipBlanks(text, line);
    std::size_t matched = 0;
    while (matched < upper_key.size() && start + matched < text.size() &&
           ToUpperChar(text[start + matched]) == upper_key[matched]) {
      ++matched;
    }
    if (matched == upper_key.size()) return start + matched;
    const std::size_t next = NextLine(text, line);
    // A NextLine that does not move forward ends the search instead of looping.
    if (next <= line) break;
    line = next;
  }
  return std::nullopt;
}

std::optional<std::string> CopyLineValue(std::string_view text, std::size_t size_chars) {
  std::string out;
  for (std::size_t at = 0; at < text.size() && !isLineBreakOrEnd(text[at]); ++at) {
    if (isQuote(text[at])) continue;
    // The call fails only when more characters remain than fit: with size_chars 8, seven are kept,
    // and an eighth makes it fail.
    if (out.size() + 1 >= size_chars) return std::nullopt;
    out += text[at];
  }
  return out;
}

std::string GetKeyValue(std::string_view key, std::string_view text, std::size_t size_chars) {
  const std::string key_line = std::string(key.substr(0, kKeyChars)) + "=";
  const auto found = FindKeyLine(key_line, text);
  if (!found) return {};
  const std::size_t value_start = SkipBlanks(text, *found);
  // A value that is too long becomes empty, which ReadProfileSection then replaces with the
  // default.
  return CopyLineValue(text.substr(std::min(value_start, text.size())), size_chars).value_or("");
}

std::string ProfileReader::ReadSectionText(int slot, std::string_view section) {
  const std::string header = MakeSectionHeader(section);
  long offset_bytes = 0;
  for (;;) {
    std::string chunk = readChunk(slots_, slot, offset_bytes);
    const bool last_chunk = chunk.size() < kSectionCacheBytes;
    std::size_t searched_bytes = chunk.size();
    if (!last_chunk) {
      // The possibly cut last line of a full chunk is left for the next chunk, which starts where
      // this search ended, so a header lying across the boundary is seen whole there.
      const std::size_t partial = CountPartialLine(chunk);
      // A chunk without any line break is searched whole and passed over whole.
      if (partial < chunk.size()) searched_bytes -= partial;
    }
    const auto found = FindKeyLine(header, std::string_view(chunk).substr(0, searched_bytes));
    // The result points just past "]", so the body starts with the rest of the header line, which
    // bodyStart later skips.
    if (found) return readSectionBody(slots_, slot, offset_bytes + static_cast<long>(*found));
    if (last_chunk || searched_bytes == 0) return {};
    offset_bytes += static_cast<long>(searched_bytes);
  }
}

bool ProfileReader::cachedFor(std::string_view section, std::string_view file) const {
  return !reload_needed_ && EqualNoCase(file, cache_file_) && EqualNoCase(section, cache_section_);
}

void ProfileReader::loadSection(std::string_view section, std::string_view file) {
  if (cachedFor(section, file)) return;
  // Clearing the cache and marking it for reload before the open means any failure below leaves an
  // empty cache that no later call takes as valid.
  cache_text_.clear();
  cache_file_.clear();
  cache_section_.clear();
  reload_needed_ = true;
  ScopedSlot slot(slots_, file, SlotMode::Read);
  if (!slot.isOpen()) return;
  ++file_reads_;
  cache_text_ = ReadSectionText(slot.slot(), section);
  if (slot.close() != 0) {
    cache_text_.clear();
    return;
  }
  cache_file_ = std::string(file);
  cache_section_ = std::string(section);
  reload_needed_ = false;
}

std::size_t ProfileReader::bodyStart() const { return NextLine(cache_text_, 0); }

std::string ProfileReader::ReadProfileSection(std::string_view section, std::string_view key,
                                              std::string_view default_value, std::size_t size_chars,
                                              std::string_view file) {
  loadSection(section, file);
  if (!cache_text_.empty()) {
    std::string value = GetKeyValue(key, std::string_view(cache_text_).substr(bodyStart()), size_chars);
    if (!value.empty()) return value;
  }
  return defaultText(default_value, size_chars);
}

std::vector<std::string> ProfileReader::ReadProfileSectionLines(std::string_view section, std::string_view file,
                                                                std::size_t size_chars) {
  loadSection(section, file);
  std::vector<std::string> lines;
  const std::string_view text = cache_text_;
  // Each line below costs its length plus one: with 10, the room is 9, "1=aaaa" leaves 9 - 7 = 2,
  // and the next line no longer fits.
  std::size_t room = size_chars == 0 ? 0 : size_chars - 1;  // the list's closing zero
  for (std::size_t at = bodyStart(); at < text.size(); at = NextLine(text, at)) {
    if (text[at] == '#' || text[at] == ';') continue;
    const auto line = CopyLineValue(text.substr(at), room);
    // An empty line, a line of only quotes, or one that no longer fits ends the list.
    if (!line || line->empty()) break;
    room -= line->size() + 1;
    lines.push_back(*line);
  }
  return lines;
}

}  // namespace install::profile
