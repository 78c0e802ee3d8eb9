/*
 * Splits an entry line into comma-ended fields and reads numbers in the script's syntax. Both
 * calls start at one cursor position and move it on, so fields and numbers are taken in line
 * order. The free ParseNumber reads only from the start of a text.
 */
#include "install/profile/field_cursor.h"

#include "install/profile/text_helpers.h"

namespace install::profile {

namespace {

constexpr std::uint32_t kDecimalScale = 1000;
constexpr int kMaxDecimals = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<unsigned> hexDigit(char c) {
  if (isDigit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// A zero byte ends a field just as a comma or line break does.
bool isFieldEnd(char c) { return c == ',' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

std::optional<std::string> FieldCursor::NextField(std::size_t size_chars) {
  // Only a cursor already at or past the end gives nothing; otherwise a field is returned, which
  // may be empty.
  if (position_ >= text_.size()) return std::nullopt;
  position_ = SkipBlanks(text_, position_);
  if (position_ > text_.size()) position_ = text_.size();
  std::string field;
  while (position_ < text_.size() && !isFieldEnd(text_[position_])) {
    // A field longer than its room is cut there; the rest of it is passed over so that the
    // next field is still the next one in the line.
    if (field.size() + 1 < size_chars) field += text_[position_];
    ++position_;
  }
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
  return field;
}

std::int32_t FieldCursor::ParseNumber(std::int32_t default_value) {
  std::size_t at = SkipBlanks(text_, position_);
  if (at >= text_.size() || text_[at] == '\0') return default_value;
  bool negative = false;
  bool signed_number = false;
  if (text_[at] == '-' || text_[at] == '+') {
    negative = text_[at] == '-';
    signed_number = true;
    ++at;
  }
  std::uint32_t value = 0;
  // The sign was already passed and is not applied to hexadecimal: "-0x10" gives 16.
  if (at + 1 < text_.size() && text_[at] == '0' && (text_[at + 1] == 'x' || text_[at + 1] == 'X')) {
    at += 2;
    while (at < text_.size()) {
      const auto digit = hexDigit(text_[at]);
      if (!digit) break;
      value = value * 16 + *digit;
      ++at;
    }
    position_ = at;
    return static_cast<std::int32_t>(value);
  }
  // After a lone sign the cursor still moves past it.
  if (at >= text_.size() || !isDigit(text_[at])) {
    if (!signed_number) return default_value;
    position_ = at;
    return negative ? 1 : 0;
  }
  while (at < text_.size() && isDigit(text_[at])) value = value * 10 + static_cast<std::uint32_t>(text_[at++] - '0');
  if (at < text_.size() && text_[at] == '.') {
    ++at;
    std::uint32_t decimals = 0;
    // Exactly three places are always built, padded with zeros: "1.5" gives 1 * 1000 + 500 = 1500,
    // and "2.12345" gives 2123, with the extra digits passed over below.
    for (int place = 0; place < kMaxDecimals; ++place) {
      decimals *= 10;
      if (at < text_.size() && isDigit(text_[at])) decimals += static_cast<std::uint32_t>(text_[at++] - '0');
    }
    while (at < text_.size() && isDigit(text_[at])) ++at;
    value = value * kDecimalScale + decimals;
  }
  position_ = at;
  // Negation is done in unsigned arithmetic and cast back, so "-3" gives -3.
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t ParseNumber(std::string_view text, std::int32_t default_value) {
  FieldCursor cursor(text);
  return cursor.ParseNumber(default_value);
}

}  // namespace install::profile
