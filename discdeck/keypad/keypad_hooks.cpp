// Keypad entry as the transport sees it. The keypad itself (digits, +10, PGM) comes with the
// panel's drawer; until then entry never starts, and finishing stores what was entered.
#include "discdeck/app/disc_lookup.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/transport.h"

namespace discdeck {

BOOL KeypadEntryActive() { return player().ProgramEntry; }

void FinishKeypadEntry(HWND window, WORD code) {
  PlayerState& p = player();
  StoreKeypadProgram(window);
  // An eject or a close keeps entry marked as active.
  if (code != 240 && code != 304) p.ProgramEntry = 0;
  p.KeypadNumber = 0;
}

}  // namespace discdeck
