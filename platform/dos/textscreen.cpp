/*
 * putch stores a character with the current attribute at the cursor and calls advance, which wraps
 * to newLine past column 79; newLine scrolls once the row passes the last one. teletype handles
 * CR, LF and BS by moving the cursor only.
 */
#include "platform/dos/textscreen.h"

#include <algorithm>

namespace px::dos {

void TextScreen::clear() {
  cells_.fill(Cell{' ', attribute_});
  column_ = 0;
  row_ = 0;
}

void TextScreen::gotoXY(int column1, int row1) {
  if (column1 < 1 || column1 > kScreenColumns || row1 < 1 || row1 > kScreenRows) return;
  column_ = column1 - 1;
  row_ = row1 - 1;
}

void TextScreen::textColor(int color) {
  // Keeps the background nibble: attribute 0x07 with colour 14 gives 0x0E.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF0) | (color & 0x0F));
}

void TextScreen::textBackground(int color) {
  // Only three background bits are kept, so 9 acts as 1; 0x0E with 1 gives 0x1E.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | ((color & 0x07) << 4));
}

void TextScreen::putch(std::uint8_t character) {
  cells_[static_cast<std::size_t>(row_ * kScreenColumns + column_)] = Cell{character, attribute_};
  advance();
}

void TextScreen::cputs(const std::string& text) {
  for (char c : text) putch(static_cast<std::uint8_t>(c));
}

void TextScreen::teletype(std::uint8_t character) {
  switch (character) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      newLine();
      return;
    case '\b':
      // At column 0 a backspace stays at column 0.
      column_ = std::max(0, column_ - 1);
      return;
    default:
      putch(character);
  }
}

std::string TextScreen::rowText(int row0) const {
  std::string text;
  for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>(cell(c, row0).character);
  // For an all-blank row find_last_not_of answers npos, and npos + 1 wraps to 0, leaving "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void TextScreen::advance() {
  if (++column_ < kScreenColumns) return;
  column_ = 0;
  newLine();
}

void TextScreen::newLine() {
  if (++row_ < kScreenRows) return;
  row_ = kScreenRows - 1;
  scrollUp();
}

void TextScreen::scrollUp() {
  std::copy(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
  // The new bottom row takes kDefaultAttribute, not the current attribute.
  std::fill(cells_.end() - kScreenColumns, cells_.end(), Cell{' ', kDefaultAttribute});
}

}  // namespace px::dos
