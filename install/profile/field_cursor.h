// The field cursor of the script's entry lines: NextField walks the comma-separated fields
// of a line, ParseNumber reads the numbers (masks, sizes) with the script's number syntax.
// Both continue where the last field or number ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace install::profile {

class FieldCursor {
 public:
  explicit FieldCursor(std::string_view text) : text_(text) {}

  // Blanks and one separator skipped, then up to a comma, CR, LF or zero, at most
  // `size_chars` - 1 characters (the rest of a longer field is passed over), trailing blanks
  // removed. Nothing when the text is used up.
  std::optional<std::string> NextField(std::size_t size_chars = 256);
  // Optional sign, then "0x" and hexadecimal digits (the sign ignored) or decimal digits with
  // an optional "." and up to three decimals (then scaled by 1000). No digits: the default,
  // except a lone "-" (1) or "+" (0). The cursor moves behind a number read.
  std::int32_t ParseNumber(std::int32_t default_value);

  std::size_t position() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// A number read from the start of `text`.
std::int32_t ParseNumber(std::string_view text, std::int32_t default_value);

}  // namespace install::profile
