// The BIOS 80 x 25 text screen: cells of a CP437 byte and an attribute (foreground + 16 x
// background), a cursor, teletype output that wraps and scrolls, and the conio layer DOS
// programs draw with. Tests read the cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace px::dos {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::uint8_t kDefaultAttribute = 0x07;  // light grey on black

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kDefaultAttribute;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  TextScreen() { clear(); }

  // conio: clrscr, gotoxy (1-based), textcolor (0..15), textbackground (0..7), putch, cputs.
  void clear();
  void gotoXY(int column1, int row1);
  void textColor(int color);
  void textBackground(int color);
  void putch(std::uint8_t character);
  void cputs(const std::string& text);

  // Teletype output as INT 21h function 02h/09h write it: CR, LF and BS act.
  void teletype(std::uint8_t character);

  const Cell& cell(int column0, int row0) const { return cells_[static_cast<std::size_t>(row0 * kScreenColumns + column0)]; }
  // The characters of one row, trailing blanks removed.
  std::string rowText(int row0) const;
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  std::uint8_t attribute() const { return attribute_; }

 private:
  void advance();
  void newLine();
  void scrollUp();

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  int column_ = 0;
  int row_ = 0;
  std::uint8_t attribute_ = kDefaultAttribute;
};

}  // namespace px::dos
