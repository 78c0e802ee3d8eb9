// The state of an edit window, shared by its message handling and its drawing.
#pragma once

#include "platform/user/controls/draw.h"
#include "platform/user/controls/edit_text.h"

namespace px::user::controls {

constexpr int kEditMargin = 2;  // pixels between the client edge and the text

struct EditState {
  EditText model;
  HFONT font = 0;
  bool focus = false;
  bool modified = false;
  bool mouseSelecting = false;
  int scrollX = 0;              // single line: pixels scrolled out on the left
  std::size_t topLine = 0;      // multi-line: first visible line
  char passwordChar = '*';
};

bool isMultiLine(HWND hwnd);
// What is drawn: the text, or one password character per character.
std::string displayText(HWND hwnd, const EditState& s);
// Lines as laid out for the client width (word wrap for multi-line controls without
// horizontal scrolling).
std::vector<EditLine> editLines(HWND hwnd, const EditState& s, const FontMeasure& measure);
int visibleLineCount(HWND hwnd, const FontMeasure& measure);

void paintEdit(HWND hwnd, const EditState& s);

}  // namespace px::user::controls
