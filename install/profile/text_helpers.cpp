/*
 * Implements the text helpers on std::string_view positions. Each walker takes a position and
 * returns a later one, never past text.size(), and treats a zero byte as ending the line.
 * ToUpperChar is the single case fold used by ToUpperText, EqualNoCase and the token search.
 * FindTokenNoCase pairs a character match (tokenMatchesAt) with an end rule (matchEndCounts) while
 * stepping over comment text. JoinPath builds its result with appendPart and checks each part
 * against kJoinPartChars.
 */
#include "install/profile/text_helpers.h"

namespace install::profile {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
// The characters SkipBlanks steps over, at most once per call.
bool isSeparator(char c) { return c == ',' || c == '*' || c == '.' || c == '=' || c == '@'; }

bool tokenMatchesAt(std::string_view token, std::string_view text, std::size_t at) {
  // The caller keeps at below text.size(), so the subtraction cannot wrap.
  if (text.size() - at < token.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    // Only a "~" in the token is a wildcard; a "~" in the text matches only itself or a wildcard.
    if (token[i] != '~' && ToUpperChar(token[i]) != ToUpperChar(text[at + i])) return false;
  }
  return true;
}

bool matchEndCounts(std::string_view token, std::string_view text, std::size_t end) {
  // A token ending in "=" or "]" carries its own end, so "KEY=" in "KEY=value" counts at 4.
  if (!token.empty() && (token.back() == '=' || token.back() == ']')) return true;
  // Reaching the end of the scanned text counts, including an end made by the limit cut.
  if (end >= text.size()) return true;
  const char next = text[end];
  // A full stop, a letter or a blank after the match does not count, so "CARDFFFF.INI.BAK" and
  // "entries list" fail.
  return next == '\0' || next == '=' || next == '[' || isLineBreak(next);
}

void appendPart(std::string& out, std::string_view part) {
  out += part;
  // No backslash goes after an empty part or after one that already ends in one, so "C:\" stays
  // "C:\".
  if (!part.empty() && part.back() != '\\') out += '\\';
}

}  // namespace

char ToUpperChar(char c) {
  // The byte is cast to unsigned so values above 0x7F meet the case labels whether char is signed
  // or not.
  switch (static_cast<unsigned char>(c)) {
    case 0x81: return static_cast<char>(0x9A);
    case 0x84: return static_cast<char>(0x8E);
    case 0x94: return static_cast<char>(0x99);
    default: break;
  }
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperChar(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Comparing lengths first keeps the loop inside both texts.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpperChar(a[i]) != ToUpperChar(b[i])) return false;
  }
  return true;
}

std::optional<std::size_t> FindTokenNoCase(std::string_view token, std::string_view text, std::size_t limit) {
  // An empty token never matches.
  if (token.empty()) return std::nullopt;
  // A limit beyond the text is clamped to its size.
  const std::string_view scanned = text.substr(0, std::min(limit, text.size()));
  for (std::size_t at = 0; at < scanned.size() && scanned[at] != '\0'; ++at) {
    // A "#" or ";" anywhere in the line starts a comment, not only at the line start. The inner
    // loop stops on its last character, and ++at then lands on the break.
    if (scanned[at] == '#' || scanned[at] == ';') {
      while (at + 1 < scanned.size() && !isLineBreak(scanned[at + 1]) && scanned[at + 1] != '\0') ++at;
      continue;
    }
    if (tokenMatchesAt(token, scanned, at) && matchEndCounts(token, scanned, at + token.size())) {
      // The result is the position after the match, not where it starts.
      return at + token.size();
    }
  }
  return std::nullopt;
}

std::size_t SkipBlanks(std::string_view text, std::size_t position) {
  while (position < text.size() && isBlank(text[position])) ++position;
  // Only one separator is skipped: in ", ,x" the position stops at the second comma.
  if (position < text.size() && isSeparator(text[position])) {
    ++position;
    while (position < text.size() && isBlank(text[position])) ++position;
  }
  // A zero is stepped past once, after any blanks and separator.
  if (position < text.size() && text[position] == '\0') ++position;
  return position;
}

std::size_t SkipToValue(std::string_view text, std::size_t position) {
  const std::size_t end = FindLineEnd(text, position);
  // Cutting the view at end keeps the search for "=" inside the current line.
  const std::size_t equals = text.substr(0, end).find('=', position);
  return equals == std::string_view::npos ? end : equals + 1;
}

std::size_t FindLineEnd(std::string_view text, std::size_t position) {
  while (position < text.size() && text[position] != '\0' && !isLineBreak(text[position])) ++position;
  return position;
}

std::size_t NextLine(std::string_view text, std::size_t position) {
  position = FindLineEnd(text, position);
  // A zero ending the line is stepped over once, and any CR or LF after it is not skipped.
  if (position < text.size() && text[position] == '\0') return position + 1;
  while (position < text.size() && isLineBreak(text[position])) ++position;
  return position;
}

std::size_t CountPartialLine(std::string_view chunk) {
  // Either CR or LF counts as a break; with none, the whole chunk is unfinished.
  const std::size_t last_break = chunk.find_last_of("\r\n");
  return last_break == std::string_view::npos ? chunk.size() : chunk.size() - last_break - 1;
}

std::string MakeSectionHeader(std::string_view name) { return "[" + std::string(name) + "]"; }

// A destination is replaced with the text, not appended to. Its pointer is kept, so it must
// outlive later calls that pass nullptr.
std::string* AppendCursor::AppendString(std::string* destination, std::string_view text) {
  if (destination) {
    building_ = destination;
    building_->assign(text);
  } else if (building_) {
    building_->append(text);
  }
  return building_;
}

std::optional<std::string> JoinPath(std::string_view first, std::string_view middle, std::string_view last) {
  // Each part is checked before it is appended, so an oversized part stops the join early.
  if (first.size() > kJoinPartChars) return std::nullopt;
  std::string out;
  appendPart(out, first);
  const std::size_t middle_start = out.size();
  if (middle.size() > kJoinPartChars) return std::nullopt;
  appendPart(out, middle);
  out += last;
  // This measures the middle, its backslash and the last part together. For example, "C:\" plus an
  // empty middle plus 130 characters gives 130, which is over 127.
  if (out.size() - middle_start > kJoinPartChars) return std::nullopt;
  return out;
}

}  // namespace install::profile
