// Keys for a running DOS program: script chords and typed text turned into the BIOS keyboard
// queue's codes (an extended key is 0 then its scan code), as the terminal and window send them.
#pragma once

#include "platform/frontend/terminal.h"

#include <optional>
#include <string>
#include <vector>

namespace px::frontend {

// A chord as scripts write it ("down", "enter", "esc", "p", "shift+p", "ctrl+c", "f1");
// nullopt for a name DOS programs cannot get.
std::optional<DosKey> dosKeyForChord(const std::string& chord);

// Puts keys into the DOS keyboard queue.
void pushDosKeys(const std::vector<DosKey>& keys);
// Each character of the text as its key.
void typeDosText(const std::string& text);

}  // namespace px::frontend
