// Script lines that drive the modal UI on top (the dialog, message box or popup menu that
// USER's modal loops announce): each returns why it could not act, or "".
#pragma once

#include <string>

namespace px::frontend {

std::string dialogSet(int id, const std::string& text);
std::string dialogClick(int id);
// `dialog-select ID ITEMS` and `dialog-dblclick ID ITEM` on a list or combo box.
std::string dialogSelect(int id, const std::string& items);
std::string dialogDoubleClick(int id, const std::string& item);
// `expect-control ID TEXT`: the control shows TEXT (its text or one of its items).
std::string expectControl(int id, const std::string& text);
// `expect-focus ID`: the control with the focus is ID of the dialog on top (or a child of it).
std::string expectFocus(int id);
// `expect-button ID STATE`: STATE checked or unchecked (a check box or radio button), default
// or plain (a push button with or without the default frame).
std::string expectButton(int id, const std::string& state);
// `answer` is one of ok, cancel, yes, no, retry, abort, ignore.
std::string answerBox(const std::string& answer);
// `menu ID`: 0 cancels the menu.
std::string chooseMenuItem(int id);
// `expect-box TEXT`: the message box on top shows TEXT.
std::string expectBox(const std::string& text);

}  // namespace px::frontend
