// wsprintf: the Win16 formatter (rules in strings.h).
#include "platform/kernel/strings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// One parsed conversion specification; precision -1 separates "none given" from an explicit ".0".
struct Conversion {
  bool leftAlign = false;
  bool zeroPad = false;
  bool hexPrefix = false;
  int width = 0;
  int precision = -1;  // -1: none given
  bool isLong = false;
  char type = 0;
};

// Collects output up to the 1023-character limit.
class Output {
 public:
  // Characters past the limit are dropped silently, leaving one byte for the terminator that
  // wvsprintf writes.
  void put(char c) {
    if (text_.size() < kWsprintfMaxBytes - 1) text_ += c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  void pad(int count, char c) {
    for (int i = 0; i < count; ++i) put(c);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Stops growing once the value reaches 10000 but still consumes every digit: "123456" gives 12345
// and leaves p past the 6.
int readNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 10000) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// Reads flags, width, precision, size and type after a '%'; `p` ends past the type.
Conversion parseConversion(const char*& p) {
  Conversion c;
  // Flags may repeat and come in any order; a leading '0' is a flag, so "%05d" reads zero padding
  // and then width 5.
  for (;; ++p) {
    if (*p == '-') c.leftAlign = true;
    else if (*p == '0') c.zeroPad = true;
    else if (*p == '#') c.hexPrefix = true;
    else break;
  }
  c.width = readNumber(p);
  if (*p == '.') {
    ++p;
    c.precision = readNumber(p);
  }
  if (*p == 'l' || *p == 'L') {
    c.isLong = true;
    ++p;
  } else if (*p == 'h') {
    ++p;
  }
  c.type = *p;
  // Not stepping past a NUL keeps the format loop from reading beyond the end; type 0 then prints
  // nothing.
  if (*p != 0) ++p;
  return c;
}

void putField(Output& out, const Conversion& c, std::string_view sign, std::string_view digits) {
  const int length = static_cast<int>(sign.size() + digits.size());
  // Width counts the sign and digits together: "%5d" of -42 gives padding 2, as "  -42".
  const int padding = c.width > length ? c.width - length : 0;
  if (c.leftAlign) {
    out.put(sign);
    out.put(digits);
    out.pad(padding, ' ');
  } else if (c.zeroPad && c.precision < 0) {
    out.put(sign);
    out.pad(padding, '0');
    out.put(digits);
  } else {
    out.pad(padding, ' ');
    out.put(sign);
    out.put(digits);
  }
}

std::string digitsOf(std::uint32_t value, unsigned base, bool upper, int precision) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), alphabet[value % base]);
    value /= base;
  } while (value != 0);
  // With precision 0, the value zero prints no digits at all.
  if (precision == 0 && digits == "0") digits.clear();
  // Precision is a minimum digit count: 7 with precision 3 gives "007".
  if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
  return digits;
}

void putInteger(Output& out, const Conversion& c, va_list& arguments) {
  // Every integer is fetched as an int and narrowed; without 'l' only the low 16 bits count, so %d
  // of 0x18000 prints -32768 and %u prints 32768.
  const int raw = va_arg(arguments, int);
  const bool isSigned = c.type == 'd' || c.type == 'i';
  std::int64_t value = 0;
  if (c.isLong) {
    value = isSigned ? static_cast<std::int64_t>(static_cast<std::int32_t>(raw))
                     : static_cast<std::int64_t>(static_cast<std::uint32_t>(raw));
  } else {
    value = isSigned ? static_cast<std::int64_t>(static_cast<std::int16_t>(raw))
                     : static_cast<std::int64_t>(static_cast<std::uint16_t>(raw));
  }
  const bool hex = c.type == 'x' || c.type == 'X';
  const bool negative = value < 0;
  // Negating in 64 bits keeps the most negative 32-bit value representable before the magnitude is
  // taken.
  const auto magnitude = static_cast<std::uint32_t>(negative ? -value : value);
  std::string sign = negative ? "-" : "";
  // The 0x prefix takes the sign's slot, so zero padding goes after it; zero itself gets no
  // prefix.
  if (hex && c.hexPrefix && magnitude != 0) sign = c.type == 'X' ? "0X" : "0x";
  putField(out, c, sign, digitsOf(magnitude, hex ? 16 : 10, c.type == 'X', c.precision));
}

void putString(Output& out, const Conversion& c, va_list& arguments) {
  const char* text = va_arg(arguments, const char*);
  std::string_view shown = text == nullptr ? std::string_view("(null)") : std::string_view(text);
  if (c.precision >= 0 && static_cast<std::size_t>(c.precision) < shown.size()) shown = shown.substr(0, c.precision);
  Conversion padded = c;
  // Strings and characters are padded with blanks even under the '0' flag.
  padded.zeroPad = false;
  putField(out, padded, "", shown);
}

void putCharacter(Output& out, const Conversion& c, va_list& arguments) {
  const char ch = static_cast<char>(va_arg(arguments, int) & 0xFF);
  Conversion padded = c;
  padded.zeroPad = false;
  putField(out, padded, "", std::string_view(&ch, 1));
}

void putConversion(Output& out, const Conversion& c, va_list& arguments) {
  switch (c.type) {
    case 'd': case 'i': case 'u': case 'x': case 'X': putInteger(out, c, arguments); return;
    case 's': putString(out, c, arguments); return;
    case 'c': putCharacter(out, c, arguments); return;
    case 0: return;  // a '%' at the very end prints nothing
    default: out.put(c.type); return;  // "%%" and unknown conversions print the character
  }
}

}  // namespace

int wvsprintf(LPSTR buffer, LPCSTR format, va_list arguments) {
  // Returns 0 and writes nothing when either pointer is null.
  if (buffer == nullptr || format == nullptr) return 0;
  Output out;
  va_list args;
  // Works on a copy, so the caller's va_list is not advanced.
  va_copy(args, arguments);
  for (const char* p = format; *p != 0;) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    ++p;
    putConversion(out, parseConversion(p), args);
  }
  va_end(args);
  const std::string& text = out.text();
  // The Output cap keeps text plus NUL within kWsprintfMaxBytes; the returned count excludes the
  // NUL.
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<int>(text.size());
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = wvsprintf(buffer, format, arguments);
  va_end(arguments);
  return length;
}
