// The installer's small text helpers: case folding with the three code-page umlauts, token
// search, the line and blank skippers of the section reader, and path joining. Texts are
// 8-bit in the script's code page; lines end with CR, LF or both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace install::profile {

// 'a'..'z' to upper case; 0x81, 0x84 and 0x94 (u, a, o with diaeresis) to 0x9A, 0x8E, 0x99.
char ToUpperChar(char c);
std::string ToUpperText(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// The position just after the first match of `token` in the first `limit` characters of
// `text`. "~" in the token matches any character; the rest of a line after "#" or ";" is
// passed over; a match counts only when the text goes on with its end, "=", "[", CR or LF,
// or when the token ends in "=" or "]".
std::optional<std::size_t> FindTokenNoCase(std::string_view token, std::string_view text, std::size_t limit);

// Blanks and tabs; then one separator (comma, asterisk, full stop, equals or at sign) and the
// blanks and tabs after it. At a zero it steps past the zero.
std::size_t SkipBlanks(std::string_view text, std::size_t position);
// After the first "=" of the line, or at the line's end.
std::size_t SkipToValue(std::string_view text, std::size_t position);
// At the CR, LF or zero that ends the line (or the end of the text).
std::size_t FindLineEnd(std::string_view text, std::size_t position);
// Start of the next line: past the line end and every CR and LF after it; a zero that ends
// the line is stepped over once.
std::size_t NextLine(std::string_view text, std::size_t position);
// Length of the unfinished last line of a chunk (the characters after its last line break).
std::size_t CountPartialLine(std::string_view chunk);

// "[" + name + "]".
std::string MakeSectionHeader(std::string_view name);

// Builds a text from pieces: given a destination, the destination starts over with `text` and
// becomes the text being built; given none, `text` goes on the end of the text last built
// (nothing when none was started). Returns the text being built, or nullptr.
class AppendCursor {
 public:
  std::string* AppendString(std::string* destination, std::string_view text);

 private:
  std::string* building_ = nullptr;
};

inline constexpr std::size_t kJoinPartChars = 127;
// first + "\" + middle + "\" + last, a backslash added only after a non-empty part that
// doesn't end in one. Nothing when a part would have to be cut at 127 characters (the caller's
// line then fails instead of using a shorter, different path).
std::optional<std::string> JoinPath(std::string_view first, std::string_view middle, std::string_view last);

}  // namespace install::profile
